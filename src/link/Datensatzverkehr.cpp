/*
 * Builds requests in the one send buffer, writes them to the port and judges answers read into the
 * answer buffer. A new request and a follow-up take the same path: check the port, drop waiting
 * input unless told to keep it, set header and checksum, refill the repetitions, count the
 * request, write. A repetition only writes the buffer again as it stands. Data bytes must be in
 * place before a request starts, because the checksum covers them.
 */
#include "link/Datensatzverkehr.h"

#include "link/Leitung.h"

#include <string>

namespace qxr {

namespace {
constexpr int16_t kWiederholungen = 2;
} // namespace

Datensatzverkehr::Datensatzverkehr(Leitung& l) : l_(l)
{
    // The timer belongs to Leitung and holds this pointer, so it must be stopped before this
    // object goes; Leitung's destructor does that.
    l_.IdleTimer_Rx.setOnTimer([this] { IdleTimer_RxTimer(); });
}

Datensatzverkehr::~Datensatzverkehr()
{
    // The watch would call into a loop that no longer exists.
    if (waechter_)
        waechter_->aus();
}

int Datensatzverkehr::Antwortzeit(int kabel) const
{
    return l_.Port.Antwortzeit(kabel);
}

void Datensatzverkehr::BuchhaltungNullen()
{
    Wiederholungen = 0;
    SatzSoll = 0;
    SatzZaehler = 0;
}

bool Datensatzverkehr::PortBereit()
{
    if (l_.Port.PortOffen)
        return true;
    l_.Protokoll.Add("Port nicht geoeffnet !");
    return false;
}

void Datensatzverkehr::wartendeVerwerfen()
{
    // A late answer to an earlier request must not pass for the answer to
    // this one. Reading it away would leave it queued whenever a line error
    // flag is pending, so the port drops it outright.
    l_.Port.PortVerwerfen();
    // L = 0 marks the answer buffer as empty, so AntwortLaenge returns 0 until another frame is
    // stored.
    AntwortDatensatz[Datensatz::PosLaenge] = 0;
}

void Datensatzverkehr::PruefsummeSetzen()
{
    if (SendeDatensatz[Datensatz::PosLaenge] > Datensatz::LaengeMaxSende)
        return;
    SendeDatensatz[Datensatz::PosPruefsumme] = Pruefsumme(SendeDatensatz.data());
}

bool Datensatzverkehr::PruefsummeOk(const uint8_t* rahmen, size_t vorhanden)
{
    return PruefsummeGueltig(rahmen, vorhanden);
}

bool Datensatzverkehr::senden()
{
    const size_t laenge = SendeDatensatz[Datensatz::PosLaenge];
    // L is the index of the last byte: the largest value, 63, writes all 64 bytes of the buffer.
    if (laenge > Datensatz::LaengeMaxSende)
        return false;
    if (!l_.Port.PortSchreiben(SendeDatensatz.data(), laenge + 1))
        return false;
    ++Geschrieben;
    return true;
}

bool Datensatzverkehr::DatensatzTx(uint16_t satzSoll, uint8_t laenge, uint8_t typ, uint8_t subcode,
                                   bool verwerfen)
{
    if (!PortBereit()) {
        l_.Msg_PortNichtGeoeffnet();
        return false;
    }
    if (laenge > Datensatz::LaengeMaxSende)
        return false; // does not fit the send buffer
    if (verwerfen)
        wartendeVerwerfen();
    SendeDatensatz[Datensatz::PosStart] = Datensatz::StartRechner;
    SendeDatensatz[Datensatz::PosLaenge] = laenge;
    SendeDatensatz[Datensatz::PosPruefsumme] = 0;
    SendeDatensatz[Datensatz::PosTyp] = typ;
    SendeDatensatz[Datensatz::PosSubcode] = subcode;
    PruefsummeSetzen();
    // Only a new request restarts the record count; DatensatzFolgeTx leaves SatzSoll and
    // SatzZaehler alone, so the count runs on across follow-ups.
    SatzZaehler = 0;
    Wiederholungen = kWiederholungen;
    SatzSoll = static_cast<int16_t>(satzSoll);
    // Counted before the write and whatever its outcome: the request takes the line over from any
    // earlier exchange even if the write fails, and the caller still gets true.
    ++Anfragen;
    if (senden())
        l_.Protokoll.Add("Daten gesendet");
    return true;
}

bool Datensatzverkehr::DatensatzFolgeTx(uint8_t typ, uint8_t subcode, bool verwerfen)
{
    if (!PortBereit()) {
        l_.Msg_PortNichtGeoeffnet();
        return false;
    }
    if (SendeDatensatz[Datensatz::PosLaenge] > Datensatz::LaengeMaxSende)
        return false;
    if (verwerfen)
        wartendeVerwerfen();
    // Start byte, L and the data bytes stay from the previous request; the changed type and
    // sub-code make a new checksum necessary.
    SendeDatensatz[Datensatz::PosPruefsumme] = 0;
    SendeDatensatz[Datensatz::PosTyp] = typ;
    SendeDatensatz[Datensatz::PosSubcode] = subcode;
    PruefsummeSetzen();
    Wiederholungen = kWiederholungen;
    ++Anfragen;
    if (senden())
        l_.Protokoll.Add("Daten gesendet");
    return true;
}

bool Datensatzverkehr::DatensatzWiederholen()
{
    // Leaves Anfragen unchanged, so the line keeps its owner, and does not lower Wiederholungen:
    // counting down is up to the caller.
    return senden();
}

bool Datensatzverkehr::AntwortPruefen(int n)
{
    if (n <= 0) {
        l_.Protokoll.Add("Keine Antwort vom Geraet");
        return false;
    }
    // The checksum test also demands L + 1 bytes among the n read: a frame with L = 10 fails when
    // n is 10.
    if (n >= Datensatz::LaengeMin && PruefsummeOk(AntwortDatensatz.data(), static_cast<size_t>(n)))
        return true;
    FehlerInDatensatz(n);
    return false;
}

uint8_t Datensatzverkehr::AntwortLaenge()
{
    // Reading the length consumes the answer: a second call returns 0, while the other bytes stay
    // in the buffer.
    const uint8_t n = AntwortDatensatz[Datensatz::PosLaenge];
    AntwortDatensatz[Datensatz::PosLaenge] = 0;
    return n;
}

// Judges by the number of bytes alone; unlike AntwortPruefen it does not verify the checksum.
bool Datensatzverkehr::AntwortVorhanden(int n)
{
    if (n <= 0) {
        l_.Protokoll.Add("Keine Antwort vom Geraet");
        return false;
    }
    if (n < Datensatz::LaengeMin) {
        FehlerInDatensatz(n);
        return false;
    }
    return true;
}

void Datensatzverkehr::FehlerInDatensatz(int n)
{
    l_.Protokoll.Add(std::to_string(n) + " Bytes empfangen - Fehler in Datensatz");
}

void Datensatzverkehr::Protokollieren(std::string_view zeile)
{
    l_.Protokoll.Add(zeile);
}

} // namespace qxr
