// The port search again when the user opens the port box's list: ports
// that appeared are added, ports that vanished dropped, the open one stays;
// what changed is traced with the search's own lines.
#include "support/FakeLeitung.h"

#include <gtest/gtest.h>
#include <utility>

using namespace qxr;

namespace {

using Zeilen = std::vector<std::string>;

struct Nachsuche : ::testing::Test {
    test::LeitungsUmgebung u;
    Leitung& l = u.l();
    int meldungenDerBox = 0;

    // The device map as the system lists it now, in this order; a second
    // entry for a number names the port again (COM n opens the first).
    void liste(std::initializer_list<std::pair<unsigned, std::string>> ports)
    {
        u.plattform.reg.clear();
        u.plattform.geraete.clear();
        for (const auto& [n, geraet] : ports) {
            if (u.plattform.geraete.count(n))
                u.plattform.reg.setString("\\hardware\\devicemap\\serialcomm", geraet,
                                          "COM" + std::to_string(n));
            else
                u.plattform.portEintragen(n, geraet);
        }
    }
    static std::string fake(unsigned n) { return "fake:COM" + std::to_string(n); }

    void starten(std::initializer_list<std::pair<unsigned, std::string>> ports)
    {
        liste(ports);
        u.starten();
        l.ComboBoxPort.geaendert.verbinden([this] { ++meldungenDerBox; });
        l.Protokoll.Clear();
    }
    // Opens the list; the lines it traced.
    Zeilen aufklappen()
    {
        l.Protokoll.Clear();
        meldungenDerBox = 0;
        l.Suche.ComboBoxPortDropDown();
        return u.protokoll();
    }
    const Zeilen& items() const { return l.ComboBoxPort.Items(); }
};

TEST_F(Nachsuche, APortThatAppearsIsAddedWhereTheSearchFindsItAndOneThatVanishedIsDropped)
{
    starten({{1, fake(1)}, {3, fake(3)}, {3, "fake:COM3b"}});
    ASSERT_EQ(items(), (Zeilen{"OFFLINE", "COM1", "COM3"}));

    liste({{2, fake(2)}, {3, fake(3)}, {3, "fake:COM3b"}});
    EXPECT_EQ(aufklappen(), (Zeilen{"10:PortnameFound:COM2", "11:PortnameOK: COM2", "", //
                                    "12:nicht verfuegbar: COM1", ""}));
    EXPECT_EQ(items(), (Zeilen{"OFFLINE", "COM2", "COM3"}));
    EXPECT_EQ(l.ComboBoxPort.Hinweis(1), fake(2));
    EXPECT_EQ(l.ComboBoxPort.Hinweis(2), fake(3));
    EXPECT_EQ(l.ComboBoxPort.Text(), "OFFLINE");
    EXPECT_EQ(meldungenDerBox, 1) << "the view redraws once";

    EXPECT_TRUE(aufklappen().empty()) << "nothing changed, nothing traced";
    EXPECT_EQ(meldungenDerBox, 0);
    EXPECT_EQ(items(), (Zeilen{"OFFLINE", "COM2", "COM3"}));
}

TEST_F(Nachsuche, APortThatCannotBeOpenedIsTracedWithItsReasonWhenItsStateChanges)
{
    starten({{1, fake(1)}, {2, fake(2)}});
    auto& p = u.plattform;

    p.belegt.insert(fake(2));
    p.belegtVon[fake(2)] = "minicom (PID 4711)";
    liste({{1, fake(1)}, {2, fake(2)}, {4, fake(4)}});
    p.ohneRecht[fake(4)] = "dialout";
    EXPECT_EQ(aufklappen(), (Zeilen{"10:PortnameFound:COM2", "12:nicht verfuegbar: COM2",
                                    "14:belegt von minicom (PID 4711): COM2", "", //
                                    "10:PortnameFound:COM4", "12:nicht verfuegbar: COM4",
                                    "14:keine Berechtigung, Gruppe dialout: COM4", ""}));
    EXPECT_EQ(items(), (Zeilen{"OFFLINE", "COM1"}));
    EXPECT_TRUE(aufklappen().empty()) << "still held, still refused: said once";

    p.belegt.clear();
    p.ohneRecht.clear();
    EXPECT_EQ(aufklappen(), (Zeilen{"10:PortnameFound:COM2", "11:PortnameOK: COM2", "", //
                                    "10:PortnameFound:COM4", "11:PortnameOK: COM4", ""}));
    EXPECT_EQ(items(), (Zeilen{"OFFLINE", "COM1", "COM2", "COM4"}));
}

TEST_F(Nachsuche, APortRefusedForWantOfPermissionIsToldInAMessageOnce)
{
    // It is not offered, so choosing it can never say why.
    auto& p = u.plattform;
    p.ohneRecht[fake(2)] = "dialout";
    starten({{1, fake(1)}, {2, fake(2)}});
    const std::string com2 = "Fehler: Keine Berechtigung f\xFCr COM2. Der Benutzer muss zur Gruppe \x84"
                             "dialout\x93 geh\xF6ren und sich danach neu anmelden.";
    EXPECT_EQ(u.nutzer.verlauf, Zeilen{com2});
    EXPECT_EQ(items(), (Zeilen{"OFFLINE", "COM1"}));

    aufklappen();
    EXPECT_EQ(u.nutzer.meldungen(), 1) << "still refused: said once";

    // Two more refused at once: one message, the remedy is the same.
    p.ohneRecht[fake(3)] = "dialout";
    p.ohneRecht[fake(4)] = "uucp";
    liste({{1, fake(1)}, {2, fake(2)}, {3, fake(3)}, {4, fake(4)}});
    aufklappen();
    ASSERT_EQ(u.nutzer.meldungen(), 2);
    EXPECT_EQ(u.nutzer.letzteMeldung(),
              "Fehler: Keine Berechtigung f\xFCr COM3. Der Benutzer muss zur Gruppe \x84"
              "dialout\x93 geh\xF6ren und sich danach neu anmelden.");
    aufklappen();
    EXPECT_EQ(u.nutzer.meldungen(), 2);

    // Ports that fail for another reason are only traced.
    p.belegt.insert(fake(5));
    liste({{1, fake(1)}, {5, fake(5)}});
    aufklappen();
    EXPECT_EQ(u.nutzer.meldungen(), 2);
}

TEST_F(Nachsuche, TheOpenPortStaysWhereItWasAndIsNotProbed)
{
    starten({{1, fake(1)}, {2, fake(2)}, {5, fake(5)}});
    ASSERT_TRUE(u.portWaehlen("COM5"));
    test::nurOffenerPort(l, u.uhr, u.plattform, u.port);
    u.port.empfangen({0x47, 0x04});

    // Listed still: no probe opens it (it would fail on the terminal's own
    // hold, and closing a probe drops what the line holds).
    const int proben = u.plattform.proben;
    EXPECT_TRUE(aufklappen().empty());
    EXPECT_EQ(u.plattform.proben - proben, 2) << "COM1 and COM2 only";
    EXPECT_EQ(u.port.oeffnungen, 1);
    EXPECT_EQ(u.port.schliessungen, 0);
    EXPECT_EQ(u.port.eingang.size(), 2u);

    // No longer listed (its link removed): it stays, after the port it
    // followed, and chosen.
    liste({{1, fake(1)}, {3, fake(3)}});
    EXPECT_EQ(aufklappen(), (Zeilen{"10:PortnameFound:COM3", "11:PortnameOK: COM3", "", //
                                    "12:nicht verfuegbar: COM2", ""}));
    EXPECT_EQ(items(), (Zeilen{"OFFLINE", "COM1", "COM5", "COM3"}));
    EXPECT_EQ(l.ComboBoxPort.Text(), "COM5");
    EXPECT_EQ(l.ComboBoxPort.Hinweis(2), fake(5));
    EXPECT_TRUE(l.Port.PortOffen);

    // Closed, it goes with the next search.
    u.portWaehlen("OFFLINE");
    EXPECT_EQ(aufklappen(), (Zeilen{"12:nicht verfuegbar: COM5", ""}));
    EXPECT_EQ(items(), (Zeilen{"OFFLINE", "COM1", "COM3"}));
}

TEST_F(Nachsuche, APortThatFailedToOpenAndVanishedLeavesOfflineChosen)
{
    starten({{1, fake(1)}, {2, fake(2)}});
    u.plattform.fehlend.insert(fake(2));
    u.portWaehlen("COM2");
    ASSERT_FALSE(l.Port.PortOffen);
    ASSERT_EQ(l.ComboBoxPort.Text(), "COM2");

    liste({{1, fake(1)}});
    aufklappen();
    EXPECT_EQ(items(), (Zeilen{"OFFLINE", "COM1"}));
    EXPECT_EQ(l.ComboBoxPort.Text(), "OFFLINE");
    EXPECT_FALSE(l.Port.PortOffen);
}

TEST_F(Nachsuche, ASystemThatTellsNothingLeavesTheList)
{
    starten({{1, fake(1)}});
    u.plattform.versionOk = false;
    liste({});
    EXPECT_TRUE(aufklappen().empty());
    EXPECT_EQ(items(), (Zeilen{"OFFLINE", "COM1"}));
}

TEST_F(Nachsuche, AfterTheLastPortTheSystemListsNoneAndTheBoxHoldsOfflineOnly)
{
    starten({{1, fake(1)}});
    u.plattform.reg.clear(); // the device map key is gone with its last port
    EXPECT_EQ(aufklappen(), (Zeilen{"12:nicht verfuegbar: COM1", ""}));
    EXPECT_EQ(items(), Zeilen{"OFFLINE"});
}

} // namespace
