#pragma once

#include "besuch/Servicebesuch.h"
#include "device/EEPROMBefehle.h"
#include "device/Geraetedaten.h"
#include "device/Geraeteidentifikation.h"
#include "diagram/Diagrammansicht.h"
#include "eventlog/Ereignisabfrage.h"
#include "eventlog/Ereignisanzeige.h"
#include "eventlog/Ereignisdatei.h"
#include "link/Leitung.h"
#include "measurement/Fahrtaufzeichnung.h"
#include "measurement/Fahrtdatei.h"
#include "measurement/Messwertanzeige.h"
#include "parameters/ParameterDatei.h"
#include "parameters/ParameterEditieren.h"
#include "parameters/ParameterLesen.h"
#include "parameters/ParameterSenden.h"
#include "parameters/Parametersatz.h"
#include "platform/IdleTimer.h"
#include "platform/Plattform.h"
#include "stores/ComboBox.h"
#include "stores/Memo.h"
#include "terminal/Dateinummer.h"
#include "terminal/Oberflaeche.h"
#include "terminal/Umgebung.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qxr {

inline constexpr std::string_view kBedienprogrammVersion = "V01.26";

// The terminal's core: the state the main window owns and every handler the
// menu and the pages reach. It holds no widget; the Qt window shows its
// stores and forwards user actions to the handlers named after them.
class Terminal : private Leitungsnutzer {
public:
    explicit Terminal(Umgebung& umgebung);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The core's share of the window's start-up, in its order.
    void FormCreate();
    // Closing the window by any way.
    void FormClose();

    // Shared surfaces -------------------------------------------------------
    void Meldung(std::string_view titel, std::string_view text) override;
    void Msg_PortNichtGeoeffnet();
    void Msg_KeineAntwort();
    void ProzessMsgIni(std::string_view titel);
    void ProzessMsgAkt(int position);
    void TabControl1ChangeAuto(int seite);
    void MenuInitFreigeben(bool frei) override;
    void SetCaption(std::string_view text);
    int TabIndex() const;
    // Shows TForm3 (memo EreignisDekodiert) with this caption.
    void TForm3On(std::string_view caption);

    Scheduler& scheduler() { return umgebung_.scheduler; }
    Plattform& plattform() { return umgebung_.plattform; }
    Empfangswaechter& empfangswaechter() { return umgebung_.empfangswaechter; }
    Dateidialoge& dateidialoge();
    Aufzeichnungsdialoge& aufzeichnungsdialoge();
    Texteingabe* texteingabe() { return umgebung_.texteingabe; }
    Diagrammkonfiguration* diagrammkonfiguration() { return umgebung_.diagrammkonfiguration; }
    Dateischreiber& dateischreiber();
    Unterschiedsfenster* unterschiedsfenster() { return umgebung_.unterschiedsfenster; }
    Rueckfrage* rueckfrage() { return umgebung_.rueckfrage; }
    Diagrammbild* diagrammbild() { return umgebung_.diagrammbild; }
    Besuchsablage* besuchsablage() { return umgebung_.besuchsablage; }
    const Besuchsablage* besuchsablage() const { return umgebung_.besuchsablage; }

    // Saves Memo_Temp's text as the whole file (all or nothing); a failure
    // is shown with its reason and leaves the file as it was.
    bool MemoTempSpeichern(const std::filesystem::path& pfad);

    // Memos: the protocol log, the user's note, the parameter text, the
    // device page and the buffer files are assembled in.
    Memo Protokoll;
    Memo Info;
    Memo Parameter2;
    Memo System;
    Memo Memo_Temp;
    // TForm3's memo: a decoded measurement record or event entry.
    Memo EreignisDekodiert;

    ComboBox ComboBoxPort;

    // The serial link, and its parts by the names the features use.
    Leitung Link;
    Portzugriff& Port;               // port state and access, port box handler
    Datensatzverkehr& Verkehr;       // records, request bookkeeping, receive loop
    Schnittstellensuche& Suche;      // ports offered in the port box
    Verbindungspruefung& Verbindung; // does an inverter answer on the chosen port

    // Idle timers of the main window (the link's three among them).
    IdleTimer& IdleTimer_Rx;
    IdleTimer& IdleTimer_Ack;
    IdleTimer& IdleTimer_AckNrChk;
    IdleTimer IdleTimer_System;
    IdleTimer IdleTimer_EEPROM;
    IdleTimer IdleTimer_ParameterRx;
    IdleTimer IdleTimer_ParametersatzTx;
    IdleTimer IdleTimer_ParameterChanged;
    IdleTimer IdleTimer_EreignisAbfrage;
    IdleTimer IdleTimer_MesswertTimeOut;

    // Subsystem modules -----------------------------------------------------
    // device:
    Geraetetexte Geraetedaten;            // who the connected inverter is
    Geraeteidentifikation Identifikation; // reads Geraetedaten and the status
    EEPROMBefehle EEPROM{*this};          // device texts, initialisation, calibration
    // parameters:
    Parametersatz Parameter{*this};
    ParameterEditieren Editieren{*this};  // value typed into the grid
    ParameterSenden Senden{*this};        // grid to inverter
    ParameterDatei Parameterdatei{*this}; // files, import
    // file number and proposed names of the three save commands:
    Dateinummer Dateien{*this};
    ParameterLesen Lesen{*this}; // the set from the inverter
    // measurement:
    Fahrtaufzeichnung Aufzeichnung;   // trip buffer, intake, recording
    Messwertanzeige Messwerte{*this}; // measurement grid, decoded record
    Fahrtdatei Fahrtdateien{*this};   // trip recording files
    // diagram:
    Diagrammansicht Diagramm{*this}; // page "Diagramm", draws the trip buffer
    // eventlog:
    Ereignisanzeige Ereignisse{*this};      // event grid, decoded entry
    Ereignisabfrage EreignisAbfrage{*this}; // status, entries, clearing
    Ereignisdatei Ereignisdateien{*this};   // event log files
    // the service visit: safety copies, the visit log, the report
    Servicebesuch Besuch{*this};

    // Menu handlers ---------------------------------------------------------
    void MenuItemParLesenClick();
    void MenuItem_ImportClick();
    void MenuItemBeendenClick();
    void MenuItem_ParRxAlClick();
    void MenuItem_DatenUebernehmenClick();
    void MenuItem_DatenSelUbnClick();
    void MenuItem_MarkiereClick();
    void MenuItem_MarkResClick();
    void MenuItem_TxDsAlClick();
    void MenuItem_TxDtMarkClick();
    void MenuItem_ParSichernClick();
    void MenuItem_MessdatenRdClick();
    void MenuItem_MessdatenAufzeichnenClick();
    void MenuItem_MessdatenAufzStoppenClick();
    void MenuItem_MesswerteAutoSpeichernClick();
    void MenuItem_MesswerteGespeichertReqClick();
    void MenuItem_MesswertFensterLoeschenClick();
    void MenuItem_MessdatenKonfClick();
    void MenuItem_MesswerteLadenClick();
    void MenuItem_MesswerteSpeichernClick();
    void MenuItem_EreignlogStatusClick();
    void MenuItem_EreignlogEintraegeClick();
    void MenuItem_EreignlogAlleClick();
    void MenuItem_EreignlogLoeschenClick();
    void MenuItem_EreignislogFensterClrClick();
    void EreignislogLadenClick();
    void MenuItem_EreignlogSpeichernClick();
    void MenuItem_RdGerClick();
    void MenuItem_WrBetrClick();
    void MenuItem_WrAnlNrClick();
    void MenuItem_WRKommClick();
    void MenuItem_PrgEinClick();
    void MenuItem_PrgAusClick();
    void MenuItem_EEInitClick();
    void MenuItem_GerNrClick();
    void MenuItem_ExNrClick();
    void NullabgleichClick();
    void Bereichsabgleich1Click();
    void Bereichsabgleich2Click();
    void Bereichsabgleich3Click();
    void Bereichsabgleich4Click();
    void AbgleichdatenSpeichernClick();
    void EinstellungenSpeichernClick();
    void FormActivate();

    // Items after the ones the technicians know, each behind a separator.
    // "Parameter": mark the lines of the file that differ from the grid.
    void MenuItem_UnterschiedeMarkierenClick();
    // "Messwerte": the diagram as a picture, the trip as a CSV table.
    void MenuItem_DiagrammBildSpeichernClick();
    void MenuItem_MesswerteCsvSpeichernClick();
    // "Geraetedaten": the visit log, the service report.
    void MenuItem_BesuchsprotokollClick();
    void MenuItem_ServiceberichtSpeichernClick();
    // "Einstellungen": where the visit folders lie.
    void MenuItem_BesuchsordnerClick();
    // "Parameter": a parameter file edited in the grid without a drive.
    void MenuItem_ParameterdateiBearbeitenClick();
    void MenuItem_BearbeiteteDateiSpeichernClick();

    // Port box ---------------------------------------------------------------
    void ComboBoxPortChange();
    // The user opens the port box's list: the ports are searched again.
    void ComboBoxPortDropDown();

private:
    void alleTimerAus();

    // What the link asks of the terminal.
    void MesswertEmpfangen() override;
    const std::string& GehalteneGeraeteNr() const override;
    void Identifizieren() override;
    void StatusAbfragen() override;
    void VerbindungVerloren() override;

    Umgebung& umgebung_;
};

} // namespace qxr
