// Device texts, initialisation and calibration against the simulated
// inverter, in virtual time.
#include "device/SimGeraet.h"

#include <gtest/gtest.h>

using namespace qxr;
using test::MitSimulator;

namespace {

using Zeilen = std::vector<std::string>;

// Tests call verbinden() first and then pass menu handlers to ausfuehren(), which returns just the
// lines that one command added, so an expected value need not repeat the ten identification lines.
struct EEPROMSim : MitSimulator {
    // Connected and identified; the page holds the identification's lines.
    void verbinden(const sim::Geraeteoptionen& g = optionen())
    {
        // The device has to be attached before the port is chosen, because choosing the port is
        // what starts the connection and the identification. ASSERT leaves this helper but not the
        // calling test.
        anschliessen(g);
        u.portWaehlen("COM1");
        ASSERT_TRUE(ruhig());
        ASSERT_EQ(t().System.Count(), 10);
    }
    // Runs a command to its end; the lines it added to the page.
    Zeilen ausfuehren(void (Terminal::*handler)())
    {
        // The old line count marks where the command's own lines begin. This works for handlers
        // that append; MenuItem_RdGerClick starts the page anew, so it is called directly and not
        // through here.
        const size_t vorher = t().System.Lines().size();
        (t().*handler)();
        // The timer goes off after an answer and also after the last unanswered try, so one
        // condition covers both ends.
        EXPECT_TRUE(u.uhr.advanceUntil([&] { return !t().IdleTimer_EEPROM.enabled(); }, 2000));
        u.uhr.advance(50); // nothing more follows
        const Zeilen& z = t().System.Lines();
        return Zeilen(z.begin() + static_cast<long>(vorher), z.end());
    }
};

TEST_F(EEPROMSim, InitialisationModeAndEEPROMInitialisation)
{
    verbinden();
    ASSERT_TRUE(u.hauptfenster.menuInit);
    sim::Umrichter& umrichter = geraet->umrichter;

    // The same command runs before and after the mode is switched on: first it adds no line, then
    // its success line. The order of the steps is therefore part of the test.
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EEInitClick), Zeilen{}) << "refused outside the mode: 'X'";
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_PrgEinClick), Zeilen{"EEPROM-Initialisierungsmodus aktiviert!"});
    EXPECT_TRUE(umrichter.initModus());
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EEInitClick), Zeilen{"EEPROM-Initialisiert!"});
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_PrgAusClick),
              Zeilen{"EEPROM-Initialisierungsmodus zurueckgesetzt!"});
    EXPECT_FALSE(umrichter.initModus());
    // A refusal is an answer too, so even the refused first command is not sent again.
    EXPECT_EQ(u.zeilenAnzahl("Abfrage wiederholt!"), 0);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Verbindung OK") << "no other message";
}

TEST_F(EEPROMSim, ADeviceThatRefusesTheModeSaysSo)
{
    auto g = optionen();
    g.initErlaubt = false;
    verbinden(g);
    // Unlike an initialisation refused outside the mode, which adds no line, this refusal puts its
    // own text on the page.
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_PrgEinClick),
              Zeilen{"EEPROM-Initialisierungsmodus konnte nicht aktviert werden!"});
    EXPECT_FALSE(geraet->umrichter.initModus());
}

TEST_F(EEPROMSim, Calibrations)
{
    verbinden();
    Zeilen alle;
    for (auto h : {&Terminal::NullabgleichClick, &Terminal::Bereichsabgleich1Click,
                   &Terminal::Bereichsabgleich2Click, &Terminal::Bereichsabgleich3Click,
                   &Terminal::Bereichsabgleich4Click, &Terminal::AbgleichdatenSpeichernClick}) {
        const Zeilen z = ausfuehren(h);
        alle.insert(alle.end(), z.begin(), z.end());
    }
    // Comparing the collected lines in one go checks the texts, their order and that no command
    // adds a second line.
    EXPECT_EQ(alle, (Zeilen{"Nullabgleich", "Bereichsabgleich 1", "Bereichsabgleich 2", "Bereichsabgleich 3",
                            "Bereichsabgleich 4", "Abgleichwerte abspeichern"}));
    EXPECT_EQ(u.hauptfenster.seite, 6);
}

TEST_F(EEPROMSim, WrittenTextsAreStoredInTheDeviceAndReadBack)
{
    verbinden();
    // One text to write: the letter under which the device stores it, the bytes typed and the
    // confirming line on the page.
    struct Fall {
        void (Terminal::*handler)();
        uint8_t code;
        std::string text;
        std::string zeile;
    };
    const Fall faelle[] = {
        {&Terminal::MenuItem_WrBetrClick, 'K', "M\xFCller & S\xF6hne", "Betreiber geschrieben"},
        {&Terminal::MenuItem_WrAnlNrClick, 'A', "Halle\x07 7", "Anlage geschrieben"},
        {&Terminal::MenuItem_WRKommClick, 'C', "K99-1", "Kommission geschrieben"},
        {&Terminal::MenuItem_GerNrClick, 'G', "22-00815", "Geraetenummer geschrieben"},
        {&Terminal::MenuItem_ExNrClick, 'N', "SO-4242", "So-Nummer geschrieben"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        // The fake dialog needs its reply before the handler runs, as the handler asks for the
        // text during the click.
        u.texteingabe.tippt(f.text);
        EXPECT_EQ(ausfuehren(f.handler), Zeilen{f.zeile});
        std::string gespeichert = f.text;
        // The device holds 16 bytes per text, filled up with blanks: "K99-1" has 5 characters and
        // gets 11 blanks.
        gespeichert.resize(16, ' ');
        EXPECT_EQ(geraet->umrichter.text(f.code), gespeichert);
    }

    t().MenuItem_RdGerClick();
    ASSERT_TRUE(ruhig());
    const Zeilen& z = t().System.Lines();
    // Reading again starts the page anew, so the five confirmations are gone and the fixed indexes
    // below hold.
    ASSERT_EQ(z.size(), 10u);
    EXPECT_EQ(z[2], "Geraete-Nr: 22-00815        ");
    EXPECT_EQ(z[6], "So-Nummer : SO-4242         ");
    EXPECT_EQ(z[7], "Betreiber : M ller & S hne  ");
    EXPECT_EQ(z[8], "Anlage    : Halle  7        ");
    EXPECT_EQ(z[9], "Kommission: K99-1           ");
    EXPECT_EQ(t().Geraetedaten.Betreiber(), "M\xFCller & S\xF6hne  ");
}

TEST_F(EEPROMSim, ACommandWithoutAnswerIsTriedThreeTimesThenEndsSilently)
{
    verbinden();
    sim::Stoerungen alleVerloren;
    // A value of 1 drops every answer. It is set after verbinden(), since the identification needs
    // its answers.
    alleVerloren.verwerfenJedeK = 1;
    geraet->umrichter.setStoerungen(alleVerloren);
    const size_t vorher = anfragen().size();
    EXPECT_EQ(ausfuehren(&Terminal::NullabgleichClick), Zeilen{});
    // Three requests are the first try and two repeats, which is why the protocol shows two repeat
    // lines.
    EXPECT_EQ(anfrageArten().size() - vorher, 3u);
    EXPECT_EQ(anfrageArten().back(), "E5 4E");
    EXPECT_EQ(u.zeilenAnzahl("Abfrage wiederholt!"), 2);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Verbindung OK") << "no message window";
    u.uhr.advance(2000);
    EXPECT_EQ(anfrageArten().size() - vorher, 3u);

    // With the answers back, the same command succeeds, so giving up has left nothing that blocks
    // the next one.
    geraet->umrichter.setStoerungen({});
    EXPECT_EQ(ausfuehren(&Terminal::NullabgleichClick), Zeilen{"Nullabgleich"});
}

} // namespace
