#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qxr::test {

// The programs a bash script runs by name: the first word of every simple
// command, also inside $( ) and after env, sudo, exec, timeout and
// xvfb-run, and the name "command -v" looks up. Builtins, keywords, the
// script's own functions, variables and paths are left out.
std::set<std::string> ProgrammeImSkript(const std::string& skript);

// The words of the array the script assigns to name ("pakete=( ... )").
std::vector<std::string> ListeImSkript(const std::string& skript, const std::string& name);

// An installed package as dpkg-query lists it.
struct Paket {
    bool immerDa = false;                     // Essential or Priority required: in every Debian root
    std::vector<std::string> abhaengigkeiten; // Pre-Depends and Depends, first alternative each
};

// Lines "Package<TAB>Essential<TAB>Priority<TAB>Pre-Depends<TAB>Depends".
std::map<std::string, Paket> PaketeLesen(const std::string& dpkgQuery);

// What apt installs with the given packages (without recommends): those
// and, transitively, what they depend on, as far as it is installed here.
std::set<std::string> Huelle(const std::map<std::string, Paket>& pakete,
                             const std::vector<std::string>& start);

} // namespace qxr::test
