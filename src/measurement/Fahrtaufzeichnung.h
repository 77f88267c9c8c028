#pragma once

namespace qxr {

class Terminal;

// Measurement records as they arrive: the intake of every 'M' frame the
// receive loop cuts (it leaves the frame in MesswertDatensatz first), and
// the state of a recording.
class Fahrtaufzeichnung {
public:
    explicit Fahrtaufzeichnung(Terminal& t);
    Fahrtaufzeichnung(const Fahrtaufzeichnung&) = delete;
    Fahrtaufzeichnung& operator=(const Fahrtaufzeichnung&) = delete;

    bool MessungAktiv = false; // a recording or a fetch of the stored recording runs
    bool MessungDauer = false; // it is a live recording

    // A fetch of the stored recording runs: it ends after 333 ms without a
    // measurement frame.
    bool AbrufLaeuft() const { return MessungAktiv && !MessungDauer; }

    void MesswertAufnahme();

private:
    Terminal& t_;
};

} // namespace qxr
