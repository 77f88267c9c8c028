// "trip plot": the diagram of page "Diagramm" for a trip file, rendered
// offscreen by the painting the window's panel uses. Built in only where
// Qt GUI is available.
#include "Befehle.h"
#include "Geraetearbeit.h"
#include "Pfade.h"

#ifdef QXR_TOOL_PLOT
#include "diagram/render/Plotbild.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>
#endif

#include <cctype>
#include <charconv>
#include <filesystem>
#include <memory>

namespace qxr::werkzeug {

namespace {

// The page's panel in the window as it was designed.
constexpr int kBreite = 784;
constexpr int kHoehe = 343;
constexpr int kGroesseMin = 64;
constexpr int kGroesseMax = 8192;

int zahlAus(std::string_view text, std::string_view option, int min, int max)
{
    int n = 0;
    const auto [p, fehler] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (fehler != std::errc() || p != text.data() + text.size() || n < min || n > max)
        throw Bedienfehler(std::string(option) + ": \"" + std::string(text) + "\" ist keine Zahl von " +
                           std::to_string(min) + " bis " + std::to_string(max));
    return n;
}

#ifdef QXR_TOOL_PLOT
// Qt's own notes (such as a missing runtime directory) are no concern of
// the command; what would stop it still comes through.
void qtMeldung(QtMsgType art, const QMessageLogContext&, const QString& text)
{
    if (art == QtCriticalMsg || art == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
#endif

} // namespace

int BefehlTripPlot(Aufruf& a)
{
    const std::string ziel = a.argumente.pflicht("--output", "-o", "BILD.png oder BILD.svg");
    const bool x2 = a.argumente.schalter("--x2");
    int breite = kBreite, hoehe = kHoehe;
    if (const auto groesse = a.argumente.wert("--size")) {
        const std::size_t x = groesse->find_first_of("xX");
        if (x == std::string::npos)
            throw Bedienfehler("--size: \"" + *groesse + "\" ist nicht BREITExHOEHE (etwa 784x343)");
        breite = zahlAus(std::string_view(*groesse).substr(0, x), "--size", kGroesseMin, kGroesseMax);
        hoehe = zahlAus(std::string_view(*groesse).substr(x + 1), "--size", kGroesseMin, kGroesseMax);
    }
    int ab = 1;
    if (const auto von = a.argumente.wert("--from"))
        ab = zahlAus(*von, "--from", 1, 31999);
    const std::string quelle = a.argumente.positionen(1, 1, "eine Fahrtaufzeichnung (DATEI.qxw)")[0];
    std::string endung = PfadText(PfadAus(ziel).extension());
    for (char& c : endung)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (endung != ".png" && endung != ".svg")
        throw Bedienfehler("-o: \"" + ziel + "\" endet weder auf .png noch auf .svg");

#ifndef QXR_TOOL_PLOT
    (void)x2;
    (void)breite;
    (void)hoehe;
    (void)ab;
    (void)quelle;
    return Fehlschlag(a, "trip plot: dieses qxr-tool ist ohne Qt GUI gebaut und zeichnet keine Bilder");
#else
    if (endung == ".svg" && !render::SvgVerfuegbar())
        return Fehlschlag(a, "trip plot: dieses qxr-tool ist ohne Qt SVG gebaut; nur .png");

    // Fonts need an application; no window is shown, so no display either.
    std::unique_ptr<QGuiApplication> anwendung;
    if (!QGuiApplication::instance()) {
        qInstallMessageHandler(qtMeldung);
        static int argc = 3;
        static char name[] = "qxr-tool", schalter[] = "-platform", plattform[] = "offscreen";
        static char* argv[] = {name, schalter, plattform, nullptr};
        anwendung = std::make_unique<QGuiApplication>(argc, argv);
    }

    Sitzung s(Portwahl{}, a.ausgabe, a.einstellungen);
    s.starten();
    Terminal& t = s.t();
    render::Plotbild bild(breite, hoehe);
    // The page's set-up and the window's first resize (the time axis then
    // spans the plot area), then the file as "Messwerte aus Datei laden"
    // loads it.
    t.Diagramm.PlotAnbinden(&bild);
    t.Diagramm.Einrichten();
    t.Diagramm.OnResize();
    const bool geladen = FahrtdateiLaden(s, PfadAus(quelle));
    if (geladen) {
        if (x2)
            t.Diagramm.ToggleBox_DiaX2Change(true);
        if (ab > 1) {
            t.Diagramm.ScrollBar_Diagramm.SetPosition((ab - 1) * (x2 ? 2 : 1));
            t.Diagramm.ScrollBar_DiagrammChange();
        }
    }
    const DateiGeschrieben d =
        geladen ? render::BildSpeichern(bild.Painter(), PfadAus(ziel)) : DateiGeschrieben{};
    t.Diagramm.PlotAnbinden(nullptr);
    if (!geladen)
        return Fehlschlag(a, s.fehler());
    if (!d.ok)
        return Fehlschlag(a, "Konnte Datei nicht schreiben: " + aufKonsole(d.grund));
    return kErfolg;
#endif
}

} // namespace qxr::werkzeug
