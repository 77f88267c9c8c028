/*
 * Plays the operating system's side of the serial link: a port with queued input and recorded
 * output, a platform with its list of devices, and the watch that announces arrivals. The
 * platform's sets decide whether a device opens and why not; ports ask it through the oeffenbar
 * and warumNicht hooks. The state of the fakes is mostly plain data that a test sets beforehand
 * and inspects afterwards.
 */
#include "support/FakeLink.h"

#include <algorithm>
#include <chrono>

namespace qxr::test {

bool FakeSerialPort::open(const std::string& g)
{
    // An open port is closed first, even if the new one then fails to open. On a port that is not
    // open close() does nothing, so bytes queued beforehand stay readable after opening.
    close();
    if (oeffenbar && !oeffenbar(g)) {
        letzterFehler = warumNicht ? warumNicht(g) : OpenFailure{};
        return false;
    }
    letzterFehler = {OpenFailure::Reason::None, {}};
    offen = true;
    weg = false;
    geraet = g;
    ++oeffnungen;
    return true;
}

bool FakeSerialPort::configure(uint32_t b)
{
    if (!offen)
        return false;
    baud = b;
    return konfigurierenOk;
}

bool FakeSerialPort::write(const uint8_t* daten, size_t n)
{
    if (!offen || weg || !schreibenOk)
        return false;
    gesendet.insert(gesendet.end(), daten, daten + n);
    return true;
}

uint32_t FakeSerialPort::clearErrors(size_t& wartend)
{
    wartend = offen && !weg ? eingang.size() : 0;
    const uint32_t f = fehler;
    // Flags are reported once; the next call returns 0 unless new ones were set.
    fehler = 0;
    return f;
}

long FakeSerialPort::read(uint8_t* ziel, size_t n)
{
    if (!offen)
        return -1;
    ++lesevorgaenge;
    // A vanished device reads as 0 bytes, not as an error; the loss shows in verloren().
    if (weg)
        return 0;
    const size_t k = std::min(n, eingang.size());
    std::copy_n(eingang.begin(), k, ziel);
    eingang.erase(eingang.begin(), eingang.begin() + static_cast<long>(k));
    // Runs after the bytes taken are gone from the queue, so what the hook queues waits for the
    // next read.
    if (k > 0 && nachLesen)
        nachLesen();
    return static_cast<long>(k);
}

void FakeSerialPort::close()
{
    if (!offen)
        return;
    offen = false;
    eingang.clear();
    ++schliessungen;
}

void FakeSerialPort::empfangen(const std::vector<uint8_t>& bytes)
{
    eingang.insert(eingang.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> FakeSerialPort::abholen()
{
    std::vector<uint8_t> out;
    out.swap(gesendet);
    return out;
}

bool FakePlattform::osVersion(OsVersion& v)
{
    if (!versionOk)
        return false;
    v = version;
    return true;
}

Zeitpunkt FakePlattform::jetzt()
{
    using namespace std::chrono;
    // Milliseconds of virtual time, cut to whole seconds; without a clock, 0. With the preset 17
    // May 2013, 8:15:42, a clock at 57600000 (16 hours) gives 18 May, 0:15:42.
    const int64_t sekunden = (uhr ? uhr->now() : 0) / 1000;
    const auto tag0 = sys_days(year(datum.jahr) / month(static_cast<unsigned>(datum.monat)) /
                               day(static_cast<unsigned>(datum.tag)));
    const auto zeit =
        tag0 + hours(uhrzeit.stunde) + minutes(uhrzeit.minute) + seconds(uhrzeit.sekunde) + seconds(sekunden);
    const auto tag = floor<days>(zeit);
    const year_month_day ymd(tag);
    const hh_mm_ss<seconds> hms(zeit - tag);
    return {{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
             static_cast<int>(static_cast<unsigned>(ymd.day()))},
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

std::string FakePlattform::portDevice(unsigned n)
{
    auto it = geraete.find(n);
    return it == geraete.end() ? std::string() : it->second;
}

std::unique_ptr<SerialPort> FakePlattform::newPort()
{
    ++proben;
    auto p = std::make_unique<FakeSerialPort>();
    // The hooks hold this platform by pointer, so it must outlive the probe port's use of them.
    p->oeffenbar = [this](const std::string& g) { return oeffenbar(g); };
    p->warumNicht = [this](const std::string& g) { return warumNicht(g); };
    return p;
}

void FakePlattform::portEintragen(unsigned n, const std::string& geraet)
{
    reg.setString("\\hardware\\devicemap\\serialcomm", geraet, "COM" + std::to_string(n));
    geraete[n] = geraet;
}

bool FakePlattform::oeffenbar(const std::string& geraet) const
{
    return !geraet.empty() && !fehlend.count(geraet) && !belegt.count(geraet) && !ohneRecht.count(geraet);
}

OpenFailure FakePlattform::warumNicht(const std::string& geraet) const
{
    using R = OpenFailure::Reason;
    // A device in several sets gets the first reason that applies: missing, then no permission,
    // then in use.
    if (geraet.empty() || fehlend.count(geraet))
        return {R::Gone, {}};
    if (const auto gruppe = ohneRecht.find(geraet); gruppe != ohneRecht.end())
        return {R::NoPermission, gruppe->second};
    if (belegt.count(geraet)) {
        const auto von = belegtVon.find(geraet);
        return {R::InUse, von == belegtVon.end() ? std::string() : von->second};
    }
    return {R::None, {}};
}

void FakeEmpfangswaechter::an(SerialPort& p, std::function<void()> melder)
{
    aktiv = true;
    port = &p;
    ++angeschaltet;
    if (weiter)
        weiter->an(p, melder);
    melder_ = std::move(melder);
}

void FakeEmpfangswaechter::aus()
{
    aktiv = false;
    port = nullptr;
    ++ausgeschaltet;
    melder_ = nullptr;
    if (weiter)
        weiter->aus();
}

void FakeEmpfangswaechter::melden()
{
    if (aktiv && melder_) {
        // A copy, since the receive loop may call aus() or an(), which would replace melder_ while
        // it is running.
        auto m = melder_;
        m();
    }
}

} // namespace qxr::test
