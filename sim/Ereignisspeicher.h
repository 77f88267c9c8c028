#pragma once

#include "Messwertsatz.h"
#include "Optionen.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qxr::sim {

// Minutes since 2000-01-01 00:00 and back; the device clock counts in these.
int64_t minutenAus(const Datum& d);
Datum datumAus(int64_t minuten);

// One event entry: 16 words, as they travel in an event log answer.
struct Ereigniseintrag {
    std::array<uint16_t, 16> worte{};
    bool geloescht = false;
};

// Word positions in an entry beyond those shared with the measurement record.
namespace EintragWort {
inline constexpr int Zeit = 1;      // bits 15..11 day, 10..6 hour, 5..0 minute
inline constexpr int Ausgaenge = 5; // low byte outputs, high byte (year - 2008) << 4 | month
} // namespace EintragWort

// The device's event log: one entry per fault, newest first. Clearing marks
// the entries deleted; they can still be read with the query that includes
// deleted entries until newer entries push them out.
class Ereignisspeicher {
public:
    static constexpr int Kapazitaet = 64;

    explicit Ereignisspeicher(const Geraeteoptionen& optionen);

    // A fault: the record at that moment, stamped with the device clock.
    void neu(const Messwertsatz& satz, const Datum& wann);
    void loeschen();
    void zuruecksetzen() { eintraege_.clear(); }

    // Entries not deleted.
    int anzahl() const;
    // Every entry, newest first, deleted ones included.
    const std::vector<Ereigniseintrag>& alle() const { return eintraege_; }
    // The n-th entry of a walk over the log (deleted ones skipped unless
    // asked for); null past the end.
    const Ereigniseintrag* eintrag(int n, bool auchGeloeschte) const;

    static Ereigniseintrag baue(const Messwertsatz& satz, const Datum& wann);

private:
    std::vector<Ereigniseintrag> eintraege_;
};

} // namespace qxr::sim
