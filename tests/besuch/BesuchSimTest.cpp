// A service visit against the simulated inverter through its in-process
// link, in virtual time: what the drive held is kept before it changes, and
// every change is written down.
#include "besuch/Besuchsprotokoll.h"
#include "conversion/Wandlung.h"
#include "conversion/Zeichensatz.h"
#include "device/SimGeraet.h"
#include "platform/Datei.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;
using test::MitSimulator;

namespace {

namespace fs = std::filesystem;
using Zeilen = std::vector<std::string>;

// P3 "I_Nenn": 24,0 A at delivery; written as 31,5.
constexpr int kP = 3;
// The raw word has no decimal sign: 315 is shown as 31,5.
constexpr uint16_t kNeu = 315;

// Test fixture for a visit, with the steps that several tests share. The empty TestBody makes it a
// complete class, so a plain TEST can create one object per case and call SetUp and TearDown
// itself; each case then starts with a fresh simulator and visit folder.
struct BesuchSim : MitSimulator {
    void TestBody() override {}

    test::FakeBesuchsablage ablage;

    void verbinden(const sim::Stoerungen& s = {})
    {
        // Both are in place before the connection is made, so that the visit has its folder and
        // its questions from the start.
        u.umgebung.besuchsablage = &ablage;
        u.umgebung.rueckfrage = &u.rueckfrage;
        anschliessen(optionen(), s);
        ASSERT_TRUE(u.portWaehlen("COM1"));
        ASSERT_TRUE(ruhig());
        // Connecting leaves messages and log lines of its own; cleared here, the later checks see
        // only what the test caused.
        u.meldungen.verlauf.clear();
        t().Protokoll.Clear();
    }
    fs::path ordner() { return t().Besuch.Ordner(); }
    sim::Parametersatz& satz() { return geraet->umrichter.parameter(); }
    // The files of the visit folder whose names begin so.
    Zeilen dateien(std::string_view anfang)
    {
        Zeilen out;
        for (const std::string& d : ablage.dateien(ordner()))
            if (d.rfind(anfang, 0) == 0)
                out.push_back(d);
        return out;
    }
    Zeilen zeilen(const fs::path& datei) { return TextZeilen(DateiLesen(datei, 1 << 24).inhalt); }
    // Reads the visit log from the file on disk, not from memory. Lines that do not parse as an
    // entry are skipped, so the counts in the tests are counts of valid entries.
    std::vector<Besuchseintrag> eintraege()
    {
        std::vector<Besuchseintrag> e;
        for (const std::string& z : zeilen(ordner() / "Besuchsprotokoll.txt"))
            if (auto b = BesuchseintragLesen(z))
                e.push_back(*b);
        return e;
    }
    // The parameter line of n in a parameter file's lines.
    static std::string parameterzeile(const Zeilen& datei, int n)
    {
        // The number is padded with underscores to six places: P3 is searched as ": P_____3 =",
        // P40 as ": P____40 =". Padding and equals sign keep P3 from matching P13 or P30.
        const std::string code = ": P" +
                                 std::string(n < 10    ? 5
                                             : n < 100 ? 4
                                                       : 3,
                                             '_') +
                                 std::to_string(n) + " =";
        for (const std::string& z : datei)
            if (z.find(code) != std::string::npos)
                return z;
        return {};
    }
    // Zero says more than an unchanged value in the drive: a request that was sent but had no
    // effect would leave the value as it was too.
    int schreibanfragen()
    {
        const auto a = anfrageArten();
        return static_cast<int>(std::count(a.begin(), a.end(), "84 00"));
    }
    // Runs the virtual clock until no read, event query or follow-up timer is active. Callers must
    // assert the result, as it is false when the work is not over within ms; a whole set or a
    // silent drive needs more than the default.
    bool ende(int ms = 8000)
    {
        return u.uhr.advanceUntil(
            [&] {
                return !t().Lesen.Laeuft() && !t().IdleTimer_ParameterChanged.enabled() &&
                       !t().IdleTimer_ParametersatzTx.enabled() && !t().EreignisAbfrage.Laeuft() &&
                       !t().IdleTimer_EEPROM.enabled();
            },
            ms);
    }
    // Changes one parameter and then changes it back. With vorherGelesen the set is already held
    // and nothing is asked; without it the user is asked once, and the set is read before the
    // write.
    void aenderung(bool vorherGelesen)
    {
        verbinden();
        // Taken before the write, as the copy and the log are later compared with it.
        const uint16_t alt = satz().wort(kP);
        if (vorherGelesen) {
            t().MenuItem_ParRxAlClick();
            ASSERT_TRUE(ende());
        }
        u.rueckfrage.antworten = {true};
        const uint16_t a = sim::Parametersatz::beschreibung(kP).attribut;
        t().Senden.ParameterUebetragen(kP, a, kNeu);
        ASSERT_TRUE(ende());
        EXPECT_EQ(u.rueckfrage.fragen.size(), vorherGelesen ? 0u : 1u);
        EXPECT_EQ(satz().wort(kP), kNeu);

        // The copy holds the value before; the set now holds the new one.
        const Zeilen sicherung = dateien("Sicherung-");
        ASSERT_EQ(sicherung.size(), 2u); // .qxp and .rohwerte
        // The file holds the raw word, so 24,0 A is looked for as " =     240  ". The blanks on
        // both sides keep 240 from matching inside a longer number.
        EXPECT_NE(
            parameterzeile(zeilen(ordner() / sicherung[0]), kP).find(" =     " + std::to_string(alt) + "  "),
            std::string::npos);
        EXPECT_NE(parameterzeile(zeilen(ordner() / "Parametersatz.qxp"), kP).find(" =     315  "),
                  std::string::npos);

        // A second change of the connection keeps nothing new.
        t().Senden.ParameterUebetragen(kP, a, alt);
        // Both writes must be over before the files are counted, or a second copy could still be
        // missing from the count.
        ASSERT_TRUE(ende());
        EXPECT_EQ(dateien("Sicherung-").size(), 2u);

        // One copy and two changes make three entries. The second change starts from the value the
        // first one wrote, which shows that the log follows the drive and not the set first read.
        const auto e = eintraege();
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[0].art, "Sicherung");
        EXPECT_EQ(e[1].art, "Parameter");
        EXPECT_EQ(e[1].wer, "Terminal");
        EXPECT_EQ(e[1].gegenstand, "P3 I_Nenn");
        EXPECT_EQ(e[1].vorher, gezeigt(kP, alt));
        EXPECT_EQ(e[1].nachher, gezeigt(kP, kNeu));
        EXPECT_EQ(e[1].ergebnis, "bestaetigt");
        EXPECT_EQ(e[2].vorher, gezeigt(kP, kNeu));
        // The list in the window and the file must hold the same lines in the same order.
        EXPECT_EQ(t().Besuch.Besuchsprotokoll.Lines(), zeilen(ordner() / "Besuchsprotokoll.txt"));
    }
    // Tries a change whose copy cannot be made, and expects the drive untouched, no request of the
    // write kind, and no copy left in the folder, not even a part of one.
    void ohneSicherung(bool ja, int stummAb, bool ordnerGesperrt, std::string_view meldung)
    {
        verbinden();
        if (ordnerGesperrt) { // a file where the device's folder would be
            ASSERT_TRUE(DateiSchreiben(ordner().parent_path(), "x").ok);
        }
        // Set only after connecting, so that the connection itself succeeds and the fault hits the
        // read that the change starts.
        geraet->umrichter.setStoerungen({.stummAbParameter = stummAb});
        const uint16_t alt = satz().wort(kP);
        u.rueckfrage.antworten = {ja};
        t().Senden.ParameterUebetragen(kP, sim::Parametersatz::beschreibung(kP).attribut, kNeu);
        ASSERT_TRUE(ende(15000));
        EXPECT_EQ(satz().wort(kP), alt);
        EXPECT_EQ(schreibanfragen(), 0);
        // The folder case knows only the beginning of its message, so the comparison is with the
        // start of the text.
        EXPECT_EQ(u.meldungen.letzteMeldung().rfind(meldung, 0), 0u) << u.meldungen.letzteMeldung();
        EXPECT_TRUE(dateien("Sicherung-").empty());
    }
    // Clears the event log with the log readable or not. A readable log is copied and then cleared
    // without a question; an unreadable one is cleared only if the user agrees.
    void ereignislog(bool leseFehler, std::deque<bool> antworten, bool geloescht)
    {
        verbinden();
        const int vorher = geraet->umrichter.ereignisse().anzahl();
        // With an empty log the check for a cleared one would pass without anything having been
        // done.
        ASSERT_GT(vorher, 0);
        // Every answer is dropped while the log is read: no entry comes.
        if (leseFehler)
            geraet->umrichter.setStoerungen({.stumm = true});
        u.rueckfrage.antworten = antworten;
        t().MenuItem_EreignlogLoeschenClick();
        // The drive answers again while the second question is open.
        u.rueckfrage.beimFragen = [&] { geraet->umrichter.setStoerungen({}); };
        ASSERT_TRUE(ende());
        EXPECT_EQ(geraet->umrichter.ereignisse().anzahl() == 0, geloescht);
        const Zeilen kopie = dateien("Ereignislog-");
        // A failed read leaves no copy file, and the user is asked exactly once whether to clear
        // the log all the same.
        if (leseFehler) {
            EXPECT_TRUE(kopie.empty());
            EXPECT_EQ(u.rueckfrage.fragen.size(), 1u);
            if (!geloescht) {
                EXPECT_EQ(u.meldungen.letzteMeldung(),
                          "Fehler: Ereignislog nicht geloescht: Das Ereignislog konnte nicht gelesen werden");
            }
        } else {
            ASSERT_EQ(kopie.size(), 1u);
            const Zeilen z = zeilen(ordner() / kopie[0]);
            // A log row has a colon as its fifth character and does not begin with "<". The length
            // is tested first, so both positions exist.
            const auto eintrag = [](const std::string& s) {
                return s.size() > 5 && s[4] == ':' && s[0] != '<';
            };
            // The end answer has its row too, as in the window.
            EXPECT_EQ(std::count_if(z.begin(), z.end(), eintrag), vorher + 1);
            EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Ereignisspeicher geloescht!");
            // The order matters: the copy is entered before the clearing, and its entry names the
            // copy's file.
            const auto e = eintraege();
            ASSERT_EQ(e.size(), 2u);
            EXPECT_EQ(e[0].art, "Ereignislog");
            EXPECT_EQ(e[0].gegenstand, kopie[0]);
            EXPECT_EQ(e[1].gegenstand, "Eintraege loeschen");
            EXPECT_EQ(e[1].ergebnis, "Ereignisspeicher geloescht!");
        }
    }
    // "24,0 A": a value in the drive's own form with its unit.
    static std::string gezeigt(int n, uint16_t wort)
    {
        const auto& b = sim::Parametersatz::beschreibung(n);
        const std::string einheit(OhneBlanksAmEnde(b.einheit));
        return Wert2Text(wort, b.attribut) + (einheit.empty() ? "" : " " + einheit);
    }
};

TEST(Besuch, AChangeKeepsTheSetFirstAndIsWrittenDown)
{
    // Both ways must end with the same files and entries; only the number of questions differs.
    for (const bool vorherGelesen : {false, true}) {
        SCOPED_TRACE(vorherGelesen ? "read held" : "read first, asked");
        BesuchSim l;
        l.SetUp();
        l.aenderung(vorherGelesen);
        l.TearDown();
    }
}

TEST(Besuch, NoCopyNoChange)
{
    // The user says no to the read; the drive stops answering in the
    // middle of it; the copy cannot be written.
    struct Fall {
        const char* name;
        bool ja;
        int stummAb;
        bool ordnerGesperrt;
        const char* meldung;
    };
    // The expected message is part of each case, so a change refused for the wrong reason fails as
    // well.
    for (const Fall f :
         {Fall{"cancelled", false, -1, false, ""},
          Fall{"drive silent from P40", true, 40, false,
               "Fehler: Parametersatz nicht gesichert (keine Antwort vom Umrichter): nichts geaendert"},
          Fall{"folder cannot be made", true, -1, true, "Fehler: Besuchsordner kann nicht"}}) {
        SCOPED_TRACE(f.name);
        BesuchSim l;
        l.SetUp();
        l.ohneSicherung(f.ja, f.stummAb, f.ordnerGesperrt, f.meldung);
        l.TearDown();
    }
}

TEST_F(BesuchSim, ASetWriteListsWhatItChanged)
{
    verbinden();
    t().MenuItem_ParRxAlClick();
    ASSERT_TRUE(ende());
    // Held before the send, since the log entries must show the values the drive had then.
    const uint16_t alt3 = satz().wort(3), alt5 = satz().wort(5);
    StringGrid& g = t().Parameter.StringGrid_Par;
    // Takes the lower limit, or the upper one if the drive already holds the lower. The value is
    // thus within the limits and, where they differ, a real change that must appear in the log.
    const uint16_t neu5 = sim::Parametersatz::beschreibung(5).minimal == alt5
                              ? static_cast<uint16_t>(sim::Parametersatz::beschreibung(5).maximal)
                              : static_cast<uint16_t>(sim::Parametersatz::beschreibung(5).minimal);
    // Row 0 is the title and row 1 is P0, so P3 is in row 4 and P5 in row 6.
    g.SetCells(par::kWert, 4, Wert2Text(kNeu, sim::Parametersatz::beschreibung(3).attribut));
    g.SetCells(par::kWert, 6, Wert2Text(neu5, sim::Parametersatz::beschreibung(5).attribut));
    int sendbar = 0; // rows whose value the drive shows
    // Counted before the send, from the same grid, to give the number of confirmations that the
    // summary must name.
    for (int r = 1; r <= 127; ++r)
        sendbar += t().Parameter.SendeWert(r).ok ? 1 : 0;
    t().MenuItem_TxDsAlClick();
    ASSERT_TRUE(ende(20000));
    ASSERT_EQ(u.meldungen.letzteMeldung(), "Info: Alle Parameter uebertragen");
    // The set was read after connecting, so the copy can be made without asking.
    EXPECT_TRUE(u.rueckfrage.fragen.empty());
    EXPECT_EQ(satz().wort(3), kNeu);

    // One copy, one entry for each of the two changed parameters and one summary: parameters sent
    // with their old value get no entry of their own.
    const auto e = eintraege();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].art, "Sicherung");
    EXPECT_EQ(e[1].gegenstand, "P3 I_Nenn");
    EXPECT_EQ(e[1].vorher, gezeigt(3, alt3));
    EXPECT_EQ(e[2].vorher, gezeigt(5, alt5));
    EXPECT_EQ(e[2].nachher, gezeigt(5, neu5));
    EXPECT_EQ(e[3].art, "Datensatz");
    EXPECT_EQ(e[3].gegenstand, "Datensatz zum Umrichter schicken");
    EXPECT_EQ(e[3].ergebnis,
              "Alle Parameter uebertragen (" + std::to_string(sendbar) + " bestaetigt, 2 geaendert)");
}

TEST(Besuch, TheEventLogIsKeptBeforeItIsCleared)
{
    struct Fall {
        const char* name;
        bool leseFehler;
        std::deque<bool> antworten; // to the second question
        bool geloescht;
    };
    // The answers apply only where the read fails; in the first case the list stays empty because
    // no question is expected.
    for (const Fall& f :
         {Fall{"kept, then cleared", false, {}, true}, Fall{"read fails, second no", true, {false}, false},
          Fall{"read fails, second yes", true, {true}, true}}) {
        SCOPED_TRACE(f.name);
        BesuchSim l;
        l.SetUp();
        l.ereignislog(f.leseFehler, f.antworten, f.geloescht);
        l.TearDown();
    }
}

TEST_F(BesuchSim, ServiceCommandsAndDeviceTextsAreWrittenDown)
{
    verbinden();
    // With the set read first, the copy needs no question and the entries below begin with it.
    t().MenuItem_ParRxAlClick();
    ASSERT_TRUE(ende());
    t().NullabgleichClick();
    ASSERT_TRUE(ende());
    u.texteingabe.tippt("Stadtwerke Ulm 2");
    t().MenuItem_WrBetrClick();
    ASSERT_TRUE(ende());
    const auto e = eintraege();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].art, "Sicherung"); // before the first command that changes the drive
    EXPECT_EQ(e[1].art, "Befehl");
    // 0xFC is the Windows-1252 byte for "ü". The escape ends by itself here, because the "h" after
    // it is no hexadecimal digit.
    EXPECT_EQ(e[1].gegenstand, "Nullabgleich durchf\xFChren");
    EXPECT_EQ(e[1].ergebnis, "Nullabgleich");
    EXPECT_EQ(e[2].art, "Geraetetext");
    EXPECT_EQ(e[2].gegenstand, "Betreiber");
    // The old text is logged beside the new one, so the entry alone is enough to restore it.
    EXPECT_EQ(e[2].vorher, "Stadtwerke Ulm");
    EXPECT_EQ(e[2].nachher, "Stadtwerke Ulm 2");
    EXPECT_EQ(e[2].ergebnis, "Betreiber geschrieben");
}

TEST_F(BesuchSim, WithoutABaseFolderNothingIsKeptAndNothingAsked)
{
    verbinden();
    // Taken away only after connecting, because verbinden sets it. The change must then go through
    // directly, with neither a copy nor a question.
    u.umgebung.besuchsablage = nullptr;
    const uint16_t a = sim::Parametersatz::beschreibung(kP).attribut;
    t().Senden.ParameterUebetragen(kP, a, kNeu);
    ASSERT_TRUE(ende());
    EXPECT_EQ(satz().wort(kP), kNeu);
    EXPECT_TRUE(u.rueckfrage.fragen.empty());
    std::error_code f;
    // With an error code is_empty returns false on failure instead of throwing, so a folder that
    // cannot be read fails the check too.
    EXPECT_TRUE(fs::is_empty(ablage.basis, f));
}

TEST(Besuchsprotokoll, LinesReadBackAsWritten)
{
    // The cases cover a change with both values, a command with none, and values that contain the
    // separators of the line format themselves.
    const Besuchseintrag faelle[] = {
        {"2013-05-17 08:15:42", "Terminal", "Parameter", "P3 I_Nenn", "24,0 A", "31,5 A", "bestaetigt"},
        {"2013-05-17 08:16:00", "qxr-tool", "Befehl", "Eintraege loeschen", "", "",
         "Ereignisspeicher geloescht!"},
        {"2013-05-17 08:17:00", "Terminal", "Geraetetext", "Betreiber", "A | B", "C -> D",
         "Betreiber geschrieben"},
    };
    for (const Besuchseintrag& e : faelle) {
        const std::string z = BesuchseintragZeile(e);
        const auto b = BesuchseintragLesen(z);
        ASSERT_TRUE(b) << z;
        EXPECT_EQ(b->gegenstand, e.gegenstand);
        EXPECT_EQ(b->ergebnis, e.ergebnis);
        // The bar separates the fields of a line, so one inside a value is written as a slash and
        // "A | B" comes back as "A / B".
        EXPECT_EQ(b->vorher, std::string(e.vorher) == "A | B" ? "A / B" : e.vorher) << z;
        // An arrow inside the new value survives: "A / B -> C -> D" is split at the first arrow,
        // which leaves "C -> D".
        EXPECT_EQ(b->nachher, e.nachher) << z;
    }
    EXPECT_EQ(BesuchseintragZeile(faelle[0]),
              "2013-05-17 08:15:42 | Terminal | Parameter | P3 I_Nenn | 24,0 A -> 31,5 A | bestaetigt");
    // The number comes from the subject "P3 I_Nenn"; an entry about a command has no parameter and
    // gives -1.
    EXPECT_EQ(BesuchseintragParameter(faelle[0]), 3);
    EXPECT_EQ(BesuchseintragParameter(faelle[1]), -1);
    // A line someone typed into the log by hand is no entry, even if it names a parameter.
    EXPECT_FALSE(BesuchseintragLesen("von Hand: P3 geaendert"));
}

} // namespace
