#include "app/Anwendung.h"
#include "app/Schriften.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qxr-Terminal"));
    // Lets the desktop match the window to the installed entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("qxr-terminal"));
    qxr::ui::schriftErsatzEinrichten();

    qxr::ui::Anwendung anwendung(nullptr, qxr::ui::Einstellungen::standardDatei());
    anwendung.form1().show();
    anwendung.gemerktenPortWaehlen();
    return QApplication::exec();
}
