// The fault matrix in real time: qxr-sim on a pseudo-terminal, the terminal
// core through the POSIX port, for the faults where the real line matters
// (garbage, torn frames, late answers, a hang-up). The exchanges of 127 and
// 128 requests run late only in virtual time: at 200 and 400 ms an answer
// they take 26 and 51 seconds of real time, and the engine's timing is the
// program's.
#include "e2e/E2e.h"
#include "e2e/Fehlermatrix.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace qxr;
using namespace qxr::test;

namespace {

std::vector<matrix::Zelle> zellen()
{
    using matrix::Austausch;
    using matrix::Stoerung;
    std::vector<matrix::Zelle> out;
    for (Austausch a : matrix::alleAustausche())
        for (Stoerung s : {Stoerung::Muell, Stoerung::Stuecke, Stoerung::Spaet200, Stoerung::Spaet400,
                           Stoerung::Auflegen}) {
            const bool lang = a == Austausch::ParameterLesen || a == Austausch::SatzSchreiben;
            if (lang && (s == Stoerung::Spaet200 || s == Stoerung::Spaet400))
                continue;
            out.push_back({a, s});
        }
    return out;
}

std::string dateiLesen(const std::string& pfad)
{
    std::ifstream f(pfad, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct EchteLeitung : ::testing::TestWithParam<matrix::Zelle> {
    std::string verzeichnis;

    void SetUp() override
    {
        std::string muster = (std::filesystem::temp_directory_path() / "qxr-matrix-XXXXXX").string();
        ASSERT_NE(mkdtemp(muster.data()), nullptr);
        verzeichnis = muster;
    }
    void TearDown() override
    {
        std::error_code fehler;
        std::filesystem::remove_all(verzeichnis, fehler);
    }
};

TEST_P(EchteLeitung, EndsWithTheDevicesDataOrItsFailure)
{
    const matrix::Zelle& zelle = GetParam();
    const std::string zustand = verzeichnis + "/zustand";
    const std::string protokoll = verzeichnis + "/protokoll";
    std::vector<std::string> optionen = matrix::programmoptionen(zelle);
    optionen.insert(optionen.end(), {"--state-file", zustand, "--trace", protokoll});
    SimProzess sim(optionen);
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    FakeTexteingabe texteingabe;
    e.umgebung.texteingabe = &texteingabe;
    Terminal& t = e.t();
    t.FormCreate();

    matrix::Lauf lauf{
        t,
        e.meldungen,
        texteingabe,
        [&] {
            const auto& items = t.ComboBoxPort.Items();
            const auto it = std::find(items.begin(), items.end(), sim.comName());
            if (it == items.end())
                return false;
            t.ComboBoxPort.SetItemIndex(static_cast<int>(it - items.begin()));
            t.ComboBoxPortChange();
            return t.Port.PortOffen;
        },
        [&](const std::function<bool()>& bedingung, int ms) { return e.laufenBis(bedingung, ms); },
        [&] { return matrix::anfragenAusProtokoll(dateiLesen(protokoll)).size(); },
        [&](sim::Geraetezustand& z, std::vector<matrix::Bytes>& a) {
            sim.beenden();
            a = matrix::anfragenAusProtokoll(dateiLesen(protokoll));
            return sim::zustandLesen(dateiLesen(zustand), z);
        },
    };
    matrix::zelleAusfuehren(lauf, zelle);
}

INSTANTIATE_TEST_SUITE_P(e2e, EchteLeitung, ::testing::ValuesIn(zellen()),
                         [](const auto& info) { return matrix::name(info.param); });

} // namespace
