#include "measurement/Fahrtdatei.h"

#include "conversion/Wandlung.h"
#include "conversion/Zeichensatz.h"
#include "dictionary/CodeTexte.h"
#include "measurement/MesswertCsv.h"
#include "platform/Datei.h"
#include "platform/Dateischreiber.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <cstdio>

namespace qxr {

namespace {

constexpr std::string_view kKopfHand = "// Fahrtaufzeichnung ";
constexpr std::string_view kKopfAuto = "// Autom.Fahrtaufzeichnung ";
constexpr std::string_view kKopfGeraet = "// Geraete-Nummer: ";
constexpr std::string_view kKopfFehler = "// Fahrtfehler: ";
constexpr std::string_view kFahrtDateiNichtLesbar = "Konnte Datei nicht oeffnen!";
constexpr std::string_view kFahrtDateiZuGross = "Datei ist zu gro\xDF f\xFCr eine Fahrtaufzeichnung!";
constexpr std::string_view kFahrtDateiLeer = "Datei ist leer!";
constexpr std::string_view kKeineFahrtdatei = "Datei ist keine Fahrtaufzeichnung!";
constexpr std::string_view kKeineMesswerte = "Fahrtaufzeichnung enthaelt keine Messwerte!";
constexpr std::string_view kFahrtdateiAbgeschnitten =
    "Fahrtaufzeichnung ist unvollstaendig: die letzte Zeile ist abgeschnitten!";
constexpr std::string_view kFahrtDateiZuVieleZeilen =
    "Datei hat mehr Zeilen, als eine Fahrtaufzeichnung fasst (31999 Messwerte)!";

constexpr int kNummerBreite = 8;
constexpr int kWertBreite = 8;
constexpr std::string_view kBitsVorsatz = "  0x";
constexpr size_t kZeilenLaenge = kNummerBreite + kMesswertWorte * kWertBreite;

// Positions in "yyyy.mm.dd--hh:nn:ss" of the colons a file name cannot hold.
constexpr size_t kDoppelpunkte[] = {14, 17};

constexpr int kSeiteMesswerte = 3;
constexpr int kSeiteDiagramm = 4;

// Characters up to the blank separate the fields of a line.
bool trenner(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// The next field from pos on; empty at the end of the line.
std::string_view naechstesFeld(std::string_view zeile, size_t& pos)
{
    while (pos < zeile.size() && trenner(zeile[pos]))
        ++pos;
    const size_t anfang = pos;
    while (pos < zeile.size() && !trenner(zeile[pos]))
        ++pos;
    return zeile.substr(anfang, pos - anfang);
}

// A file name, not a path: separators and what Windows refuses in a name.
// Control bytes of both ranges go too: 0x80..0x9F would reach the name as
// characters nobody can see or type (those Windows-1252 leaves undefined
// become C1 controls), so the rule takes the whole range.
bool imNamenErlaubt(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b < ' ' || b == 0x7F || (b >= 0x80 && b <= 0x9F))
        return false;
    return std::string_view("/\\:*?\"<>|").find(c) == std::string_view::npos;
}

// A line the reader makes a record of: its first field is a number.
bool datenzeile(std::string_view zeile)
{
    size_t pos = 0;
    return Text2Ganzzahl(naechstesFeld(zeile, pos)).ok;
}

std::filesystem::path pfadAusName(std::string_view cp1252)
{
    const std::string utf8 = cp1252NachUtf8(cp1252);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

std::string_view FahrtdateiFehler(const std::vector<std::string>& zeilen, bool letzteOhneEnde)
{
    if (std::all_of(zeilen.begin(), zeilen.end(),
                    [](const std::string& z) { return z.find_first_not_of(" \t") == std::string::npos; }))
        return kFahrtDateiLeer;
    const std::string_view erste = zeilen.front();
    if (!erste.starts_with(kKopfHand) && !erste.starts_with(kKopfAuto))
        return kKeineFahrtdatei;
    if (letzteOhneEnde && datenzeile(zeilen.back()))
        return kFahrtdateiAbgeschnitten;
    if (std::none_of(zeilen.begin(), zeilen.end(), [](const std::string& z) { return datenzeile(z); }))
        return kKeineMesswerte;
    return {};
}

std::string ZeitText(const Zeitpunkt& z)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d, %02d:%02d:%02d", z.datum.tag % 100, z.datum.monat % 100,
                  z.datum.jahr % 10000, z.stunde % 100, z.minute % 100, z.sekunde % 100);
    return text;
}

void FahrtZeitstempelSetzen(std::string& ziel, const Zeitpunkt& z)
{
    // "yyyy.mm.dd, hh:nn:ss" with the comma and the blank as "--".
    char text[40];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d--%02d:%02d:%02d", z.datum.jahr % 10000,
                  z.datum.monat % 100, z.datum.tag % 100, z.stunde % 100, z.minute % 100, z.sekunde % 100);
    ziel.assign(text);
}

std::string Fahrtdatei::Datenzeile(int zeile, const MesswertSatz& satz)
{
    std::string text;
    text.reserve(kZeilenLaenge);
    text += Roh2Text(static_cast<uint16_t>(zeile), attribut::kStandardOhneVorzeichen, kNummerBreite);
    for (int i = 0; i < kMesswertWorte; ++i) {
        const uint16_t wort = satz[static_cast<size_t>(i)];
        if (MesswertAlsBits(i)) {
            text += kBitsVorsatz;
            text += Wort2Hex(wort);
        } else {
            text += Roh2Text(wort, MesswertFormat[static_cast<size_t>(i)], kWertBreite);
        }
    }
    return text;
}

std::string Fahrtdatei::AutoDateiname(std::string_view geraeteNr, std::string_view zeitstempel)
{
    std::string name(geraeteNr);
    for (char& c : name)
        if (!imNamenErlaubt(c))
            c = '_';
    name += "--";
    std::string stempel(zeitstempel);
    for (size_t i : kDoppelpunkte)
        if (i < stempel.size())
            stempel[i] = '.';
    for (char& c : stempel)
        if (!imNamenErlaubt(c))
            c = '_';
    name += stempel;
    name += kFahrtDateiEndung;
    return name;
}

void Fahrtdatei::Messwerte2Memo()
{
    const Fahrtaufzeichnung& a = t_.Aufzeichnung;
    t_.Memo_Temp.BeginUpdate();
    for (int r = 1; r <= a.MesswertAnzahl; ++r)
        t_.Memo_Temp.Add(Datenzeile(r, a.MesswertPuffer[static_cast<size_t>(r)]));
    t_.Memo_Temp.EndUpdate();
}

void Fahrtdatei::MenuItem_MesswerteSpeichernClick()
{
    const auto pfad = t_.Dateien.SpeichernDialog(kFahrtSpeichernTitel, kFahrtDateiFilter, kFahrtDateiEndung);
    if (!pfad)
        return;
    Speichern(*pfad);
}

bool Fahrtdatei::Speichern(const std::filesystem::path& pfad)
{
    Memo& m = t_.Memo_Temp;
    m.BeginUpdate();
    m.Clear();
    m.Add(std::string(kKopfHand) + ZeitText(t_.plattform().jetzt()));
    m.Add(std::string(kKopfGeraet) + t_.Geraetedaten.GeraeteNr());
    Messwerte2Memo();
    m.EndUpdate();
    return t_.MemoTempSpeichern(pfad);
}

void Fahrtdatei::MenuItem_MesswerteCsvSpeichernClick()
{
    if (t_.Aufzeichnung.MesswertAnzahl <= 0) {
        t_.Meldung("Info", "Keine Messwerte vorhanden");
        return;
    }
    const auto pfad = t_.dateidialoge().DateiSpeichern(kCsvSpeichernTitel, kCsvDateiFilter,
                                                       t_.Dateien.ExportVorschlag(), kCsvEndung);
    if (!pfad)
        return;
    const DateiGeschrieben d = MesswerteCsvSpeichern(*pfad, t_.Aufzeichnung);
    if (!d.ok)
        t_.Meldung("Fehler", "Konnte Datei nicht schreiben: " + d.grund);
}

void Fahrtdatei::AutoDateiSchreiben(uint8_t fehlercode)
{
    const Fahrtaufzeichnung& a = t_.Aufzeichnung;
    const std::string& geraeteNr = t_.Geraetedaten.GeraeteNr();
    Memo& m = t_.Memo_Temp;
    m.BeginUpdate();
    m.Clear();
    m.Add(std::string(kKopfAuto) + a.FahrtZeitstempel);
    m.Add(std::string(kKopfGeraet) + geraeteNr);
    m.Add(std::string(kKopfFehler) + std::string(Fehlercode2Text(fehlercode)));
    Messwerte2Memo();
    m.EndUpdate();
    // The file goes to the disk while records keep coming in; a failure is
    // reported when it comes back.
    Terminal& t = t_;
    t_.dateischreiber().schreiben(a.AutoVerzeichnis /
                                      pfadAusName(AutoDateiname(geraeteNr, a.FahrtZeitstempel)),
                                  m.Text(), [&t](const DateiGeschrieben& d) {
                                      if (!d.ok)
                                          t.Meldung("Fehler", "Konnte Datei nicht schreiben: " + d.grund);
                                  });
}

void Fahrtdatei::MenuItem_MesswerteLadenClick()
{
    const auto pfad =
        t_.dateidialoge().DateiOeffnen(kFahrtLadenTitel, kFahrtDateiFilter, "", kFahrtDateiEndung);
    if (!pfad)
        return;
    // Read first, into lines of its own: a file that cannot be read, is no
    // whole trip file or holds more than a trip leaves the recording held.
    // The file comes in portions and is cut into lines as it comes, so no
    // copy of its size is made, and a file of line breaks is refused after
    // a trip's worth.
    std::vector<std::string> zeilen;
    int datenzeilen = 0;
    bool zuViele = false;
    const Zeilenteiler::Zeile zeile = [&](std::string_view z) {
        if (datenzeile(z))
            ++datenzeilen;
        zeilen.emplace_back(z);
        zuViele = zeilen.size() > static_cast<size_t>(kFahrtDateiMaxZeilen) ||
                  datenzeilen > Fahrtaufzeichnung::kMesswertMax;
        return !zuViele;
    };
    Zeilenteiler teiler;
    const DateiGelesen gelesen = DateiLesenInTeilen(
        *pfad, kFahrtDateiMaxBytes, [&](std::string_view teil) { return teiler.teil(teil, zeile); });
    if (gelesen.ok && gelesen.mehr) {
        t_.Meldung("Fehler", kFahrtDateiZuGross);
        return;
    }
    if (!gelesen.ok) {
        t_.Meldung("Fehler", kFahrtDateiNichtLesbar);
        return;
    }
    const size_t vorEnde = zeilen.size();
    if (!zuViele)
        teiler.ende(zeile); // a last line without a line end
    if (zuViele) {
        t_.Meldung("Fehler", kFahrtDateiZuVieleZeilen);
        return;
    }
    if (const std::string_view fehler = FahrtdateiFehler(zeilen, zeilen.size() > vorEnde); !fehler.empty()) {
        t_.Protokoll.Add(fehler);
        t_.Meldung("Fehler", fehler);
        return;
    }

    t_.Aufzeichnung.MenuItem_MesswertFensterLoeschenClick();
    t_.Memo_Temp.SetLines(std::move(zeilen));
    StringGrid& grid = t_.Messwerte.StringGrid_Mess;
    grid.BeginUpdate();
    grid.SetRowCount(Messwertanzeige::Zeilenzahl(t_.Memo_Temp.Count()));
    for (const std::string& z : t_.Memo_Temp.Lines())
        zeileLesen(z);
    grid.EndUpdate();

    if (t_.TabIndex() != kSeiteMesswerte)
        t_.TabControl1ChangeAuto(kSeiteDiagramm);
    t_.Aufzeichnung.DiagrammErstellen();
}

bool Fahrtdatei::zeileLesen(std::string_view zeile)
{
    size_t pos = 0;
    Fahrtaufzeichnung& a = t_.Aufzeichnung;
    if (!Text2Ganzzahl(naechstesFeld(zeile, pos)).ok || a.Voll())
        return false;
    MesswertSatz satz{};
    uint32_t worte = 0; // the words the line has a field for
    for (int i = 0; i < kMesswertWorte; ++i) {
        const std::string_view feld = naechstesFeld(zeile, pos);
        if (feld.empty())
            break;
        const auto zahl = Text2Ganzzahl(feld);
        satz[static_cast<size_t>(i)] = zahl.ok ? static_cast<uint16_t>(static_cast<uint32_t>(zahl.wert)) : 0;
        worte |= 1u << i;
    }
    a.ZeileAnfuegen() = satz;
    t_.Messwerte.ZeileZeigen(a.MesswertAnzahl, satz, worte);
    return true;
}

} // namespace qxr
