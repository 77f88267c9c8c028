/*
 * Starts the program: help and version are answered from the raw arguments, then Qt is set up, the
 * arguments are read again and the application object is built before the event loop runs. The
 * exit status is 0 for help and version, 2 for a bad command line, and otherwise what the event
 * loop returns.
 */
#include "app/Anwendung.h"
#include "app/Kommandozeile.h"
#include "widgets/Schriften.h"

#include <QApplication>
#include <cstdio>

namespace {

int ausgeben(std::FILE* ziel, const QString& text, int ende)
{
    // The converted bytes are a temporary that lives until fputs has returned.
    std::fputs(text.toLocal8Bit().constData(), ziel);
    return ende;
}

} // namespace

int main(int argc, char* argv[])
{
    using qxr::ui::Aufruf;
    // Answered before Qt starts, so they work without a display.
    const Aufruf frueh = qxr::ui::aufrufVorQt(argc, argv);
    if (frueh.art == Aufruf::Art::Hilfe)
        return ausgeben(stdout, qxr::ui::hilfeText(), 0);
    if (frueh.art == Aufruf::Art::Version)
        return ausgeben(stdout, qxr::ui::versionText(), 0);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qxr-Terminal"));
    // Lets the desktop match the window to the installed entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("qxr-terminal"));
    // QApplication has taken out the options meant for Qt itself by now; mid(1) drops the program
    // name.
    const Aufruf aufruf = qxr::ui::aufrufLesen(QApplication::arguments().mid(1));
    if (aufruf.art == Aufruf::Art::Fehler)
        return ausgeben(stderr,
                        QStringLiteral("qxr-terminal: %1\n\n%2").arg(aufruf.fehler, qxr::ui::hilfeText()), 2);
    qxr::ui::schriftErsatzEinrichten();

    qxr::ui::Anwendung anwendung(nullptr, qxr::ui::Einstellungen::standardDatei());
    anwendung.form1().show();
    anwendung.gemerktenPortWaehlen();
    if (!aufruf.datei.isEmpty())
        anwendung.dateiOeffnen(aufruf.datei);
    return QApplication::exec();
}
