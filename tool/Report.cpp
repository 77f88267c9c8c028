// "report": the service report of a visit folder, as the window's
// "Servicebericht speichern" makes it. Built in only where Qt GUI is.
#include "Befehle.h"

#ifdef QXR_TOOL_BERICHT
#include "besuch/bericht/Servicebericht.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QtGlobal>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace qxr::werkzeug {

namespace {

#ifdef QXR_TOOL_BERICHT
// Qt's own notes (a missing runtime directory) are no concern of the
// command; what would stop it still comes through.
void qtMeldung(QtMsgType art, const QMessageLogContext&, const QString& text)
{
    if (art == QtCriticalMsg || art == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
#endif

} // namespace

std::filesystem::path BesuchsVorgabe()
{
#ifdef QXR_TOOL_BERICHT
    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!dokumente.isEmpty()) {
        const QByteArray u = (dokumente + QStringLiteral("/qxr-Besuche")).toUtf8();
        return std::filesystem::path(std::u8string(u.begin(), u.end()));
    }
#endif
    const char* heim = std::getenv("HOME");
    if (!heim || !*heim)
        heim = std::getenv("USERPROFILE");
    if (!heim || !*heim)
        return {};
    return std::filesystem::path(heim) / "Documents" / "qxr-Besuche";
}

int BefehlReport(Aufruf& a)
{
    const std::string ziel = a.argumente.pflicht("--output", "-o", "BERICHT.pdf");
    const std::string ordner = a.argumente.positionen(1, 1, "einen Besuchsordner")[0];
#ifndef QXR_TOOL_BERICHT
    (void)ziel;
    (void)ordner;
    return Fehlschlag(a, "report: dieses qxr-tool ist ohne Qt GUI gebaut und schreibt keine PDF-Dateien");
#else
    const std::filesystem::path quelle(std::u8string(ordner.begin(), ordner.end()));
    std::error_code f;
    if (!std::filesystem::is_directory(quelle, f))
        return Fehlschlag(a, ordner + ": kein Ordner");
    if (!std::filesystem::exists(quelle / "Besuchsprotokoll.txt", f) &&
        !std::filesystem::exists(quelle / "Parametersatz.qxp", f))
        return Fehlschlag(a, ordner +
                                 ": kein Besuchsordner (weder Besuchsprotokoll.txt noch Parametersatz.qxp)");
    // Fonts need an application; no window is shown, so no display either.
    std::unique_ptr<QGuiApplication> anwendung;
    if (!QGuiApplication::instance()) {
        qInstallMessageHandler(qtMeldung);
        static int argc = 3;
        static char name[] = "qxr-tool", schalter[] = "-platform", plattform[] = "offscreen";
        static char* argv[] = {name, schalter, plattform, nullptr};
        anwendung = std::make_unique<QGuiApplication>(argc, argv);
    }
    const DateiGeschrieben d = bericht::ServiceberichtSchreiben(
        quelle, std::filesystem::path(std::u8string(ziel.begin(), ziel.end())));
    if (!d.ok)
        return Fehlschlag(a, "Konnte Datei nicht schreiben: " + aufKonsole(d.grund));
    return kErfolg;
#endif
}

} // namespace qxr::werkzeug
