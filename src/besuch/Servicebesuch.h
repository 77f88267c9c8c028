#pragma once

#include "besuch/Besuchsprotokoll.h"
#include "stores/Memo.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qxr {

class Terminal;

// Files of a visit folder.
inline constexpr std::string_view kBesuchsprotokollDatei = "Besuchsprotokoll.txt";
inline constexpr std::string_view kParametersatzName = "Parametersatz"; // .qxp and .rohwerte: the set now
inline constexpr std::string_view kSicherungPraefix = "Sicherung-";     // the set before the first change
inline constexpr std::string_view kEreignislogPraefix =
    "Ereignislog-";                                         // the log, before clearing or at a report
inline constexpr std::string_view kFahrtPraefix = "Fahrt-"; // a trip held when the report was made
inline constexpr std::string_view kOhneGeraetenummer = "ohne-Geraetenummer";

inline constexpr std::string_view kServiceberichtTitel = "Servicebericht speichern";
inline constexpr std::string_view kServiceberichtFilter = "pdf|*.pdf|(alle)|*.*";
inline constexpr std::string_view kServiceberichtEndung = ".pdf";

// A service visit: nothing on the drive is changed before what it holds is
// kept, and every change is written down.
//
// Before the first change of a connection (a parameter written, a device
// text, an EEPROM initialisation, a calibration) the drive's set is kept
// as an ordinary parameter file in the visit folder, made from the read of
// this connection (read first where none is held; the user is told why and
// may cancel). Before the event log is cleared it is read and kept as an
// event log file; a read that fails clears nothing without a second yes.
// Every confirmed write and every service command with its answer goes into
// the visit log, a text file in the folder, which the window also shows.
//
// The folder is <base>/<device number>/<yyyy-mm-dd>; the base comes from
// the surroundings (Besuchsablage). Without one no visit is kept, and every
// change goes on as it always did.
class Servicebesuch {
public:
    explicit Servicebesuch(Terminal& t);
    Servicebesuch(const Servicebesuch&) = delete;
    Servicebesuch& operator=(const Servicebesuch&) = delete;

    bool Aktiv() const;
    // The folder of the device held and today (not created).
    std::filesystem::path Ordner() const;

    // Before a change ---------------------------------------------------------
    // The drive's set of this connection is in the visit folder, or nothing
    // need be kept (no visit, no port).
    bool Gesichert() const;
    // Runs aendern once the set is kept: at once when it is, after the
    // safety copy when a read of this connection is held, else after a read
    // (asked first). Nothing runs when the user cancels, the read fails or
    // the copy cannot be written; each says so.
    void VorAenderung(std::function<void()> aendern);
    // Runs loeschen once the event log is kept in the folder (read first);
    // when that fails, only after the user's second yes.
    void VorEreignisLoeschen(std::function<void()> loeschen);
    // The event log's read for the clearing ended: completely or not.
    void EreignisleseEnde(bool vollstaendig);
    // Another request took the line from that read: nothing is cleared.
    void EreignisleseAbgeloest();
    bool WartetAufEreignislog() const { return static_cast<bool>(loeschen_); }

    // What changed ------------------------------------------------------------
    // A single write, confirmed or given up (grund: why).
    void ParameterGeschrieben(int n, uint16_t wert, bool bestaetigt, std::string_view grund = {});
    // One row of a set write confirmed; a row given up; the set's end.
    void SatzBeginnt();
    void SatzzeileBestaetigt(int n, uint16_t wert);
    void SatzzeileNichtBestaetigt(int n, uint16_t wert, std::string_view grund);
    void SatzBeendet(std::string_view befehl, std::string_view ergebnis);
    // A service command and the drive's answer line (or why none came);
    // vorher/nachher for a device text.
    void Befehl(std::string_view art, std::string_view befehl, std::string_view antwort,
                std::string_view vorher = {}, std::string_view nachher = {});
    // The EEPROM was initialised: the drive's set is no longer the one read.
    void SatzVeraltet();

    // Menu items --------------------------------------------------------------
    // "Besuchsprotokoll anzeigen": the visit log of the device held today.
    void MenuItem_BesuchsprotokollClick();
    // "Servicebericht speichern": what the window holds into the folder, then
    // the report of the folder as PDF.
    void MenuItem_ServiceberichtSpeichernClick();
    // "Besuchsordner festlegen": the base folder chosen anew.
    void MenuItem_BesuchsordnerClick();

    // The visit log of the folder shown last, one line per entry.
    Memo Besuchsprotokoll;
    // qxr-tool's --force: clear the log although it could not be kept.
    bool LoeschenOhneSicherung = false;

    // Writes the set this connection knows as <name>.qxp and .rohwerte in
    // the folder; false with the reason.
    bool SatzAblegen(const std::filesystem::path& ordner, std::string_view name, std::string& grund);

private:
    bool geraetBekannt() const;
    // The folder, created; false (and shown) when it cannot be.
    bool ordnerAnlegen(std::filesystem::path& ordner);
    bool sicherungSchreiben();
    void ereignislogSichern();
    void ohneEreignislogLoeschen(std::string_view grund);
    void eintragen(Besuchseintrag e);
    void protokollLaden(const std::filesystem::path& ordner);
    // "24,0 A": the value in the drive's form, with its unit.
    std::string wertText(int n, uint16_t wert) const;
    std::string parameterName(int n) const;
    void aktuellAblegen();
    std::string zeitName() const; // "hhnnss"
    // What the window holds that the folder has not: the event log shown,
    // the trip held.
    void gehaltenesAblegen(const std::filesystem::path& ordner);
    std::size_t ereignisseFingerabdruck() const;
    std::size_t fahrtFingerabdruck() const;

    Terminal& t_;
    uint32_t gesichert_ = 0; // the connection whose set is kept
    std::function<void()> loeschen_;
    std::filesystem::path protokollOrdner_;
    int satzBestaetigt_ = 0;
    int satzGeaendert_ = 0;
    // The event log and the trip last kept, and where.
    std::size_t ereignisseAbgelegt_ = 0;
    std::size_t fahrtAbgelegt_ = 0;
    std::filesystem::path abgelegtIn_;
};

} // namespace qxr
