// Comparing the parameter lines of Parameter2 with the grid, and the device
// a file's lines came from.

#include "conversion/Zeichensatz.h"
#include "device/Textanzeige.h"
#include "parameters/ParameterZeile.h"
#include "parameters/Parametersatz.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace qxr {

namespace {

constexpr int kSeiteParameter = 1;
constexpr int kBitsImWort = 16;
constexpr size_t kMarkenStelle = 1;
constexpr char kMemoMarke = '*';

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed since toupper is undefined for negative values, which characters above 127 can
// be as plain char.
bool gleichOhneGross(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The line with its mark set; nothing when its layout has no place for one.
std::optional<std::string> markiert(std::string zeile)
{
    if (IstMarkiert(zeile, kMemoMarke))
        return zeile;
    // Only a blank gives way to the mark; any other character there belongs to the line's content
    // and is not overwritten.
    if (zeile.size() > kMarkenStelle && zeile[kMarkenStelle] == ' ') {
        zeile[kMarkenStelle] = kMemoMarke;
        return zeile;
    }
    return std::nullopt;
}

// The line without any mark the take-over would see.
std::string unmarkiert(std::string zeile)
{
    if (zeile.size() > kMarkenStelle && zeile[kMarkenStelle] == kMemoMarke && zeile.front() != '<')
        zeile[kMarkenStelle] = ' ';
    // Runs after the step above, which may have just made zeile[2]'s neighbour blank: "** P"
    // becomes "*  P" and then "   P".
    if (zeile.size() > 2 && zeile.front() == kMemoMarke && zeile[2] == ' ')
        zeile.front() = ' ';
    return zeile;
}

} // namespace

// Parses each line with the same calls as the take-over, so that both see the same number, bit and
// value. Only marks in the memo change; the grid is read, never written.
std::vector<Parameterunterschied> Parametersatz::UnterschiedeMarkieren()
{
    std::vector<Parameterunterschied> liste;
    if (DateiZeilen <= 0)
        return liste;
    const int von = std::max(ParameterAnfang, 0);
    // ParameterEnde is itself part of the section, hence Count() - 1. An empty memo gives -1 and
    // the loop does not run.
    const int bis = std::min(ParameterEnde, t_.Parameter2.Count() - 1);
    for (int i = von; i <= bis; ++i) {
        const std::string zeile = t_.Parameter2.Zeile(i);
        if (zeile.size() < 4)
            continue;
        const std::string_view rest = NachDoppelpunkt(OhneKommentar(zeile));
        const CodeUndWertErgebnis code = CodeUndWert(rest);
        if (!code.ok || code.nummer < 0 || code.nummer >= par::kAnzahl)
            continue;
        if (code.bit >= kBitsImWort)
            continue; // a bit the word does not have: the take-over changes nothing either
        const int r = code.nummer + 1;
        const auto geraet = ZellenWert(par::kWert, r);
        if (!geraet.ok)
            continue; // no value in the grid to compare with
        const uint16_t a = Attribut(r);
        // Negative values wrap to the 16-bit word the grid works with: -1 becomes 65535.
        const auto dateiWort = static_cast<uint16_t>(static_cast<uint32_t>(code.wert));

        Parameterunterschied u;
        bool gleich = false;
        if (code.bit >= 0) {
            // Only the named bit counts, whatever the rest of the word holds. With the word 5, bit
            // 2 is (5 >> 2) & 1 = 1, so a line giving 0 for it differs. The check against
            // kBitsImWort above keeps the shift within the word.
            const bool bitGeraet = (geraet.wert >> code.bit) & 1u;
            const bool bitDatei = code.wert != 0;
            gleich = bitGeraet == bitDatei;
            const std::string bit = "Bit " + std::to_string(code.bit) + " = ";
            u.wertGeraet = bit + (bitGeraet ? "1" : "0");
            u.wertDatei = bit + (bitDatei ? "1" : "0");
        } else {
            // The words decide; the two texts are only for the list.
            gleich = geraet.wert == dateiWort;
            u.wertGeraet = StringGrid_Par.Cells(par::kWert, r);
            u.wertDatei = Wert2Text(dateiWort, a);
        }
        if (gleich) {
            const std::string neu = unmarkiert(zeile);
            if (neu != zeile)
                t_.Parameter2.Put(i, neu);
            continue;
        }
        // A line with no place for a mark stays as it is but still enters the list.
        if (const auto neu = markiert(zeile); neu && *neu != zeile)
            t_.Parameter2.Put(i, *neu);
        u.nummer = code.nummer;
        u.zeile = i;
        u.name = OhneBlanksAmEnde(StringGrid_Par.Cells(par::kName, r));
        u.einheit = OhneBlanksAmEnde(StringGrid_Par.Cells(par::kEinheit, r));
        // One entry per line: two differing bit lines of one parameter give two entries.
        liste.push_back(std::move(u));
    }
    return liste;
}

void Parametersatz::MenuItem_UnterschiedeMarkierenClick()
{
    // Asked here as well, because the empty list that comes back without a file would otherwise be
    // announced as "Keine Unterschiede".
    if (DateiZeilen <= 0) {
        t_.Meldung("Info", "Keine Parameterdatei geladen");
        return;
    }
    const std::vector<Parameterunterschied> liste = UnterschiedeMarkieren();
    t_.TabControl1ChangeAuto(kSeiteParameter);
    const std::string ueberschrift = liste.empty()
                                         ? std::string("Keine Unterschiede")
                                         : std::to_string(liste.size()) + " Parameter unterschiedlich";
    t_.Protokoll.Add(ueberschrift);
    // The window can be absent; the headline is in the log by then.
    if (Unterschiedsfenster* f = t_.unterschiedsfenster())
        f->UnterschiedeZeigen(ueberschrift, liste);
}

std::string GeraeteTypAnzeige(const Geraetetexte& geraet)
{
    const std::string& typ = geraet.GeraeteTyp();
    // At most eight characters, fewer when the type is shorter, so nothing is read past its end;
    // an empty type gives an empty text.
    const size_t n = std::min(typ.size(), kGeraeteTypZeichen);
    return std::string(OhneBlanksAmEnde(Anzeigetext(reinterpret_cast<const uint8_t*>(typ.data()), n)));
}

// The first matching line inside the section wins, and the closing tag ends the search. The tags
// must fill their whole line but may differ in case; the prefix has to match exactly, blank
// included.
std::string GeraeteTypAusDatei(const Memo& memo)
{
    static constexpr std::string_view kPraefix = "Geraetetyp: ";
    bool imAbschnitt = false;
    for (const std::string& zeile : memo.Lines()) {
        if (gleichOhneGross(zeile, "<Geraet>")) {
            imAbschnitt = true;
        } else if (gleichOhneGross(zeile, "</Geraet>")) {
            return {};
        } else if (imAbschnitt && zeile.starts_with(kPraefix)) {
            return std::string(OhneBlanksAmEnde(std::string_view(zeile).substr(kPraefix.size())));
        }
    }
    return {};
}

} // namespace qxr
