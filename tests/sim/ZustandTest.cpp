/*
 * Checks that a simulated device's state survives the trip through its text form, and that a text
 * which is not exactly one complete state is refused.
 */
#include "Zustand.h"

#include "SimTestHilfen.h"

#include <gtest/gtest.h>

namespace qxr::sim::test {
namespace {

// What the device holds after a write, a text write and a clearing comes
// back unchanged through the text a harness reads.
TEST(Zustand, ReadsBackWhatTheDeviceHolds)
{
    Geraet d;
    // The value goes out low byte first: 0x3B, 0x01 is read back below as 0x013B.
    d.sende(anfrage(0x84, 0x00, {3, 0, 0, 0, 0x3B, 0x01}));
    Bytes text(16, ' ');
    text[0] = 0x07;
    text[1] = 0xFC;
    d.sende(anfrage(0xE3, 'K', text));
    d.sende(anfrage(0xD4, 0x00));
    const Geraetezustand z = d.u.zustand();
    EXPECT_EQ(z.parameter[3], 0x013B);
    EXPECT_EQ(z.text('K'), std::string(text.begin(), text.end()));
    ASSERT_FALSE(z.ereignisse.empty());
    for (const Ereigniseintrag& e : z.ereignisse)
        EXPECT_TRUE(e.geloescht);
    EXPECT_FALSE(z.aufzeichnung.empty());
    // One answer for each of the three requests sent above.
    EXPECT_EQ(z.antworten, 3);

    Geraetezustand gelesen;
    ASSERT_TRUE(zustandLesen(zustandText(z), gelesen));
    EXPECT_EQ(gelesen.antworten, z.antworten);
    EXPECT_EQ(gelesen.parameter, z.parameter);
    EXPECT_EQ(gelesen.texte, z.texte);
    // The sizes must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(gelesen.ereignisse.size(), z.ereignisse.size());
    for (size_t i = 0; i < z.ereignisse.size(); ++i) {
        EXPECT_EQ(gelesen.ereignisse[i].worte, z.ereignisse[i].worte) << i;
        EXPECT_EQ(gelesen.ereignisse[i].geloescht, z.ereignisse[i].geloescht) << i;
    }
    EXPECT_EQ(gelesen.aufzeichnung, z.aufzeichnung);
}

TEST(Zustand, RefusesATextThatIsNotAState)
{
    const std::string ganz = zustandText(Geraet().u.zustand());
    Geraetezustand z;
    // Apart from the first two, each text starts as a valid state, so the refusal comes from the
    // line appended or the half cut off.
    for (const std::string& kaputt :
         {std::string(), std::string("antworten 0\n"), ganz + "X 1\n", ganz + "A 0001\n",
          ganz + "P 128 0000\n", ganz.substr(0, ganz.size() / 2)})
        EXPECT_FALSE(zustandLesen(kaputt, z)) << kaputt.substr(0, 40);
}

} // namespace
} // namespace qxr::sim::test
