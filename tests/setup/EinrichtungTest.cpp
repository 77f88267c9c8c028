// scripts/setup installs every program the build, the scripts and the tests
// call: on a fresh Debian 12 machine nothing may be missing that happened
// to be installed on the machine that tried it last.
#include "setup/Programme.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qxr::test;

namespace {

// QXR_QUELLEN comes from the build as a string; all paths of the tree below hang off this root.
const fs::path kQuellen = QXR_QUELLEN;

// --- the parts on small scripts ---------------------------------------------

struct SkriptFall {
    // Becomes the suffix of the test's name, so it must be unique and keep to the letters, digits
    // and underscores that GoogleTest accepts.
    const char* name;
    const char* skript;
    // A set, so a program called twice, like cmake in the first case, is expected once.
    std::set<std::string> programme;
};

class ProgrammeImSkriptTest : public ::testing::TestWithParam<SkriptFall> {};

TEST_P(ProgrammeImSkriptTest, FindsTheProgramsTheScriptRuns)
{
    EXPECT_EQ(ProgrammeImSkript(GetParam().skript), GetParam().programme);
}

// Each case isolates one rule of the parser. In "Q=1 timeout -k 5 4 \"$t\" x", for instance, Q=1
// is an assignment, 5 belongs to -k, 4 is the duration, and \"$t\" is a variable, so only timeout
// itself is reported. An empty set means that no word of the script may be taken for a program.
INSTANTIATE_TEST_SUITE_P(
    Faelle, ProgrammeImSkriptTest,
    ::testing::Values(
        SkriptFall{"Lines", "cmake -S . -B b\ncmake --build b\n", {"cmake"}},
        SkriptFall{"FunctionsAndBuiltins", "fehler() {\n  echo \"$*\" >&2; exit 1\n}\nfehler boom\n", {}},
        SkriptFall{"SubstitutionInQuotes", "echo \"Paket: $(basename \"$deb\")\"\n", {"basename"}},
        SkriptFall{"SubstitutionInArithmetic", "echo \"[$(($(date +%s) - a)) s]\"\n", {"date"}},
        SkriptFall{"PipesAndLists",
                   "a=$(sed 's/(x)//' <<<\"$b\" | tr -d ' ') && readelf -d x || true\n",
                   {"sed", "tr", "readelf"}},
        SkriptFall{"WrappersNameTheirCommand",
                   "\"${als_root[@]}\" env DEBIAN_FRONTEND=x apt-get install -y p\n"
                   "Q=1 timeout -k 5 4 \"$t\" x\ntimeout 3 sleep 1\nxvfb-run -a \"$t\"\n"
                   "env -u DISPLAY -u QT_QPA_PLATFORM readelf x\n",
                   {"env", "apt-get", "timeout", "sleep", "xvfb-run", "readelf"}},
        SkriptFall{"CommandLooksUp",
                   "wine=$(command -v wine64 || true)\ncommand -v ccache >/dev/null\n",
                   {"wine64", "ccache"}},
        SkriptFall{
            "ArraysAreData", "pakete=(\n  file xvfb # file for cpack\n)\nfehlend+=(\"$p\")\nl=()\n", {}},
        SkriptFall{"ForWordsAreData", "for p in lintian man; do\n  man -l \"$p\"\ndone\n", {"man"}},
        SkriptFall{
            "CasePatternsAreData",
            "case \"${1:-}\" in\n  \"\") ;;\n  --install) an=true ;;\n  *)\n    lintian x\n    ;;\nesac\n",
            {"lintian"}},
        SkriptFall{"CommentsAndContinuedLines",
                   "# file is needed\ncmake -S . \\\n  -B b 2>/dev/null | grep -q x\n",
                   {"cmake", "grep"}},
        SkriptFall{"PathsAndVariablesAreNoNames", "scripts/setup\n\"$build/qxr-sim\" --com 9 &\n$an\n", {}},
        SkriptFall{"TestsAndSubshells",
                   "[[ -x a && -n b ]] && (cd \"$b\" && cpack -G DEB)\n[ -x a ] || file x\n",
                   {"cpack", "file"}},
        SkriptFall{"RedirectionTargets", "echo x >\"$(mktemp)\" 2>&1 </dev/null\n", {"mktemp"}}),
    [](const ::testing::TestParamInfo<SkriptFall>& info) { return std::string(info.param.name); });

TEST(ListeImSkript, ReadsTheArrayWithoutComments)
{
    // The array x in front and the += behind are decoys: only a plain pakete=( may be read. The
    // comment "# the generator" must not add words to the list.
    const std::string skript =
        "x=(a)\npakete=(\n  cmake ninja-build # the generator\n  file\n)\nfehlend+=(b)\n";
    EXPECT_EQ(ListeImSkript(skript, "pakete"), (std::vector<std::string>{"cmake", "ninja-build", "file"}));
    EXPECT_TRUE(ListeImSkript(skript, "fehlend").empty());
}

TEST(Huelle, FollowsDependsAndPreDependsButNeitherRecommendsNorLaterAlternatives)
{
    // The tab-separated fields are package, Essential, Priority, Pre-Depends and Depends. From a
    // the walk reaches p by Pre-Depends, b and c by Depends, and e through b. d is only the second
    // alternative after c, and nothing names r, so both stay out.
    const auto pakete = PaketeLesen("a\t\toptional\tp\tb (>= 1.2), c:any | d\n"
                                    "b\t\toptional\t\te\n"
                                    "c\t\toptional\t\t\n"
                                    "d\t\toptional\t\t\n"
                                    "e\t\toptional\t\t\n"
                                    "p\t\toptional\t\t\n"
                                    "r\t\toptional\t\t\n"
                                    "dash\tyes\trequired\t\t\n"
                                    "apt\t\trequired\t\t\n");
    EXPECT_EQ(Huelle(pakete, {"a"}), (std::set<std::string>{"a", "b", "c", "e", "p"}));
    EXPECT_TRUE(pakete.at("dash").immerDa);
    // apt has no Essential mark, so this row shows that the priority "required" is enough by
    // itself.
    EXPECT_TRUE(pakete.at("apt").immerDa);
    EXPECT_FALSE(pakete.at("r").immerDa);
}

// --- the tree ------------------------------------------------------------------

const char* const kWindows = "scripts/test-windows";
// The Windows side: each installs its own packages (QXR_OHNE_WINDOWS=1
// leaves the first out, the next two are optional commands; the installer's
// test runs inside the first and takes its packages).
const std::set<std::string> kWindowsSkripte = {kWindows, "scripts/windows-qt", "scripts/windows-installer",
                                               "scripts/test-windows-setup"};
// True only if every caller is one of the Windows scripts. One other caller is enough to make the
// program part of the base set-up, and so is a label such as "cpack -G DEB" from kMittelbar, since
// it is not in the set. An empty set of callers gives false.
bool nurWindowsSeite(const std::set<std::string>& wer)
{
    for (const std::string& w : wer)
        if (!kWindowsSkripte.count(w))
            return false;
    return !wer.empty();
}

// Programs started by something other than a line of a script.
struct Mittelbar {
    // A name with a slash is taken by finden() as a path and not searched for in PATH.
    const char* programm;
    // Goes into the same caller sets as the script paths. It is mostly a label for the failure
    // message, but kWindows must be spelled exactly as in kWindowsSkripte, or the program would
    // count for the base set-up.
    const char* wer;
};
const Mittelbar kMittelbar[] = {
    {"ninja", "CMake (-G Ninja)"},
    {"g++", "CMake (the compiler)"},
    {"clang++", "scripts/fuzz (CXX=clang++)"},
    {"dpkg-shlibdeps", "cpack -G DEB"},
    {"file", "cpack -G DEB"},
    {"strip", "cpack -G DEB"},
    {"objdump", "dpkg-shlibdeps"},
    {"gzip", "packaging/CMakeLists.txt"},
    {"sh", "packaging/CMakeLists.txt"},
    {"xauth", "xvfb-run"},
    {"x86_64-w64-mingw32-gcc-posix", kWindows},
    {"x86_64-w64-mingw32-g++-posix", kWindows},
    {"x86_64-w64-mingw32-windres", kWindows},
    {"/usr/lib/wine/wine64", kWindows},
    {"/usr/lib/wine/wineserver", kWindows},
};

// Called, but not installed by scripts/setup, and why.
const std::map<std::string, std::string> kAusgenommen = {
    {"sudo", "only when not run as root, and apt-get cannot install it without itself"},
    {"ccache", "used where it is installed (command -v ccache), never needed"},
};

// An unreadable file gives an empty string and no error here. The assertions on the shebang line
// and on the pakete arrays turn that into a failure.
std::string lesen(const fs::path& p)
{
    std::ifstream ein(p, std::ios::binary);
    std::ostringstream s;
    s << ein.rdbuf();
    return s.str();
}

// Runs the command through the shell and returns its standard output. The exit status is dropped
// on purpose of use: dpkg -S reports failure as soon as one path is unknown, although its other
// answers are still good.
std::string ausgabe(const std::string& befehl)
{
    std::string text;
    if (FILE* f = popen(befehl.c_str(), "r")) {
        char puffer[4096];
        for (size_t n; (n = fread(puffer, 1, sizeof puffer, f)) > 0;)
            text.append(puffer, n);
        pclose(f);
    }
    return text;
}

// Looks a program up as a shell would, with the first match in PATH winning; an empty path means
// that it is not there.
fs::path finden(const std::string& programm)
{
    if (programm.find('/') != std::string::npos)
        return access(programm.c_str(), X_OK) == 0 ? fs::path(programm) : fs::path();
    const char* pfad = std::getenv("PATH");
    std::istringstream ein(pfad ? pfad : "/usr/bin:/bin");
    for (std::string ordner; std::getline(ein, ordner, ':');) {
        const fs::path p = fs::path(ordner) / programm;
        // A directory can carry the execute bit too, so access() alone would accept one that has
        // the program's name.
        if (!ordner.empty() && fs::is_regular_file(p) && access(p.c_str(), X_OK) == 0)
            return p;
    }
    return {};
}

// Where dpkg may know a file by: the path, its /usr-merged twin, its target.
std::vector<std::string> namenBeiDpkg(const fs::path& p)
{
    // dpkg -S knows a file only by the path its package recorded, which need not be the one PATH
    // led to. For /usr/bin/sed the list gets /bin/sed as well, and for /bin/sed it gets
    // /usr/bin/sed.
    std::vector<std::string> namen = {p.string()};
    for (const auto& [a, b] :
         {std::pair<std::string, std::string>{"/usr/bin/", "/bin/"}, {"/usr/sbin/", "/sbin/"}}) {
        if (p.string().rfind(a, 0) == 0)
            namen.push_back(b + p.string().substr(a.size()));
        if (p.string().rfind(b, 0) == 0)
            namen.push_back(a + p.string().substr(b.size()));
    }
    std::error_code fehler;
    // Follows links, which matters for commands managed by update-alternatives: the link in
    // /usr/bin belongs to no package, the file at its end does. The error_code overload keeps a
    // failed lookup from throwing.
    const fs::path ziel = fs::canonical(p, fehler);
    if (!fehler && ziel != p)
        namen.push_back(ziel.string());
    return namen;
}

// Builds a map from program to callers, computes the packages that the set-up brings in, asks dpkg
// which package owns each program found, and compares the two. The dpkg database of the running
// machine supplies the dependencies, so the test is only as complete as what is installed there.
TEST(Einrichtung, EveryProgramTheScriptsAndTestsCallComesFromAPackageTheSetUpInstalls)
{
    if (finden("dpkg-query").empty())
        GTEST_SKIP() << "no dpkg: not a Debian system";

    // Who calls what.
    std::map<std::string, std::set<std::string>> aufrufer;
    // .ci/run lies outside both directories searched below, so it is named by hand.
    std::vector<fs::path> skripte = {kQuellen / ".ci/run"};
    for (const auto& e : fs::directory_iterator(kQuellen / "scripts"))
        if (e.is_regular_file())
            skripte.push_back(e.path());
    for (const auto& e : fs::recursive_directory_iterator(kQuellen / "tests"))
        if (e.is_regular_file() && e.path().extension() == ".sh")
            skripte.push_back(e.path());
    for (const fs::path& s : skripte) {
        const std::string text = lesen(s);
        // The parser follows bash syntax, so anything else in scripts/ stops the test here instead
        // of producing made-up program names.
        ASSERT_EQ(text.rfind("#!/usr/bin/env bash", 0), 0u) << s << " is not a bash script";
        // Stored relative to the root with forward slashes, because nurWindowsSeite() compares
        // these strings with entries like "scripts/windows-qt".
        for (const std::string& p : ProgrammeImSkript(text))
            aufrufer[p].insert(fs::relative(s, kQuellen).generic_string());
    }
    // Guards against an empty pass: if the parser found nothing, there would be hardly anything
    // left to check.
    ASSERT_TRUE(aufrufer.count("cmake") && aufrufer.count("cpack")) << "the scripts were not read";
    for (const Mittelbar& m : kMittelbar)
        aufrufer[m.programm].insert(m.wer);

    // What the set-up installs, with what apt brings along.
    const std::string setup = lesen(kQuellen / "scripts/setup");
    // The five fields must keep the order PaketeLesen() expects. The single quotes keep the shell
    // from expanding ${Package} and the others, and dpkg-query itself turns \t and \n into tab and
    // newline.
    const auto pakete = PaketeLesen(
        ausgabe("dpkg-query -W -f='${Package}\\t${Essential}\\t${Priority}\\t${Pre-Depends}\\t${Depends}\\n' "
                "2>/dev/null"));
    ASSERT_FALSE(pakete.empty());
    std::vector<std::string> grundliste = ListeImSkript(setup, "pakete");
    ASSERT_FALSE(grundliste.empty()) << "scripts/setup has no pakete=( ... )";
    // Essential and required packages belong to the base system, so scripts/setup need not list
    // them; they join the starting points of the closure.
    for (const auto& [name, p] : pakete)
        if (p.immerDa)
            grundliste.push_back(name);
    const std::set<std::string> grund = Huelle(pakete, grundliste);
    std::vector<std::string> windowsliste;
    for (const std::string& skript : kWindowsSkripte) {
        const std::vector<std::string> liste = ListeImSkript(lesen(kQuellen / skript), "pakete");
        ASSERT_FALSE(liste.empty()) << skript << " has no pakete=( ... )";
        windowsliste.insert(windowsliste.end(), liste.begin(), liste.end());
    }
    // The base list is added too, so mitWindows contains everything in grund: a Windows script may
    // rely on what scripts/setup has installed.
    windowsliste.insert(windowsliste.end(), grundliste.begin(), grundliste.end());
    const std::set<std::string> mitWindows = Huelle(pakete, windowsliste);

    // Which package holds each program: one dpkg -S for all.
    std::map<std::string, fs::path> pfade;
    std::string anfrage = "dpkg -S";
    for (const auto& [programm, wer] : aufrufer) {
        // Skipped before the lookup, so it makes no difference whether the machine has the
        // program.
        if (kAusgenommen.count(programm))
            continue;
        const bool nurWindows = nurWindowsSeite(wer);
        const fs::path p = finden(programm);
        // A missing program fails the test only if something outside the Windows scripts calls it.
        // Either way it stays out of pfade, so the second loop does not report it again.
        if (p.empty()) {
            // scripts/test-windows installs its own; QXR_OHNE_WINDOWS=1 leaves it out.
            if (!nurWindows)
                ADD_FAILURE() << programm << " (called by " << *wer.begin()
                              << ") is not installed: scripts/setup must install it";
            continue;
        }
        pfade[programm] = p;
        // All candidate names go into the query, since it is not known yet which of them dpkg has
        // recorded.
        for (const std::string& n : namenBeiDpkg(p))
            anfrage += " '" + n + "'";
    }
    std::map<std::string, std::string> besitzer; // path -> package
    // Paths that dpkg does not know are reported on standard error, which is thrown away; they
    // simply have no entry in besitzer.
    std::istringstream antwort(ausgabe(anfrage + " 2>/dev/null"));
    for (std::string zeile; std::getline(antwort, zeile);) {
        // A line such as "x:amd64: /usr/bin/y" is split at ": /", here position 7, so the path
        // starts at 9 and the colon before the architecture does no harm. Lines on diversions hold
        // ": /" as well but name no owner in front, so they are dropped by their prefix.
        const size_t trenner = zeile.find(": /");
        if (trenner == std::string::npos || zeile.rfind("diversion", 0) == 0)
            continue;
        // Cuts off the architecture, and of several owners separated by commas keeps the first.
        std::string paket = zeile.substr(0, zeile.find_first_of(":,"));
        besitzer[zeile.substr(trenner + 2)] = paket;
    }

    for (const auto& [programm, pfad] : pfade) {
        const std::set<std::string>& wer = aufrufer[programm];
        const bool nurWindows = nurWindowsSeite(wer);
        std::string paket;
        // Builds the same names as for the query, so the keys match; the first with an owner wins,
        // in the order path, twin, link target.
        for (const std::string& n : namenBeiDpkg(pfad))
            if (paket.empty() && besitzer.count(n))
                paket = besitzer[n];
        if (paket.empty()) {
            ADD_FAILURE() << programm << " (" << pfad.string() << ", called by " << *wer.begin()
                          << ") belongs to no Debian package";
            continue;
        }
        // A program that both a Windows script and another script call is measured against grund
        // alone: the Windows packages may be left out, and the other script would then lack it.
        const std::set<std::string>& erlaubt = nurWindows ? mitWindows : grund;
        EXPECT_TRUE(erlaubt.count(paket))
            << programm << " (called by " << *wer.begin() << ") comes from " << paket << ", which "
            << (nurWindows ? "neither the Windows scripts nor scripts/setup install"
                           : "scripts/setup does not install")
            << ", nor does anything it installs depend on it";
    }
}

} // namespace
