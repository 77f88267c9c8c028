/*
 * Saves the event grid as a text file and loads such a file back into the grid. Both directions
 * replace the contents of Memo_Temp. Saving builds the whole file there and then writes it;
 * loading puts the file text there, checks its frame, and only then clears the grid and turns line
 * after line into rows. EreignisZeile and zeileLesen are counterparts: a change to the separators
 * or the column order in one must be matched in the other.
 */
#include "eventlog/Ereignisdatei.h"

#include "conversion/Wandlung.h"
#include "platform/Datei.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <string>

namespace qxr {

namespace {

constexpr std::string_view kGeraetAnfang = "<Geraet>";
constexpr std::string_view kGeraetEnde = "</Geraet>";
constexpr std::string_view kLogAnfang = kTagEreignislog;
constexpr std::string_view kLogEnde = kTagEreignislogEnde;
// The leading '<' makes the loader skip the heading, as it does the tags and the dashed lines.
constexpr std::string_view kKopf =
    "< Nr.  Fehler             Datum      Zeit  Status   Komm.  StKom. Er/Stat   Ausg.    "
    "Zeit Strecke   v_Ref   v_Ist   n_Mot  Moment   U_Mot   I_Mot  U_Netz    U_ZK >";
constexpr size_t kTrennerStriche = 159;
constexpr char kRahmenZeichen = '<';

constexpr std::string_view kNichtLesbar = "Konnte Datei nicht oeffnen!";
constexpr std::string_view kZuGross = "Datei ist zu gro\xDF f\xFCr ein Ereignislog!";
constexpr std::string_view kLeer = "Datei ist leer!";
constexpr std::string_view kKeinLog = "Datei ist kein Ereignislog!";
constexpr std::string_view kOhneEnde = "Ereignislog-Datei ist unvollstaendig: \"</Ereignislog>\" fehlt!";
constexpr std::string_view kZuVieleZeilen =
    "Ereignislog-Datei hat mehr Zeilen, als das Fenster fasst: nur die ersten "
    "65535 wurden geladen!";

constexpr size_t kNummerBreite = 4;
constexpr size_t kWertBreite = 8;
constexpr std::string_view kNachNummer = ": ";
constexpr std::string_view kNachFehler = ": ";
constexpr std::string_view kZwischen = "  ";
// Columns 2..8 stand two blanks apart, columns 9..18 in 8 characters each.
constexpr int kLetzteSpalteMitAbstand = 8;
// Columns 2 to 18, that is 17 fields after the error text.
constexpr int kFelder = Ereignisanzeige::kSpalten - Ereignisanzeige::kDatum;

std::string linksAuffuellen(std::string_view text, size_t breite)
{
    std::string s(text);
    if (s.size() < breite)
        s.insert(0, breite - s.size(), ' ');
    return s;
}

bool trenner(char c)
{
    // Where char is signed, characters such as 0xE4 are negative; without the cast they would
    // count as blanks and split a text.
    return static_cast<unsigned char>(c) <= ' ';
}

// The next run of characters above the blank from pos on; empty at the end.
std::string_view naechstesFeld(std::string_view zeile, size_t& pos)
{
    while (pos < zeile.size() && trenner(zeile[pos]))
        ++pos;
    const size_t anfang = pos;
    while (pos < zeile.size() && !trenner(zeile[pos]))
        ++pos;
    return zeile.substr(anfang, pos - anfang);
}

// Frame lines and blank lines fill no row.
bool fuelltZeile(std::string_view zeile)
{
    // Only a '<' in the very first position marks a frame line; an indented one fills a row.
    if (zeile.empty() || zeile.front() == kRahmenZeichen)
        return false;
    return std::any_of(zeile.begin(), zeile.end(), [](char c) { return !trenner(c); });
}

} // namespace

std::string_view EreignisdateiFehler(const std::vector<std::string>& zeilen)
{
    // A file without lines ends here as well, since none_of is true for an empty list.
    if (std::none_of(zeilen.begin(), zeilen.end(),
                     [](const std::string& z) { return z.find_first_not_of(" \t") != std::string::npos; }))
        return kLeer;
    // The tag must be the entire line; blanks around it make the file count as no event log.
    const auto anfang = std::find(zeilen.begin(), zeilen.end(), kLogAnfang);
    if (anfang == zeilen.end())
        return kKeinLog;
    // The search starts at the opening tag, so a closing tag that stands before it does not count.
    if (std::find(anfang, zeilen.end(), kLogEnde) == zeilen.end())
        return kOhneEnde;
    return {};
}

std::string Ereignisdatei::EreignisZeile(const StringGrid& g, int r)
{
    using A = Ereignisanzeige;
    // A row without a status is a plain text line; written without a number, it is read back as
    // the same kind of row.
    if (g.Cells(A::kStatus, r).empty())
        return g.Cells(A::kFehler, r);
    std::string z = linksAuffuellen(std::to_string(r), kNummerBreite);
    z += kNachNummer;
    z += g.Cells(A::kFehler, r);
    z += kNachFehler;
    z += g.Cells(A::kDatum, r);
    for (int s = A::kDatum + 1; s <= kLetzteSpalteMitAbstand; ++s) {
        z += kZwischen;
        z += g.Cells(s, r);
    }
    // Padding is the only separator here, so a value must stay below 8 characters to keep the
    // blank on which the loader splits.
    for (int s = kLetzteSpalteMitAbstand + 1; s < A::kSpalten; ++s)
        z += linksAuffuellen(g.Cells(s, r), kWertBreite);
    return z;
}

void Ereignisdatei::MenuItem_EreignlogSpeichernClick()
{
    t_.TabControl1ChangeAuto(Ereignisanzeige::kSeite);
    const auto pfad =
        t_.Dateien.SpeichernDialog(kEreignisSpeichernTitel, kEreignisDateiFilter, kEreignisDateiEndung);
    if (!pfad)
        return;
    Speichern(*pfad);
}

bool Ereignisdatei::Speichern(const std::filesystem::path& pfad)
{
    const std::string trennlinie = "< " + std::string(kTrennerStriche, '-') + " >";
    const Ereignisanzeige& anzeige = t_.Ereignisse;
    Memo& m = t_.Memo_Temp;
    m.BeginUpdate();
    m.Clear();
    m.Add(kGeraetAnfang);
    for (const std::string& zeile : t_.System.Lines())
        m.Add(zeile);
    m.Add(kGeraetEnde);
    m.Add(kLogAnfang);
    m.Add(trennlinie);
    m.Add(kKopf);
    m.Add(trennlinie);
    // The int counter can pass 65535, so the loop ends even when the 16-bit count is at its
    // maximum.
    for (int r = 1; r <= anzeige.EreignisAnzahl; ++r)
        m.Add(EreignisZeile(anzeige.StringGrid_Ereignis, r));
    m.Add(kLogEnde);
    m.EndUpdate();
    return t_.MemoTempSpeichern(pfad);
}

void Ereignisdatei::EreignislogLadenClick()
{
    t_.TabControl1ChangeAuto(Ereignisanzeige::kSeite);
    const auto pfad =
        t_.dateidialoge().DateiOeffnen(kEreignisLadenTitel, kEreignisDateiFilter, "", kEreignisDateiEndung);
    if (!pfad)
        return;
    // Read first: a file that cannot be read leaves the entries shown.
    const DateiGelesen gelesen = DateiLesen(*pfad, kEreignisDateiMaxBytes);
    if (gelesen.ok && gelesen.mehr) {
        t_.Meldung("Fehler", kZuGross);
        return;
    }
    if (!gelesen.ok) {
        t_.Meldung("Fehler", kNichtLesbar);
        return;
    }

    // From here the former contents of Memo_Temp are gone, even if the file is then rejected.
    t_.Memo_Temp.SetText(gelesen.inhalt);
    if (const std::string_view fehler = EreignisdateiFehler(t_.Memo_Temp.Lines()); !fehler.empty()) {
        // The entries shown stay: they may not be saved yet.
        t_.Protokoll.Add(fehler);
        t_.Meldung("Fehler", fehler);
        return;
    }
    Ereignisanzeige& anzeige = t_.Ereignisse;
    // Clearing comes before the sizing below, because it sets the grid back to 51 rows and the
    // count to 0.
    anzeige.MenuItem_EreignislogFensterClrClick();
    const auto& zeilen = t_.Memo_Temp.Lines();
    // Counts with the same test as the loading loop. The whole file is covered, not just the log
    // section, so device lines that do not begin with '<' become text rows too.
    const auto rows =
        std::count_if(zeilen.begin(), zeilen.end(), [](const std::string& z) { return fuelltZeile(z); });
    StringGrid& g = anzeige.StringGrid_Ereignis;
    g.BeginUpdate();
    // Grows the grid once instead of row by row: 50 lines fit the 51 rows, 51 lines need 52. The
    // limit leaves room for 65535 entries and the titles.
    if (rows >= g.RowCount())
        g.SetRowCount(static_cast<int>(std::min<long>(rows, Ereignisanzeige::kZeilenMax)) + 1);
    // Set when zeileLesen finds no free row; the message waits until the grid update is closed.
    bool voll = false;
    for (const std::string& zeile : zeilen)
        if (fuelltZeile(zeile) && !zeileLesen(zeile))
            voll = true;
    g.EndUpdate();
    if (voll)
        t_.Meldung("Fehler", kZuVieleZeilen);
}

bool Ereignisdatei::zeileLesen(std::string_view zeile)
{
    using A = Ereignisanzeige;
    A& anzeige = t_.Ereignisse;
    // The row is claimed first, because the count then names the row to fill.
    if (!anzeige.ZeileAnfuegen())
        return false;
    StringGrid& g = anzeige.StringGrid_Ereignis;
    const int r = anzeige.EreignisAnzahl;

    size_t pos = 0;
    // The caller passes only lines with a visible character, so this field is not empty and
    // dropping its last character cannot wrap. For "  12: Text: ..." the field is "12:" and the
    // number tested is 12.
    const std::string_view erstes = naechstesFeld(zeile, pos);
    // The number is followed by its ":"; which row it names does not count.
    if (!Text2Ganzzahl(erstes.substr(0, erstes.size() - 1)).ok) {
        // A line without a leading number goes whole into the error column; its status stays
        // empty, which is how EreignisZeile recognises it.
        g.SetCells(A::kFehler, r, zeile);
        return true;
    }
    while (pos < zeile.size() && trenner(zeile[pos]))
        ++pos;
    // The error text may contain blanks, so it ends at the next colon and must not contain one
    // itself. Without a colon it takes the rest of the line.
    const size_t doppelpunkt = std::min(zeile.find(':', pos), zeile.size());
    g.SetCells(A::kFehler, r, zeile.substr(pos, doppelpunkt - pos));
    // Limited to the line length, since substr in naechstesFeld throws for a start beyond the end.
    pos = std::min(doppelpunkt + 1, zeile.size());
    // A short line leaves its remaining cells untouched; fields after the 17th are ignored.
    for (int i = 0; i < kFelder; ++i) {
        const std::string_view feld = naechstesFeld(zeile, pos);
        if (feld.empty())
            break;
        g.SetCells(A::kDatum + i, r, feld);
    }
    return true;
}

} // namespace qxr
