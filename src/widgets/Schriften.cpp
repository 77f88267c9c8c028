/*
 * Registers replacement families for two font names and builds fonts from a family, a height and a
 * weight.
 */
#include "widgets/Schriften.h"

#include <QStringList>

namespace qxr::ui {

void schriftErsatzEinrichten()
{
    QFont::insertSubstitutions(QStringLiteral("Courier New"), QStringList()
                                                                  << QStringLiteral("Liberation Mono")
                                                                  << QStringLiteral("DejaVu Sans Mono"));
    QFont::insertSubstitutions(QStringLiteral("Bitstream Vera Serif"),
                               QStringList()
                                   << QStringLiteral("DejaVu Serif") << QStringLiteral("Liberation Serif"));
}

QFont schrift(const QString& familie, int hoehe, bool fett)
{
    QFont f(familie);
    // Pixels, not points, so the height does not depend on the screen's resolution setting.
    f.setPixelSize(hoehe);
    f.setBold(fett);
    return f;
}

QFont festbreit(int hoehe, bool fett)
{
    QFont f = schrift(QStringLiteral("Courier New"), hoehe, fett);
    // Hint and pitch steer Qt to another fixed-width font when neither the family nor a substitute
    // is installed.
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

} // namespace qxr::ui
