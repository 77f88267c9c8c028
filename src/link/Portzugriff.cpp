#include "link/Portzugriff.h"

#include "link/Leitung.h"
#include "link/Oeffnungsfehler.h"
#include "platform/NetworkPort.h"

#include <algorithm>
#include <string>

namespace qxr {

namespace {

constexpr unsigned kHoechstePortNummer = 255;

// Flags a read reports on their own; the bytes wait for the next read.
bool einzelnerLeitungsfehler(uint32_t flags)
{
    using namespace Leitungsfehler;
    for (uint32_t f : {EmpfangsUeberlauf, Overrun, Paritaet, Rahmen, Break, SendeVoll, DruckerZeit, EA,
                       NichtGewaehlt, KeinPapier, Modus})
        if (flags == f)
            return true;
    return false;
}

} // namespace

Portzugriff::Portzugriff(Leitung& l) : l_(l)
{
    l_.IdleTimer_Verbindungsverlust.setOnTimer([this] { IdleTimer_VerbindungsverlustTimer(); });
}

void Portzugriff::Zuruecksetzen()
{
    l_.IdleTimer_Verbindungsverlust.stop();
    if (PortHandle)
        PortSchliessen();
    PortHandle = nullptr;
    PortNummer = 0;
    PortOffen = false;
    LaufzeitZuschlag = 0;
}

uint8_t Portzugriff::PortNummerAusText(std::string_view text)
{
    size_t anfang = text.size();
    while (anfang > 0 && text[anfang - 1] >= '0' && text[anfang - 1] <= '9')
        --anfang;
    if (anfang == text.size())
        return 0;
    unsigned n = 0;
    for (size_t i = anfang; i < text.size(); ++i) {
        n = n * 10 + static_cast<unsigned>(text[i] - '0');
        if (n > kHoechstePortNummer)
            return 0;
    }
    return static_cast<uint8_t>(n);
}

bool Portzugriff::PortOeffnen(uint8_t n)
{
    SerialPort& port = l_.plattform().port();
    geraet_ = l_.plattform().portDevice(n);
    const bool ok = !geraet_.empty() && port.open(geraet_);
    PortHandle = ok ? &port : nullptr;
    verlustGemeldet_ = false;
    l_.IdleTimer_Verbindungsverlust.stop();
    // Twice: a round trip measured once may grow under load by as much.
    LaufzeitZuschlag = ok ? static_cast<int>(2 * port.rundlauf().count()) : 0;
    if (ok) {
        ++Verbindung;
        oeffnungsfehler_ = {OpenFailure::Reason::None, {}};
    } else if (geraet_.empty()) {
        oeffnungsfehler_ = {OpenFailure::Reason::Gone, {}}; // the system no longer lists it
    } else {
        oeffnungsfehler_ = port.lastOpenFailure();
    }
    if (!ok)
        geraet_.clear();
    l_.Verkehr.WaechterStellen();
    return ok;
}

bool Portzugriff::PortKonfigurieren(uint32_t baud)
{
    return PortHandle && PortHandle->configure(baud);
}

bool Portzugriff::PortSchreiben(const uint8_t* puffer, size_t n)
{
    if (!PortHandle || n < 1 || n > 255)
        return false;
    const bool ok = PortHandle->write(puffer, n);
    verlustPruefen();
    return ok;
}

int Portzugriff::PortLesen(uint8_t* puffer, size_t max)
{
    if (!PortHandle)
        return 0;
    size_t wartend = 0;
    const uint32_t fehler = PortHandle->clearErrors(wartend);
    if (einzelnerLeitungsfehler(fehler)) {
        l_.Protokoll.Add(" Fehler " + std::to_string(fehler));
        return 0;
    }
    const size_t anzahl = std::min(wartend, max);
    long gelesen = 0;
    if (anzahl > 0)
        gelesen = PortHandle->read(puffer, anzahl);
    verlustPruefen();
    return gelesen > 0 ? static_cast<int>(gelesen) : 0;
}

void Portzugriff::PortVerwerfen()
{
    if (!PortHandle)
        return;
    size_t wartend = 0;
    const uint32_t fehler = PortHandle->clearErrors(wartend);
    if (einzelnerLeitungsfehler(fehler))
        l_.Protokoll.Add(" Fehler " + std::to_string(fehler));
    PortHandle->discardInput();
    verlustPruefen();
}

void Portzugriff::verlustPruefen()
{
    if (!PortHandle || verlustGemeldet_ || !PortHandle->verloren())
        return;
    // Once: the receive loop keeps ticking and would repeat it every 10 ms.
    verlustGemeldet_ = true;
    l_.Protokoll.Add("COM" + std::to_string(PortNummer) + " Verbindung verloren");
    l_.Verkehr.WaechterStellen();
    // The reaction waits a moment: the loss shows inside a read or a write,
    // in the middle of a request or a step that goes on with the port.
    l_.IdleTimer_Verbindungsverlust.arm(1);
}

void Portzugriff::IdleTimer_VerbindungsverlustTimer()
{
    l_.IdleTimer_Verbindungsverlust.stop();
    if (!PortOffen || !verlustGemeldet_)
        return; // another port was chosen meanwhile
    // A network port is named by its address, and says why it went.
    const bool netz = NetworkPort::istNetzname(geraet_);
    const std::string port = netz ? geraet_ : "COM" + std::to_string(PortNummer);
    const std::string grund = PortHandle ? PortHandle->verlustGrund() : std::string();
    // Every exchange ends, as a new request would end it: its repetitions
    // could only time out, and its "Keine Antwort vom Umrichter" would
    // replace the message below.
    ++l_.Verkehr.Anfragen;
    l_.ComboBoxPort.SetItemIndex(0); // "OFFLINE"
    ComboBoxPortChange();
    l_.nutzer().VerbindungVerloren();
    l_.nutzer().Meldung("Fehler",
                        "Verbindung zu " + port + " verloren" + (grund.empty() ? "" : ": " + grund));
}

void Portzugriff::PortSchliessen()
{
    if (!PortHandle)
        return;
    SerialPort* port = PortHandle;
    PortHandle = nullptr;
    l_.Verkehr.WaechterStellen(); // before the descriptor goes
    port->close();
    geraet_.clear();
}

void Portzugriff::ComboBoxPortChange()
{
    l_.nutzer().MenuInitFreigeben(false);
    l_.Verkehr.IdleTimer_RxDisable();

    const std::string text = l_.ComboBoxPort.Text();
    const uint8_t n = PortNummerAusText(text);
    if (n == 0) {
        if (PortOffen)
            PortSchliessen();
        PortOffen = false;
        PortNummer = 0;
        l_.Protokoll.Add(text);
        return;
    }
    if (n == PortNummer)
        return;

    if (PortOffen)
        PortSchliessen();
    PortNummer = n;
    if (!PortOeffnen(n)) {
        PortOffen = false;
        PortNummer = 0;
        l_.Protokoll.Add(text + " konnte nicht geoeffnet werden");
        l_.nutzer().Meldung("Fehler", OeffnungsfehlerMeldung(text, oeffnungsfehler_));
        return;
    }
    PortKonfigurieren(Baudrate); // a refusal leaves the port usable as it is
    PortOffen = true;
    l_.Verkehr.SatzSoll = 0;
    l_.Verkehr.SatzZaehler = 0;
    l_.Protokoll.Add(text + " geoeffnet");
    VerbindungspruefungStarten();
}

void Portzugriff::VerbindungspruefungStarten()
{
    l_.Verbindung.Starten();
}

} // namespace qxr
