#pragma once

#include "app/Terminal.h"
#include "platform/PollLoop.h"
#include "platform/PosixPlattform.h"
#include "support/Fakes.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace qxr::test {

// qxr-sim as a separate program on a real pseudo-terminal, registered in a
// port-links directory of its own.
class SimProzess {
public:
    // Starts qxr-sim with the given options (besides --com and --ports-dir)
    // and waits for its ready line.
    explicit SimProzess(std::vector<std::string> optionen = {}, unsigned com = 9);
    ~SimProzess();
    SimProzess(const SimProzess&) = delete;
    SimProzess& operator=(const SimProzess&) = delete;

    bool bereit() const { return bereit_; }
    const std::string& portsDir() const { return portsDir_; }
    const std::string& comName() const { return comName_; }
    const std::string& geraet() const { return geraet_; }
    const std::string& link() const { return link_; }
    // SIGTERM and wait; true when the program ended by itself in time.
    bool beenden();
    bool laeuft() const;

private:
    std::string verzeichnis_; // removed at the end
    std::string portsDir_;
    std::string comName_, geraet_, link_;
    pid_t pid_ = -1;
    int ausgabe_ = -1;
    bool bereit_ = false;
};

// The terminal core in real time against real ports: the POSIX platform
// over a given port-links directory (and no kernel devices), a poll loop
// as scheduler and watch, fake windows.
struct E2eUmgebung {
    explicit E2eUmgebung(const std::string& portsDir);
    ~E2eUmgebung();

    Terminal& t() { return *terminal; }
    // FormCreate and the choice of the port box item of that name.
    bool starten(const std::string& comName);
    bool laufenBis(const std::function<bool()>& bedingung, int ms) { return loop.runUntil(bedingung, ms); }
    const std::vector<std::string>& protokoll() const { return terminal->Protokoll.Lines(); }
    bool imProtokoll(std::string_view zeile) const;

    std::string leererSysfs;
    PollLoop loop;
    FakeMeldungen meldungen;
    FakeHauptfenster hauptfenster;
    PosixPlattform plattform;
    Umgebung umgebung;
    std::unique_ptr<Terminal> terminal;
};

} // namespace qxr::test
