/*
 * Reads the port name from the environment; both refusals explain themselves on stderr and leave
 * the object not ready with an empty name.
 */
#include "e2e/Win32Sim.h"

#include <cstdio>
#include <cstdlib>

namespace qxr::test {

// The unnamed port number is ignored.
SimProzess::SimProzess(const std::vector<std::string>& optionen, unsigned)
{
    const char* com = std::getenv("QXR_SIM_COM");
    if (com == nullptr || *com == '\0') {
        std::fprintf(stderr,
                     "QXR_SIM_COM ist nicht gesetzt: scripts/test-windows startet qxr-sim und setzt es\n");
        return;
    }
    if (!optionen.empty()) {
        std::fprintf(stderr, "qxr-sim mit eigenen Optionen gibt es unter Windows nicht\n");
        return;
    }
    comName_ = com;
    bereit_ = true;
}

} // namespace qxr::test
