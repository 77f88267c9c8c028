#pragma once

#include "SimProzess.h"
#include "platform/PollLoop.h"
#include "platform/PosixPlattform.h"
#include "support/Fakes.h"
#include "terminal/Terminal.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qxr::test {

using sim::SimProzess;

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
