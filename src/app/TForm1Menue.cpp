/*
 * Describes the menu bar as two constant tables, one of the menus and one of their entries.
 * Nothing is created here: TForm1::menueErzeugen walks both while the window is constructed, finds
 * the menu of each entry by its title and turns the row into an action. The title text thus links
 * the tables to each other, and the object names link them to the code that looks up a menu or
 * action later. A string changed here has to be changed wherever it is compared. Both tables are
 * filled at the first call and stay the same from then on.
 */
#include "app/TForm1Menue.h"

#include "terminal/Terminal.h"

namespace qxr::ui {

// The order here is the order in the bar. Titles have to differ from each other: the search in
// menueErzeugen does not stop at a match, so of two equal titles the later menu would get the
// entries and the earlier one would stay empty.
const std::vector<Hauptmenue>& hauptmenues()
{
    // The titles are also the keys of menueTabelle(): to rename "Geraetedaten", its six rows there
    // must change as well, or they vanish from the menu. The name "MenuItem_Init" is compared in
    // menueErzeugen, which keeps that menu for MenuInitFreigeben; under another name, enabling and
    // disabling it would do nothing.
    static const std::vector<Hauptmenue> m = {
        {"Datei", "MenuItem_Datei"},
        {"Parameter", "MenuItem_Parameter"},
        {"Messwerte", "MenuItem_Messwerte"},
        {"Ereignislog", "MenuItem_Ereignislog"},
        {"Geraetedaten", "MenuItem_Geraetedaten"},
        {"Initialisierung", "MenuItem_Init"},
        {"Einstellungen", "MenuItem_Einstellungen"},
        {"Hilfe", "MenuItem_Hilfe"},
    };
    // The table lives until the program ends, so callers can loop over the reference and index it
    // without a copy.
    return m;
}

// A row gives the menu's title, the object name, the visible title, the shortcut, whether a
// separator goes above, and the core's handler. Entries appear in the order of their rows within a
// menu. Visible titles are read as UTF-8, so an umlaut is written as two bytes, such as \xC3\xB6.
// A hex escape swallows every hex digit after it: "l\xC3\xB6schen" works because s is none, but
// before a letter from a to f the literal would have to be split.
const std::vector<MenueEintrag>& menueTabelle()
{
    using T = Terminal;
    // For example, "Ctrl+S" with true gives MenuItem_ParSichern its shortcut and a separator above
    // it, and a click calls the handler on the core. An empty shortcut sets none; the same
    // shortcut in two rows would be ambiguous to Qt and trigger neither. With nullptr
    // menueErzeugen connects nothing, so other code has to find the action by name: FormCreate
    // does so for MenuItemVersion, whose title is empty until then.
    static const std::vector<MenueEintrag> m = {
        {"Datei", "MenuItemParLesen", "Parameter aus Datei lesen", "Ctrl+O", false,
         &T::MenuItemParLesenClick},
        {"Datei", "MenuItem_Import", "Import qzl-Parameter", "Ctrl+I", false, &T::MenuItem_ImportClick},
        {"Datei", "MenuItemBeenden", "Beenden", "Alt+F4", true, &T::MenuItemBeendenClick},

        {"Parameter", "MenuItem_ParRxAl", "Parameter vom Umrichter holen", "", false,
         &T::MenuItem_ParRxAlClick},
        {"Parameter", "MenuItem_DatenUebernehmen", "Alle Daten aus Datei uebernehmen", "", true,
         &T::MenuItem_DatenUebernehmenClick},
        {"Parameter", "MenuItem_DatenSelUbn", "Markierte Daten uebernehmen", "", false,
         &T::MenuItem_DatenSelUbnClick},
        {"Parameter", "MenuItem_Markiere", "Alle Parameter markieren", "", true, &T::MenuItem_MarkiereClick},
        {"Parameter", "MenuItem_MarkRes", "Alle Markierungen aufheben", "", false, &T::MenuItem_MarkResClick},
        {"Parameter", "MenuItem_TxDsAl", "Datensatz zum Umrichter schicken", "", true,
         &T::MenuItem_TxDsAlClick},
        {"Parameter", "MenuItem_TxDtMark", "Markierte Daten z.Umrichter schicken", "", false,
         &T::MenuItem_TxDtMarkClick},
        {"Parameter", "MenuItem_ParSichern", "Parameter in Datei schreiben", "Ctrl+S", true,
         &T::MenuItem_ParSichernClick},
        // Added to the items the technicians know, behind a separator.
        {"Parameter", "MenuItem_UnterschiedeMarkieren", "Unterschiede zur Datei markieren", "", true,
         &T::MenuItem_UnterschiedeMarkierenClick},
        {"Parameter", "MenuItem_ParameterdateiBearbeiten", "Parameterdatei bearbeiten", "", true,
         &T::MenuItem_ParameterdateiBearbeitenClick},
        {"Parameter", "MenuItem_BearbeiteteDateiSpeichern", "Bearbeitete Parameterdatei speichern", "", false,
         &T::MenuItem_BearbeiteteDateiSpeichernClick},

        {"Messwerte", "MenuItem_MessdatenRd", "Messdaten abfragen", "", false, &T::MenuItem_MessdatenRdClick},
        {"Messwerte", "MenuItem_MessdatenAufzeichnen", "Messdaten aufzeichnen", "F8", false,
         &T::MenuItem_MessdatenAufzeichnenClick},
        {"Messwerte", "MenuItem_MessdatenAufzStoppen", "Aufzeichnung stoppen", "F7", false,
         &T::MenuItem_MessdatenAufzStoppenClick},
        {"Messwerte", "MenuItem_MesswerteAutoSpeichern", "Fahrten automatisch aufzeichnen", "", true,
         &T::MenuItem_MesswerteAutoSpeichernClick},
        {"Messwerte", "MenuItem_MesswerteGespeichertReq", "Aufgezeichnete Messdaten abrufen", "", false,
         &T::MenuItem_MesswerteGespeichertReqClick},
        {"Messwerte", "MenuItem_MesswertFensterLoeschen", "Messwert-Fenster loeschen", "", true,
         &T::MenuItem_MesswertFensterLoeschenClick},
        {"Messwerte", "MenuItem_MessdatenKonf", "Konfiguration", "", false, &T::MenuItem_MessdatenKonfClick},
        {"Messwerte", "MenuItem_MesswerteLaden", "Messwerte aus Datei laden", "", true,
         &T::MenuItem_MesswerteLadenClick},
        {"Messwerte", "MenuItem_MesswerteSpeichern", "Messwerte in Datei speichern", "", false,
         &T::MenuItem_MesswerteSpeichernClick},
        {"Messwerte", "MenuItem_DiagrammBildSpeichern", "Diagramm als Bild speichern", "", true,
         &T::MenuItem_DiagrammBildSpeichernClick},
        {"Messwerte", "MenuItem_MesswerteCsvSpeichern", "Messwerte als CSV speichern", "", false,
         &T::MenuItem_MesswerteCsvSpeichernClick},

        {"Ereignislog", "MenuItem_EreignlogStatus", "Status", "", false, &T::MenuItem_EreignlogStatusClick},
        {"Ereignislog", "MenuItem_EreignlogEintraege", "Eintraege auslesen", "", false,
         &T::MenuItem_EreignlogEintraegeClick},
        {"Ereignislog", "MenuItem_EreignlogAlle", "Eintraege auslesen (auch geloeschte)", "", false,
         &T::MenuItem_EreignlogAlleClick},
        {"Ereignislog", "MenuItem_EreignlogLoeschen", "Eintraege loeschen", "", true,
         &T::MenuItem_EreignlogLoeschenClick},
        {"Ereignislog", "MenuItem_EreignislogFensterClr", "Ereignislog-Fenster l\xC3\xB6schen", "", false,
         &T::MenuItem_EreignislogFensterClrClick},
        {"Ereignislog", "EreignislogLaden", "Ereignislog-Datei laden", "", true, &T::EreignislogLadenClick},
        {"Ereignislog", "MenuItem_EreignlogSpeichern", "Ereignislog in Datei schreiben", "", false,
         &T::MenuItem_EreignlogSpeichernClick},

        {"Geraetedaten", "MenuItem_RdGer", "Geraetedaten lesen", "", false, &T::MenuItem_RdGerClick},
        {"Geraetedaten", "MenuItem_WRBetr", "Betreiber eingeben", "", true, &T::MenuItem_WrBetrClick},
        {"Geraetedaten", "MenuItem_WrAnlNr", "Anlagen-Nummer eingeben", "", false, &T::MenuItem_WrAnlNrClick},
        {"Geraetedaten", "MenuItem_WRKomm", "Kommission eingeben", "", false, &T::MenuItem_WRKommClick},
        {"Geraetedaten", "MenuItem_Besuchsprotokoll", "Besuchsprotokoll anzeigen", "", true,
         &T::MenuItem_BesuchsprotokollClick},
        {"Geraetedaten", "MenuItem_ServiceberichtSpeichern", "Servicebericht speichern", "", false,
         &T::MenuItem_ServiceberichtSpeichernClick},

        {"Initialisierung", "MenuItem_PrgEin", "Initialisierungsmodus ein", "", false,
         &T::MenuItem_PrgEinClick},
        {"Initialisierung", "MenuItem_PrgAus", "Initialisierungsmodus aus", "", false,
         &T::MenuItem_PrgAusClick},
        {"Initialisierung", "MenuItem_EEInit", "EEPROM-Initialisieren", "", true, &T::MenuItem_EEInitClick},
        {"Initialisierung", "MenuItem_GerNr", "Geraetenummer", "", true, &T::MenuItem_GerNrClick},
        {"Initialisierung", "MenuItem_ExNr", "Extranummer", "", false, &T::MenuItem_ExNrClick},
        {"Initialisierung", "Nullabgleich", "Nullabgleich durchf\xC3\xBChren", "", true,
         &T::NullabgleichClick},
        {"Initialisierung", "Bereichsabgleich1", "Bereichsabgleich 1 durchf\xC3\xBChren", "", false,
         &T::Bereichsabgleich1Click},
        {"Initialisierung", "Bereichsabgleich2", "Bereichsabgleich 2 durchf\xC3\xBChren", "", false,
         &T::Bereichsabgleich2Click},
        {"Initialisierung", "Bereichsabgleich3", "Bereichsabgleich 3 durchf\xC3\xBChren", "", false,
         &T::Bereichsabgleich3Click},
        {"Initialisierung", "Bereichsabgleich4", "Bereichsabgleich 4 durchf\xC3\xBChren", "", false,
         &T::Bereichsabgleich4Click},
        {"Initialisierung", "AbgleichdatenSpeichern", "Abgleichdaten abspeichern", "", false,
         &T::AbgleichdatenSpeichernClick},

        {"Einstellungen", "MenuItemCOMPort", "Port konfigurieren", "", false, nullptr},
        {"Einstellungen", "EinstellungenSpeichern", "Einstellungen speichern", "", false,
         &T::EinstellungenSpeichernClick},
        {"Einstellungen", "MenuItem_Besuchsordner", "Besuchsordner festlegen", "", true,
         &T::MenuItem_BesuchsordnerClick},
        // The window's, not the core's: Anwendung opens the dialog.
        {"Einstellungen", "MenuItem_Netzschnittstellen", "Netzwerk-Schnittstellen...", "", true, nullptr},

        {"Hilfe", "MenuItemVersion", "", "", false, nullptr},
        // The manual is the window's, not the core's: Anwendung opens it.
        {"Hilfe", "MenuItem_Handbuch", "Handbuch", "F1", true, nullptr},
    };
    // The handlers are pointers to member functions and belong to no object yet. The window
    // supplies its core at the click, which is why the table can be used before a Terminal is
    // bound.
    return m;
}

} // namespace qxr::ui
