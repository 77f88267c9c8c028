#pragma once

#include "link/Leitung.h"
#include "platform/VirtualClock.h"
#include "stores/ComboBox.h"
#include "stores/Memo.h"
#include "support/FakeLink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qxr::test {

// Index of the first line equal to text from ab on, or -1; how many lines
// are equal to text.
int zeileIndex(const Memo& memo, std::string_view text, int ab = 0);
int zeilenAnzahl(const Memo& memo, std::string_view text);

// Selects the port box item of that text and runs the link's port choice;
// false when there is no such item.
bool portWaehlen(Leitung& l, std::string_view text);
// After a port choice: stops the connection check it started, lets an
// answer of a simulated device arrive and drops it, and clears the
// protocol log and what was written, so a test starts with an open port and
// nothing else.
void nurOffenerPort(Leitung& l, VirtualClock& uhr, Plattform& plattform, FakeSerialPort& port);

// Records what the link reported to the program around it.
class FakeLeitungsnutzer : public Leitungsnutzer {
public:
    void Meldung(std::string_view titel, std::string_view text) override;
    void MenuInitFreigeben(bool frei) override;
    void MesswertEmpfangen() override;
    const std::string& GehalteneGeraeteNr() const override { return geraeteNr; }
    void Identifizieren() override { ++identifizierungen; }
    void StatusAbfragen() override { ++statusabfragen; }
    void VerbindungVerloren() override { ++verbindungVerloren; }

    // "Titel: Text" of every message, in order.
    std::vector<std::string> verlauf;
    int meldungen() const { return static_cast<int>(verlauf.size()); }
    std::string letzteMeldung() const { return verlauf.empty() ? std::string() : verlauf.back(); }
    bool menuInit = true;
    int menuInitAufrufe = 0;
    // Every measurement frame as it stood in MesswertDatensatz, while merken.
    std::vector<std::vector<uint8_t>> messwerte;
    bool merken = true;
    std::function<void()> beiMesswert;
    std::string geraeteNr;
    int identifizierungen = 0;
    int statusabfragen = 0;
    int verbindungVerloren = 0;
    const Datensatzverkehr* verkehr = nullptr;
};

// The serial link alone in virtual time: the scriptable port is COM1 of the
// device map ("fake:COM1"); list more with plattform.portEintragen() before
// starten().
struct LeitungsUmgebung {
    VirtualClock uhr;
    FakeSerialPort port;
    FakePlattform plattform{port};
    FakeEmpfangswaechter waechter;
    Memo Protokoll;
    ComboBox ComboBoxPort;
    FakeLeitungsnutzer nutzer;
    std::unique_ptr<Leitung> leitung;

    LeitungsUmgebung();
    Leitung& l() { return *leitung; }

    // The link's start-up as the window's: the protocol log cleared first.
    void starten()
    {
        Protokoll.Clear();
        leitung->Starten();
    }
    // Selects the port box item of that text and runs the port choice;
    // false when there is no such item.
    bool portWaehlen(std::string_view text) { return test::portWaehlen(*leitung, text); }
    // Started, then COM1 chosen; the connection check the choice started is
    // stopped and the protocol log and what was written are cleared.
    void mitOffenemPort();
    // Bytes arrive from the device: queued, and the watch runs the receive
    // loop when it is armed.
    void empfangen(const std::vector<uint8_t>& bytes);
    const std::vector<std::string>& protokoll() const { return Protokoll.Lines(); }
    int zeileIndex(std::string_view text, int ab = 0) const { return test::zeileIndex(Protokoll, text, ab); }
    int zeilenAnzahl(std::string_view text) const { return test::zeilenAnzahl(Protokoll, text); }
};

} // namespace qxr::test
