/*
 * Plays the inverter's side of the line protocol. Bytes from the terminal are cut into request
 * frames, sorted by record type and answered by a handler; the answer then gets its delay and its
 * faults and is queued on the transmit line. Two streams, continuous measurement and the stored
 * recording, are produced as time is run forward and bypass the answer faults. The caller supplies
 * the time in microseconds, and the device does not go back behind the time it has reached.
 */
#include "Umrichter.h"

#include "link/Datensatz.h"

#include <algorithm>

namespace qxr::sim {

namespace {

constexpr int TextBreite = 16;
// textIndex returns a position in this list, and texte_ is filled by position in the constructor,
// so both must keep the same order.
constexpr char TextCodes[] = {Subcode::GeraeteNr, Subcode::EEVersion, Subcode::SoNummer,
                              Subcode::Betreiber, Subcode::Anlage,    Subcode::Kommission};

std::string feld16(std::string_view t)
{
    std::string s(t.substr(0, TextBreite));
    s.resize(TextBreite, ' ');
    return s;
}

// "01.72" → 0x01, 0x72 (two hexadecimal digits shown as the decimal ones)
uint8_t bcd(std::string_view zwei)
{
    // A missing or non-decimal character counts as 0, so "7" gives 0x70.
    auto ziffer = [](char c) { return static_cast<uint8_t>(c >= '0' && c <= '9' ? c - '0' : 0); };
    return static_cast<uint8_t>(ziffer(!zwei.empty() ? zwei[0] : '0') << 4 |
                                ziffer(zwei.size() > 1 ? zwei[1] : '0'));
}

uint8_t hauptteil(std::string_view version)
{
    return bcd(version.substr(0, 2));
}

uint8_t nebenteil(std::string_view version)
{
    // Skips the separator at position 2. A version without a second part gives 0x00.
    return bcd(version.size() > 3 ? version.substr(3, 2) : std::string_view("00"));
}

} // namespace

// The line and the random delays both take their seed from the options, so the same seed with the
// same sequence of calls repeats the same garbage and delays.
Umrichter::Umrichter(const Geraeteoptionen& optionen, const Stoerungen& stoerungen)
    : opt_(optionen), stoerungen_(stoerungen), fahrt_(parameter_, optionen), ereignisse_(optionen),
      leitung_(optionen.takt, optionen.seed ^ 0x11E17u), spaetZufall_(optionen.seed | 1u)
{
    leitung_.setStoerungen(stoerungen_);
    // Compared as text, which orders versions correctly only while both parts have two digits:
    // "01.09" sorts before "01.10", but "1.9" sorts after both.
    alteVersion_ = std::string_view(opt_.prgVersion).substr(0, 5).compare(AltStatus::LetzteVersion) <= 0;
    texte_[0] = feld16(opt_.geraeteNr);
    // The prefix takes 8 of the 16 characters, so up to 8 version bytes fit; they are stored raw,
    // not as digits.
    std::string ee = "EEPROM  ";
    for (uint8_t b : opt_.eeVersion)
        ee.push_back(static_cast<char>(b));
    texte_[1] = feld16(ee);
    texte_[2] = feld16(opt_.soNummer);
    texte_[3] = feld16(opt_.betreiber);
    texte_[4] = feld16(opt_.anlage);
    texte_[5] = feld16(opt_.kommission);
    // The drive counts milliseconds from the start date, and the event date uses whole minutes:
    // 90,000 ms is one minute later. The callback holds this, so the object has to stay at its
    // address.
    fahrt_.setFehlermelder([this](const Messwertsatz& satz, int64_t ms) {
        ereignisse_.neu(satz, datumAus(minutenAus(opt_.startDatum) + ms / 60000));
    });
}

// The line keeps its own copy of the faults, so both are replaced. The answer count runs on, and
// faults on every k-th answer keep their rhythm.
void Umrichter::setStoerungen(const Stoerungen& s)
{
    stoerungen_ = s;
    leitung_.setStoerungen(s);
}

int Umrichter::textIndex(uint8_t code) const
{
    for (int i = 0; i < static_cast<int>(std::size(TextCodes)); ++i)
        if (static_cast<uint8_t>(TextCodes[i]) == code)
            return i;
    return -1;
}

// An unknown code gives an empty string; a known one gives the full 16 characters, blanks
// included.
std::string Umrichter::text(uint8_t code) const
{
    const int i = textIndex(code);
    return i < 0 ? std::string() : texte_[static_cast<size_t>(i)];
}

void Umrichter::trace(char richtung, const uint8_t* r, size_t n, int64_t t, std::string_view vermerk)
{
    if (protokoll_)
        protokoll_({richtung, r, n, t, vermerk});
}

void Umrichter::empfange(const uint8_t* daten, size_t n, int64_t tUs)
{
    // A request may have arrived a little before the time the device has
    // already been run to (a caller that reads on a coarser clock); it is
    // handled at its own time, and its answer queues behind what is on the line.
    tUs = std::max(tUs, letzteAnfrageUs_);
    letzteAnfrageUs_ = tUs;
    // Stream records due before the request are produced first, so a stop or a new mode acts only
    // on what comes after it.
    laufeBis(tUs);
    // All frames completed by one delivery are handled at the same time tUs.
    leser_.hinzu(daten, n, tUs, [&](const uint8_t* r, size_t len, bool ok) {
        if (auflegezeitUs_ >= 0)
            return; // the line is dead
        if (!ok) {
            trace('>', r, len, tUs, "Pruefsummenfehler");
            return;
        }
        // A silent device hears the request and does nothing with it.
        trace('>', r, len, tUs, stoerungen_.stumm ? "stumm" : std::string_view());
        if (!stoerungen_.stumm)
            bearbeite(r, len, tUs);
    });
}

// Each round sends one record of whichever stream is due first, then looks again, because the
// record just sent may have moved the time the line becomes free. The loop ends when neither
// stream is due by tUs.
void Umrichter::laufeBis(int64_t tUs)
{
    tUs = std::max(tUs, jetztUs_);
    for (;;) {
        leitung_.laufeBis(tUs);
        const int64_t dauer = dauerAktiv_ ? dauerNaechsteUs_ : INT64_MAX;
        // The recording has no interval of its own: the next record is due when the line is free,
        // plus a pause if one was set. Its records thus follow each other without a gap.
        const int64_t aufz = aufzAktiv_ ? std::max(leitung_.frei() + aufzPauseUs_, aufzStartUs_) : INT64_MAX;
        const int64_t t = std::min(dauer, aufz);
        if (t > tUs)
            break;
        // The drive is brought to the record's time first, so that the values belong to that
        // moment and not to tUs.
        fahrt_.laufeBis(t);
        if (dauer <= aufz) {
            sendeStrom(messAntwort(fahrt_.messwerte(), Messanforderung::Dauernd), t);
            // With fuellsatzAlle at 5, a fill record follows the 5th, 10th, 15th record and so on.
            if (opt_.fuellsatzAlle > 0 && ++dauerZaehler_ % static_cast<uint64_t>(opt_.fuellsatzAlle) == 0)
                sendeStrom(Antwortrahmen(Satztyp::Leer, Subcode::Keiner), t);
            // Added to the due time and not to the current one, so the interval does not drift
            // when the device is run in large steps.
            dauerNaechsteUs_ += static_cast<int64_t>(std::max(opt_.messIntervallMs, 1)) * 1000;
            // Without a renewed request the stream ends by itself when the count is used up.
            if (--dauerRest_ <= 0)
                dauerAktiv_ = false;
        } else {
            // The pause counts from the end of its record on the line.
            const bool pause = stoerungen_.aufzeichnungPauseMs > 0 &&
                               aufzIndex_ + 1 == static_cast<size_t>(stoerungen_.aufzeichnungPauseNach);
            sendeStrom(messAntwort(aufzSaetze_[aufzIndex_], Satztyp::MessdatenGespeichert), t,
                       pause ? "danach Pause" : "");
            // With aufzeichnungPauseNach at 3 the pause follows the record with index 2; the
            // record after it sets the pause back to 0.
            aufzPauseUs_ = pause ? static_cast<int64_t>(stoerungen_.aufzeichnungPauseMs) * 1000 : 0;
            if (++aufzIndex_ >= aufzSaetze_.size())
                aufzAktiv_ = false;
        }
    }
    // Also needed when no record was due: the drive has to go on, and may meet errors, without a
    // listener.
    fahrt_.laufeBis(tUs);
    jetztUs_ = tUs;
}

size_t Umrichter::ausgabe(int64_t tUs, uint8_t* ziel, size_t max)
{
    laufeBis(tUs);
    size_t n = 0;
    int64_t ankunft = 0;
    while (n < max && leitung_.entnimm(tUs, ziel[n], ankunft)) {
        // SimPort::jetztUs uses this line time to date a reply written within the same
        // millisecond.
        letzteAnkunftUs_ = ankunft;
        ++n;
    }
    return n;
}

// For the streams this is when the next record is produced, which comes before the arrival of its
// first byte. A caller that fetches output then and asks again gets the byte's time. -1 means that
// nothing is due.
int64_t Umrichter::naechsteAusgabeUs() const
{
    int64_t t = leitung_.naechsteZeit();
    if (dauerAktiv_)
        t = std::min(t, dauerNaechsteUs_);
    // A free time in the past is raised to the time already reached, so the caller is not sent
    // back.
    if (aufzAktiv_)
        t = std::min(t, std::max({leitung_.frei() + aufzPauseUs_, aufzStartUs_, jetztUs_}));
    return t == INT64_MAX ? -1 : t;
}

// Stream records and fill records go out here. They are not counted as answers, so dropping,
// spoiled checksums and hanging up do not apply to them, but a silent device sends none.
void Umrichter::sendeStrom(Antwortrahmen a, int64_t t, std::string_view vermerk)
{
    if (stoerungen_.stumm)
        return;
    a.fertig();
    trace('<', a.daten(), a.groesse(), t, vermerk);
    leitung_.sende(a.daten(), a.groesse(), t);
}

// Completes an answer and applies the faults in order: delay, fill record in front, loss or
// spoiled checksum, hang-up. A lost answer still counts, and loss takes precedence over a spoiled
// checksum.
void Umrichter::antworte(Antwortrahmen& a, int64_t t)
{
    a.fertig();
    const int k = ++antworten_;
    // Counting starts at 1, so 3 hits the answers 3, 6, 9; 0 switches the fault off.
    auto jedeKte = [k](int jede) { return jede > 0 && k % jede == 0; };
    const bool spaet = !stoerungen_.nurSchreiben || a.daten()[3] == Satztyp::ParameterSchreiben;
    int64_t spaetMs = spaet ? stoerungen_.verspaetungMs : 0;
    // With 20 and 50 the remainder runs from 0 to 30, which gives delays from 20 to 50 ms, both
    // ends included.
    if (spaet && stoerungen_.verspaetungMaxMs > stoerungen_.verspaetungMs)
        spaetMs +=
            static_cast<int64_t>(spaetZufall_() % static_cast<uint32_t>(stoerungen_.verspaetungMaxMs -
                                                                        stoerungen_.verspaetungMs + 1));
    const int64_t bereit = t + opt_.antwortVerzugUs + spaetMs * 1000;

    // The fill record has the same ready time as the answer; queued first, it leaves first.
    if (jedeKte(stoerungen_.fuellsatzVorJederKten)) {
        sendeStrom(Antwortrahmen(Satztyp::Leer, Subcode::Keiner), bereit);
    }
    if (jedeKte(stoerungen_.verwerfenJedeK)) {
        trace('<', a.daten(), a.groesse(), bereit, "verworfen");
    } else {
        std::array<uint8_t, Datensatz::LaengeMaxEmpfang + 1> b{};
        std::copy(a.daten(), a.daten() + a.groesse(), b.begin());
        std::string_view vermerk = spaetMs > 0 ? "verspaetet" : "";
        if (jedeKte(stoerungen_.pruefsummeJedeK)) {
            // Adding one changes the byte whatever it held (255 becomes 0), so the checksum is
            // sure to be wrong. The change is made in a copy, not in the caller's frame.
            b[2] = static_cast<uint8_t>(b[2] + 1);
            vermerk = "Pruefsumme verfaelscht";
        }
        trace('<', b.data(), a.groesse(), bereit, vermerk);
        leitung_.sende(b.data(), a.groesse(), bereit);
    }
    if (stoerungen_.auflegenNachAntworten > 0 && k >= stoerungen_.auflegenNachAntworten) {
        dauerAktiv_ = false;
        aufzAktiv_ = false;
        // What has been queued still goes out, and the line dies after its last byte. If the final
        // answer was dropped the line may be free earlier, hence the maximum with bereit.
        leitung_.allesSenden();
        auflegezeitUs_ = std::max(leitung_.frei(), bereit);
    }
}

Geraetezustand Umrichter::zustand() const
{
    Geraetezustand z;
    z.antworten = antworten_;
    for (int n = 0; n < Parametersatz::Anzahl; ++n)
        z.parameter[static_cast<size_t>(n)] = parameter_.wort(n);
    // Looked up by code, so the order of the texts in the snapshot need not match that of texte_.
    for (size_t i = 0; i < z.texte.size(); ++i)
        z.texte[i] = text(static_cast<uint8_t>(Geraetezustand::TextCodes[i]));
    z.ereignisse = ereignisse_.alle();
    z.aufzeichnung = fahrt_.aufzeichnung();
    return z;
}

void Umrichter::bearbeite(const uint8_t* r, size_t n, int64_t t)
{
    // L is the index of the last byte of the frame, so a test such as L >= 5 asks whether r[5] was
    // sent.
    const int L = static_cast<int>(n) - 1;
    const uint8_t typ = r[3];
    const uint8_t unterkode = r[4];
    switch (typ) {
    case Satztyp::ParameterLesen:
    case Satztyp::ParameterSchreiben:
        parameterAnfrage(r, L, t);
        break;
    case Satztyp::Messdaten:
    case Satztyp::MessdatenGespeichert:
        messAnfrage(r, L, t);
        break;
    case Satztyp::EreignisStatus:
    case Satztyp::EreignisLesen:
    case Satztyp::EreignisFolge:
    case Satztyp::EreignisLoeschen:
    case Satztyp::EreignisAlleLesen:
    case Satztyp::EreignisAlleFolge:
        ereignisAnfrage(typ, t);
        break;
    case Satztyp::InitModus:
    case Satztyp::EEPROMInit:
    case Satztyp::TextSchreiben:
    case Satztyp::Abgleich:
        initAnfrage(typ, unterkode, r, L, t);
        break;
    case Satztyp::TextLesen:
    case Satztyp::GeraeteTyp:
    case Satztyp::PrgVersion:
    case Satztyp::DspVersion:
        identAnfrage(r, L, t);
        break;
    case Satztyp::StatusAnfrage:
        statusAnfrage(t);
        break;
    default:
        // An unknown record type is logged and gets no answer; the terminal has to run into its
        // own timeout.
        trace('>', r, n, t, "unbekannte Satzart");
        break;
    }
}

// Reading and writing share this layout: 40 data bytes after the 5 of the head, 45 in all.
// Negative limits travel in two's complement, -1 as 0xFFFF.
Antwortrahmen Umrichter::parameterAntwort(uint8_t typ, int n) const
{
    const Parameterbeschreibung& p = Parametersatz::beschreibung(n);
    Antwortrahmen a(typ, Subcode::Keiner);
    a.wort(static_cast<uint16_t>(n))
        .wort(p.attribut)
        .wort(parameter_.wort(n))
        .wort(0)
        .text(p.einheit, 6)
        .wort(static_cast<uint16_t>(p.minimal))
        .wort(static_cast<uint16_t>(p.maximal))
        .wort(static_cast<uint16_t>(p.vorgabe))
        .wort(0)
        .wort(0)
        .text(p.name, 16);
    return a;
}

void Umrichter::parameterAnfrage(const uint8_t* r, int L, int64_t t)
{
    const uint8_t typ = r[3];
    // Low byte first, and a byte that was not sent counts as 0: 0x2C, 0x01 is parameter 300.
    const int n = (L >= 5 ? r[5] : 0) | (L >= 6 ? r[6] << 8 : 0);
    if (n >= Parametersatz::Anzahl) {
        trace('>', r, static_cast<size_t>(L) + 1, t, "kein solcher Parameter");
        return;
    }
    if (stoerungen_.stummAbParameter >= 0 && n >= stoerungen_.stummAbParameter &&
        (!stoerungen_.nurSchreiben || typ == Satztyp::ParameterSchreiben)) {
        trace('>', r, static_cast<size_t>(L) + 1, t, "keine Antwort");
        return;
    }
    if (typ == Satztyp::ParameterSchreiben) {
        // The value sits in bytes 9 and 10; a shorter write changes nothing and stays unanswered.
        if (L < 10)
            return;
        // Bytes 7-8 carry the attribute or 0; the device keeps its own.
        parameter_.setze(n, static_cast<uint16_t>(r[9] | r[10] << 8));
    }
    // Built after the write, so the answer shows the value the device now holds.
    Antwortrahmen a = parameterAntwort(typ, n);
    antworte(a, t);
}

Antwortrahmen Umrichter::messAntwort(const Messwertsatz& satz, uint8_t unterkode) const
{
    Antwortrahmen a(Satztyp::Messwert, unterkode);
    for (uint16_t w : satz)
        a.wort(w);
    a.fertig();
    return a;
}

void Umrichter::messAnfrage(const uint8_t* r, int L, int64_t t)
{
    if (r[3] == Satztyp::MessdatenGespeichert) {
        // Data byte 5 carries whatever the previous request left; it is ignored.
        aufzSaetze_ = fahrt_.aufzeichnung();
        // A new request during a transfer starts over at the first record. An empty recording
        // sends nothing at all.
        aufzIndex_ = 0;
        aufzPauseUs_ = 0;
        aufzStartUs_ = t + opt_.antwortVerzugUs;
        aufzAktiv_ = !aufzSaetze_.empty();
        return;
    }
    if (L < 5)
        return;
    switch (r[5]) {
    case Messanforderung::Einzeln: {
        fahrt_.laufeBis(t);
        Messwertsatz satz = fahrt_.messwerte();
        // Older devices do not answer the status request, so the permission is reported here: it
        // replaces the high byte of the ErrStat word, and the low byte is kept.
        if (alteVersion_ && opt_.initErlaubt)
            satz[Wort::ErrStat] =
                static_cast<uint16_t>((satz[Wort::ErrStat] & 0x00FF) | AltStatus::InitErlaubt << 8);
        Antwortrahmen a = messAntwort(satz, Messanforderung::Einzeln);
        antworte(a, t);
        break;
    }
    case Messanforderung::Dauernd:
        // A repeated request leaves the rhythm of a running stream alone and only refills its
        // count: with 100 records allowed, a renewal after 40 gives 100 more from there.
        if (!dauerAktiv_) {
            dauerAktiv_ = true;
            dauerNaechsteUs_ = t + opt_.antwortVerzugUs;
        }
        dauerRest_ = std::max(opt_.dauerSaetzeOhneErneuerung, 1);
        break;
    case Messanforderung::Stopp:
        // Stops both streams without an answer. Records already queued on the line still arrive.
        dauerAktiv_ = false;
        aufzAktiv_ = false;
        break;
    default:
        trace('>', r, static_cast<size_t>(L) + 1, t, "unbekannter Messmodus");
        break;
    }
}

void Umrichter::ereignisAnfrage(uint8_t typ, int64_t t)
{
    // Delete and continue requests are handled as usual and leave the reset report pending for the
    // next status or first-entry request.
    if (ereignisReset_ && typ != Satztyp::EreignisLoeschen && typ != Satztyp::EreignisFolge &&
        typ != Satztyp::EreignisAlleFolge) {
        // After an EEPROM initialisation the event memory reports its reset
        // once; the entry number 65 ends a query the terminal may have begun.
        ereignisReset_ = false;
        Antwortrahmen a(Satztyp::EreignisReset, Eintragsnummer::Ende);
        antworte(a, t);
        return;
    }
    switch (typ) {
    case Satztyp::EreignisStatus: {
        Antwortrahmen a(Satztyp::EreignisStatus, Subcode::Keiner);
        // The count travels in one byte, so more than 255 entries are reported as 255.
        a.byte(static_cast<uint8_t>(std::min(ereignisse_.anzahl(), 255)));
        antworte(a, t);
        return;
    }
    case Satztyp::EreignisLoeschen: {
        ereignisse_.loeschen();
        Antwortrahmen a(Satztyp::EreignisLoeschen, Subcode::Keiner);
        antworte(a, t);
        return;
    }
    default:
        break;
    }
    const bool alle = typ == Satztyp::EreignisAlleLesen || typ == Satztyp::EreignisAlleFolge;
    const bool erster = typ == Satztyp::EreignisLesen || typ == Satztyp::EreignisAlleLesen;
    // The two listings have separate cursors, so one can be read without losing the place in the
    // other. A first-entry request rewinds only its own cursor.
    int& cursor = alle ? cursorAlle_ : cursorLebend_;
    if (erster)
        cursor = 0;
    const Ereigniseintrag* e = ereignisse_.eintrag(cursor, alle);
    // Both listings answer with the same types; only a deleted entry changes the type, whether it
    // comes first or later.
    uint8_t antworttyp = erster ? Satztyp::EreignisLesen : Satztyp::EreignisFolge;
    uint8_t nummer = Eintragsnummer::Ende;
    if (e) {
        // Entries are numbered from 0. Past the end the cursor stays put, so asking again gives
        // the end number and 16 zero words once more.
        nummer = static_cast<uint8_t>(cursor++);
        if (e->geloescht)
            antworttyp = Satztyp::EreignisEintrag2; // this device's mark of a deleted entry
    }
    Antwortrahmen a(antworttyp, nummer);
    for (int i = 0; i < 16; ++i)
        a.wort(e ? e->worte[static_cast<size_t>(i)] : 0);
    antworte(a, t);
}

void Umrichter::initAnfrage(uint8_t typ, uint8_t unterkode, const uint8_t* r, int L, int64_t t)
{
    // Refusal is the default; a case has to grant the request explicitly by putting another
    // sub-code here.
    uint8_t ergebnis = Subcode::Verweigert;
    switch (typ) {
    case Satztyp::InitModus:
        if (unterkode == Subcode::InitEin && opt_.initErlaubt) {
            initModus_ = true;
            ergebnis = Subcode::InitEin;
        } else if (unterkode == Subcode::InitAus) {
            // Leaving the mode is accepted even when it was not on or is not permitted.
            initModus_ = false;
            ergebnis = Subcode::InitAus;
        }
        break;
    case Satztyp::EEPROMInit:
        // Requires the initialisation mode, which stays on afterwards. Parameters and events are
        // reset, while the device texts are kept.
        if (unterkode == Subcode::EEPROMInit && initModus_) {
            parameter_.vorgaben();
            ereignisse_.zuruecksetzen();
            ereignisReset_ = true;
            ergebnis = Subcode::EEPROMInit;
        }
        break;
    case Satztyp::TextSchreiben: {
        const int i = textIndex(unterkode);
        // The text fills bytes 5 to 20, so L must be at least 20; a shorter frame is logged and
        // not answered, unlike a refused request.
        if (i < 0 || L < 4 + TextBreite) {
            trace('>', r, static_cast<size_t>(L) + 1, t, "unbekannter Textcode");
            return;
        }
        texte_[static_cast<size_t>(i)].assign(reinterpret_cast<const char*>(r + 5), TextBreite);
        ergebnis = unterkode;
        break;
    }
    case Satztyp::Abgleich: {
        // The range calibration needs its range (1..4) in the frame.
        const bool bereich = unterkode == Subcode::Bereichsabgleich && L >= 5 && r[5] >= 1 && r[5] <= 4;
        if (unterkode == Subcode::Nullabgleich || unterkode == Subcode::AbgleichSpeichern || bereich)
            ergebnis = unterkode;
        break;
    }
    default:
        break;
    }
    Antwortrahmen antwort(typ, ergebnis);
    // A written text's code also ends up in ergebnis, so the record type is checked as well. Only
    // the range calibration repeats its range, which was checked above.
    if (ergebnis == Subcode::Bereichsabgleich && typ == Satztyp::Abgleich)
        antwort.byte(r[5]);
    antworte(antwort, t);
}

// Each answer carries exactly 16 data bytes; the fixed bytes of the binary forms are filled up
// with blanks to that length.
void Umrichter::identAnfrage(const uint8_t* r, int L, int64_t t)
{
    const uint8_t typ = r[3];
    const uint8_t unterkode = r[4];
    switch (typ) {
    case Satztyp::GeraeteTyp: {
        Antwortrahmen a(typ, Subcode::Keiner);
        a.text(opt_.geraeteTyp, TextBreite);
        antworte(a, t);
        return;
    }
    case Satztyp::PrgVersion: {
        if (opt_.prgVersionAlsText) {
            Antwortrahmen a(typ, Subcode::Text);
            a.text("PRG" + opt_.prgVersion, TextBreite);
            antworte(a, t);
        } else {
            Antwortrahmen a(typ, Subcode::Leer);
            // Version "01.72" travels as 0x01, 0x72, between the series byte and the revision
            // byte; 12 blanks follow.
            a.byte(opt_.prgSerie)
                .byte(hauptteil(opt_.prgVersion))
                .byte(nebenteil(opt_.prgVersion))
                .byte(opt_.prgStand);
            a.text("", TextBreite - 4);
            antworte(a, t);
        }
        return;
    }
    case Satztyp::DspVersion: {
        if (opt_.dspVersionAlsText) {
            Antwortrahmen a(typ, Subcode::Text);
            a.text("DSP" + opt_.dspVersion, TextBreite);
            antworte(a, t);
        } else {
            // Padding first guarantees that the two characters read below exist even if the option
            // is shorter.
            const std::string kennung = feld16(opt_.dspKennung);
            Antwortrahmen a(typ, Subcode::Leer);
            a.byte(static_cast<uint8_t>(kennung[0]))
                .byte(static_cast<uint8_t>(kennung[1]))
                .byte(hauptteil(opt_.dspVersion))
                .byte(nebenteil(opt_.dspVersion))
                .byte(0)
                .byte(opt_.dspStand);
            a.text("", TextBreite - 6);
            antworte(a, t);
        }
        return;
    }
    case Satztyp::TextLesen: {
        const int i = textIndex(unterkode);
        if (i < 0) {
            trace('>', r, static_cast<size_t>(L) + 1, t, "unbekannter Textcode");
            return;
        }
        Antwortrahmen a(typ, unterkode);
        a.text(texte_[static_cast<size_t>(i)], TextBreite);
        antworte(a, t);
        return;
    }
    default:
        return;
    }
}

void Umrichter::statusAnfrage(int64_t t)
{
    if (alteVersion_)
        return; // the older devices do not know this request
    // The drive is brought to the request's time, so the status is not that of the last output.
    fahrt_.laufeBis(t);
    const Messwertsatz satz = fahrt_.messwerte();
    Antwortrahmen a(Satztyp::StatusAntwort, Subcode::Keiner);
    // The words and bytes land in fixed places: Status in 5 and 6, the mode in 7, the permission
    // in 8, ErrStat in 9 and 10, the outputs in 11 and 12.
    a.wort(satz[Wort::Status])
        .byte(initModus_ ? 1 : 0)
        .byte(opt_.initErlaubt ? Statusantwort::InitErlaubt : 0)
        .wort(satz[Wort::ErrStat])
        .wort(satz[Wort::Ausgaenge]);
    antworte(a, t);
}

} // namespace qxr::sim
