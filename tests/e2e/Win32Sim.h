#pragma once

#include <string>
#include <vector>

namespace qxr::test {

// On Windows the simulator is a Linux program on a pseudo-terminal that
// Wine shows as a COM port: scripts/test-windows starts it and names that
// port in QXR_SIM_COM (for example "COM9"). This stands in for the POSIX
// SimProzess: it starts and ends nothing, and is ready only for a test
// that asks for the simulator as the script started it (no options).
class SimProzess {
public:
    explicit SimProzess(const std::vector<std::string>& optionen = {}, unsigned com = 9);
    SimProzess(const SimProzess&) = delete;
    SimProzess& operator=(const SimProzess&) = delete;

    bool bereit() const { return bereit_; }
    const std::string& portsDir() const { return portsDir_; }
    const std::string& comName() const { return comName_; }
    // The script ends the simulator.
    bool beenden() { return bereit_; }

private:
    std::string portsDir_;
    std::string comName_;
    bool bereit_ = false;
};

} // namespace qxr::test
