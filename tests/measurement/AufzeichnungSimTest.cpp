// Trip recording against the simulated inverter through its in-process
// link, paced at 115200 baud, in virtual time: the stored recording, a
// manual recording of the live stream and automatic recording of trips.
#include "SimPort.h"
#include "Umrichter.h"
#include "measurement/MessHilfen.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace qxr {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kFaehrt = 0x0080;
constexpr uint16_t kFehlerBits = 0x0007;

// Every second trip ends in a fault.
sim::Geraeteoptionen optionen()
{
    sim::Geraeteoptionen o;
    o.fehlerfahrtAlle = 2;
    return o;
}

struct AufzeichnungSim : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    sim::Umrichter umrichter{optionen()};
    sim::SimPort link{u.uhr, umrichter};
    sim::SimEmpfangswaechter linkWaechter;
    test::TempOrdner ordner;

    void SetUp() override
    {
        u.plattform.portErsetzen(link);
        u.waechter.weiter = &linkWaechter;
        t.FormCreate();
        ASSERT_TRUE(u.portWaehlen("COM1"));
        // The connection check and the identification are over first.
        ASSERT_TRUE(u.uhr.advanceUntil(
            [&] {
                return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                       !t.IdleTimer_System.enabled();
            },
            5000));
        ASSERT_EQ(t.Geraetedaten.GeraeteNr(), "11-04711        ");
        t.MenuItem_MesswertFensterLoeschenClick();
        u.meldungen.verlauf.clear();
    }
    void TearDown() override { u.terminal.reset(); }

    std::vector<MesswertSatz> gehalten() const
    {
        return {a.MesswertPuffer.begin() + 1, a.MesswertPuffer.begin() + 1 + a.MesswertAnzahl};
    }
    // Requests 0x97 with data byte b5 the device was sent.
    int messanfragen(uint8_t b5) const
    {
        int n = 0;
        for (const auto& r : test::anfragen(link.gesendet()))
            n += r[3] == 0x97 && r[5] == b5;
        return n;
    }
    static bool faehrt(const MesswertSatz& s) { return (s[0] & kFaehrt) != 0; }
};

TEST_F(AufzeichnungSim, TheStoredRecordingArrivesWholeAndTheFetchEndsInSilence)
{
    const std::vector<sim::Messwertsatz> gespeichert = umrichter.fahrt().aufzeichnung();
    ASSERT_GT(gespeichert.size(), 100u);
    const int64_t start = u.uhr.now();
    t.MenuItem_MesswerteGespeichertReqClick();
    ASSERT_TRUE(u.uhr.advanceUntil([&] { return !a.MessungAktiv; }, 20000));

    ASSERT_EQ(a.MesswertAnzahl, gespeichert.size());
    for (size_t r = 0; r < gespeichert.size(); ++r)
        ASSERT_TRUE(std::equal(gespeichert[r].begin(), gespeichert[r].end(), a.MesswertPuffer[r + 1].begin()))
            << r;
    // 65 bytes per record at 11,520 bytes/s, then 333 ms without one.
    const double linie = gespeichert.size() * 65 / 11.52;
    EXPECT_NEAR(static_cast<double>(u.uhr.now() - start), linie + 333, 20);
    EXPECT_EQ(t.Messwerte.StringGrid_Mess.RowCount(), static_cast<int>(gespeichert.size()) + 16);
    EXPECT_EQ(t.Messwerte.StringGrid_Mess.Cells(1, 1), Messwert2Text(gespeichert[0][0], 0));
    EXPECT_EQ(u.hauptfenster.seite, 4);
    EXPECT_EQ(u.meldungen.meldungen(), 0) << u.meldungen.letzteMeldung();
}

TEST_F(AufzeichnungSim, AManualRecordingKeepsTheStreamGoingUntilStopped)
{
    u.aufzeichnung.waehrendAufzeichnung = [&] { u.uhr.advance(10000); };
    t.MenuItem_MessdatenAufzeichnenClick();
    // One record every 20 ms; the stream would end after 128 without the renewals.
    EXPECT_NEAR(a.MesswertAnzahl, 500, 3);
    EXPECT_EQ(messanfragen(0x8C), 1 + a.MesswertAnzahl / 64);
    EXPECT_EQ(messanfragen(0x00), 1);
    EXPECT_EQ(u.aufzeichnung.positionIncs, a.MesswertAnzahl / 64);
    // The trip time (word 6) never jumps back inside a trip: no record lost
    // or doubled at the renewals.
    const auto s = gehalten();
    for (size_t r = 1; r < s.size(); ++r) {
        if (faehrt(s[r]) && faehrt(s[r - 1])) {
            EXPECT_LE(s[r][6] - s[r - 1][6], 1) << r;
        }
    }

    const uint16_t nachStopp = a.MesswertAnzahl;
    u.uhr.advance(2000);
    EXPECT_LE(a.MesswertAnzahl, nachStopp + 1) << "the device stopped sending";
}

TEST_F(AufzeichnungSim, EveryTripIsWrittenIntoItsOwnFile)
{
    u.aufzeichnung.auswahlen.push_back(Fahrtenauswahl{ordner.pfad, true});
    const int fahrtenVorher = umrichter.fahrt().fahrten();
    u.aufzeichnung.waehrendAufzeichnung = [&] { u.uhr.advance(90000); };
    t.MenuItem_MesswerteAutoSpeichernClick();
    const int fahrten = umrichter.fahrt().fahrten() - fahrtenVorher;

    std::vector<fs::path> dateien;
    for (const auto& e : fs::directory_iterator(ordner.pfad))
        dateien.push_back(e.path());
    std::sort(dateien.begin(), dateien.end());
    ASSERT_GE(dateien.size(), 4u);
    // The trip running at the start may be cut, the last one unfinished.
    EXPECT_GE(static_cast<int>(dateien.size()), fahrten - 2);
    EXPECT_LE(static_cast<int>(dateien.size()), fahrten + 1);
    int fehlerhaft = 0;
    for (const fs::path& p : dateien) {
        SCOPED_TRACE(p.filename().string());
        EXPECT_EQ(p.filename().string().substr(0, 18), "11-04711        --");
        EXPECT_EQ(p.extension(), ".qxw");
        // Read back as the user would: the last trip file's rows.
        u.dialoge.waehlt(p);
        t.MenuItem_MesswerteLadenClick();
        const auto s = gehalten();
        ASSERT_GT(s.size(), 60u);
        EXPECT_TRUE(faehrt(s.front()));
        EXPECT_TRUE(std::none_of(s.end() - 51, s.end(), faehrt)) << "51 records after the trip";
        EXPECT_TRUE(faehrt(s[s.size() - 52]));
        const std::string kopf = t.Memo_Temp.Zeile(2);
        const bool fehler = (s.back()[0] & kFehlerBits) != 0;
        fehlerhaft += fehler;
        EXPECT_EQ(kopf.substr(16) != std::string(48, ' '), fehler) << kopf;
    }
    EXPECT_GE(fehlerhaft, 1);
    EXPECT_LT(fehlerhaft, static_cast<int>(dateien.size()));
}

TEST_F(AufzeichnungSim, OnlyFaultyTripsAreKeptWhenAskedSo)
{
    u.aufzeichnung.auswahlen.push_back(Fahrtenauswahl{ordner.pfad, false});
    u.aufzeichnung.waehrendAufzeichnung = [&] { u.uhr.advance(90000); };
    t.MenuItem_MesswerteAutoSpeichernClick();
    int dateien = 0;
    for (const auto& e : fs::directory_iterator(ordner.pfad)) {
        ++dateien;
        Memo m;
        m.SetText(test::dateiLesen(e.path()));
        ASSERT_GT(m.Count(), 3);
        EXPECT_NE(m.Zeile(2), "// Fahrtfehler: " + std::string(48, ' '));
    }
    EXPECT_GE(dateien, 2);
}

} // namespace
} // namespace qxr
