#pragma once

#include "platform/PollLoop.h"
#include "support/Fakes.h"
#include "terminal/Terminal.h"
#ifdef _WIN32
#include "e2e/Win32Sim.h"
#include "platform/Win32Plattform.h"
#else
#include "SimProzess.h"
#include "platform/PosixPlattform.h"
#endif

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qxr::test {

#ifndef _WIN32
using sim::SimProzess;
#endif

// The terminal core in real time against real ports: the POSIX platform
// over a given port-links directory (and no kernel devices), or the
// Windows platform with the system's COM ports; a poll loop as scheduler
// and watch, fake windows.
struct E2eUmgebung {
    explicit E2eUmgebung(const std::string& portsDir);
    ~E2eUmgebung();

    Terminal& t() { return *terminal; }
    // FormCreate and the choice of the port box item of that name.
    bool starten(const std::string& comName);
    bool laufenBis(const std::function<bool()>& bedingung, int ms) { return loop.runUntil(bedingung, ms); }
    const std::vector<std::string>& protokoll() const { return terminal->Protokoll.Lines(); }
    bool imProtokoll(std::string_view zeile) const;

#ifndef _WIN32
    std::string leererSysfs;
#endif
    PollLoop loop;
    FakeMeldungen meldungen;
    FakeHauptfenster hauptfenster;
#ifdef _WIN32
    Win32Plattform plattform;
#else
    PosixPlattform plattform;
#endif
    Umgebung umgebung;
    std::unique_ptr<Terminal> terminal;
};

} // namespace qxr::test
