// Record layout, display texts, data lines and names of trip files.
#include "measurement/Messwert.h"

#include "measurement/Fahrtdatei.h"
#include "measurement/Messwertanzeige.h"
#include "platform/Plattform.h"

#include <gtest/gtest.h>

namespace qxr {
namespace {

// Fixes the texts that are made from raw 16-bit words and from times, without a terminal or a
// file. The same word takes two forms: the display text has a decimal comma and the channel's
// decimals, while the data line of a trip file keeps the plain integer. The remaining tests cover
// the size of the grid and the way a time stamp becomes part of a file name.
TEST(Messwert, WordsAreShownUnderTheirFormat)
{
    struct Fall {
        int wort;
        uint16_t roh;
        const char* text;
    };
    // Words 0 to 5 are hexadecimal, the others decimal with their own number of decimals. 0xFB50
    // is 64336, less 65536 gives -1200, shown with three decimals as -1,200; 0xFFFB is -5 and
    // becomes -0,05. Words 12 and 15 are unsigned, so 65535 does not turn into -1.
    const Fall faelle[] = {
        {0, 0x0081, "0x0081"},  {4, 0x4113, "0x4113"}, {5, 0x00C3, "0x00C3"}, {6, 0xFFF6, "-1,0"},
        {12, 0xFFF6, "65526"},  {6, 125, "12,5"},      {7, 3200, "3,200"},    {8, 1600, "1,600"},
        {9, 0xFB50, "-1,200"},  {10, 0xFFFF, "-1"},    {13, 245, "24,5"},     {15, 65535, "65535"},
        {17, 84, "0,84"},       {17, 0xFFFB, "-0,05"}, {20, 5, "0,005"},      {22, 452, "45,2"},
        {23, 0x8000, "-32768"}, {29, 7, "7"},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Messwert2Text(f.roh, f.wort), f.text) << f.wort << " " << f.roh;
}

TEST(Messwert, GridTitlesFollowTheChannels)
{
    EXPECT_EQ(MesswertTitel[0], "Status");
    // One byte for the umlaut here, while the CSV header has it as two bytes of UTF-8. Titles
    // without a name count from 1, so word 23 is "24".
    EXPECT_EQ(MesswertTitel[5], "Ausg\xE4nge");
    EXPECT_EQ(MesswertTitel[17], "cos(Phi)");
    EXPECT_EQ(MesswertTitel[22], "Temperatur");
    EXPECT_EQ(MesswertTitel[23], "24");
    EXPECT_EQ(MesswertTitel[29], "30");
}

TEST(Messwert, GridRowsForTheRecordsHeld)
{
    struct Fall {
        int datensaetze;
        int zeilen;
    };
    // The title row counts: 128 rows hold 127 records, so 128 records get
    // the 16 spare rows too.
    const Fall faelle[] = {{0, 128},   {5, 128},       {127, 128},    {128, 144},
                           {200, 216}, {31999, 32015}, {40000, 32015}};
    // Beyond 127 records the result is the count plus 16: 200 gives 216. The count is capped at
    // 31999, so 40000 also gives 32015.
    for (const Fall& f : faelle)
        EXPECT_EQ(Messwertanzeige::Zeilenzahl(f.datensaetze), f.zeilen) << f.datensaetze;
}

TEST(Fahrtdatei, ADataLineHoldsTheRawWordsRightAligned)
{
    const MesswertSatz satz = {0x0081, 0x3045, 0x0560, 0x0560, 0x0034, 0x0043, 125, 3200, 1600, 0xFB50,
                               1450,   0xFFEC, 380,    245,    400,    65535,  17,  84,   1900, 30,
                               0,      0xFFF1, 452,    0,      0,      0,      0,   0,    0,    0x8000};
    const std::string zeile = Fahrtdatei::Datenzeile(1, satz);
    EXPECT_EQ(zeile,
              "       1  0x0081  0x3045  0x0560  0x0560  0x0034  0x0043     125    3200    1600   -1200"
              "    1450     -20     380     245     400   65535      17      84    1900      30       0"
              "     -15     452       0       0       0       0       0       0  -32768");
    // 31 fields, the number and 30 words, of 8 characters each make 248.
    EXPECT_EQ(zeile.size(), 248u);
    EXPECT_EQ(Fahrtdatei::Datenzeile(31999, MesswertSatz{}).substr(0, 16), "   31999  0x0000");
}

TEST(Fahrtdatei, TimeTexts)
{
    const Zeitpunkt z{{2013, 5, 17}, 8, 15, 42};
    EXPECT_EQ(ZeitText(z), "17.05.2013, 08:15:42");
    std::string stempel;
    FahrtZeitstempelSetzen(stempel, z);
    // The stamp still has colons; AutoDateiname turns them into points.
    EXPECT_EQ(stempel, "2013.05.17--08:15:42");
}

TEST(Fahrtdatei, TheAutomaticNameKeepsTheDeviceNumberAsHeld)
{
    // The padding blanks stay in the name.
    EXPECT_EQ(Fahrtdatei::AutoDateiname("4711            ", "2013.05.17--08:15:42"),
              "4711            --2013.05.17--08.15.42.qxw");
    EXPECT_EQ(Fahrtdatei::AutoDateiname("", "2013.05.17--08:15:42"), "--2013.05.17--08.15.42.qxw");
    // Bytes that would make it a path, or that a file name cannot hold.
    EXPECT_EQ(Fahrtdatei::AutoDateiname("../x\\y:1\x01*\xE4", "2013.05.17--08:15:42"),
              ".._x_y_1__\xE4--2013.05.17--08.15.42.qxw");
    // Control bytes of the upper range too; the letters above them stay.
    EXPECT_EQ(Fahrtdatei::AutoDateiname("\x7F\x80\x81\x8D\x9D\x9F\xA0\xE4\xFF", "2013.05.17--08:15:42"),
              "______\xA0\xE4\xFF--2013.05.17--08.15.42.qxw");
}

} // namespace
} // namespace qxr
