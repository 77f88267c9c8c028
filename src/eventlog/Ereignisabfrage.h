#pragma once

#include "link/Austausch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qxr {

class Terminal;

// The menu "Ereignislog" asks the inverter for the number of entries,
// reads the entries (with or without the deleted ones) one request at a
// time into the event grid, or clears the log. Each answer runs the step at
// once; a missing one is asked for twice more, 333 ms apart.
//
// The inverter numbers the entries of a walk from 0 and takes a repeated
// request for the next entry as a request for the one after: an entry whose
// answer was lost is skipped. The walk therefore takes only the entry it
// expects; a late copy of one it has is passed over, and a skipped one
// makes it start over from the first entry (twice at most).
//
// The end of the log carries no number, so it shows no skipped entry. It is
// believed when no repetition can have moved the device past an entry, or
// when every request of the walk has had its answer (each owes one, in the
// order sent); otherwise the walk waits for the answers still due, and when
// one never comes it starts over. A walk starts over only once the old
// walk's answers are in or overdue, and until its first entry has come it
// passes over what can only be the old walk's.
class Ereignisabfrage {
public:
    static constexpr std::string_view kSchritt = "IdleTimer_EreignisAbfrageTimer";
    static constexpr uint8_t kAnfrageLaenge = 4;  // L of every request
    static constexpr int16_t kEintraegeSoll = 64; // answers an entries query reads at most

    explicit Ereignisabfrage(Terminal& t);
    Ereignisabfrage(const Ereignisabfrage&) = delete;
    Ereignisabfrage& operator=(const Ereignisabfrage&) = delete;

    void MenuItem_EreignlogStatusClick();
    void MenuItem_EreignlogEintraegeClick();
    void MenuItem_EreignlogAlleClick();
    // "Eintraege loeschen": in a visit, the log is kept before it is cleared.
    void MenuItem_EreignlogLoeschenClick();
    // "Eintraege auslesen" for the visit's copy before a clearing: its end
    // (or its failure) is told to the visit.
    void EintraegeFuerSicherung();

    // One step: on an answer from the receive loop or when the time-out of
    // IdleTimer_EreignisAbfrage expires.
    void IdleTimer_EreignisAbfrageTimer();

    // True while a request of the event log owns the line: it has neither
    // ended nor been replaced by another request.
    bool Laeuft() const;

private:
    // What the walk still waits for before it goes on.
    enum class Ausstehend {
        Nichts,
        Ende,    // an end that came before every answer of the walk was in
        Neustart // a skipped entry: the old walk's answers, then from the first
    };

    void anfragen(uint8_t typ, int16_t satzSoll);
    // A new walk: first entry request, counts from zero.
    bool durchlaufBeginnen(uint8_t typ);
    void antwortVerarbeiten(const Austausch::Rahmen& a, std::size_t laenge);
    // Whether the step passes over the frame waiting in the answer buffer:
    // another request's answer, an entry the walk has had, or one of an
    // earlier walk. Counts the answers of this walk as it sees them.
    bool uebergehen();
    bool eintraegeAbfrage() const;
    // The end just taken is the log's true end.
    bool endeGewiss() const;
    // Requests of this walk whose answer has not come.
    uint32_t unbeantwortet() const;
    // Waits for the answers still due, with the time-out and no repetition.
    void ausstehendAbwarten(Ausstehend was, uint32_t fehlend);
    // An answer came, or the wait timed out (ueberfaellig).
    void ausstehendPruefen(bool ueberfaellig);
    void endeMelden();
    void zeitAbgelaufen();
    // The walk again from the first entry; false when it has started over
    // as often as it may.
    bool vonVorn();
    void beenden();
    // The query gives up with "Keine Antwort vom Umrichter".
    void abbrechen();
    // An entries query ended, whole or not; the visit waits for it when the
    // query was started for its copy.
    void eintraegeEnde(bool vollstaendig);

    Terminal& t_;
    Austausch austausch_;
    uint8_t naechsteNummer_ = 0; // the entry number the walk expects
    uint8_t bekannt_ = 0;        // entries an earlier walk of this query had
    int neustarts_ = 0;
    uint32_t geschriebenBeiStart_ = 0; // Geschrieben before the walk's first request
    uint32_t geschriebenVorFolge_ = 0; // Geschrieben before its first next-entry request
    uint32_t antworten_ = 0;           // answers of this walk seen
    Ausstehend ausstehend_ = Ausstehend::Nichts;
    uint32_t fehlend_ = 0; // answers known lost (the entries skipped)
    int wartezeiten_ = 0;
    bool keineEintraege_ = false;
    bool fuerSicherung_ = false;
};

} // namespace qxr
