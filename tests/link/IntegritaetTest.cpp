// The link on its own, with a scriptable port: what reaches a step and what
// is thrown away before a request goes out.
#include "link/Leitung.h"
#include "link/Rahmen.h"
#include "platform/VirtualClock.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;
using test::geraeteRahmen;
using test::verketten;

namespace {

using Bytes = std::vector<uint8_t>;
using Zeilen = std::vector<std::string>;

// The program around the link, reduced to what it was asked.
struct Nutzer : Leitungsnutzer {
    void Meldung(std::string_view titel, std::string_view text) override
    {
        meldungen.push_back(std::string(titel) + ": " + std::string(text));
    }
    void MenuInitFreigeben(bool) override {}
    void MesswertEmpfangen() override { messwerte.emplace_back(); }
    const std::string& GehalteneGeraeteNr() const override { return geraeteNr; }
    void Identifizieren() override { ++identifizieren; }
    void StatusAbfragen() override {}

    std::vector<std::string> meldungen;
    std::vector<Bytes> messwerte;
    std::string geraeteNr;
    int identifizieren = 0;
};

struct Integritaet : ::testing::Test {
    VirtualClock uhr;
    test::FakeSerialPort port;
    test::FakePlattform plattform{port};
    test::FakeEmpfangswaechter waechter;
    Memo protokoll;
    ComboBox portBox;
    Nutzer nutzer;
    Leitung l{{uhr, plattform, waechter, protokoll, portBox, nutzer}};
    Datensatzverkehr& v = l.Verkehr;
    std::vector<Bytes> antworten; // frames the step saw

    void SetUp() override
    {
        plattform.geraete[1] = "fake:COM1";
        ASSERT_TRUE(l.Port.PortOeffnen(1));
        l.Port.PortOffen = true;
        v.AntwortHandler = {"Schritt", [this] {
                                const size_t n = v.AntwortDatensatz[Datensatz::PosLaenge] + 1u;
                                antworten.emplace_back(v.AntwortDatensatz.begin(),
                                                       v.AntwortDatensatz.begin() + n);
                            }};
        v.IdleTimer_RxEnable();
    }
    void TearDown() override { l.Port.Zuruecksetzen(); }

    void empfangen(const Bytes& b)
    {
        port.empfangen(b);
        waechter.melden();
    }
};

const Bytes kAlteAntwort = geraeteRahmen(Satztyp::TextLesen, Subcode::Betreiber, Bytes(16, 'K'));
const Bytes kAntwortF0 = geraeteRahmen(Satztyp::GeraeteTyp, Subcode::Keiner, Bytes(16, 'T'));

// A late answer waits in the driver's queue while a line error flag is
// pending. The next request must throw it away all the same: read through
// the port it would stay queued behind the flag and be taken for the answer
// to the new request.
TEST_F(Integritaet, ARequestDiscardsWhatWaitsAlsoBehindALineErrorFlag)
{
    for (uint32_t flag : {Leitungsfehler::Paritaet, Leitungsfehler::Paritaet | Leitungsfehler::Rahmen, 0u}) {
        SCOPED_TRACE(flag);
        antworten.clear();
        protokoll.Clear();
        port.eingang.clear();
        port.eingang.insert(port.eingang.end(), kAlteAntwort.begin(), kAlteAntwort.end());
        port.fehlerMelden(flag);

        ASSERT_TRUE(v.DatensatzTx(0, 4, Satztyp::GeraeteTyp, Subcode::Keiner));
        EXPECT_TRUE(port.eingang.empty());
        EXPECT_EQ(v.AntwortDatensatz[Datensatz::PosLaenge], 0);
        // The flag is still reported once, as every read reports it.
        const Zeilen erwartet = flag == Leitungsfehler::Paritaet ? Zeilen{" Fehler 4", "Daten gesendet"}
                                                                 : Zeilen{"Daten gesendet"};
        EXPECT_EQ(protokoll.Lines(), erwartet);

        uhr.advance(20);
        EXPECT_TRUE(antworten.empty()) << "the old frame reached the step";
        empfangen(kAntwortF0);
        EXPECT_EQ(antworten, std::vector<Bytes>{kAntwortF0});
    }
}

TEST_F(Integritaet, AFollowUpRequestDiscardsWhatWaitsToo)
{
    ASSERT_TRUE(v.DatensatzTx(0, 4, Satztyp::EreignisLesen, Subcode::Keiner));
    port.eingang.insert(port.eingang.end(), kAlteAntwort.begin(), kAlteAntwort.end());
    port.fehlerMelden(Leitungsfehler::Overrun);
    ASSERT_TRUE(v.DatensatzFolgeTx(Satztyp::EreignisFolge, Subcode::Keiner));
    uhr.advance(20);
    EXPECT_TRUE(port.eingang.empty());
    EXPECT_TRUE(antworten.empty());
}

// Byte 3 belongs to every frame of L 3 and more: such a frame goes by its
// type however short it is. Only a frame that ends before its type byte
// goes to the step, which reports it.
TEST_F(Integritaet, AFrameGoesByItsTypeWheneverItHoldsItsTypeByte)
{
    auto rahmen = [](Bytes r) {
        unsigned summe = 0;
        for (size_t i = 1; i < r.size(); ++i)
            summe += r[i];
        r[2] = static_cast<uint8_t>((256 - summe % 256) % 256);
        return r;
    };
    const Bytes m3 = rahmen({0x47, 3, 0, Satztyp::Messwert});
    const Bytes leer3 = rahmen({0x47, 3, 0, Satztyp::Leer});
    const Bytes f0L3 = rahmen({0x47, 3, 0, Satztyp::GeraeteTyp});
    const Bytes l2 = rahmen({0x47, 2, 0});
    struct Fall {
        const char* name;
        Bytes rahmen;
        size_t zumSchritt;
        size_t messwerte;
    };
    const Fall faelle[] = {
        {"L 3 'M' to the measurement intake", m3, 0, 1},
        {"L 3 '=' dropped", leer3, 0, 0},
        {"L 3 of another type to the step", f0L3, 1, 0},
        {"L 2 to the step", l2, 1, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        antworten.clear();
        nutzer.messwerte.clear();
        empfangen(verketten({f.rahmen, kAntwortF0}));
        ASSERT_EQ(antworten.size(), f.zumSchritt + 1);
        EXPECT_EQ(antworten.back(), kAntwortF0);
        if (f.zumSchritt) {
            EXPECT_EQ(antworten.front(), f.rahmen);
        }
        EXPECT_EQ(nutzer.messwerte.size(), f.messwerte);
        if (f.messwerte) {
            EXPECT_TRUE(std::equal(f.rahmen.begin(), f.rahmen.end(), v.MesswertDatensatz.begin()));
        }
    }
}

// The connection check reads the answer straight from the port. Line noise
// before it must not make an inverter that answers count as none.
TEST_F(Integritaet, TheConnectionCheckFindsItsAnswerBehindLineNoise)
{
    v.IdleTimer_RxDisable();
    const Bytes antwort = geraeteRahmen(Satztyp::ParameterLesen, 0, Bytes(40, 0x20));
    struct Fall {
        const char* name;
        Bytes davor;
        bool ok;
    };
    for (const Fall& f : {Fall{"noise", {0x01, 0x02, 0x03, 0x43}, true}, Fall{"none", {}, true},
                          Fall{"a stray start byte", {0x47, 0x05}, false}}) {
        SCOPED_TRACE(f.name);
        protokoll.Clear();
        nutzer.meldungen.clear();
        nutzer.identifizieren = 0;
        l.Verbindung.Starten();
        port.empfangen(verketten({f.davor, antwort}));
        uhr.advance(333);
        if (f.ok) {
            EXPECT_EQ(nutzer.meldungen, std::vector<std::string>{"Info: Verbindung OK"});
            EXPECT_EQ(nutzer.identifizieren, 1);
        } else {
            EXPECT_TRUE(nutzer.meldungen.empty());
            EXPECT_EQ(protokoll.Lines().back(), std::to_string(f.davor.size() + antwort.size()) +
                                                    " Bytes empfangen - Fehler in Datensatz");
        }
        l.IdleTimer_Ack.stop();
        port.eingang.clear();
    }
}

} // namespace
