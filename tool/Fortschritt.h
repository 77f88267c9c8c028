#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace qxr::werkzeug {

// Progress of a long transfer on standard error: on a terminal one line
// that is rewritten (bar, percent, count, rate), into a file or a pipe a
// plain line at most every few seconds and one at the end.
class Fortschritt {
public:
    Fortschritt(std::ostream& aus, bool terminal, bool still);

    // gesamt 0: the total is not known (no bar, no percent). einheit names
    // what is counted ("Parameter", "Messwerte").
    void start(std::string titel, int gesamt, std::string einheit);
    void stand(int n);
    // The last state as a finished line.
    void ende();
    bool laeuft() const { return laeuft_; }

private:
    void zeigen(bool endgueltig);
    std::string zeile() const;

    using Uhr = std::chrono::steady_clock;
    std::ostream& aus_;
    bool terminal_;
    bool still_;
    bool laeuft_ = false;
    std::string titel_;
    std::string einheit_;
    int gesamt_ = 0;
    int n_ = 0;
    int gezeigtN_ = -1;
    Uhr::time_point beginn_;
    Uhr::time_point gezeigt_;
};

} // namespace qxr::werkzeug
