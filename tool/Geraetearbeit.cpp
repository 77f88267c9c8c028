/*
 * Runs single menu items of the terminal to their end and turns the messages they leave into true
 * or false plus an error text in the session. A step sets the session's mark, calls the menu
 * handler, lets the session loop run where the work goes on in the background, and then judges
 * what was reported since. Saving and loading queue the path as the dialog's answer before the
 * click. The rest handles the raw words beside a parameter file and compares them with what the
 * file's text can express.
 */
#include "Geraetearbeit.h"

#include "Pfade.h"
#include "conversion/Zeichensatz.h"
#include "parameters/ParameterDatei.h"
#include "parameters/ParameterSenden.h"
#include "parameters/Parametersatz.h"
#include "platform/Datei.h"

namespace qxr::werkzeug {

namespace {

constexpr std::string_view kTypZeile = "Geraetetyp: ";

// The message that ends a menu item with success, or the failure it gave.
bool erfolgMit(Sitzung& s, std::string_view erwartet)
{
    // A reported failure is checked first, as its text says more than the general "no answer" set
    // below.
    if (s.fehlerUebernehmen())
        return false;
    const auto m = s.letzteSeitMarke();
    if (m && m->text == erwartet)
        return true;
    // Reached on a timeout and also when the last message is a different one, so an unexpected end
    // is never taken for success.
    s.setzeFehler("Keine Antwort vom Umrichter");
    return false;
}

bool gespeichert(Sitzung& s, const std::filesystem::path& pfad, void (Terminal::*menue)())
{
    // The answer has to be waiting before the click, because the handler asks for the file name
    // while it runs.
    s.dialoge().waehlt(pfad);
    s.markieren();
    (s.t().*menue)();
    return !s.fehlerUebernehmen();
}

bool geladen(Sitzung& s, const std::filesystem::path& pfad, void (Terminal::*menue)())
{
    s.dialoge().waehlt(pfad);
    s.markieren();
    (s.t().*menue)();
    if (!s.fehlerUebernehmen())
        return true;
    // The path is put in front because the same text may be shown for one file among several;
    // saving leaves the message as it is.
    s.setzeFehler(PfadText(pfad) + ": " + s.fehler());
    return false;
}

} // namespace

bool ParametersatzLesen(Sitzung& s)
{
    Terminal& t = s.t();
    s.meldungen().erwartet = par::kAnzahl;
    s.meldungen().einheit = "Parameter";
    s.meldungen().aufrufeZaehlen = false;
    s.markieren();
    t.MenuItem_ParRxAlClick();
    // The click only starts the read; the loop runs until the reader reports that it has stopped
    // or the time limit is reached.
    s.laufenBis([&] { return !t.Lesen.Laeuft(); }, Sitzung::kHoechstensMs);
    return erfolgMit(s, "Parametersatz geladen");
}

bool ParametersatzSenden(Sitzung& s, bool markierte)
{
    Terminal& t = s.t();
    // The rows the write will send: a value that parses, and marked when
    // only the marked ones go.
    int zeilen = 0;
    // Grid rows count from 1, with parameter n in row n + 1. The count is only the total for the
    // progress display; the menu handler does the sending.
    for (int r = 1; r <= parSchreiben::SatzZeilen; ++r)
        if (t.Parameter.ZellenWert(par::kWert, r).ok &&
            (!markierte || t.Parameter.StringGrid_Par.Cells(par::kMarke, r) == par::kMarkiert))
            ++zeilen;
    s.meldungen().erwartet = zeilen;
    s.meldungen().einheit = "Parameter";
    s.meldungen().aufrufeZaehlen = true;
    s.markieren();
    // The protocol's length before the write. The search for range messages starts here, so lines
    // from an earlier write in the same session are not listed again.
    const std::size_t protokoll = t.Protokoll.Lines().size();
    if (markierte)
        t.MenuItem_TxDtMarkClick();
    else
        t.MenuItem_TxDsAlClick();
    // Two things end the wait: a message, or the send timer switched off without one. The second
    // keeps a send that stopped silently from waiting out the whole time limit.
    s.laufenBis([&] { return s.letzteSeitMarke().has_value() || !t.IdleTimer_ParametersatzTx.enabled(); },
                Sitzung::kHoechstensMs);
    if (s.fehlerUebernehmen()) {
        // The message window holds a few of the rows outside the
        // inverter's range; the protocol holds them all.
        constexpr std::string_view kAusserhalb = "Ausserhalb des Bereichs: ";
        std::string zeilen;
        const auto& p = t.Protokoll.Lines();
        // Each matching line loses its prefix and goes on a line of its own, indented by two
        // blanks.
        for (std::size_t i = protokoll; i < p.size(); ++i)
            if (p[i].rfind(kAusserhalb, 0) == 0)
                zeilen += "\n  " + aufKonsole(p[i].substr(kAusserhalb.size()));
        // Replaces the shorter text only when such lines were found; other failures keep the
        // message they came with.
        if (!zeilen.empty())
            s.setzeFehler("Werte ausserhalb des Bereichs des Umrichters, nichts gesendet:" + zeilen);
        return false;
    }
    const auto m = s.letzteSeitMarke();
    // Nothing to send is no failure: the file held no (marked) line.
    if (m && (m->text == "Alle Parameter uebertragen" || m->text == "Alle markierten Parameter uebertragen" ||
              m->text == "Keine markierten Parameter enthalten!"))
        return true;
    s.setzeFehler("Keine Antwort vom Umrichter");
    return false;
}

bool MessdatenAbrufen(Sitzung& s)
{
    Terminal& t = s.t();
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    s.meldungen().erwartet = 0;
    s.markieren();
    s.fortschritt().start("Messdaten abrufen", 0, "Messwerte");
    t.MenuItem_MesswerteGespeichertReqClick();
    s.laufenBis(
        [&] {
            // Updated before the end test, so the pass that ends the loop still brings the count
            // up to date.
            s.fortschritt().stand(a.MesswertAnzahl);
            return !a.AbrufLaeuft();
        },
        Sitzung::kHoechstensMs);
    s.fortschritt().stand(a.MesswertAnzahl);
    s.fortschritt().ende();
    if (s.fehlerUebernehmen())
        return false;
    // No failure was reported, yet nothing came either; without this check the caller would go on
    // to save an empty recording.
    if (a.MesswertAnzahl == 0) {
        s.setzeFehler("Keine Antwort vom Umrichter: keine Messdaten empfangen");
        return false;
    }
    return true;
}

bool EreignisseLesen(Sitzung& s, bool geloeschte)
{
    Terminal& t = s.t();
    s.meldungen().erwartet = 0;
    s.markieren();
    s.fortschritt().start(geloeschte ? "Eintraege auslesen (auch geloeschte)" : "Eintraege auslesen", 0,
                          "Eintraege");
    if (geloeschte)
        t.MenuItem_EreignlogAlleClick();
    else
        t.MenuItem_EreignlogEintraegeClick();
    s.laufenBis(
        [&] {
            s.fortschritt().stand(t.Ereignisse.EreignisAnzahl);
            return !t.EreignisAbfrage.Laeuft();
        },
        Sitzung::kHoechstensMs);
    s.fortschritt().stand(t.Ereignisse.EreignisAnzahl);
    s.fortschritt().ende();
    if (s.fehlerUebernehmen())
        return false;
    // Ended by its end answer, or after the most answers a query takes.
    const auto m = s.letzteSeitMarke();
    // An empty log is a success as well. The counter covers a query that stopped at its limit and
    // therefore brought no closing message.
    if ((m && (m->text == "Alle Ereigniseintraege uebertragen" ||
               m->text == "Keine Ereigniseintraege vorhanden")) ||
        t.Verkehr.SatzZaehler >= Ereignisabfrage::kEintraegeSoll)
        return true;
    s.setzeFehler("Keine Antwort vom Umrichter");
    return false;
}

bool ParameterdateiSchreiben(Sitzung& s, const std::filesystem::path& pfad)
{
    return gespeichert(s, pfad, &Terminal::MenuItem_ParSichernClick);
}

bool FahrtdateiSchreiben(Sitzung& s, const std::filesystem::path& pfad)
{
    return gespeichert(s, pfad, &Terminal::MenuItem_MesswerteSpeichernClick);
}

bool EreignisdateiSchreiben(Sitzung& s, const std::filesystem::path& pfad)
{
    return gespeichert(s, pfad, &Terminal::MenuItem_EreignlogSpeichernClick);
}

bool ParameterdateiLaden(Sitzung& s, const std::filesystem::path& pfad)
{
    return geladen(s, pfad, &Terminal::MenuItemParLesenClick);
}

bool FahrtdateiLaden(Sitzung& s, const std::filesystem::path& pfad)
{
    return geladen(s, pfad, &Terminal::MenuItem_MesswerteLadenClick);
}

bool EreignisdateiLaden(Sitzung& s, const std::filesystem::path& pfad)
{
    return geladen(s, pfad, &Terminal::EreignislogLadenClick);
}

namespace {

std::filesystem::path rohwertePfad(std::filesystem::path parameterdatei)
{
    // Swaps the last ending only, so "satz.qxp" becomes "satz.rohwerte". The parameter is a copy,
    // and the caller's path stays as it was.
    return parameterdatei.replace_extension(std::string(kRohwerteEndung));
}

} // namespace

bool RohwerteSchreiben(Sitzung& s, const std::filesystem::path& parameterdatei)
{
    // The words come from the grid as it stands at this moment, so this has to be called while the
    // grid still holds the set that belongs to the parameter file.
    const DateiGeschrieben d = DateiSchreiben(rohwertePfad(parameterdatei), RohwerteText(s.t().Parameter));
    if (!d.ok)
        s.setzeFehler(PfadText(rohwertePfad(parameterdatei)) + ": " + aufKonsole(d.grund));
    return d.ok;
}

bool RohwerteBeiDatei(const std::filesystem::path& parameterdatei, std::optional<Rohwertsatz>& roh,
                      std::string& grund)
{
    if (RohwerteBeiDateiLesen(parameterdatei, roh, grund))
        return true;
    // The reader's reason is completed with the raw word file's own path, as the user named only
    // the parameter file.
    grund = PfadText(rohwertePfad(parameterdatei)) + ": " + grund;
    return false;
}

Worte WorteDesSatzes(const Parametersatz& p)
{
    Worte w{};
    // The array counts from 0 and the grid from 1. A row whose text gives no value keeps its place
    // with ok false, so index and parameter number stay in step.
    for (int n = 0; n < par::kAnzahl; ++n)
        w[static_cast<std::size_t>(n)] = p.SendeWert(n + 1);
    return w;
}

std::vector<std::string> NichtGetrageneWorte(const Parametersatz& p, const Worte& geraet)
{
    std::vector<std::string> zeilen;
    const StringGrid& g = p.StringGrid_Par;
    for (int n = 0; n < parSchreiben::SatzZeilen; ++n) {
        const int zeile = n + 1;
        const auto datei = p.SendeWert(zeile);
        const auto& vorher = geraet[static_cast<std::size_t>(n)];
        const uint16_t a = p.Attribut(zeile);
        // A row is reported only if the words differ while both give the same text. Suppose 1234
        // and 1230 are both shown as "12.3": that row is listed. If the texts differ, the file
        // really asks for a change, and rows without a valid word on either side cannot be
        // compared.
        if (!datei.ok || !vorher.ok || datei.wert == vorher.wert ||
            Wert2Text(datei.wert, a) != Wert2Text(vorher.wert, a))
            continue;
        // Appended piece by piece: GCC 12 at -O3 sees an overlapping copy in
        // a long chain of operator+.
        std::string z = "P";
        z += std::to_string(n);
        z += ' ';
        z += OhneBlanksAmEnde(g.Cells(par::kName, zeile));
        z += ": die Datei traegt nur ";
        z += Wert2Text(datei.wert, a);
        z += " (Wort ";
        z += std::to_string(datei.wert);
        z += "), der Umrichter hielt das Wort ";
        z += std::to_string(vorher.wert);
        z += "; gesendet wird ";
        z += std::to_string(datei.wert);
        z += " (exakt nur mit der Datei ";
        z += kRohwerteEndung;
        z += " einer Sicherung)";
        zeilen.push_back(std::move(z));
    }
    return zeilen;
}

std::string GeraetetypAusZeilen(const std::vector<std::string>& zeilen, bool nurGeraeteAbschnitt)
{
    // When the whole page is searched, the search is on from the first line; otherwise it waits
    // for the section's opening tag.
    bool drin = !nurGeraeteAbschnitt;
    for (const std::string& z : zeilen) {
        if (nurGeraeteAbschnitt && z == kTagGeraet) {
            drin = true;
            continue;
        }
        // Stops at the closing tag, so a similar line later in the file, for example in a free
        // text, is not taken for the device type.
        if (nurGeraeteAbschnitt && z == kTagGeraetEnde)
            break;
        if (drin && z.rfind(kTypZeile, 0) == 0) {
            std::string typ = z.substr(kTypZeile.size());
            // Blanks at the end are cut so that padding does not make two equal types differ when
            // they are compared; the first matching line decides.
            while (!typ.empty() && typ.back() == ' ')
                typ.pop_back();
            return typ;
        }
    }
    return {};
}

} // namespace qxr::werkzeug
