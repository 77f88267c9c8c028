#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace qxr::sim {

// qxr-sim started from another program (end-to-end tests, benchmarks) on a
// pseudo-terminal of its own, registered in a port-links directory of its
// own. POSIX.
class SimProzess {
public:
    // Starts qxr-sim with the given options (besides --com and --ports-dir)
    // and waits for its ready line.
    explicit SimProzess(std::vector<std::string> optionen = {}, unsigned com = 9);
    ~SimProzess();
    SimProzess(const SimProzess&) = delete;
    SimProzess& operator=(const SimProzess&) = delete;

    bool bereit() const { return bereit_; }
    // A temporary directory of this run; it holds the port-links directory
    // and is removed at the end.
    const std::string& verzeichnis() const { return verzeichnis_; }
    const std::string& portsDir() const { return portsDir_; }
    // The ready line: "bereit <comName> <geraet> <link>".
    const std::string& comName() const { return comName_; }
    const std::string& geraet() const { return geraet_; }
    const std::string& link() const { return link_; }
    // SIGTERM and wait; true when the program ended by itself in time.
    bool beenden();
    bool laeuft() const;

private:
    std::string verzeichnis_;
    std::string portsDir_;
    std::string comName_, geraet_, link_;
    pid_t pid_ = -1;
    int ausgabe_ = -1;
    bool bereit_ = false;
};

} // namespace qxr::sim
