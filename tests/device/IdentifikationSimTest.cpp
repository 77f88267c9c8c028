// The identification against the simulated inverter, in virtual time.
#include "device/SimGeraet.h"

#include <gtest/gtest.h>

using namespace qxr;
using test::MitSimulator;

namespace {

using Zeilen = std::vector<std::string>;

const Zeilen kSimZeilen = {
    "Bedienprogramm-Version: V01.26", "Geraetetyp: QXR-4011",         "Geraete-Nr: 11-04711        ",
    "Prg-Vers. : PRG01.72",           "DSP-Vers. : DQX:02.15:7",      "EE-Version: V03:01.20:07",
    "So-Nummer : SO-0000         ",   "Betreiber : Stadtwerke Ulm  ", "Anlage    : Rathaus Aufz. A1",
    "Kommission: K13-0427        ",
};

// Record type and second byte of the nine requests that fill the page; after E4 the second byte is
// the letter of the text, so 47 is 'G'. The connection request before them and the last request,
// which depends on the program version, are added by each test.
const Zeilen kKette = {"F0 00", "E4 47", "F1 20", "F2 20", "E4 56", "E4 4E", "E4 4B", "E4 41", "E4 43"};

Zeilen mit(Zeilen a, const Zeilen& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Identifikation : MitSimulator {};

TEST_F(Identifikation, ADeviceThatAnswersEverything)
{
    struct Fall {
        const char* name;
        bool initErlaubt;
        bool prgAlsText;
        std::string prgZeile;
        std::string prgVersion;
    };
    const Fall faelle[] = {
        {"init permitted", true, true, kSimZeilen[3], "PRG01.72"},
        {"init refused", false, true, kSimZeilen[3], "PRG01.72"},
        {"program version in byte form", true, false, "Prg-Vers. : V12:01.72:03", "V12:01.72:03"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        t().FormCreate(); // no device known
        auto g = optionen();
        g.initErlaubt = f.initErlaubt;
        g.prgVersionAlsText = f.prgAlsText;
        anschliessen(g);
        u.hauptfenster.menuInit = false;
        // The device is attached but no port is open, so the click must end with a message. The
        // exact request list further down also shows that it sent nothing.
        t().MenuItem_RdGerClick();
        EXPECT_EQ(u.protokoll().back(), "Port nicht geoeffnet !") << "no port chosen yet";

        u.portWaehlen("COM1");
        ASSERT_TRUE(ruhig());
        Zeilen erwartet = kSimZeilen;
        erwartet[3] = f.prgZeile;
        EXPECT_EQ(t().System.Lines(), erwartet);
        EXPECT_EQ(anfrageArten(), mit(mit({"83 00"}, kKette), {"65 00"}));
        const Geraetetexte& d = t().Geraetedaten;
        EXPECT_EQ(d.GeraeteTyp(), "QXR-4011 11kW   ");
        EXPECT_EQ(d.GeraeteNr(), "11-04711        ");
        EXPECT_EQ(d.PrgVersion(), f.prgVersion);
        // Compared with the simulator's own bytes, since the page shows this version in a
        // formatted form.
        EXPECT_EQ(d.EEVersion(), geraet->umrichter.text('V'));
        EXPECT_EQ(d.SoNummer(), "SO-0000         ");
        EXPECT_EQ(d.Betreiber(), "Stadtwerke Ulm  ");
        EXPECT_EQ(d.Anlage(), "Rathaus Aufz. A1");
        EXPECT_EQ(d.Kommission(), "K13-0427        ");
        EXPECT_EQ(u.hauptfenster.menuInit, f.initErlaubt);
        EXPECT_EQ(u.hauptfenster.seite, 6);
        EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 0);
    }
}

TEST_F(Identifikation, ControlBytesAndHighBytesAreBlanksOnThePageAndKeptInTheTexts)
{
    auto g = optionen();
    g.geraeteTyp = "QXR\x01\xC4\x80\x7F\x1F-9";
    // With CR and LF this text fills its 16 bytes exactly, so it comes back without padding.
    g.betreiber = "M\xFCller & S\xF6hne\x0D\x0A";
    // The length is given because of the zero byte in second place. The 7 bytes come back filled
    // up with 9 blanks.
    g.kommission = std::string("K\0\x09\xFF", 4) + "-42";
    anschliessen(g);
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    ASSERT_EQ(t().System.Count(), 10);
    EXPECT_EQ(t().System.Zeile(1), "Geraetetyp: QXR  \x80\x7F ");
    EXPECT_EQ(t().System.Zeile(7), "Betreiber : M ller & S hne  ");
    EXPECT_EQ(t().System.Zeile(9), "Kommission: K   -42         ");
    EXPECT_EQ(t().Geraetedaten.GeraeteTyp(), std::string("QXR\x01\xC4\x80\x7F\x1F-9      "));
    EXPECT_EQ(t().Geraetedaten.Betreiber(), std::string("M\xFCller & S\xF6hne\x0D\x0A"));
    EXPECT_EQ(t().Geraetedaten.Kommission(), std::string("K\0\x09\xFF-42         ", 16));
}

TEST_F(Identifikation, ReadingAgainWhileTheChainWaitsStartsOverAtTheDeviceType)
{
    // Every 4th answer is lost: the program version (the connection
    // answer is the first), so the chain waits for it.
    sim::Stoerungen s;
    // Answers 1 to 3 are those to the connection, the device type and the device number, which
    // leaves three lines on the page.
    s.verwerfenJedeK = 4;
    anschliessen(optionen(), s);
    u.portWaehlen("COM1");
    ASSERT_TRUE(u.uhr.advanceUntil([&] { return t().System.Count() == 3; }, 2000));
    // Short of the 333 ms time-out, so the chain is still in its first wait when the menu is used.
    u.uhr.advance(100);
    ASSERT_EQ(anfrageArten().back(), "F1 20");
    ASSERT_EQ(u.zeilenAnzahl("Abfrage wiederholt!"), 0);

    t().MenuItem_RdGerClick();
    EXPECT_EQ(anfrageArten().back(), "F0 00");
    // Two lines are the program's own version and the device type. The count was 3 before, so it
    // can be met just by a page that was cleared.
    ASSERT_TRUE(u.uhr.advanceUntil([&] { return t().System.Count() == 2; }, 100)) << "the page starts anew";
    ASSERT_TRUE(ruhig());
    EXPECT_EQ(t().System.Lines(), kSimZeilen);
    EXPECT_TRUE(u.hauptfenster.menuInit);
    // The count of answers runs on from 5. The 8th (F2), the 12th (operator) and the 16th (status)
    // are lost, and each repeat is answered.
    EXPECT_EQ(u.zeilenAnzahl("Abfrage wiederholt!"), 3) << "three more answers were lost";
}

TEST_F(Identifikation, AnOlderDeviceIsAskedForAMeasurementRecordAndByte14DecidesTheMenu)
{
    for (bool erlaubt : {true, false}) {
        SCOPED_TRACE(erlaubt);
        t().FormCreate();
        auto g = optionen();
        g.prgVersion = "01.66";
        g.initErlaubt = erlaubt;
        anschliessen(g);
        u.hauptfenster.menuInit = false;
        u.portWaehlen("COM1");
        ASSERT_TRUE(ruhig());
        EXPECT_EQ(t().System.Zeile(3), "Prg-Vers. : PRG01.66");
        EXPECT_EQ(anfrageArten(), mit(mit({"83 00"}, kKette), {"97 00"}));
        // The whole frame: the length 5 counts the bytes after the first, and the 01 at the end is
        // the request's one data byte.
        EXPECT_EQ(anfragen().back(), (std::vector<uint8_t>{0x43, 0x05, 0x63, 0x97, 0x00, 0x01}));
        EXPECT_EQ(u.hauptfenster.menuInit, erlaubt);
        EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 0) << "the record was the answer";
    }
}

TEST_F(Identifikation, AnOlderDeviceInByteFormCountsByItsVersionNumber)
{
    auto g = optionen();
    // 01.67 still gets the status request and 01.66 below the measurement request, so the two
    // cases sit on either side of the limit. The parts around the number, V12 and 03, are the same
    // in both.
    g.prgVersion = "01.67";
    g.prgVersionAlsText = false;
    anschliessen(g);
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    EXPECT_EQ(t().Geraetedaten.PrgVersion(), "V12:01.67:03");
    EXPECT_EQ(anfrageArten().back(), "65 00");
    EXPECT_TRUE(u.hauptfenster.menuInit);

    u.portWaehlen("OFFLINE");
    g.prgVersion = "01.66";
    anschliessen(g);
    // Clears the first device's texts, so the version checked below must have been read from the
    // second.
    t().Geraetedaten.leeren();
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    EXPECT_EQ(t().Geraetedaten.PrgVersion(), "V12:01.66:03");
    EXPECT_EQ(anfrageArten().back(), "97 00");
    EXPECT_TRUE(u.hauptfenster.menuInit);
}

} // namespace
