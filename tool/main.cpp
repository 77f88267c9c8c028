// qxr-tool: the terminal's service from the command line.
#include "Systemanschluss.h"
#include "Werkzeug.h"

#include <iostream>

int main(int argc, char** argv)
{
    // Has to precede any output on the standard streams to take effect reliably.
    std::ios::sync_with_stdio(false);
    qxr::werkzeug::konsoleEinrichten();
    std::vector<std::string> argumente = qxr::werkzeug::argumenteUtf8(argc, argv);
    qxr::werkzeug::Ausgabe ausgabe{std::cout, std::cerr, qxr::werkzeug::fehlerausgabeIstTerminal()};
    const int ende = qxr::werkzeug::Ausfuehren(argumente, ausgabe);
    // Pushes out what std::cout still buffers before the exit code is returned.
    std::cout.flush();
    return ende;
}
