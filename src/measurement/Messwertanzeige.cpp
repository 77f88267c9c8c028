#include "measurement/Messwertanzeige.h"

#include "conversion/Wandlung.h"
#include "dictionary/CodeTexte.h"
#include "link/Datensatz.h"
#include "measurement/Messwert.h"
#include "terminal/Terminal.h"

#include <algorithm>

namespace qxr {

namespace {

constexpr uint8_t kAnforderungL = 5;
constexpr size_t kTitelBreite = 11;
constexpr size_t kWertBreite = 8;

std::string rechtsAuffuellen(std::string_view text, size_t breite)
{
    std::string s(text);
    if (s.size() < breite)
        s.append(breite - s.size(), ' ');
    return s;
}

std::string linksAuffuellen(std::string_view text, size_t breite)
{
    std::string s(text);
    if (s.size() < breite)
        s.insert(0, breite - s.size(), ' ');
    return s;
}

// A word shown in hexadecimal, read back; empty or unreadable gives 0.
uint16_t hexZelle(const std::string& text)
{
    const auto w = Hex2Wert(text);
    return w.ok ? static_cast<uint16_t>(w.wert) : 0;
}

} // namespace

Messwertanzeige::Messwertanzeige(Terminal& t) : t_(t)
{
    for (int i = 0; i < kMesswertWorte; ++i)
        StringGrid_Mess.SetCells(i + 1, 0, MesswertTitel[static_cast<size_t>(i)]);
}

int Messwertanzeige::Zeilenzahl(int n)
{
    // 128 rows hold rows 0..127: with 128 records the last had no row.
    if (n < kZeilenMindestens)
        return kZeilenMindestens;
    return std::min(n, static_cast<int>(Fahrtaufzeichnung::kMesswertMax)) + kZeilenReserve;
}

void Messwertanzeige::MenuItem_MessdatenRdClick()
{
    if (t_.Aufzeichnung.MessungAktiv)
        return;
    t_.Verkehr.SendeDatensatz[Datensatz::PosDaten] = Messanforderung::Einzeln;
    if (t_.Verkehr.DatensatzTx(0, kAnforderungL, Satztyp::Messdaten, Subcode::Keiner))
        t_.Verkehr.IdleTimer_RxEnable();
}

void Messwertanzeige::MesswertGridFuellen()
{
    const Fahrtaufzeichnung& a = t_.Aufzeichnung;
    StringGrid_Mess.BeginUpdate();
    StringGrid_Mess.SetRowCount(Zeilenzahl(a.MesswertAnzahl));
    for (int r = 1; r <= a.MesswertAnzahl; ++r) {
        const MesswertSatz& satz = a.MesswertPuffer[static_cast<size_t>(r)];
        for (int i = 0; i < kMesswertWorte; ++i)
            StringGrid_Mess.SetCells(i + 1, r, Messwert2Text(satz[static_cast<size_t>(i)], i));
    }
    StringGrid_Mess.EndUpdate();
}

void Messwertanzeige::GridLeeren()
{
    // The titles are the columns' own, not data.
    StringGrid_Mess.BeginUpdate();
    for (int r = 1; r < StringGrid_Mess.RowCount(); ++r)
        for (int s = 0; s < StringGrid_Mess.ColCount(); ++s)
            StringGrid_Mess.SetCells(s, r, "");
    StringGrid_Mess.EndUpdate();
}

void Messwertanzeige::ZeileWaehlen(int r)
{
    Row = r;
    zeileGewaehlt.melden(r);
}

void Messwertanzeige::StringGrid_MessDblClick()
{
    const int r = Row;
    const StringGrid& g = StringGrid_Mess;
    auto zelle = [&](int wort) -> const std::string& { return g.Cells(wort + 1, r); };
    const uint16_t status = hexZelle(zelle(messwort::Status));
    const uint16_t start = hexZelle(zelle(messwort::Startstatus));
    const uint16_t kommando = hexZelle(zelle(messwort::Kommando));
    const uint16_t startkommando = hexZelle(zelle(messwort::Startkommando));
    const uint16_t errStat = hexZelle(zelle(messwort::ErrStat));
    const uint16_t ausgaenge = hexZelle(zelle(messwort::Ausgaenge));

    Memo& m = t_.EreignisDekodiert;
    m.BeginUpdate();
    m.Clear();
    m.Add("Status     : " + Status2Text(status));
    m.Add("Startstatus: " + Startstatus2Text(start));
    m.Add("Kommando   : " + Kommando2Text(kommando));
    m.Add("Start-Komm.: " + Kommando2Text(startkommando));
    m.Add("Ausgaenge  : " + Ausgaenge2Text(ausgaenge));
    if (ErrStat2Fehlercode(errStat) != 0)
        m.Add("Error      : " + std::string(Fehlercode2Text(ErrStat2Fehlercode(errStat))));
    else
        m.Add("Status     : " + std::string(Startstatuscode2Text(ErrStat2Startstatuscode(errStat))));
    for (int i = messwort::Zeit; i < kMesswertWorte; ++i)
        m.Add(rechtsAuffuellen(g.Cells(i + 1, 0), kTitelBreite) + ":" +
              linksAuffuellen(zelle(i), kWertBreite) + " " +
              std::string(MesswertEinheit[static_cast<size_t>(i)].text()));
    m.EndUpdate();
    t_.TForm3On("Messdatensatz: " + std::to_string(r));
}

} // namespace qxr
