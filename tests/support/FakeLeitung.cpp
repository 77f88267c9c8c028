/*
 * Drives a serial link in tests without hardware: virtual time, a scripted port and a listener
 * that records what the link reports. The environment wires the fakes together, starts the link
 * and picks COM1 by its text, as a user would in the port box. Bytes for the link are queued on
 * the port first and then announced through the receive watch.
 */
#include "support/FakeLeitung.h"

#include <algorithm>
#include <array>

namespace qxr::test {

int zeileIndex(const Memo& memo, std::string_view text, int ab)
{
    const auto& z = memo.Lines();
    for (int i = std::max(ab, 0); i < static_cast<int>(z.size()); ++i)
        if (z[static_cast<size_t>(i)] == text)
            return i;
    return -1;
}

int zeilenAnzahl(const Memo& memo, std::string_view text)
{
    const auto& z = memo.Lines();
    return static_cast<int>(std::count(z.begin(), z.end(), std::string(text)));
}

bool portWaehlen(Leitung& l, std::string_view text)
{
    const auto& items = l.ComboBoxPort.Items();
    auto it = std::find(items.begin(), items.end(), std::string(text));
    if (it == items.end())
        return false;
    l.ComboBoxPort.SetItemIndex(static_cast<int>(it - items.begin()));
    l.Port.ComboBoxPortChange();
    return true;
}

void nurOffenerPort(Leitung& l, VirtualClock& uhr, Plattform& plattform, FakeSerialPort& port)
{
    // The connection check the choice started would read and write.
    l.IdleTimer_Ack.stop();
    l.IdleTimer_AckNrChk.stop();
    // A simulated device answers that request a few ms later: let the
    // answer arrive and drop it, so it is not taken for a test's answer.
    uhr.advance(50);
    SerialPort& geraet = plattform.port();
    std::array<uint8_t, 256> rest{};
    // Ends at 0, nothing left, and at -1, port closed. The platform's port is read here, which
    // after portErsetzen need not be the one passed in as port.
    while (geraet.read(rest.data(), rest.size()) > 0) {
    }
    l.Protokoll.Clear();
    port.abholen();
}

void FakeLeitungsnutzer::Meldung(std::string_view titel, std::string_view text)
{
    verlauf.push_back(std::string(titel) + ": " + std::string(text));
}

void FakeLeitungsnutzer::MenuInitFreigeben(bool frei)
{
    menuInit = frei;
    ++menuInitAufrufe;
}

void FakeLeitungsnutzer::MesswertEmpfangen()
{
    if (verkehr && merken) {
        const auto& m = verkehr->MesswertDatensatz;
        // Byte 1 gives the index of the last byte copied: with m[1] = 5, bytes 0 to 5 are kept,
        // six in all.
        messwerte.emplace_back(m.begin(), m.begin() + m[1] + 1);
    }
    // Runs after the copy, so the hook finds this frame in messwerte.
    if (beiMesswert)
        beiMesswert();
}

LeitungsUmgebung::LeitungsUmgebung()
{
    plattform.uhr = &uhr;
    port.oeffenbar = [this](const std::string& g) { return plattform.oeffenbar(g); };
    port.warumNicht = [this](const std::string& g) { return plattform.warumNicht(g); };
    plattform.portEintragen(1, "fake:COM1");
    leitung = std::make_unique<Leitung>(
        Leitungsanschluss{uhr, plattform, waechter, Protokoll, ComboBoxPort, nutzer});
    // Points into the link, so it can be set only once the link exists.
    nutzer.verkehr = &leitung->Verkehr;
}

void LeitungsUmgebung::mitOffenemPort()
{
    starten();
    portWaehlen("COM1");
    nurOffenerPort(*leitung, uhr, plattform, port);
}

void LeitungsUmgebung::empfangen(const std::vector<uint8_t>& bytes)
{
    // Queued before the watch fires, or the receive loop would find nothing new.
    port.empfangen(bytes);
    waechter.melden();
}

} // namespace qxr::test
