#pragma once

// A serial driver between the inverter and the terminal, in real time: a
// thread of its own takes one measurement frame off the line per interval
// into a receive queue of 4096 bytes, as a serial driver holds them; bytes
// that do not fit are lost, as on the real line. The terminal reads the
// queue on its own thread through the SerialPort interface (no descriptor:
// the receive loop reads on its tick). Sending starts with the request for
// continuous sending, as the inverter's does. Header only: used by GUI
// tests and by the whole-program benchmark.

#include "link/Datensatz.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qxr::test {

using Satzworte = std::array<uint16_t, 30>;

// An 'M' frame of 30 words, low byte first, with its checksum.
inline std::vector<uint8_t> treiberRahmen(const Satzworte& worte)
{
    std::vector<uint8_t> r{Datensatz::StartGeraet, static_cast<uint8_t>(4 + 2 * worte.size()), 0,
                           Satztyp::Messwert, 0};
    for (uint16_t w : worte) {
        r.push_back(static_cast<uint8_t>(w & 0xFF));
        r.push_back(static_cast<uint8_t>(w >> 8));
    }
    unsigned summe = 0;
    for (size_t i = 1; i < r.size(); ++i)
        summe += r[i];
    r[Datensatz::PosPruefsumme] = static_cast<uint8_t>((256 - summe % 256) % 256);
    return r;
}

class Treiberport : public SerialPort {
public:
    using Clock = std::chrono::steady_clock;
    // The words of record nr (0, 1, 2, ...).
    using Satzquelle = std::function<Satzworte(int nr)>;

    // Wartend: a full queue holds the line back instead of losing bytes
    // (a stream as fast as the terminal reads it).
    enum class Voll { Verlieren, Warten };

    Treiberport(Satzquelle quelle, int saetze, std::chrono::microseconds intervall, size_t kapazitaet = 4096,
                Voll voll = Voll::Verlieren)
        : quelle_(std::move(quelle)), saetze_(saetze), intervall_(intervall), kapazitaet_(kapazitaet),
          voll_(voll)
    {
    }
    ~Treiberport() override { anhalten(); }
    Treiberport(const Treiberport&) = delete;
    Treiberport& operator=(const Treiberport&) = delete;

    // Starts sending now, whatever was asked (also done by the request for
    // continuous sending).
    void starten()
    {
        std::lock_guard sperre(m_);
        if (faden_.joinable())
            return;
        faden_ = std::thread([this] { senden(); });
    }
    void anhalten()
    {
        {
            std::lock_guard sperre(m_);
            halt_ = true;
        }
        wecker_.notify_all();
        if (faden_.joinable())
            faden_.join();
    }

    bool fertig() const { return fertig_; }
    int gesendet() const { return gesendet_; }
    // Whole frames the queue could not take in full.
    int verloreneSaetze() const
    {
        std::lock_guard sperre(m_);
        return verloren_;
    }
    // The longest time the terminal did not read while frames came in.
    std::chrono::microseconds laengsteLuecke() const
    {
        std::lock_guard sperre(m_);
        return luecke_;
    }
    size_t wartend() const
    {
        std::lock_guard sperre(m_);
        return schlange_.size();
    }

    bool open(const std::string&) override
    {
        offen_ = true;
        return true;
    }
    bool isOpen() const override { return offen_; }
    bool configure(uint32_t) override { return true; }
    bool write(const uint8_t* daten, size_t n) override
    {
        if (!offen_)
            return false;
        // 'C', L = 5, checksum, 0x97, sub-code, 0x8C: continuous sending.
        if (n >= 6 && daten[Datensatz::PosTyp] == Satztyp::Messdaten &&
            daten[Datensatz::PosDaten] == Messanforderung::Dauernd)
            starten();
        return true;
    }
    uint32_t clearErrors(size_t& wartend) override
    {
        std::lock_guard sperre(m_);
        wartend = schlange_.size();
        const uint32_t f = ueberlauf_ ? Leitungsfehler::EmpfangsUeberlauf : 0;
        ueberlauf_ = false;
        return f;
    }
    long read(uint8_t* ziel, size_t n) override
    {
        std::lock_guard sperre(m_);
        const auto jetzt = Clock::now();
        if (laeuft_ && letztesLesen_ != Clock::time_point{})
            luecke_ = std::max(luecke_,
                               std::chrono::duration_cast<std::chrono::microseconds>(jetzt - letztesLesen_));
        letztesLesen_ = jetzt;
        const size_t k = std::min(n, schlange_.size());
        std::copy_n(schlange_.begin(), k, ziel);
        schlange_.erase(schlange_.begin(), schlange_.begin() + static_cast<long>(k));
        if (k > 0)
            wecker_.notify_all();
        return static_cast<long>(k);
    }
    void close() override { offen_ = false; }

private:
    void senden()
    {
        auto faellig = Clock::now();
        for (int nr = 0; nr < saetze_; ++nr) {
            const std::vector<uint8_t> rahmen = treiberRahmen(quelle_(nr));
            std::unique_lock sperre(m_);
            if (wecker_.wait_until(sperre, faellig, [this] { return halt_; }))
                return;
            if (voll_ == Voll::Warten) {
                wecker_.wait(sperre,
                             [&] { return halt_ || schlange_.size() + rahmen.size() <= kapazitaet_; });
                if (halt_)
                    return;
            }
            laeuft_ = true;
            if (schlange_.size() + rahmen.size() <= kapazitaet_) {
                schlange_.insert(schlange_.end(), rahmen.begin(), rahmen.end());
            } else {
                // What fits still goes in: the frame arrives cut.
                const size_t platz = kapazitaet_ - std::min(kapazitaet_, schlange_.size());
                schlange_.insert(schlange_.end(), rahmen.begin(), rahmen.begin() + static_cast<long>(platz));
                ueberlauf_ = true;
                ++verloren_;
            }
            ++gesendet_;
            faellig += intervall_;
        }
        std::lock_guard sperre(m_);
        laeuft_ = false;
        fertig_ = true;
    }

    Satzquelle quelle_;
    const int saetze_;
    const std::chrono::microseconds intervall_;
    const size_t kapazitaet_;
    const Voll voll_;

    mutable std::mutex m_;
    std::condition_variable wecker_;
    std::thread faden_;
    std::deque<uint8_t> schlange_;
    bool halt_ = false;
    bool laeuft_ = false;
    bool ueberlauf_ = false;
    int verloren_ = 0;
    Clock::time_point letztesLesen_{};
    std::chrono::microseconds luecke_{0};
    std::atomic<bool> offen_{false};
    std::atomic<bool> fertig_{false};
    std::atomic<int> gesendet_{0};
};

} // namespace qxr::test
