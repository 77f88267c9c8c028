/*
 * Turns frames with a ready time into single bytes with arrival times. A frame first waits in a
 * list sorted by ready time; running the line to a time starts the frames whose turn has come,
 * stamps their bytes and moves frei_ forward. Bytes are then handed out once their stamp is
 * reached.
 */
#include "Sendeleitung.h"

#include <algorithm>

namespace qxr::sim {

void Sendeleitung::Byteschlange::hinten(const Byte& b)
{
    // An empty buffer counts as full too, so the modulo below has a size to work with. The copy
    // starts at kopf_, which puts the oldest byte at index 0.
    if (anzahl_ == puffer_.size()) {
        std::vector<Byte> neu(std::max<size_t>(256, 2 * puffer_.size()));
        for (size_t i = 0; i < anzahl_; ++i)
            neu[i] = puffer_[(kopf_ + i) % puffer_.size()];
        puffer_.swap(neu);
        kopf_ = 0;
    }
    puffer_[(kopf_ + anzahl_) % puffer_.size()] = b;
    ++anzahl_;
}

void Sendeleitung::Byteschlange::vorneWeg()
{
    kopf_ = (kopf_ + 1) % puffer_.size();
    --anzahl_;
}

void Sendeleitung::sende(const uint8_t* rahmen, size_t n, int64_t bereitUs)
{
    Rahmen r;
    r.bereit = bereitUs;
    r.folge = folge_++;
    r.n = 0;
    if (stoerungen_.muellBytes > 0) {
        const int anzahl =
            1 + static_cast<int>(rng_() % static_cast<uint32_t>(std::min(stoerungen_.muellBytes, MuellMax)));
        for (int i = 0; i < anzahl; ++i) {
            uint8_t b;
            // A start byte among the garbage would look like the beginning of a frame, so it is
            // drawn again.
            do
                b = static_cast<uint8_t>(rng_());
            while (b == Datensatz::StartGeraet);
            r.b[r.n++] = b;
        }
    }
    n = std::min(n, static_cast<size_t>(Datensatz::LaengeMaxEmpfang + 1));
    std::copy(rahmen, rahmen + n, r.b.begin() + static_cast<long>(r.n));
    r.n += n;
    // upper_bound places the frame behind those with the same ready time, which keeps the order of
    // sending.
    auto pos = std::upper_bound(wartend_.begin(), wartend_.end(), r,
                                [](const Rahmen& a, const Rahmen& b) { return a.bereit < b.bereit; });
    wartend_.insert(pos, r);
    // Started when the line is run to its time: a late answer started now
    // would claim the line ahead of frames that are ready before it.
}

void Sendeleitung::beginne(const Rahmen& r)
{
    int64_t start = std::max(r.bereit, frei_);
    int64_t zeit = start;
    int64_t imStueck = 0;
    const int stueck = stoerungen_.stueckBytes;
    for (size_t i = 0; i < r.n; ++i) {
        if (stueck > 0 && imStueck == stueck) {
            // the next piece follows after a gap
            start = zeit + static_cast<int64_t>(stoerungen_.stueckLueckeMs) * 1000;
            imStueck = 0;
        }
        ++imStueck;
        // Counted from the start of the piece, so that rounding up does not add up: 100 bytes take
        // 8681 us, not 100 times 87.
        zeit = takt_ ? start + dauerUs(imStueck) : start;
        unterwegs_.hinten({zeit, r.b[i]});
    }
    frei_ = zeit;
}

void Sendeleitung::laufeBis(int64_t tUs)
{
    while (!wartend_.empty() && std::max(wartend_.front().bereit, frei_) <= tUs) {
        // A copy, because the erase would pull the frame away from under beginne.
        const Rahmen r = wartend_.front();
        wartend_.erase(wartend_.begin());
        beginne(r);
    }
}

bool Sendeleitung::entnimm(int64_t tUs, uint8_t& byte, int64_t& ankunftUs)
{
    laufeBis(tUs);
    if (unterwegs_.leer() || unterwegs_.vorne().zeit > tUs)
        return false;
    byte = unterwegs_.vorne().wert;
    ankunftUs = unterwegs_.vorne().zeit;
    unterwegs_.vorneWeg();
    return true;
}

int64_t Sendeleitung::naechsteZeit() const
{
    if (!unterwegs_.leer())
        return unterwegs_.vorne().zeit;
    // The first byte of a waiting frame arrives one byte time (87 us) after its start.
    if (!wartend_.empty())
        return std::max(wartend_.front().bereit, frei_) + (takt_ ? dauerUs(1) : 0);
    return INT64_MAX;
}

} // namespace qxr::sim
