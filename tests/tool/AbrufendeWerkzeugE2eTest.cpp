// qxr-tool against a qxr-sim whose stored recording pauses longer than the
// fetch's time-out half-way through a trip: "trip fetch" and "backup" keep
// what came, name it as incomplete and end with 1.
#include "Umrichter.h"
#include "Werkzeuglauf.h"
#include "e2e/E2e.h"

#include <gtest/gtest.h>
#include <regex>

using namespace qxr;
using namespace qxr::test;
namespace fs = std::filesystem;

namespace {

// Half the recording qxr-sim --no-trips holds: the lift is on its way at
// the last of these records.
size_t haelfte()
{
    sim::Geraeteoptionen o;
    o.fahrten = false;
    const auto gespeichert = sim::Umrichter(o).zustand().aufzeichnung;
    EXPECT_GT(gespeichert.size(), 200u);
    return gespeichert.size() / 2;
}

// A pause three time-outs long. The fetch reads the line before it takes it
// for silent, so a pause of the program shortens the pause it sees; and
// qxr-sim, late on a loaded machine, hands the record before its pause over
// late but counts the pause on the line. Just above the time-out, a few
// dozen milliseconds of either made the fetch go on, as it should.
std::vector<std::string> pausierend(size_t n)
{
    return {"--no-trips", "--recording-pause", std::to_string(n) + ":1000"};
}

std::string warnung(size_t n)
{
    return "Aufgezeichnete Messdaten moeglicherweise unvollstaendig: die Uebertragung endete nach " +
           std::to_string(n) +
           " Messwerten mitten in einer Fahrt. Gespeichert als unvollstaendige Aufzeichnung: ";
}

// Data lines of a trip file: those whose first field is the row number.
size_t datenzeilen(const fs::path& datei)
{
    const std::string inhalt = dateiInhalt(datei);
    const std::regex zeile(R"((^|\n) +\d+ )");
    return static_cast<size_t>(
        std::distance(std::sregex_iterator(inhalt.begin(), inhalt.end(), zeile), std::sregex_iterator()));
}

TEST(WerkzeugE2eAbrufende, TripFetchKeepsACutRecordingNamesItAndEndsWith1)
{
    const size_t n = haelfte();
    SimProzess sim(pausierend(n));
    ASSERT_TRUE(sim.bereit());
    Portverzeichnis ports;
    ports.eintragen(9, sim.geraet());
    Ordner ordner;
    const fs::path datei = ordner.pfad / "fahrt.qxw";

    const Lauf lauf = werkzeug({"--port", "COM9", "trip", "fetch", "-o", datei.string()}, {ports.umgebung()});
    EXPECT_EQ(lauf.ende, 1) << lauf.fehler;
    EXPECT_NE(lauf.fehler.find("Warnung: " + warnung(n) + datei.string() + "\n"), std::string::npos)
        << lauf.fehler;
    EXPECT_EQ(lauf.fehler.find("Fehler:"), std::string::npos) << lauf.fehler;
    ASSERT_TRUE(fs::is_regular_file(datei));
    EXPECT_EQ(datenzeilen(datei), n);
    EXPECT_TRUE(sim.beenden());
}

TEST(WerkzeugE2eAbrufende, BackupFailsTheRowOfTheDriveWhoseRecordingWasCut)
{
    const size_t n = haelfte();
    SimProzess abgeschnitten(pausierend(n), 9);
    SimProzess ganz({"--no-trips", "--device-number", "22-0815"}, 10);
    ASSERT_TRUE(abgeschnitten.bereit() && ganz.bereit());
    Portverzeichnis ports;
    ports.eintragen(9, abgeschnitten.geraet());
    ports.eintragen(10, ganz.geraet());
    Ordner ziel;

    const Lauf lauf =
        werkzeug({"backup", "--ports", "COM9,COM10", "--dir", ziel.pfad.string()}, {ports.umgebung()});
    EXPECT_EQ(lauf.ende, 1) << lauf.fehler;
    const std::string zeile9 = lauf.aus.substr(lauf.aus.find("\nCOM9 ") + 1);
    EXPECT_TRUE(std::regex_search(
        zeile9, std::regex("^COM9 +11-04711 +128 +\\d+ +" + std::to_string(n) + " +\\d+,\\d s +Messdaten: ")))
        << lauf.aus;
    EXPECT_NE(zeile9.find(" Messdaten: " + warnung(n) + "Fahrtaufzeichnung.qxw\n"), std::string::npos)
        << lauf.aus;
    EXPECT_TRUE(std::regex_search(lauf.aus, std::regex(R"(\nCOM10 +22-0815 +128 +\d+ +\d+ +\d+,\d s +OK )")))
        << lauf.aus;
    EXPECT_EQ(datenzeilen(ziel.pfad / "11-04711" / "Fahrtaufzeichnung.qxw"), n);
    EXPECT_GT(datenzeilen(ziel.pfad / "22-0815" / "Fahrtaufzeichnung.qxw"), 2 * n - 1);
    EXPECT_TRUE(abgeschnitten.beenden());
    EXPECT_TRUE(ganz.beenden());
}

} // namespace
