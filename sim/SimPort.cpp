/*
 * Connects the simulated device to the serial port interface in virtual time. Bytes that have
 * arrived are pumped from the device into a ring, from which the terminal reads. After opening,
 * writing and waking, the port books a clock callback for the device's next output; that callback
 * pumps, books the next one and then tells the watcher. Port and watcher point at each other, and
 * whichever goes first clears the other's pointer.
 */
#include "SimPort.h"

#include <algorithm>

namespace qxr::sim {

SimPort::SimPort(VirtualClock& uhr, Umrichter& umrichter) : uhr_(uhr), umrichter_(umrichter) {}

SimPort::~SimPort()
{
    if (waechter_)
        waechter_->port_ = nullptr;
}

int64_t SimPort::jetztUs() const
{
    const int64_t jetzt = uhr_.now() * 1000;
    const int64_t ankunft = umrichter_.letzteAnkunftUs();
    // At clock 5 ms, a last arrival at 4300 us gives 4300; one at 4000 us or before is too old and
    // gives 5000.
    return ankunft > jetzt - 1000 && ankunft <= jetzt ? ankunft : jetzt;
}

bool SimPort::open(const std::string& geraet)
{
    if (offen_)
        return false; // held exclusively
    // What the device sent while nobody listened is gone.
    pumpe();
    // Set only after pumpe, which throws bytes away while the port is closed.
    offen_ = true;
    geraet_ = geraet;
    kopf_ = anzahl_ = 0;
    fehler_ = 0;
    leseFehler_ = 0;
    plane();
    return true;
}

bool SimPort::configure(uint32_t baud)
{
    if (!offen_ || baud == 0)
        return false;
    baud_ = baud;
    return true;
}

bool SimPort::write(const uint8_t* daten, size_t n)
{
    if (!offen_ || verloren())
        return false;
    pumpe();
    gesendet_.insert(gesendet_.end(), daten, daten + n);
    // A write queues behind the previous one, and the device gets the request when its last byte
    // has crossed: 10 bytes take 869 us.
    const int64_t start = std::max(jetztUs(), pcFreiUs_);
    pcFreiUs_ = umrichter_.optionen().takt ? start + Sendeleitung::dauerUs(static_cast<int64_t>(n)) : start;
    umrichter_.empfange(daten, n, pcFreiUs_);
    plane();
    return true;
}

uint32_t SimPort::clearErrors(size_t& wartendeBytes)
{
    pumpe();
    wartendeBytes = offen_ ? anzahl_ : 0;
    const uint32_t f = fehler_;
    fehler_ = 0;
    return f;
}

long SimPort::read(uint8_t* ziel, size_t n)
{
    if (!offen_)
        return -1;
    pumpe();
    if (leseFehler_ > 0) {
        --leseFehler_;
        return -1;
    }
    // Bytes received before the line was lost can still be read; the failure shows once the ring
    // is empty.
    if (anzahl_ == 0 && verloren())
        return -1;
    const size_t k = std::min(n, anzahl_);
    for (size_t i = 0; i < k; ++i) {
        ziel[i] = ring_[kopf_];
        kopf_ = (kopf_ + 1) % Empfangspuffer;
    }
    anzahl_ -= k;
    return static_cast<long>(k);
}

void SimPort::discardInput()
{
    if (!offen_)
        return;
    // Pumping first makes sure that bytes already arrived but not yet fetched are discarded too.
    pumpe();
    kopf_ = anzahl_ = 0;
}

void SimPort::close()
{
    if (!offen_)
        return;
    pumpe();
    offen_ = false;
    kopf_ = anzahl_ = 0;
    fehler_ = 0;
}

bool SimPort::verloren() const
{
    const int64_t auflegen = umrichter_.auflegezeitUs();
    return auflegen >= 0 && uhr_.now() * 1000 >= auflegen;
}

void SimPort::pumpe()
{
    const int64_t jetzt = uhr_.now() * 1000;
    std::array<uint8_t, 256> block;
    for (;;) {
        const size_t n = umrichter_.ausgabe(jetzt, block.data(), block.size());
        if (n == 0)
            break;
        if (!offen_)
            continue; // nobody listens
        for (size_t i = 0; i < n; ++i) {
            // When the ring is full the older bytes stay and the new ones are lost, which the next
            // clearErrors reports.
            if (anzahl_ == Empfangspuffer) {
                fehler_ |= Leitungsfehler::EmpfangsUeberlauf;
                continue;
            }
            ring_[(kopf_ + anzahl_) % Empfangspuffer] = block[i];
            ++anzahl_;
        }
    }
}

void SimPort::plane()
{
    if (!offen_)
        return;
    int64_t naechste = umrichter_.naechsteAusgabeUs();
    const int64_t auflegen = umrichter_.auflegezeitUs();
    if (auflegen >= 0 && !verlorenGemeldet_ && (naechste < 0 || auflegen < naechste))
        naechste = auflegen;
    if (naechste < 0)
        return;
    // Rounded up, so that the byte has arrived when the clock wakes: 4301 us becomes 5 ms.
    int64_t ms = std::max((naechste + 999) / 1000, uhr_.now());
    if (ms == geweckt_)
        ++ms; // this millisecond has been served

    // An earlier or equal wake-up is enough, since aufgeweckt plans again.
    if (geplantMs_ >= uhr_.now() && geplantMs_ <= ms)
        return;
    geplantMs_ = ms;
    std::weak_ptr<bool> lebt = lebt_;
    uhr_.callAt(ms, [this, lebt, ms] {
        if (!lebt.expired())
            aufgeweckt(ms);
    });
}

void SimPort::aufgeweckt(int64_t ms)
{
    // A wake-up replaced by an earlier one still fires; it must not wipe out the newer booking.
    if (geplantMs_ == ms)
        geplantMs_ = -1;
    geweckt_ = ms;
    if (!offen_)
        return;
    const size_t vorher = anzahl_;
    pumpe();
    bool neu = anzahl_ > vorher;
    // The loss counts as news once, so that a waiting terminal reads and meets the failure.
    if (verloren() && !verlorenGemeldet_) {
        verlorenGemeldet_ = true;
        neu = true;
    }
    plane();
    if (neu && melder_) {
        auto melder = melder_; // the watch may be switched off inside
        melder();
    }
}

void SimPort::setMelder(std::function<void()> melder)
{
    melder_ = std::move(melder);
    if (!melder_ || !offen_)
        return;
    // Bytes fetched here no longer count as new in aufgeweckt, hence the call booked below.
    pumpe();
    if (anzahl_ > 0) {
        // Bytes already wait: tell the watcher as soon as the clock runs.
        std::weak_ptr<bool> lebt = lebt_;
        uhr_.callAt(uhr_.now(), [this, lebt] {
            // By then the bytes may have been read or the watch switched off.
            if (!lebt.expired() && melder_ && anzahl_ > 0) {
                auto melder = melder_;
                melder();
            }
        });
    }
}

SimEmpfangswaechter::~SimEmpfangswaechter()
{
    aus();
}

void SimEmpfangswaechter::an(SerialPort& port, std::function<void()> melder)
{
    aus();
    auto* sim = dynamic_cast<SimPort*>(&port);
    if (!sim)
        return;
    port_ = sim;
    sim->waechter_ = this;
    sim->setMelder(std::move(melder));
}

void SimEmpfangswaechter::aus()
{
    if (!port_)
        return;
    port_->setMelder({});
    port_->waechter_ = nullptr;
    port_ = nullptr;
}

} // namespace qxr::sim
