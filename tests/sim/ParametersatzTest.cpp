/*
 * Checks the parameter table behind the static Parametersatz::beschreibung() and the changeable
 * values held by a Parametersatz object. The first tests walk the whole table: one checks text
 * lengths and number ranges, the other collects which display forms the attribute bits select. A
 * fixed list then pins the names at chosen numbers, and the last test writes values to an object
 * and restores the defaults. Table numbers are compared after alsZahl() has read them according to
 * their attribute, since signed and unsigned entries share one 16-bit form.
 */
#include "Parametersatz.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace qxr::sim {
namespace {

// Keeps the low 16 bits and reads them as signed when attribute bit 0x0800 is set. The word 0xFFEC
// thus gives -20 with the bit and 65516 without it.
int alsZahl(int32_t roh, uint16_t attribut)
{
    const uint16_t w = static_cast<uint16_t>(roh);
    return (attribut & 0x0800) ? static_cast<int16_t>(w) : w;
}

TEST(Parametersatz, EveryEntryFitsTheAnswerAndItsOwnLimits)
{
    for (int n = 0; n < Parametersatz::Anzahl; ++n) {
        const Parameterbeschreibung& p = Parametersatz::beschreibung(n);
        // The expectations below don't say which entry they test, so the trace adds its number and
        // name to a failure.
        SCOPED_TRACE(std::to_string(n) + " " + p.name);
        EXPECT_GT(std::strlen(p.name), 0u);
        EXPECT_LE(std::strlen(p.name), 16u);
        EXPECT_LE(std::strlen(p.einheit), 6u);
        // Both limits are converted before comparing. A signed limit stored as 65516 and one
        // stored as -20 then count as the same number, where a raw comparison would put the first
        // above every positive limit.
        const int lo = alsZahl(p.minimal, p.attribut), hi = alsZahl(p.maximal, p.attribut);
        EXPECT_LE(lo, hi);
        EXPECT_GE(alsZahl(p.wert, p.attribut), lo);
        EXPECT_LE(alsZahl(p.wert, p.attribut), hi);
        EXPECT_GE(alsZahl(p.vorgabe, p.attribut), lo);
        EXPECT_LE(alsZahl(p.vorgabe, p.attribut), hi);
        // every number must travel as a 16-bit word
        for (int32_t v : {p.wert, p.minimal, p.maximal, p.vorgabe})
            EXPECT_TRUE(v >= -32768 && v <= 65535);
    }
}

TEST(Parametersatz, AttributesCoverEveryDisplayForm)
{
    std::set<std::string> formen;
    int verborgen = 0;
    for (int n = 0; n < Parametersatz::Anzahl; ++n) {
        const uint16_t a = Parametersatz::beschreibung(n).attribut;
        // Entries without bit 0x8000 are counted and skipped, so a display form that appears just
        // on them does not count as covered.
        if (!(a & 0x8000)) {
            ++verborgen;
            continue;
        }
        // These two bits choose the form. Sign, decimals and scaling are looked at only when both
        // are zero: 0x8102, for instance, lands in the default branch and adds "unsigned" and,
        // through its low digit 2, "dezimalen".
        switch (a & 0x3000) {
        case 0x1000:
            formen.insert("binaer");
            break;
        case 0x2000:
            formen.insert("hex");
            break;
        case 0x3000:
            formen.insert("ganz");
            break;
        default:
            formen.insert(a & 0x0800 ? "signed" : "unsigned");
            if (a & 0x000F)
                formen.insert("dezimalen");
            // Bits 0x0070 say whether there is a scale at all, and 0x0080 chooses dividing over
            // multiplying. With 0x0070 zero, neither form is recorded, whatever 0x0080 holds.
            if ((a & 0x0070) && (a & 0x0080))
                formen.insert("geteilt");
            if ((a & 0x0070) && !(a & 0x0080))
                formen.insert("vervielfacht");
        }
    }
    EXPECT_EQ(formen, (std::set<std::string>{"binaer", "hex", "ganz", "signed", "unsigned", "dezimalen",
                                             "geteilt", "vervielfacht"}));
    EXPECT_GE(verborgen, 2);
}

// Where the older family's import names a target parameter, the parameter
// of that number means the same, so imported files land on matching rows.
TEST(Parametersatz, TargetsOfTheOlderFamilyMeanTheSame)
{
    // Numbers missing from this list are not compared by name, so renaming one of those parameters
    // does not fail here.
    const struct {
        int n;
        const char* name;
    } ziele[] = {
        {0, "P_Nenn"},
        {1, "Polpaarzahl"},
        {2, "U_Nenn"},
        {3, "I_Nenn"},
        {4, "cos(Phi)"},
        {5, "f_Nenn"},
        {6, "Nenndrehzahl"},
        {7, "Rs"},
        {16, "Geberspuren"},
        {17, "Drehzahlgeber"},
        {19, "Nennlast"},
        {20, "Kabinengewicht"},
        {21, "J-Motor/Antrieb"},
        {22, "Kabinengeschwind"},
        {23, "Motordrehzahl"},
        {24, "Durchm. Treibsch"},
        {25, "u-Getriebe"},
        {26, "u-Aufhaengung"},
        {27, "Lernfahrtstrecke"},
        {29, "Lernfahrtimpulse"},
        {31, "Kalibriermodus"},
        {32, "Geschw. v0"},
        {33, "Geschw. v1"},
        {34, "Geschw. v2"},
        {35, "Geschw. v3"},
        {38, "Geschw. vN"},
        {39, "Geschw. vR"},
        {48, "Startr. Beschl."},
        {49, "Geschw. vStart"},
        {50, "Startrampe Zeit"},
        {52, "Beschleunig. v2"},
        {57, "Verzoegerung.v2"},
        {64, "Kp"},
        {65, "Ki"},
        {66, "Kd"},
        {67, "K-Ruck"},
        {68, "Anfahr-Kp"},
        {70, "Startmoment Auf"},
        {72, "I-Limit"},
        {88, "Halteweg v0"},
        {89, "Bremsweg v1"},
        {90, "Bremsweg v2"},
        {91, "Bremsweg v3"},
        {93, "Verzoegerung v0"},
        {94, "Signallaufzeit"},
        {95, "Tuerzone(Korr.)"},
        {98, "Bremse loesen"},
        {99, "Bremseinfall"},
        {100, "Taktfreq. bei In"},
        {104, "Ueberdrehzahl"},
        {105, "Max.Diff.Geschw"},
        {106, "Verz.kontrolle"},
        {107, "Freigabe Tuer"},
    };
    for (const auto& z : ziele)
        EXPECT_STREQ(Parametersatz::beschreibung(z.n).name, z.name) << z.n;
    EXPECT_STREQ(Parametersatz::beschreibung(0).einheit, "kW");
    EXPECT_EQ(Parametersatz::beschreibung(0).attribut, 0x8102);
    // Parameter 103 holds the inverting flags as bits 0, 1, 3 and 5: a bit field.
    EXPECT_EQ(Parametersatz::beschreibung(103).attribut & 0x3000, 0x1000);
    // The four flags add up to 0x2B, so the maximum must be at least 43 for all of them to be set
    // together.
    EXPECT_GE(Parametersatz::beschreibung(103).maximal, 0x0020 | 0x0008 | 0x0002 | 0x0001);
}

TEST(Parametersatz, DefaultsComeBackAfterInitialisation)
{
    Parametersatz p;
    p.setze(34, 1200);
    // setze() is given the raw word, here 65486 for -50; zahl() must turn it back into the signed
    // number.
    p.setze(71, static_cast<uint16_t>(-50));
    EXPECT_EQ(p.zahl(71), -50);
    p.vorgaben();
    EXPECT_EQ(p.zahl(34), Parametersatz::beschreibung(34).vorgabe);
    // The literal pins the default itself. The comparison with the table above would still pass if
    // the table entry changed.
    EXPECT_EQ(p.zahl(71), -20);
}

} // namespace
} // namespace qxr::sim
