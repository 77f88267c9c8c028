// The file column of the fault matrix in the terminal core: every file of
// the column (Dateimatrix.h) through every reader the window offers, in
// virtual time. A cell ends with the file's data and no message, or with
// one "Fehler" message and everything the terminal held as it was; a
// parameter file cut short is shown, but nothing of it is taken over.
#include "e2e/Dateimatrix.h"
#include "measurement/MessHilfen.h"
#include "parameters/Import.h"
#include "parameters/ParameterDatei.h"
#include "parameters/ParameterZeile.h"

#include <gtest/gtest.h>
#include <span>
#include <sstream>
#include <tuple>

using namespace qxr;
using namespace qxr::test;
using namespace qxr::test::dateimatrix;
namespace fs = std::filesystem;

namespace {

using Zeilen = std::vector<std::string>;

enum class Leser {
    Parameter, // "Parameter aus Datei lesen", then both take-overs
    Fahrt,     // "Messwerte aus Datei laden"
    Ereignis,  // "Ereignislog-Datei laden"
    Import,    // "Import qzl-Parameter"
};

// The word returned here ends each generated test name, so it must differ for each reader and hold
// only characters gtest accepts in a name. A new enumerator needs a case here, one in the test's
// switch, and an entry in the instantiation at the end.
const char* name(Leser l)
{
    switch (l) {
    case Leser::Parameter:
        return "Parameter";
    case Leser::Fahrt:
        return "Fahrt";
    case Leser::Ereignis:
        return "Ereignis";
    case Leser::Import:
        return "Import";
    }
    return "";
}

const std::vector<Datei>& dateien()
{
    return alleDateien(QXR_TESTS_QUELLE);
}

// A line the take-over reads a parameter from.
bool parameterzeile(const std::string& z)
{
    // Numbers count from 0 while the grid's row 0 is its heading, so number 0 belongs to row 1.
    // The upper bound keeps number + 1 within the rows that SetUp fills.
    const auto c = CodeUndWert(NachDoppelpunkt(OhneKommentar(z)));
    return z.size() >= 4 && c.ok && c.nummer >= 0 && c.nummer < par::kAnzahl;
}

// Splitting goes through a Memo, so line ends and a trailing empty line are treated by its rules
// and not by a second set kept here.
Zeilen zeilenAus(const std::string& text)
{
    Memo m;
    m.SetText(text);
    return m.Lines();
}

constexpr uint16_t kAttribut = 0x8900; // signed, no decimals
const Zeilen kVorher = {"   Vorher          : P____99 =       7"};
// The first record has a different value in each position, so a shifted or swapped field shows up
// when the trip is compared.
const std::vector<MesswertSatz> kFahrtVorher = {
    {0x0081, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
     15,     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
    {0x1C80, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
};

// t refers into u, so u must stay declared before it. The snapshots at the end of the struct are
// what a refused file is measured against.
struct Dateizelle : ::testing::TestWithParam<std::tuple<Datei, Leser>> {
    TerminalUmgebung u;
    Terminal& t = u.t();
    TempOrdner ordner;

    // What the terminal holds before the file comes: a set read from the
    // device, the lines of an earlier file, a trip, two event entries.
    void SetUp() override
    {
        t.FormCreate();
        u.hauptfenster.seite = 0;
        StringGrid& g = t.Parameter.StringGrid_Par;
        for (int r = 1; r <= par::kAnzahl; ++r) {
            g.SetCells(par::kMarke, r, par::kNichtMarkiert);
            // Each row gets its own value, for example 33 in row 3 for number 2, so a value put in
            // the wrong row is noticed. No row starts marked, so a mark found later comes from the
            // test's own steps.
            g.SetCells(par::kWert, r, Wert2Text(static_cast<uint16_t>(r * 11), kAttribut));
            g.SetCells(par::kAttribut, r, Attribut2Text(kAttribut));
        }
        t.Parameter2.SetLines(kVorher);
        // This matches the single line of kVorher. The refusal case expects this count and the end
        // index 0 to be unchanged.
        t.Parameter.DateiZeilen = 1;
        t.Parameter.ParameterAnfang = 0;
        t.Parameter.ParameterEnde = 0;
        for (const MesswertSatz& s : kFahrtVorher)
            t.Aufzeichnung.ZeileAnfuegen() = s;
        for (int i = 0; i < 2; ++i) {
            // A fatal failure in SetUp makes gtest skip the test body, so no cell runs against a
            // half-filled event list.
            ASSERT_TRUE(t.Ereignisse.ZeileAnfuegen());
            EreignisEintrag e{};
            e[0] = static_cast<uint16_t>(0x0C81 + i);
            t.Ereignisse.EintragSchreiben(e);
        }
        // Taken last, once everything is filled in, because the refusal checks compare whole grids
        // with these copies.
        gitterVorher = gitter(t.Parameter.StringGrid_Par);
        ereignisseVorher = gitter(t.Ereignisse.StringGrid_Ereignis);
    }

    // Copies the text of every cell, heading row included, so later changes to the grid do not
    // reach the snapshot. An added or removed row also makes two snapshots differ.
    static std::vector<Zeilen> gitter(const StringGrid& g)
    {
        std::vector<Zeilen> alle;
        for (int r = 0; r < g.RowCount(); ++r) {
            Zeilen z;
            for (int s = 0; s < g.ColCount(); ++s)
                z.push_back(g.Cells(s, r));
            alle.push_back(z);
        }
        return alle;
    }
    std::vector<MesswertSatz> fahrt() const
    {
        // Records start at index 1 of the buffer: with two held, indexes 1 and 2 are copied and
        // index 0 is left out.
        const Fahrtaufzeichnung& a = t.Aufzeichnung;
        return {a.MesswertPuffer.begin() + 1, a.MesswertPuffer.begin() + 1 + a.MesswertAnzahl};
    }
    std::vector<std::string> fehlermeldungen() const
    {
        // Covers all messages since the log was last cleared; other kinds of dialog entry are
        // passed over.
        std::vector<std::string> out;
        for (const auto& m : u.meldungen.verlauf)
            if (m.art == "Meldung")
                out.push_back(m.titel + ": " + m.text);
        return out;
    }
    // One message, titled "Fehler".
    void einFehler(const std::string& wo)
    {
        // The assertion guards m[0], but it leaves only this helper: the calling test goes on
        // after a failure.
        const auto m = fehlermeldungen();
        ASSERT_EQ(m.size(), 1u) << wo;
        EXPECT_EQ(m[0].rfind("Fehler: ", 0), 0u) << wo << ": " << m[0];
    }

    std::vector<Zeilen> gitterVorher, ereignisseVorher;
};

TEST_P(Dateizelle, EndsInTheFilesDataOrInOneFailureWithNothingChanged)
{
    const auto& [d, leser] = GetParam();
    const fs::path pfad = ordner.pfad / "datei";
    dateiSchreiben(pfad, d.inhalt);
    // The answer must be in place before the click, since the reader asks for its file during the
    // click.
    u.dialoge.waehlt(pfad);
    Parametersatz& p = t.Parameter;
    StringGrid& g = p.StringGrid_Par;

    switch (leser) {
    case Leser::Parameter: {
        t.MenuItemParLesenClick();
        if (d.parameter == Parameterausgang::Abgelehnt) {
            einFehler("reading");
            EXPECT_EQ(t.Parameter2.Lines(), kVorher) << "what was shown stays";
            EXPECT_EQ(p.DateiZeilen, 1);
            EXPECT_EQ(p.ParameterEnde, 0);
            EXPECT_TRUE(u.hauptfenster.seitenwechsel.empty());
            EXPECT_EQ(gitter(g), gitterVorher);
            break;
        }
        // Shown as it is, section markers as the file gives them.
        const Zeilen zeilen = zeilenAus(d.inhalt);
        EXPECT_EQ(t.Parameter2.Lines(), zeilen);
        const ParameterAbschnitt a = AbschnittSuchen(zeilen);
        EXPECT_EQ(p.ParameterAnfang, a.ParameterAnfang);
        EXPECT_EQ(p.ParameterEnde, a.ParameterEnde);
        EXPECT_EQ(u.hauptfenster.seitenwechsel, std::vector<int>{1});
        if (d.parameter == Parameterausgang::Abgeschnitten) {
            einFehler("reading");
            // einFehler wants exactly one message in the whole log, so the log is emptied before
            // each further step.
            u.meldungen.verlauf.clear();
            t.MenuItem_DatenUebernehmenClick();
            einFehler("taking all over");
            u.meldungen.verlauf.clear();
            // The range includes its last line. Double-clicking each line gives the marked
            // take-over something to refuse.
            for (int i = p.ParameterAnfang; i <= p.ParameterEnde; ++i)
                p.Parameter2DblClick(i);
            t.MenuItem_DatenSelUbnClick();
            einFehler("taking the marked over");
            EXPECT_EQ(gitter(g), gitterVorher) << "no row changed, none marked";
            EXPECT_FALSE(p.ParameterChanged());
            break;
        }
        EXPECT_TRUE(fehlermeldungen().empty());
        t.MenuItem_DatenUebernehmenClick();
        EXPECT_TRUE(fehlermeldungen().empty());
        int genommen = 0;
        for (int i = a.ParameterAnfang; i <= a.ParameterEnde; ++i) {
            if (!parameterzeile(zeilen[static_cast<size_t>(i)]))
                continue;
            const auto c = CodeUndWert(NachDoppelpunkt(OhneKommentar(zeilen[static_cast<size_t>(i)])));
            // A negative value is passed as its 16-bit pattern, -5 as 65531, and the signed
            // attribute applies to both sides. Lines are checked against the final grid, so a file
            // giving one number two different values would fail here.
            EXPECT_EQ(g.Cells(par::kWert, c.nummer + 1), Wert2Text(static_cast<uint16_t>(c.wert), kAttribut))
                << zeilen[static_cast<size_t>(i)];
            EXPECT_EQ(g.Cells(par::kMarke, c.nummer + 1), par::kMarkiert);
            ++genommen;
        }
        // Without this, a file with no parameter line would pass the loop unchecked.
        EXPECT_GT(genommen, 0);
        break;
    }
    case Leser::Fahrt: {
        t.MenuItem_MesswerteLadenClick();
        if (!d.fahrt) {
            einFehler("loading");
            EXPECT_EQ(fahrt(), kFahrtVorher) << "the trip held stays";
            break;
        }
        EXPECT_TRUE(fehlermeldungen().empty());
        // Written again, the records are the file's lines.
        u.dialoge.waehlt(ordner.pfad / "wieder.qxw");
        t.MenuItem_MesswerteSpeichernClick();
        const Zeilen datei = zeilenAus(d.inhalt), wieder = zeilenAus(dateiLesen(ordner.pfad / "wieder.qxw"));
        // std::equal takes its length from the first range alone, so the line counts must agree
        // first.
        ASSERT_EQ(datei.size(), wieder.size());
        ASSERT_GT(t.Aufzeichnung.MesswertAnzahl, 0);
        EXPECT_TRUE(std::equal(datei.begin() + 2, datei.end(), wieder.begin() + 2));
        break;
    }
    case Leser::Ereignis: {
        t.EreignislogLadenClick();
        if (!d.ereignis) {
            einFehler("loading");
            EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 2);
            EXPECT_EQ(gitter(t.Ereignisse.StringGrid_Ereignis), ereignisseVorher);
            break;
        }
        EXPECT_TRUE(fehlermeldungen().empty());
        // Every line that is neither a frame line nor blank is a row; an
        // entry line gives its error text and then its fields.
        const StringGrid& eg = t.Ereignisse.StringGrid_Ereignis;
        int rows = 0, eintraege = 0;
        for (const std::string& z : zeilenAus(d.inhalt)) {
            // The empty check comes first because z[0] is read next.
            if (z.empty() || z[0] == '<' || z.find_first_not_of(' ') == std::string::npos)
                continue;
            // Counted before use, so the first listed line is compared with row 1, below the
            // heading.
            ++rows;
            // An empty status cell tells a plain text row, which shows the whole line in the error
            // column.
            if (eg.Cells(Ereignisanzeige::kStatus, rows).empty()) {
                EXPECT_EQ(eg.Cells(Ereignisanzeige::kFehler, rows), z);
                continue;
            }
            ++eintraege;
            // For example "1: Text: a b" is cut after the first colon and its blanks to "Text: a
            // b", giving the error text "Text" and the fields "a" and "b".
            std::string rest = z.substr(z.find(':') + 1);
            rest.erase(0, rest.find_first_not_of(' '));
            const std::size_t doppelpunkt = rest.find(':');
            EXPECT_EQ(eg.Cells(Ereignisanzeige::kFehler, rows), rest.substr(0, doppelpunkt));
            std::istringstream felder(rest.substr(doppelpunkt + 1));
            for (int s = Ereignisanzeige::kDatum; s < Ereignisanzeige::kSpalten; ++s) {
                // Declared afresh for each column, so when the line runs out of fields the cell is
                // expected to be empty.
                std::string feld;
                felder >> feld;
                EXPECT_EQ(eg.Cells(s, rows), feld) << z;
            }
        }
        // The total must equal the file's rows alone, so the two entries from SetUp have to be
        // gone.
        EXPECT_EQ(t.Ereignisse.EreignisAnzahl, rows);
        EXPECT_GT(eintraege, 0);
        break;
    }
    case Leser::Import: {
        t.MenuItem_ImportClick();
        const std::size_t n = std::min(d.inhalt.size(), kImportMaxBytes);
        const ImportErgebnis e = ImportAuswerten(
            "x", std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(d.inhalt.data()), n));
        if (!importNimmt(d)) {
            einFehler("importing");
            EXPECT_EQ(t.Parameter2.Count(), 1) << "the old line, or the comment line";
            // An empty file leaves the earlier line standing; any other refused file leaves one
            // line starting with "// ".
            EXPECT_EQ(t.Parameter2.Lines()[0].rfind(d.inhalt.empty() ? "   Vorher" : "// ", 0), 0u);
            break;
        }
        EXPECT_TRUE(fehlermeldungen().empty());
        ASSERT_EQ(t.Parameter2.Count(), static_cast<int>(e.zeilen.size()));
        EXPECT_TRUE(std::equal(e.zeilen.begin() + 1, e.zeilen.end(), t.Parameter2.Lines().begin() + 1));
        EXPECT_TRUE(std::any_of(e.zeilen.begin(), e.zeilen.end(), parameterzeile));
        break;
    }
    }
}

// Every file is paired with all four readers, including those it was not written for. File names
// must be unique and fit for a test name, as they form its first part.
INSTANTIATE_TEST_SUITE_P(
    Dateien, Dateizelle,
    ::testing::Combine(::testing::ValuesIn(dateien()),
                       ::testing::Values(Leser::Parameter, Leser::Fahrt, Leser::Ereignis, Leser::Import)),
    [](const auto& info) { return std::get<0>(info.param).name + "_" + name(std::get<1>(info.param)); });

} // namespace
