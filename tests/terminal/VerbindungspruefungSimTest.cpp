// The connection check against the simulated inverter, in virtual time.
#include "device/SimGeraet.h"

#include <gtest/gtest.h>

using namespace qxr;
using test::MitSimulator;

namespace {

using Zeilen = std::vector<std::string>;

// The requests of a full identification in the order they must be sent, as anfrageArten() reports
// them. The opening "83 00" is left out because its count varies with retries.
const Zeilen kIdentifikation = {"F0 00", "E4 47", "F1 20", "F2 20", "E4 56",
                                "E4 4E", "E4 4B", "E4 41", "E4 43", "65 00"};

// Takes a by value, so the shared constant can be joined to other lines without being changed.
Zeilen mit(Zeilen a, const Zeilen& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Verbindung : MitSimulator {
    // The lines from the port choice on.
    Zeilen abWahl() const
    {
        const auto& z = u.protokoll();
        // Finds the first opening in the log; an empty result means the port was not opened.
        const int i = u.zeileIndex("COM1 geoeffnet");
        return i < 0 ? Zeilen{} : Zeilen(z.begin() + i, z.end());
    }
};

TEST_F(Verbindung, NoAnswerOnThePort)
{
    sim::Stoerungen stumm;
    // Every answer is dropped, so each request runs into its timeout.
    stumm.verwerfenJedeK = 1;
    anschliessen(optionen(), stumm);
    const int64_t gewaehlt = u.uhr.now();
    u.portWaehlen("COM1");
    // Requests go out at 0, 333 and 666 ms, and the check gives up at 999. Each limit is tested
    // from both sides: at 332 there is still one request, at 333 there are two; at 998 there is no
    // message yet.
    for (int64_t ms : {0, 332}) {
        u.uhr.advance(ms);
        EXPECT_EQ(anfragen().size(), 1u);
    }
    u.uhr.advance(1);
    EXPECT_EQ(anfragen().size(), 2u);
    u.uhr.advance(333);
    EXPECT_EQ(anfragen().size(), 3u);
    EXPECT_EQ(anfrageArten(), (Zeilen{"83 00", "83 00", "83 00"}));
    u.uhr.advance(332);
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    u.uhr.advance(1);
    EXPECT_EQ(u.uhr.now() - gewaehlt, 999);
    // The retries log only the missing answer: three device lines for three requests, then one
    // final line for the whole check.
    EXPECT_EQ(abWahl(), (Zeilen{"COM1 geoeffnet", "Daten gesendet", "Anfrage an qxr",
                                "Keine Antwort vom Geraet", "Keine Antwort vom Geraet",
                                "Keine Antwort vom Geraet", "Keine Antwort vom Umrichter"}));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    EXPECT_TRUE(t().Port.PortOffen);
    EXPECT_TRUE(ruhig(0));
    EXPECT_EQ(anfragen().size(), 3u);
}

TEST_F(Verbindung, FirstConnectionThenTheSameDeviceThenAnother)
{
    anschliessen();
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    EXPECT_EQ(anfrageArten(), mit({"83 00"}, kIdentifikation))
        << "first connection: the whole identification";
    const Zeilen anfang = abWahl();
    ASSERT_GE(anfang.size(), 5u);
    EXPECT_EQ(
        Zeilen(anfang.begin(), anfang.begin() + 5),
        (Zeilen{"COM1 geoeffnet", "Daten gesendet", "Anfrage an qxr", "qxr-Antwort OK", "Daten gesendet"}));
    EXPECT_EQ(u.meldungen.verlauf.front().titel + ": " + u.meldungen.verlauf.front().text,
              "Info: Verbindung OK");
    EXPECT_EQ(t().System.Count(), 10);
    EXPECT_TRUE(u.hauptfenster.menuInit);

    // The same device again: its number, then only the status.
    u.portWaehlen("OFFLINE");
    EXPECT_FALSE(u.hauptfenster.menuInit);
    // A marker line: a new identification would refill the page with 10 lines, so a count of 11
    // shows that it was left alone.
    t().System.Add("(held)");
    anschliessen();
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    EXPECT_EQ(anfrageArten(), (Zeilen{"83 00", "E4 47", "65 00"}));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Verbindung OK");
    EXPECT_EQ(t().System.Count(), 11) << "the page stays as it was";
    EXPECT_TRUE(u.hauptfenster.menuInit);

    // Another device: the whole identification.
    u.portWaehlen("OFFLINE");
    auto anderes = optionen();
    anderes.geraeteNr = "11-04712";
    // Makes the menu stay disabled although the connection succeeds.
    anderes.initErlaubt = false;
    anschliessen(anderes);
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    // "E4 47" comes twice: first to compare the number with the held one, then again within the
    // full identification.
    EXPECT_EQ(anfrageArten(), mit({"83 00", "E4 47"}, kIdentifikation));
    EXPECT_EQ(t().System.Count(), 10);
    // The number is kept at 16 characters, here 8 followed by 8 blanks.
    EXPECT_EQ(t().System.Zeile(2), "Geraete-Nr: 11-04712        ");
    EXPECT_EQ(t().Geraetedaten.GeraeteNr(), "11-04712        ");
    EXPECT_FALSE(u.hauptfenster.menuInit);
}

TEST_F(Verbindung, TheSameOlderDeviceIsAskedForItsMeasurementRecord)
{
    auto g = optionen();
    g.prgVersion = "01.50";
    anschliessen(g);
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    u.portWaehlen("OFFLINE");
    anschliessen(g);
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    // With program version 01.50 the last request is "97 00", where the default simulated device
    // gets "65 00".
    EXPECT_EQ(anfrageArten(), (Zeilen{"83 00", "E4 47", "97 00"}));
    EXPECT_TRUE(u.hauptfenster.menuInit);
}

TEST_F(Verbindung, AnAnswerLostOnceIsAskedForAgain)
{
    sim::Stoerungen s;
    s.verwerfenJedeK = 1;
    anschliessen(optionen(), s);
    u.portWaehlen("COM1");
    // Lets the first answer get lost before the faults are lifted, well ahead of the retry at 333
    // ms.
    u.uhr.advance(1);
    geraet->umrichter.setStoerungen({}); // the retry is answered
    ASSERT_TRUE(ruhig());
    EXPECT_EQ(anfrageArten(), mit({"83 00", "83 00"}, kIdentifikation));
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 1);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Verbindung OK");
}

} // namespace
