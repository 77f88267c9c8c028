// A service visit against qxr-sim on a pseudo-terminal, in real time: every
// change leaves in the visit folder what the drive held just before, byte
// for byte what a separate read gives, and a line in the visit log; a drive
// that stops answering while it is kept is not changed.
#include "SimProzess.h"
#include "Werkzeuglauf.h"
#include "Zustand.h"
#include "besuch/Besuchsprotokoll.h"
#include "e2e/E2e.h"
#include "parameters/Parametersatz.h"
#include "platform/Datei.h"
#include "stores/Memo.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace qxr;
using namespace qxr::test;

namespace {

namespace fs = std::filesystem;

// P3 "I_Nenn": 24,0 A at delivery (word 240); changed to 31,5.
constexpr int kP = 3;
constexpr uint16_t kAlt = 240;
constexpr uint16_t kNeu = 315;

// The one visit folder below a base: <base>/<device number>/<day>.
fs::path besuchsordner(const fs::path& basis)
{
    std::error_code f;
    for (const auto& geraet : fs::directory_iterator(basis, f))
        for (const auto& tag : fs::directory_iterator(geraet.path(), f))
            return tag.path();
    return {};
}

// The visit folder's files whose names begin so.
std::vector<fs::path> dateien(const fs::path& ordner, std::string_view anfang, std::string_view endung)
{
    std::vector<fs::path> out;
    std::error_code f;
    for (const auto& d : fs::directory_iterator(ordner, f)) {
        const std::string name = d.path().filename().string();
        if (name.rfind(anfang, 0) == 0 && d.path().extension() == endung)
            out.push_back(d.path());
    }
    return out;
}

std::vector<Besuchseintrag> eintraege(const fs::path& ordner)
{
    std::vector<Besuchseintrag> e;
    for (const std::string& z : TextZeilen(dateiInhalt(ordner / "Besuchsprotokoll.txt")))
        if (auto b = BesuchseintragLesen(z))
            e.push_back(*b);
    return e;
}

struct BesuchE2e : ::testing::Test {
    void starten(std::vector<std::string> optionen = {})
    {
        optionen.insert(optionen.end(), {"--no-trips", "--state-file", (ordner.pfad / "zustand").string()});
        sim = std::make_unique<SimProzess>(optionen);
        ASSERT_TRUE(sim->bereit());
        ports.eintragen(9, sim->geraet());
    }
    void TearDown() override
    {
        kern.reset();
        if (sim) {
            EXPECT_TRUE(sim->beenden());
        }
    }
    Lauf tool(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"-q", "--visit-dir", ablage.basis.string(), "--port", "COM9"});
        return werkzeug(args, {ports.umgebung()}, ordner.pfad);
    }
    // The separate read just before the change, by another program.
    void vorherLesen()
    {
        const Lauf p = tool({"params", "read", "-o", "vorher.qxp"});
        ASSERT_EQ(p.ende, 0) << p.fehler;
        const Lauf e = tool({"events", "read", "-o", "vorher.qxe"});
        ASSERT_EQ(e.ende, 0) << e.fehler;
    }
    // The terminal's core on the same port, its visit in ablage.
    void kernStarten()
    {
        kern = std::make_unique<E2eUmgebung>(sim->portsDir());
        kern->umgebung.besuchsablage = &ablage;
        kern->umgebung.rueckfrage = &rueckfrage;
        ASSERT_TRUE(kern->starten(sim->comName()));
        ASSERT_TRUE(kern->laufenBis([&] { return ruhig(); }, 5000));
    }
    bool ruhig()
    {
        Terminal& t = kern->t();
        return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
               !t.IdleTimer_System.enabled() && !t.Lesen.Laeuft() &&
               !t.IdleTimer_ParameterChanged.enabled() && !t.IdleTimer_ParametersatzTx.enabled() &&
               !t.EreignisAbfrage.Laeuft();
    }
    // Runs until the core's visit log holds n entries and the line is quiet.
    bool bisEintraege(std::size_t n, int ms = 30000)
    {
        return kern->laufenBis(
            [&] { return kern->t().Besuch.Besuchsprotokoll.Lines().size() >= n && ruhig(); }, ms);
    }
    sim::Geraetezustand zustand()
    {
        EXPECT_TRUE(sim->beenden());
        sim::Geraetezustand z;
        EXPECT_TRUE(sim::zustandLesen(dateiInhalt(ordner.pfad / "zustand"), z));
        sim.reset();
        return z;
    }

    std::unique_ptr<SimProzess> sim;
    Portverzeichnis ports;
    Ordner ordner;
    FakeBesuchsablage ablage;
    FakeRueckfrage rueckfrage;
    std::unique_ptr<E2eUmgebung> kern;
};

enum class Aenderung { EinWert, Satz, Uebernahme, EreignislogLoeschen };

struct Fall {
    const char* name;
    Aenderung aenderung;
    const char* wer;
    // What the visit log holds after the copy: kind and subject per line.
    std::vector<std::pair<std::string, std::string>> danach;
};

struct Kopie : BesuchE2e, ::testing::WithParamInterface<Fall> {};

TEST_P(Kopie, EveryChangeLeavesWhatTheDriveHeldAndALine)
{
    const Fall& f = GetParam();
    starten();
    vorherLesen();
    if (HasFatalFailure())
        return;
    switch (f.aenderung) {
    case Aenderung::EinWert: {
        // No read of this connection held: asked, read first, then written.
        kernStarten();
        rueckfrage.antworten = {true};
        kern->t().Senden.ParameterUebetragen(kP, sim::Parametersatz::beschreibung(kP).attribut, kNeu);
        ASSERT_TRUE(bisEintraege(2));
        EXPECT_EQ(rueckfrage.fragen.size(), 1u);
        break;
    }
    case Aenderung::Satz: {
        // The set read in this connection, one value edited, all sent.
        kernStarten();
        kern->t().MenuItem_ParRxAlClick();
        ASSERT_TRUE(kern->laufenBis([&] { return ruhig(); }, 30000));
        kern->t().Parameter.StringGrid_Par.SetCells(par::kWert, kP + 1, "31,5");
        kern->t().MenuItem_TxDsAlClick();
        ASSERT_TRUE(bisEintraege(3));
        EXPECT_TRUE(rueckfrage.fragen.empty());
        break;
    }
    case Aenderung::Uebernahme: {
        std::string text = dateiInhalt(ordner.pfad / "vorher.qxp");
        const std::string alt = "P_____3 =     240", neu = "P_____3 =     315";
        const std::size_t p = text.find(alt);
        ASSERT_NE(p, std::string::npos);
        dateiAnlegen(ordner.pfad / "neu.qxp", text.replace(p, alt.size(), neu));
        const Lauf l = tool({"params", "write", "neu.qxp"});
        ASSERT_EQ(l.ende, 0) << l.fehler;
        break;
    }
    case Aenderung::EreignislogLoeschen: {
        const Lauf l = tool({"events", "clear"});
        ASSERT_EQ(l.ende, 0) << l.fehler;
        break;
    }
    }
    kern.reset();

    const fs::path o = besuchsordner(ablage.basis);
    ASSERT_FALSE(o.empty());
    const bool log = f.aenderung == Aenderung::EreignislogLoeschen;
    const auto kopien = dateien(o, log ? "Ereignislog-" : "Sicherung-", log ? ".qxe" : ".qxp");
    ASSERT_EQ(kopien.size(), 1u);
    EXPECT_EQ(dateiInhalt(kopien[0]), dateiInhalt(ordner.pfad / (log ? "vorher.qxe" : "vorher.qxp")))
        << kopien[0] << " is not what the read just before gave";

    const auto e = eintraege(o);
    ASSERT_EQ(e.size(), f.danach.size() + 1);
    EXPECT_EQ(e[0].art, log ? "Ereignislog" : "Sicherung");
    EXPECT_EQ(e[0].gegenstand, kopien[0].filename().string());
    for (std::size_t i = 0; i < f.danach.size(); ++i) {
        EXPECT_EQ(e[i + 1].wer, f.wer);
        EXPECT_EQ(e[i + 1].art, f.danach[i].first);
        EXPECT_EQ(e[i + 1].gegenstand, f.danach[i].second);
    }
    if (!log) {
        const auto p =
            std::find_if(e.begin(), e.end(), [](const Besuchseintrag& b) { return b.art == "Parameter"; });
        ASSERT_NE(p, e.end());
        EXPECT_EQ(p->vorher, "24,0 A");
        EXPECT_EQ(p->nachher, "31,5 A");
        EXPECT_EQ(p->ergebnis, "bestaetigt");
    }

    const sim::Geraetezustand z = zustand();
    if (log) {
        EXPECT_TRUE(z.ereignisse.empty() ||
                    std::all_of(z.ereignisse.begin(), z.ereignisse.end(),
                                [](const sim::Ereigniseintrag& x) { return x.geloescht; }));
    } else {
        EXPECT_EQ(z.parameter[kP], kNeu);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BesuchE2e, Kopie,
    ::testing::Values(Fall{"EinWert", Aenderung::EinWert, "Terminal", {{"Parameter", "P3 I_Nenn"}}},
                      Fall{"Satz",
                           Aenderung::Satz,
                           "Terminal",
                           {{"Parameter", "P3 I_Nenn"}, {"Datensatz", "Datensatz zum Umrichter schicken"}}},
                      Fall{"Uebernahme",
                           Aenderung::Uebernahme,
                           "qxr-tool",
                           {{"Parameter", "P3 I_Nenn"}, {"Datensatz", "Datensatz zum Umrichter schicken"}}},
                      Fall{"EreignislogLoeschen",
                           Aenderung::EreignislogLoeschen,
                           "qxr-tool",
                           {{"Befehl", "Eintraege loeschen"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The drive stops answering from P40 on, in the middle of the read the copy
// is made from: no write goes out, the drive keeps its value, and the
// window says why.
TEST_F(BesuchE2e, ADriveSilentDuringTheCopyIsNotChanged)
{
    starten({"--mute-from", "40"});
    kernStarten();
    rueckfrage.antworten = {true};
    kern->t().Senden.ParameterUebetragen(kP, sim::Parametersatz::beschreibung(kP).attribut, kNeu);
    ASSERT_TRUE(kern->laufenBis([&] { return !kern->meldungen.letzteMeldung().empty() && ruhig(); }, 45000));
    EXPECT_EQ(kern->meldungen.letzteMeldung(),
              "Fehler: Parametersatz nicht gesichert (keine Antwort vom Umrichter): nichts geaendert");
    EXPECT_TRUE(kern->t().Besuch.Besuchsprotokoll.Lines().empty());
    kern.reset();
    const fs::path o = besuchsordner(ablage.basis);
    if (!o.empty()) {
        EXPECT_TRUE(dateien(o, "Sicherung-", ".qxp").empty());
    }
    EXPECT_EQ(zustand().parameter[kP], kAlt);
}

// Where the copy cannot be kept (a file stands where the device's folder
// would be), qxr-tool changes nothing and says why; --force is the second
// yes that clears the event log all the same, and the failure then names
// the visit log's line as what is lost.
TEST_F(BesuchE2e, WithoutItsCopyTheToolChangesNothingUnlessForced)
{
    starten();
    vorherLesen();
    if (HasFatalFailure())
        return;
    dateiAnlegen(ablage.basis / "11-04711", "kein Ordner");
    std::string text = dateiInhalt(ordner.pfad / "vorher.qxp");
    const std::string alt = "P_____3 =     240";
    ASSERT_NE(text.find(alt), std::string::npos);
    dateiAnlegen(ordner.pfad / "neu.qxp", text.replace(text.find(alt), alt.size(), "P_____3 =     315"));

    struct Fall {
        std::vector<std::string> befehl;
        int ende;
        const char* meldung;
    };
    for (const Fall& f :
         {Fall{{"params", "write", "neu.qxp"}, 1, "Fehler: Besuchsordner kann nicht angelegt werden: "},
          Fall{{"events", "clear"},
               1,
               "Fehler: Ereignislog nicht geloescht: Der Besuchsordner kann nicht angelegt werden "
               "(--force loescht trotzdem)"},
          // Cleared; the visit log's line is what is missing.
          Fall{{"events", "clear", "--force"},
               1,
               "Fehler: Besuchsprotokoll nicht geschrieben: Besuchsordner kann nicht angelegt werden: "}}) {
        SCOPED_TRACE(f.befehl.back());
        const Lauf l = tool(f.befehl);
        EXPECT_EQ(l.ende, f.ende) << l.fehler;
        EXPECT_NE(l.fehler.find(f.meldung), std::string::npos) << l.fehler;
        if (f.befehl.back() != "--force") {
            // The drive as the separate read before found it.
            ASSERT_EQ(tool({"params", "read", "-o", "nachher.qxp"}).ende, 0);
            ASSERT_EQ(tool({"events", "read", "-o", "nachher.qxe"}).ende, 0);
            EXPECT_EQ(dateiInhalt(ordner.pfad / "nachher.qxp"), dateiInhalt(ordner.pfad / "vorher.qxp"));
            EXPECT_EQ(dateiInhalt(ordner.pfad / "nachher.qxe"), dateiInhalt(ordner.pfad / "vorher.qxe"));
        }
    }
    const sim::Geraetezustand z = zustand();
    EXPECT_EQ(z.parameter[kP], kAlt);
    EXPECT_TRUE(std::all_of(z.ereignisse.begin(), z.ereignisse.end(),
                            [](const sim::Ereigniseintrag& x) { return x.geloescht; }));
}

#ifdef QXR_TOOL_BERICHT
// Whitespace runs as one blank: a cell's text may be wrapped in the PDF.
std::string einfach(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const bool leer = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (!leer)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A visit of qxr-tool (two values taken over from a file, the event log
// cleared) and its report: the PDF's text holds the device number, both
// values of every change and the texts of the event log as it was before
// the clearing.
TEST_F(BesuchE2e, TheReportHoldsTheDeviceEveryChangeAndTheEventTexts)
{
    starten();
    vorherLesen();
    if (HasFatalFailure())
        return;
    std::string text = dateiInhalt(ordner.pfad / "vorher.qxp");
    for (const auto& [alt, neu] :
         {std::pair<std::string, std::string>{"P_____3 =     240", "P_____3 =     315"},
          {"P____34 =    1600", "P____34 =    1500"}}) {
        const std::size_t p = text.find(alt);
        ASSERT_NE(p, std::string::npos) << alt;
        text.replace(p, alt.size(), neu);
    }
    dateiAnlegen(ordner.pfad / "neu.qxp", text);
    ASSERT_EQ(tool({"params", "write", "neu.qxp"}).ende, 0);
    ASSERT_EQ(tool({"events", "clear"}).ende, 0);
    const fs::path o = besuchsordner(ablage.basis);
    ASSERT_FALSE(o.empty());

    const Lauf bericht = werkzeug({"report", o.string(), "-o", (ordner.pfad / "bericht.pdf").string()});
    ASSERT_EQ(bericht.ende, 0) << bericht.fehler;
    const Lauf pdf = programm({"pdftotext", (ordner.pfad / "bericht.pdf").string(), "-"});
    ASSERT_EQ(pdf.ende, 0) << "pdftotext (poppler-utils, see scripts/setup): " << pdf.fehler;
    const std::string inhalt = einfach(pdf.aus);

    EXPECT_NE(inhalt.find("Geraete-Nr: 11-04711"), std::string::npos) << inhalt.substr(0, 600);
    const auto liste = eintraege(o);
    for (const Besuchseintrag& e : liste) {
        if (e.art != "Parameter")
            continue;
        EXPECT_NE(inhalt.find(einfach(e.gegenstand + " " + e.vorher + " " + e.nachher)), std::string::npos)
            << e.gegenstand;
    }
    EXPECT_EQ(std::count_if(liste.begin(), liste.end(),
                            [](const Besuchseintrag& e) { return e.art == "Parameter"; }),
              2);

    // The event texts as qxr-tool decodes the separate read before.
    const Lauf ereignisse = werkzeug({"events", "show", (ordner.pfad / "vorher.qxe").string()});
    ASSERT_EQ(ereignisse.ende, 0);
    int texte = 0;
    for (const std::string& z : TextZeilen(ereignisse.aus)) {
        if (z.rfind("Fehler: ", 0) != 0)
            continue;
        ++texte;
        EXPECT_NE(inhalt.find(einfach(z.substr(8))), std::string::npos) << z;
    }
    EXPECT_GT(texte, 0);
}
#endif

} // namespace
