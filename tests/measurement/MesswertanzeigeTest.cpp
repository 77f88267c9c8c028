// The decoded view of a grid row in TForm3.
#include "dictionary/CodeTexte.h"
#include "measurement/MessHilfen.h"

#include <gtest/gtest.h>

namespace qxr {
namespace {

// Decodes grid rows into the 30 lines that a double click shows. Each test puts a record into the
// trip buffer and rebuilds the grid, or writes cells directly, then selects the row and
// double-clicks it. The decoder reads the grid's texts and not the buffer, so a changed buffer
// shows only after the grid is filled again. SetUp must have run FormCreate before any of this.
struct Dekodiert : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    // Both references are bound through u, so u has to stay the first member.
    Messwertanzeige& m = t.Messwerte;

    void SetUp() override { u.t().FormCreate(); }

    // Row r of the buffer holds satz; the grid is rebuilt.
    void zeigen(int r, const MesswertSatz& satz)
    {
        Fahrtaufzeichnung& a = t.Aufzeichnung;
        // The count is set to r, so row r is the last one held and the grid includes it; both
        // assignments must come before the grid is filled.
        a.MesswertAnzahl = static_cast<uint16_t>(r);
        a.MesswertPuffer[static_cast<size_t>(r)] = satz;
        m.MesswertGridFuellen();
    }
    // The result refers to the decoder's current lines. The next double click replaces them, so
    // check them before that.
    const std::vector<std::string>& doppelklick(int r)
    {
        m.ZeileWaehlen(r);
        m.StringGrid_MessDblClick();
        return t.EreignisDekodiert.Lines();
    }
};

TEST_F(Dekodiert, ARecordIsShownWordByWord)
{
    MesswertSatz s{};
    s[0] = 0x0C81;
    s[1] = 0x3045;
    s[2] = 0x0560;
    s[3] = 0x0020;
    s[4] = 0x0013;
    s[5] = 0x0143;
    s[6] = 125;
    s[8] = 1600;
    s[9] = 0xFB50;
    s[15] = 65535;
    s[17] = 84;
    s[22] = 452;
    zeigen(3, s);
    const auto& z = doppelklick(3);
    ASSERT_EQ(z.size(), 30u);
    EXPECT_EQ(z[0], "Status     : Fehler-PIC; Fahrt gestartet; Konstantfahrt    ");
    // 0x0560 has four bits set and gives four names; 0x0020 alone, in the line for s[3], gives
    // only Freigabe.
    EXPECT_EQ(z[1], "Startstatus: Anst. parallel; v-Modus; Richtung Auf; v2 ");
    EXPECT_EQ(z[2], "Kommando   : Freigabe; Richtung_Auf; v0; v2; ");
    EXPECT_EQ(z[3], "Start-Komm.: Freigabe; ");
    EXPECT_EQ(z[4], "Ausgaenge  : Schuetz-Relais; OK-Relais; Brems-Relais; ");
    EXPECT_EQ(z[5], "Status     :  keine Freigabe ");
    EXPECT_EQ(z[6], "Zeit       :    12,5 s   ");
    EXPECT_EQ(z[7], "Strecke    :   0,000 m   ");
    EXPECT_EQ(z[8], "v_Ref      :   1,600 m/s ");
    EXPECT_EQ(z[9], "v_Ist      :  -1,200 m/s ");
    EXPECT_EQ(z[15], "U_ZK       :   65535 V   ");
    EXPECT_EQ(z[17], "cos(Phi)   :    0,84     ");
    EXPECT_EQ(z[22], "Temperatur :    45,2 C   ");
    EXPECT_EQ(z[29], "30         :       0     ");
    EXPECT_EQ(u.dekodierfenster.captions, std::vector<std::string>{"Messdatensatz: 3"});
}

TEST_F(Dekodiert, TheErrStatWordShowsTheErrorOrElseTheStartStatus)
{
    struct Fall {
        uint16_t errStat;
        std::string zeile;
    };
    // A high byte other than 0 is an error code and wins: 0x4113 shows error 0x41 and ignores
    // 0x13. With a high byte of 0 the low byte is shown as start status. A code without a text,
    // such as 0x01, is shown as its number, padded to the same width.
    const Fall faelle[] = {
        {0x0013, "Status     :  keine Freigabe "},
        {0x0034, "Status     :  kein Fahrbefehl"},
        {0x4113, "Error      : " + std::string(Fehlercode2Text(0x41))},
        {0x4100, "Error      : Netzspannung ist zu klein                       "},
        {0x0100, "Error      : Fehler 0x01                                     "},
    };
    for (const Fall& f : faelle) {
        MesswertSatz s{};
        s[4] = f.errStat;
        zeigen(1, s);
        EXPECT_EQ(doppelklick(1)[5], f.zeile) << f.errStat;
    }
    EXPECT_EQ(t.EreignisDekodiert.Count(), 30) << "each double click replaces the lines";
    EXPECT_EQ(u.dekodierfenster.captions.size(), 5u);
}

TEST_F(Dekodiert, ARowWithoutDataCountsAsZeros)
{
    // The bit words decode as 0 and name nothing, while the measured values show their empty cell
    // as blanks and not as 0,0.
    const auto& z = doppelklick(200);
    ASSERT_EQ(z.size(), 30u);
    EXPECT_EQ(z[0], "Status     :    ");
    EXPECT_EQ(z[1], "Startstatus:    ");
    EXPECT_EQ(z[2], "Kommando   : ");
    EXPECT_EQ(z[3], "Start-Komm.: ");
    EXPECT_EQ(z[4], "Ausgaenge  : ");
    EXPECT_EQ(z[5], "Status     : " + std::string(16, ' '));
    EXPECT_EQ(z[6], "Zeit       :         s   ");
    EXPECT_EQ(z[23], "24         :             ");
    EXPECT_EQ(u.dekodierfenster.captions.back(), "Messdatensatz: 200");
}

TEST_F(Dekodiert, TheTextsComeFromTheGridAsShown)
{
    StringGrid& g = m.StringGrid_Mess;
    // Column 0 is not a word, so word k is in column k + 1: column 5 is Err/Stat and column 8 the
    // distance. No record is stored, which shows that the cells alone decide.
    g.SetCells(1, 4, "0x0080"); // status
    g.SetCells(5, 4, "kaputt"); // Err/Stat: unreadable counts as 0
    g.SetCells(8, 4, "123456789,123");
    const auto& z = doppelklick(4);
    EXPECT_EQ(z[0], "Status     : Fahrt gestartet;    ");
    EXPECT_EQ(z[5], "Status     : " + std::string(16, ' '));
    // Values are padded to 8 characters; this one has 13 and pushes the unit to the right.
    EXPECT_EQ(z[7], "Strecke    :123456789,123 m   ") << "a longer text is not cut";
}

} // namespace
} // namespace qxr
