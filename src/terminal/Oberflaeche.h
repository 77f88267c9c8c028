#pragma once

#include "platform/Datei.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

// What the core asks of the message and progress window (TForm2). It never
// waits for the user: every call returns at once.
class Meldungsfenster {
public:
    virtual ~Meldungsfenster() = default;
    // Title and text; the text replaces a progress bar or an earlier message.
    virtual void Meldung(std::string_view titel, std::string_view text) = 0;
    // Progress bar at 0 with the given title, in place of the text.
    virtual void ProzessMsgIni(std::string_view titel) = 0;
    virtual void ProzessMsgAkt(int position) = 0;
};

// What the core asks of the main window (TForm1).
class Hauptfenster {
public:
    virtual ~Hauptfenster() = default;
    // Brings page n to the front unless it already is.
    virtual void TabControl1ChangeAuto(int seite) = 0;
    // Enables or disables the whole "Initialisierung" menu.
    virtual void MenuInitFreigeben(bool frei) = 0;
    virtual void SetCaption(std::string_view text) = 0;
    // The page TabControl1 shows; -1 where a window does not tell.
    virtual int TabIndex() const { return -1; }
};

// What the core asks of the open and save dialogs. filter is in the
// window's form "text|pattern|text|pattern" (patterns of one entry
// separated by "; "), endung the default extension with its dot (".qxp"),
// empty for none; vorschlag is a file name (Windows-1252). Both return the
// chosen file, nothing when the user cancelled.
class Dateidialoge {
public:
    virtual ~Dateidialoge() = default;
    virtual std::optional<std::filesystem::path> DateiOeffnen(std::string_view titel, std::string_view filter,
                                                              std::string_view vorschlag,
                                                              std::string_view endung) = 0;
    // Adds endung to a name typed without an extension, and asks before an
    // existing file is replaced (also when the extension was added).
    virtual std::optional<std::filesystem::path> DateiSpeichern(std::string_view titel,
                                                                std::string_view filter,
                                                                std::string_view vorschlag,
                                                                std::string_view endung) = 0;
};

// The window that shows a decoded measurement record or event entry
// (TForm3): the core's memo EreignisDekodiert in a window of its own.
class Dekodierfenster {
public:
    virtual ~Dekodierfenster() = default;
    // Shows the window with this caption without blocking the main window.
    virtual void On(std::string_view caption) = 0;
};

// What "Starten" in the dialog of automatic trip recording (TForm8) gives.
struct Fahrtenauswahl {
    std::filesystem::path verzeichnis; // as chosen, whether it exists or not
    bool alleFahrten = true;           // false: only faulty trips
};

// The two dialogs of trip recording. Both are modal: a call returns when
// the user has closed the dialog, and meanwhile the timers and the receive
// loop go on.
class Aufzeichnungsdialoge {
public:
    virtual ~Aufzeichnungsdialoge() = default;
    // TForm8 "Fahrten aufzeichnen": the settings on "Starten", nothing on
    // "Abbrechen". The dialog keeps them for its next use.
    virtual std::optional<Fahrtenauswahl> FahrtenAufzeichnen() = 0;
    // TForm10 "Messwerte aufzeichnen", shown until "Beenden" or its close box.
    virtual void MesswerteAufzeichnen() = 0;
    // Raises TForm10's bar by 5, back to 0 once it is full.
    virtual void PositionInc() = 0;
    // Closes TForm10 as "Beenden" would (the line is gone, or the recording
    // ended by itself); true when it was open, so that its caller stops the
    // recording. Dialogs that cannot be closed from here say false.
    virtual bool AufzeichnungBeenden() { return false; }
};

// What the core asks of the device text dialog (TForm4), shown modally; the
// timers run on meanwhile. Texts are bytes (Windows-1252): the label's
// caption, the text proposed in the edit, and what the edit held at the end.
class Texteingabe {
public:
    struct Ergebnis {
        bool ok = false;        // closed with OK (else cancelled)
        std::string text;       // the edit's text
        bool geaendert = false; // the user changed the edit
    };
    virtual ~Texteingabe() = default;
    virtual Ergebnis TextEingeben(std::string_view beschriftung, std::string_view vorschlag) = 0;
};

} // namespace qxr

namespace qxr {

// The dialog TForm6 "Diagramm-Konfiguration", shown modally.
class Diagrammkonfiguration {
public:
    struct Auswahl {
        bool farbig = true;          // "farbig", else black on white
        bool digitaleSignale = true; // "Digitale Signale darstellen"
    };
    virtual ~Diagrammkonfiguration() = default;
    // Shows the dialog preset with vorgabe: the choice on OK, nothing on
    // "Abbrechen".
    virtual std::optional<Auswahl> Konfigurieren(const Auswahl& vorgabe) = 0;
};

} // namespace qxr

namespace qxr {

// One parameter whose line in Parameter2 holds another value than its row
// of StringGrid_Par. Texts are bytes (Windows-1252) in the grid's forms.
struct Parameterunterschied {
    int nummer = 0;         // parameter number, 0 to 127
    int zeile = 0;          // index of the line in Parameter2
    std::string name;       // column 2, trailing blanks dropped
    std::string wertGeraet; // the row's value (a bit line: that bit, "0" or "1")
    std::string wertDatei;  // the line's value in the row's form
    std::string einheit;    // column 4, trailing blanks dropped
};

// The window that lists the differences between a parameter file and the
// set in the grid. It does not block the main window.
class Unterschiedsfenster {
public:
    virtual ~Unterschiedsfenster() = default;
    // ueberschrift: "3 Parameter unterschiedlich" or "Keine Unterschiede".
    virtual void UnterschiedeZeigen(std::string_view ueberschrift,
                                    const std::vector<Parameterunterschied>& unterschiede) = 0;
};

// A question answered with "Ja" or "Nein", shown modally with "Nein" as the
// default; true for "Ja". The timers run on meanwhile.
class Rueckfrage {
public:
    virtual ~Rueckfrage() = default;
    virtual bool JaNeinFragen(std::string_view titel, std::string_view text) = 0;
};

// The picture of the diagram page. The size is asked for after the file
// name; the picture is the page's panel as it stands, drawn at that size.
class Diagrammbild {
public:
    struct Groesse {
        int breite = 0;
        int hoehe = 0;
    };
    virtual ~Diagrammbild() = default;
    // Preset with the size of the page's panel; nothing when cancelled.
    virtual std::optional<Groesse> GroesseWaehlen() = 0;
    // PNG or SVG by the name's extension, saved all or nothing.
    virtual DateiGeschrieben BildSpeichern(const std::filesystem::path& pfad, Groesse groesse) = 0;
};

} // namespace qxr

namespace qxr {

// Where service visits are kept, and what the surroundings do with them.
class Besuchsablage {
public:
    virtual ~Besuchsablage() = default;
    // The base folder of the visit folders; empty: no visit is kept.
    virtual std::filesystem::path Basisordner() = 0;
    // Who makes the changes, as the visit log names it.
    virtual std::string_view Wer() const = 0;
    // Shows the core's visit log (Servicebesuch::Besuchsprotokoll).
    virtual void ProtokollZeigen() {}
    // Lets the user choose another base folder.
    virtual void BasisordnerWaehlen() {}
    // The service report of a visit folder as PDF, saved all or nothing.
    virtual DateiGeschrieben BerichtSchreiben(const std::filesystem::path& ordner,
                                              const std::filesystem::path& pdf)
    {
        (void)ordner;
        (void)pdf;
        return {false, "Servicebericht wird hier nicht erstellt"};
    }
};

} // namespace qxr
