/*
 * Checks how the running file number is raised, read back from a chosen file name and put into
 * proposed names. The cases work on the signed 16-bit DateiNummer of a Terminal: a save proposal
 * raises it first, a cancelled dialog takes the raise back, and digits in the chosen name replace
 * it. Expected texts therefore depend on the order of the calls, since a save proposal leaves its
 * number behind for the next one.
 */
#include "terminal/Dateinummer.h"

#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace qxr {
namespace {

TEST(Dateinummer, NextNumberHasAtLeastFourDigits)
{
    test::TerminalUmgebung u;
    Dateinummer& d = u.t().Dateien;
    EXPECT_EQ(d.DateiNummer, 0);
    // The raise wraps in 16 bits: 32767 + 1 gives -32768. Padding counts digits without the sign,
    // so -6 gives "-0005", and 12345 stays whole.
    const std::pair<int16_t, const char*> faelle[] = {
        {0, "0001"},      {8, "0009"},       {998, "0999"}, {9998, "9999"},
        {12344, "12345"}, {32767, "-32768"}, {-6, "-0005"},
    };
    for (const auto& [vorher, text] : faelle) {
        d.DateiNummer = vorher;
        EXPECT_EQ(d.NaechsteDateiNummer(), text) << vorher;
    }
    d.DateiNummer = 5;
    d.DateiNummerZurueck();
    EXPECT_EQ(d.DateiNummer, 4);
}

TEST(Dateinummer, AnExportProposesTheLastFilesNumberAndKeepsIt)
{
    test::TerminalUmgebung u;
    Dateinummer& d = u.t().Dateien;
    u.t().Geraetedaten[Geraetetexte::kGeraeteNr] = "4711";
    EXPECT_EQ(d.ExportVorschlag(), "4711--0001"); // nothing saved yet: the next
    EXPECT_EQ(d.DateiNummer, 0);
    d.DateiNummer = 42;
    EXPECT_EQ(d.ExportVorschlag(), "4711--0042");
    EXPECT_EQ(d.DateiNummer, 42);
    // Unlike the export proposal, this one raises the number: 42 becomes 43.
    EXPECT_EQ(d.DateiVorschlag(), "4711--0043");
}

TEST(Dateinummer, NumberFromTheDigitsBeforeTheLastDot)
{
    test::TerminalUmgebung u;
    Dateinummer& d = u.t().Dateien;
    // Only digits directly before the last dot count, so the "1.2" of the folder is ignored and
    // "anlage-42-" yields nothing. Larger numbers keep 16 bits: 70000 - 65536 = 4464, 40000 -
    // 65536 = -25536.
    const std::pair<const char*, int16_t> faelle[] = {
        {"/home/technik/anlage--0042.qxp", 42},
        {"/home/technik/4711____________--0001.qxp", 1},
        {"/tmp/v1.2/satz7.qxm", 7},
        {"a.12.qxp", 12},
        {"/tmp/x--70000.qxp", 4464},   // low 16 bits
        {"/tmp/x--40000.qxp", -25536}, // the number is signed
        {"/tmp/x--0000.qxp", 0},
        // Nothing to take: the number stays.
        {"/tmp/anlage.qxp", 99},
        {"/tmp/anlage-42-.qxp", 99},
        {"/tmp/ohne-punkt-42", 99},
        {"/tmp/x99999999999.qxp", 99}, // does not convert
        {".qxp", 99},
        {"", 99},
    };
    for (const auto& [name, nummer] : faelle) {
        // Set anew for each case, so that a number left alone (99) can be told from one read as 0.
        d.DateiNummer = 99;
        d.DateiNummerAusName(name);
        EXPECT_EQ(d.DateiNummer, nummer) << name;
    }
}

TEST(Dateinummer, ProposalFromDeviceNumberOrDate)
{
    test::TerminalUmgebung u;
    Dateinummer& d = u.t().Dateien;
    // Each call raises the number, hence 0001 to 0004 through this test, whatever the part before
    // it is.
    EXPECT_EQ(d.DateiVorschlag(), "qxr-20130517--0001");
    u.plattform.datum = {2024, 12, 3};
    EXPECT_EQ(d.DateiVorschlag(), "qxr-20241203--0002");

    // As held, trailing blanks and all; what a file name cannot carry
    // becomes "_".
    u.t().Geraetedaten[Geraetetexte::kGeraeteNr] = "4711" + std::string(12, ' ');
    EXPECT_EQ(d.DateiVorschlag(), "4711____________--0003");
    u.t().Geraetedaten[Geraetetexte::kGeraeteNr] = "A/B:C\\D.E*F\xE4#$%&-+_\x7F";
    EXPECT_EQ(d.DateiVorschlag(), "A_B_C_D_E_F_#$%&-+__--0004");
}

TEST(Dateinummer, CleanedNamesAndDates)
{
    // One "_" for each replaced byte, so the cleaned name keeps its length.
    EXPECT_EQ(DateinameBereinigen("az AZ 09 #$%&-+_ ./\\:*?\"<>|\t\xE4\xDF"),
              "az_AZ_09_#$%&-+_______________");
    EXPECT_EQ(DatumText({2013, 5, 17}), "20130517");
    EXPECT_EQ(DatumText({987, 1, 2}), "09870102");
}

// The dialog sequence every save command goes through.
TEST(Dateinummer, SaveDialogFollowsTheAnswer)
{
    test::TerminalUmgebung u;
    Dateinummer& d = u.t().Dateien;

    // Two cancellations in a row: the same proposal, 0001, must come twice, which holds only if
    // the first cancel took its raise back.
    u.dialoge.bricht();
    u.dialoge.bricht();
    EXPECT_FALSE(d.SpeichernDialog("Titel", "a|*.a", ".a"));
    EXPECT_FALSE(d.SpeichernDialog("Titel", "a|*.a", ".a"));
    ASSERT_EQ(u.dialoge.anfragen.size(), 2u);
    EXPECT_EQ(u.dialoge.anfragen[0].vorschlag, "qxr-20130517--0001");
    EXPECT_EQ(u.dialoge.anfragen[1].vorschlag, "qxr-20130517--0001");
    EXPECT_EQ(u.dialoge.anfragen[0].art, "Speichern");
    EXPECT_EQ(u.dialoge.anfragen[0].titel, "Titel");
    EXPECT_EQ(u.dialoge.anfragen[0].filter, "a|*.a");
    EXPECT_EQ(u.dialoge.anfragen[0].endung, ".a");
    EXPECT_EQ(d.DateiNummer, 0);

    u.dialoge.waehlt("/tmp/anlage--0042.a");
    EXPECT_EQ(d.SpeichernDialog("Titel", "a|*.a", ".a"), std::filesystem::path("/tmp/anlage--0042.a"));
    EXPECT_EQ(d.DateiNummer, 42);

    // A name without digits keeps the raised number.
    u.dialoge.waehlt("/tmp/anlage.a");
    EXPECT_TRUE(d.SpeichernDialog("Titel", "a|*.a", ".a"));
    EXPECT_EQ(u.dialoge.anfragen.back().vorschlag, "qxr-20130517--0043");
    EXPECT_EQ(d.DateiNummer, 43);
}

TEST(Dateinummer, WithoutDialogsEverySaveIsCancelled)
{
    VirtualClock uhr;
    test::FakeMeldungen meldungen;
    test::FakeHauptfenster fenster;
    test::FakeSerialPort port;
    test::FakePlattform plattform{port};
    test::FakeEmpfangswaechter waechter;
    // The optional dialog pointers are left out. The terminal must still hand out a usable
    // dateidialoge() that answers as if the user had cancelled.
    Umgebung umgebung{uhr, meldungen, fenster, plattform, waechter};
    Terminal t(umgebung);
    EXPECT_FALSE(t.Dateien.SpeichernDialog("T", "a|*.a", ".a"));
    EXPECT_EQ(t.Dateien.DateiNummer, 0);
    EXPECT_FALSE(t.dateidialoge().DateiOeffnen("T", "a|*.a", "", ".a"));
}

} // namespace
} // namespace qxr
