#include "device/Geraeteidentifikation.h"

#include "device/Textanzeige.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qxr {

namespace {

constexpr int kSeiteGeraet = 6;

constexpr uint8_t kLaengeAnfrage = Datensatz::LaengeMin; // type and sub-code only
constexpr uint8_t kLaengeMessAnfrage = 5;

// Where the answers keep what the chain reads.
constexpr size_t kTextAnfang = Geraetetexte::kTextAnfang; // bytes 5..20
constexpr size_t kTextLaenge = Geraetetexte::kTextLaenge;
constexpr size_t kTypAnzeige = 8;       // device type line: bytes 5..12
constexpr size_t kVersionText = 8;      // versions in text form: bytes 5..12
constexpr size_t kEEVersionAnfang = 13; // bytes 13..16
constexpr size_t kVersionBytes = 5;     // byte forms: bytes 5..8, DSP 5..10
constexpr size_t kDspStand = 10;

// One device text answer 0xE4: where it is kept, how its line begins and
// what the chain asks next (type 0: the status request).
struct Textschritt {
    uint8_t subcode;
    Geraetetexte::Slot slot;
    const char* vorsatz;
    uint8_t naechsterTyp;
    uint8_t naechsterSubcode;
};

constexpr Textschritt kTextschritte[] = {
    {Subcode::GeraeteNr, Geraetetexte::kGeraeteNr, "Geraete-Nr: ", Satztyp::PrgVersion, Subcode::Leer},
    {Subcode::EEVersion, Geraetetexte::kEEVersion, "EE-Version: V", Satztyp::TextLesen, Subcode::SoNummer},
    {Subcode::SoNummer, Geraetetexte::kSoNummer, "So-Nummer : ", Satztyp::TextLesen, Subcode::Betreiber},
    {Subcode::Betreiber, Geraetetexte::kBetreiber, "Betreiber : ", Satztyp::TextLesen, Subcode::Anlage},
    {Subcode::Anlage, Geraetetexte::kAnlage, "Anlage    : ", Satztyp::TextLesen, Subcode::Kommission},
    {Subcode::Kommission, Geraetetexte::kKommission, "Kommission: ", 0, 0},
};

bool ziffer(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

Geraeteidentifikation::Geraeteidentifikation(Terminal& t)
    : t_(t), austausch_(t.Verkehr, t.IdleTimer_System, kSchritt,
                        {.vorher = [this] { t_.TabControl1ChangeAuto(kSeiteGeraet); },
                         .uebergehen = [this] { return fremdeAntwort(); },
                         .auswerten =
                             [this](const Rahmen& a, int n) {
                                 altStatusErwartet_ = false;
                                 antwortAuswerten(a, n);
                                 ++t_.Verkehr.SatzZaehler;
                             },
                         .aufgeben =
                             [this] {
                                 altStatusErwartet_ = false;
                                 t_.Verkehr.SatzSoll = 0;
                             },
                         .spaeteAntwort = true,
                         .abgeloest = [this] { altStatusErwartet_ = false; }})
{
}

void Geraeteidentifikation::MenuItem_RdGerClick()
{
    SystemDatenAbfrage();
}

bool Geraeteidentifikation::SystemDatenAbfrage()
{
    return NaechsteAbfrage(Satztyp::GeraeteTyp, Subcode::Keiner);
}

bool Geraeteidentifikation::NaechsteAbfrage(uint8_t typ, uint8_t subcode)
{
    altStatusErwartet_ = false;
    return austausch_.senden(0, kLaengeAnfrage, typ, subcode);
}

bool Geraeteidentifikation::qxrStatusReq()
{
    Datensatzverkehr& v = t_.Verkehr;
    v.SendeDatensatz[Datensatz::PosDaten] = Messanforderung::Einzeln;
    const bool neu = StatusAnfrageBekannt(t_.Geraetedaten.PrgVersion());
    altStatusErwartet_ = false;
    const bool gesendet = neu ? austausch_.senden(0, kLaengeAnfrage, Satztyp::StatusAnfrage, Subcode::Keiner)
                              : austausch_.senden(0, kLaengeMessAnfrage, Satztyp::Messdaten, Subcode::Keiner);
    altStatusErwartet_ = gesendet && !neu;
    return gesendet;
}

void Geraeteidentifikation::IdleTimer_SystemTimer()
{
    austausch_.schritt();
}

bool Geraeteidentifikation::fremdeAntwort() const
{
    const Datensatzverkehr& v = t_.Verkehr;
    const auto& a = v.AntwortDatensatz;
    if (a[Datensatz::PosLaenge] < Datensatz::LaengeMin)
        return false; // the step reports it
    const uint8_t typ = a[Datensatz::PosTyp];
    const uint8_t gesendet = v.SendeDatensatz[Datensatz::PosTyp];
    switch (gesendet) {
    case Satztyp::StatusAnfrage:
        return typ != Satztyp::StatusAntwort;
    case Satztyp::Messdaten:
        return typ != Satztyp::Messwert;
    case Satztyp::TextLesen: {
        if (typ != Satztyp::TextLesen)
            return true;
        // A text of the chain other than the one asked for is a late copy;
        // a sub-code the chain never asks for is the device's own answer.
        const uint8_t subcode = a[Datensatz::PosSubcode];
        const bool kettentext = std::any_of(std::begin(kTextschritte), std::end(kTextschritte),
                                            [subcode](const Textschritt& s) { return s.subcode == subcode; });
        return kettentext && subcode != v.SendeDatensatz[Datensatz::PosSubcode];
    }
    default:
        return typ != gesendet;
    }
}

void Geraeteidentifikation::antwortAuswerten(const Rahmen& a, int laenge)
{
    Memo& system = t_.System;
    switch (a[Datensatz::PosTyp]) {
    case Satztyp::GeraeteTyp:
        t_.Geraetedaten[Geraetetexte::kGeraeteTyp] = Geraetetexte::TextAusAntwort(a.data(), laenge);
        system.Clear();
        system.Add("Bedienprogramm-Version: " + std::string(kBedienprogrammVersion));
        system.Add("Geraetetyp: " + Anzeigetext(a.data() + kTextAnfang, kTypAnzeige));
        NaechsteAbfrage(Satztyp::TextLesen, Subcode::GeraeteNr);
        return;
    case Satztyp::PrgVersion: {
        const std::string text = PrgVersionText(a.data());
        t_.Geraetedaten[Geraetetexte::kPrgVersion] = text;
        system.Add("Prg-Vers. : " + text);
        NaechsteAbfrage(Satztyp::DspVersion, Subcode::Leer);
        return;
    }
    case Satztyp::DspVersion:
        system.Add("DSP-Vers. : " + DspVersionText(a.data()));
        NaechsteAbfrage(Satztyp::TextLesen, Subcode::EEVersion);
        return;
    case Satztyp::TextLesen:
        textAntwort(a, laenge);
        return;
    case Satztyp::StatusAntwort:
        if (a[Statusantwort::PosInit] == Statusantwort::InitErlaubt)
            t_.MenuInitFreigeben(true);
        return;
    case Satztyp::Messwert:
        if (a[AltStatus::PosInit] == AltStatus::InitErlaubt)
            t_.MenuInitFreigeben(true);
        return;
    default:
        return; // not an answer of this chain: it ends here
    }
}

void Geraeteidentifikation::textAntwort(const Rahmen& a, int laenge)
{
    const uint8_t subcode = a[Datensatz::PosSubcode];
    const Textschritt* s = std::find_if(std::begin(kTextschritte), std::end(kTextschritte),
                                        [subcode](const Textschritt& x) { return x.subcode == subcode; });
    if (s == std::end(kTextschritte)) {
        t_.System.Add(Anzeigetext(a.data() + kTextAnfang, kTextLaenge));
        return;
    }
    t_.Geraetedaten[s->slot] = Geraetetexte::TextAusAntwort(a.data(), laenge);
    if (s->naechsterTyp != 0)
        NaechsteAbfrage(s->naechsterTyp, s->naechsterSubcode);
    else
        qxrStatusReq();

    std::string zeile = s->vorsatz;
    if (subcode == Subcode::EEVersion) {
        const uint8_t* e = a.data() + kEEVersionAnfang;
        zeile += ByteHex(e[0]) + ":" + ByteHex(e[1]) + "." + ByteHex(e[2]) + ":" + ByteHex(e[3]);
    } else {
        zeile += Anzeigetext(a.data() + kTextAnfang, kTextLaenge);
    }
    t_.System.Add(zeile);
}

void Geraeteidentifikation::MesswertAlsStatus()
{
    Datensatzverkehr& v = t_.Verkehr;
    // Another request may have taken over since: then the record is not ours.
    if (!altStatusErwartet_ || !austausch_.besitztLeitung())
        return;
    const size_t n = static_cast<size_t>(v.MesswertDatensatz[Datensatz::PosLaenge]) + 1;
    std::memcpy(v.AntwortDatensatz.data(), v.MesswertDatensatz.data(),
                std::min(n, v.AntwortDatensatz.size()));
    IdleTimer_SystemTimer();
}

std::string_view Geraeteidentifikation::VersionsNummer(std::string_view p)
{
    constexpr size_t kNummer = 5; // "NN.NN"
    // The form built from the answer's bytes: "V12:01.66:03"; the number is
    // what bytes 6 and 7 gave, hexadecimal digits included.
    if (p.size() == 12 && p[0] == 'V' && p[3] == ':' && p[6] == '.' && p[9] == ':')
        return p.substr(4, kNummer);
    // The device's own text: its first "NN.NN".
    for (size_t i = 0; i + kNummer <= p.size(); ++i) {
        if (ziffer(p[i]) && ziffer(p[i + 1]) && p[i + 2] == '.' && ziffer(p[i + 3]) && ziffer(p[i + 4]))
            return p.substr(i, kNummer);
    }
    return {};
}

bool Geraeteidentifikation::StatusAnfrageBekannt(std::string_view prgVersion)
{
    const std::string_view nummer = VersionsNummer(prgVersion);
    // Without a number the device is asked the newer way: an older device
    // leaves it unanswered and the menu stays disabled, whereas a newer one
    // asked for a measurement record would have a byte read as a status
    // that means something else there.
    if (nummer.empty())
        return true;
    // Byte by byte as unsigned characters, as the versions compare.
    return std::lexicographical_compare(
        AltStatus::LetzteVersion.begin(), AltStatus::LetzteVersion.end(), nummer.begin(), nummer.end(),
        [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
}

std::string Geraeteidentifikation::PrgVersionText(const uint8_t* a)
{
    if (a[Datensatz::PosSubcode] == Subcode::Text)
        return Anzeigetext(a + kTextAnfang, kVersionText);
    // Appended piece by piece: GCC 12 misreads "literal" + string at -O3.
    const uint8_t* b = a + kVersionBytes;
    std::string t = "V";
    t += ByteHex(b[0]);
    t += ':';
    t += ByteHex(b[1]);
    t += '.';
    t += ByteHex(b[2]);
    t += ':';
    t += ByteHex(b[3]);
    return t;
}

std::string Geraeteidentifikation::DspVersionText(const uint8_t* a)
{
    if (a[Datensatz::PosSubcode] == Subcode::Text)
        return Anzeigetext(a + kTextAnfang, kVersionText);
    const uint8_t* b = a + kVersionBytes;
    std::string t = "D";
    t += Anzeigetext(b, 2);
    t += ':';
    t += ByteHex(b[2]);
    t += '.';
    t += ByteHex(b[3]);
    t += ':';
    t += std::to_string(a[kDspStand]);
    return t;
}

} // namespace qxr
