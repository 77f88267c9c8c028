/*
 * Keeps a fault log in memory and fills it at the start with invented older faults. The
 * constructor walks back in time from the start date, lets alterFehler make up a plausible
 * measurement record for each fault and packs it with baue, the same function that neu uses for
 * new faults. Date arithmetic runs over a minute count, with minutenAus and datumAus as inverses
 * of each other. The vector is kept newest first, and deleted entries always form its tail,
 * because clearing marks everything and new entries go in at the front.
 */
#include "Ereignisspeicher.h"

#include <algorithm>
#include <random>

namespace qxr::sim {

namespace {

// The year is counted from March, so that a leap day falls at its end; January and February belong
// to the year before. 2000-01-01 becomes month 1 of 1999: era 4, yoe 399, doy 306, doe 146037, and
// 4 * 146097 + 146037 - 730425 = 0. The divisions truncate, so the shifted year must not be
// negative.
int64_t tageAus(int j, int m, int t)
{
    // Days since 2000-01-01 of a date of the proleptic Gregorian calendar.
    j -= m <= 2;
    const int64_t era = j / 400;
    const int64_t yoe = j - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 730425;
}

// A fault as it might have been stored some time ago.
struct Muster {
    uint8_t code;
    uint16_t bits;
};

constexpr Muster muster[] = {
    {Fehlercode::Netzspannung, StatusBit::FehlerDSP},
    {Fehlercode::ZuLangsam, StatusBit::FehlerPIC},
    {Fehlercode::Motorschuetz, StatusBit::FehlerPIC},
    {Fehlercode::TemperaturIGBT, StatusBit::FehlerTemp},
    {Fehlercode::FreigabeWaehrendFahrt, StatusBit::FehlerPIC},
    {Fehlercode::UeberstromExt, StatusBit::FehlerDSP},
    {Fehlercode::VerzKontrolle, StatusBit::FehlerPIC},
    {Fehlercode::UZKZuGross, StatusBit::FehlerDSP},
};

// Draws from rng in a fixed order, so one seed gives one log; an added or moved draw changes this
// entry and those built after it.
Messwertsatz alterFehler(const Muster& m, std::mt19937& rng)
{
    auto zufall = [&](int von, int bis) {
        return von + static_cast<int>(rng() % static_cast<uint32_t>(bis - von + 1));
    };
    const bool auf = rng() % 2 == 0;
    const bool schnell = rng() % 3 != 0;
    const int vRef = (schnell ? 1600 : 1000) * (auf ? 1 : -1);
    // The actual speed falls short of the reference in both directions: with a draw of 25, 1600
    // gives 1575 and -1600 gives -1575.
    const int vIst = vRef - (auf ? 1 : -1) * zufall(0, 25);
    const int moment = zufall(15, 60) * (auf ? 1 : -1);
    Messwertsatz s{};
    s[Wort::Status] = static_cast<uint16_t>(StatusBit::FahrtGestartet | StatusBit::FahrtAbbrechen | m.bits |
                                            ((schnell ? Stufe::V2 : Stufe::V1) << StatusBit::StufeShift));
    const uint16_t kom = static_cast<uint16_t>(KommandoBit::Schuetzkontrolle | KommandoBit::Freigabe |
                                               (auf ? KommandoBit::RichtungAuf : KommandoBit::RichtungAb) |
                                               (schnell ? KommandoBit::V2 : KommandoBit::V1));
    s[Wort::Kommando] = kom;
    s[Wort::Startkommando] = static_cast<uint16_t>(kom & ~KommandoBit::Schuetzkontrolle);
    s[Wort::ErrStat] = static_cast<uint16_t>(m.code << 8 | Startstatus::Fehlerabschaltung);
    s[Wort::Ausgaenge] = AusgangBit::Schuetz | AusgangBit::VRefGroesserNull;
    s[Wort::Fahrzeit] = static_cast<uint16_t>(zufall(25, 90));
    s[Wort::Strecke] = static_cast<uint16_t>(zufall(1500, 18000));
    s[Wort::VRef] = static_cast<uint16_t>(vRef);
    s[Wort::VIst] = static_cast<uint16_t>(vIst);
    // Negative values travel as two's complement: 1600 gives 1449, -1600 gives -1449, stored as
    // 64087.
    s[Wort::Drehzahl] = static_cast<uint16_t>(vIst * 906 / 1000);
    s[Wort::Moment] = static_cast<uint16_t>(moment);
    s[Wort::UMot] = static_cast<uint16_t>(schnell ? zufall(380, 400) : zufall(250, 270));
    s[Wort::IMot] = static_cast<uint16_t>(zufall(110, 240));
    s[Wort::UNetz] = static_cast<uint16_t>(zufall(395, 405));
    s[Wort::UZK] = static_cast<uint16_t>(zufall(532, 548));
    // Runs after the normal values are set, so the quantity that belongs to the fault overwrites
    // its normal reading.
    switch (m.code) {
    case Fehlercode::Netzspannung:
        s[Wort::UNetz] = static_cast<uint16_t>(zufall(290, 320));
        // Derived from the mains voltage just drawn, so that the two agree: 300 V gives 405 V.
        s[Wort::UZK] = static_cast<uint16_t>(s[Wort::UNetz] * 135 / 100);
        break;
    case Fehlercode::UZKZuGross:
        s[Wort::UZK] = static_cast<uint16_t>(zufall(785, 800));
        break;
    case Fehlercode::UeberstromExt:
        s[Wort::IMot] = static_cast<uint16_t>(zufall(600, 650));
        break;
    case Fehlercode::TemperaturIGBT:
        s[Wort::Ausgaenge] |= AusgangBit::TempWarnung;
        break;
    default:
        break;
    }
    return s;
}

} // namespace

int64_t minutenAus(const Datum& d)
{
    return (tageAus(d.jahr, d.monat, d.tag) * 24 + d.stunde) * 60 + d.minute;
}

Datum datumAus(int64_t minuten)
{
    int64_t tage = minuten / 1440;
    int64_t rest = minuten % 1440;
    // Division truncates towards zero, so a time before 2000 is moved to the day below: -1 becomes
    // day -1, minute 1439, which is 1999-12-31 23:59.
    if (rest < 0) {
        rest += 1440;
        --tage;
    }
    // Inverse of tageAus.
    const int64_t z = tage + 730425;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The three corrections take out the leap days, so that the last day of a leap year does not
    // slip into the next. Day 59 gives doe 146096, yoe 399, doy 365 and mp 11, which is 29
    // February 2000.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    Datum d;
    d.tag = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    d.monat = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    d.jahr = static_cast<int>(yoe + era * 400 + (d.monat <= 2));
    d.stunde = static_cast<int>(rest / 60);
    d.minute = static_cast<int>(rest % 60);
    return d;
}

Ereignisspeicher::Ereignisspeicher(const Geraeteoptionen& optionen)
{
    // The changed seed keeps this sequence apart from the one Fahrtsimulator draws from the plain
    // seed.
    std::mt19937 rng(optionen.seed ^ 0x5EEDu);
    const int lebend = std::clamp(optionen.ereignisse, 0, Kapazitaet);
    // Deleted entries get only the room the live ones leave: 60 live and 10 deleted become 60 and
    // 4.
    const int geloescht = std::clamp(optionen.geloeschteEreignisse, 0, Kapazitaet - lebend);
    int64_t wann = minutenAus(optionen.startDatum);
    eintraege_.reserve(Kapazitaet);
    for (int i = 0; i < lebend + geloescht; ++i) {
        // Going back in time: a fault every few days, at working hours.
        wann -= 1440 * (1 + static_cast<int64_t>(rng() % 9)) + static_cast<int64_t>(rng() % 600);
        Datum d = datumAus(wann);
        // Only the hour in the entry changes, not wann. Each step goes back at least a full day,
        // so the new hour cannot upset the order.
        d.stunde = 6 + static_cast<int>(rng() % 14);
        const Muster& m = muster[rng() % std::size(muster)];
        Ereigniseintrag e = baue(alterFehler(m, rng), d);
        e.geloescht = i >= lebend;
        eintraege_.push_back(e);
    }
}

Ereigniseintrag Ereignisspeicher::baue(const Messwertsatz& satz, const Datum& wann)
{
    Ereigniseintrag e;
    for (int i = 0; i < 16; ++i)
        e.worte[static_cast<size_t>(i)] = satz[static_cast<size_t>(i)];
    // Words 1 and 5 of the copied record are replaced or extended here. The 17th at 14:05 gives 17
    // << 11 | 14 << 6 | 5 = 35717.
    e.worte[EintragWort::Zeit] =
        static_cast<uint16_t>((wann.tag & 0x1F) << 11 | (wann.stunde & 0x1F) << 6 | (wann.minute & 0x3F));
    // The year has four bits, so years outside 2008 to 2023 are stored as the nearest limit. June
    // 2021 gives the high byte 13 << 4 | 6 = 0xD6.
    const int jahr = std::clamp(wann.jahr - 2008, 0, 15);
    e.worte[EintragWort::Ausgaenge] =
        static_cast<uint16_t>((satz[Wort::Ausgaenge] & 0xFF) | (jahr << 4 | (wann.monat & 0x0F)) << 8);
    return e;
}

void Ereignisspeicher::neu(const Messwertsatz& satz, const Datum& wann)
{
    // The last entry is the oldest. It makes room whether it is deleted or not.
    if (eintraege_.size() >= static_cast<size_t>(Kapazitaet))
        eintraege_.pop_back();
    eintraege_.insert(eintraege_.begin(), baue(satz, wann));
}

// Marked entries keep their place and still count towards Kapazitaet, while anzahl() drops to 0.
void Ereignisspeicher::loeschen()
{
    for (Ereigniseintrag& e : eintraege_)
        e.geloescht = true;
}

int Ereignisspeicher::anzahl() const
{
    return static_cast<int>(std::count_if(eintraege_.begin(), eintraege_.end(),
                                          [](const Ereigniseintrag& e) { return !e.geloescht; }));
}

// n counts only the entries that pass the filter; a negative n finds none. The pointer leads into
// the vector, so it must not be kept across neu or zuruecksetzen.
const Ereigniseintrag* Ereignisspeicher::eintrag(int n, bool auchGeloeschte) const
{
    for (const Ereigniseintrag& e : eintraege_) {
        if (e.geloescht && !auchGeloeschte)
            continue;
        if (n-- == 0)
            return &e;
    }
    return nullptr;
}

} // namespace qxr::sim
