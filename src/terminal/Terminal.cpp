/*
 * Joins the terminal's modules into one core: menu and port box handlers pass the user's actions
 * to the module that does the work, and the modules and the serial link call back through Terminal
 * to reach the windows, dialogs and timers in Umgebung. The link reports measurement records and a
 * lost connection through the private Leitungsnutzer overrides. The modules share the memos, the
 * timers and the port state held here. FormCreate has to run after construction, as it empties the
 * stores and starts the link. FormClose closes the port, and the destructor stops the timers.
 */
#include "terminal/Terminal.h"

#include "platform/Datei.h"

#include <optional>

namespace qxr {

// Members are built in the order the header declares them, whatever the order of this list.
// Protokoll and ComboBoxPort therefore exist before Link takes them, and Link before the
// references to its parts. umgebung_ is declared last, so it is not yet bound while the modules
// are built: a module constructor may keep the Terminal it gets, but must not call scheduler(),
// Meldung() or anything else that goes through umgebung_. For the same reason the timers take the
// scheduler from the parameter. The Umgebung must outlive the Terminal, which holds only a
// reference.
Terminal::Terminal(Umgebung& umgebung)
    : Link({umgebung.scheduler, umgebung.plattform, umgebung.empfangswaechter, Protokoll, ComboBoxPort,
            *this}),
      Port(Link.Port), Verkehr(Link.Verkehr), Suche(Link.Suche), Verbindung(Link.Verbindung),
      IdleTimer_Rx(Link.IdleTimer_Rx), IdleTimer_Ack(Link.IdleTimer_Ack),
      IdleTimer_AckNrChk(Link.IdleTimer_AckNrChk), IdleTimer_System(umgebung.scheduler, "IdleTimer_System"),
      IdleTimer_EEPROM(umgebung.scheduler, "IdleTimer_EEPROM"),
      IdleTimer_ParameterRx(umgebung.scheduler, "IdleTimer_ParameterRx"),
      IdleTimer_ParametersatzTx(umgebung.scheduler, "IdleTimer_ParametersatzTx"),
      IdleTimer_ParameterChanged(umgebung.scheduler, "IdleTimer_ParameterChanged"),
      IdleTimer_EreignisAbfrage(umgebung.scheduler, "IdleTimer_EreignisAbfrage"),
      IdleTimer_MesswertTimeOut(umgebung.scheduler, "IdleTimer_MesswertTimeOut"), Identifikation(*this),
      Aufzeichnung(*this), umgebung_(umgebung)
{
    // Intervals as the window sets them; handlers come with their modules.
    IdleTimer_Rx.setInterval(10);
    // The timers other than IdleTimer_Rx get 333 here. A new timer has to be added to this list
    // and to the one in alleTimerAus.
    for (IdleTimer* t : {&IdleTimer_Ack, &IdleTimer_AckNrChk, &IdleTimer_System, &IdleTimer_EEPROM,
                         &IdleTimer_ParameterRx, &IdleTimer_ParametersatzTx, &IdleTimer_ParameterChanged,
                         &IdleTimer_EreignisAbfrage, &IdleTimer_MesswertTimeOut})
        t->setInterval(333);
}

// The body runs before any member is destroyed, so the link's timers and the terminal's own still
// exist when they are stopped, and none is left running towards a module that is already gone.
Terminal::~Terminal()
{
    alleTimerAus();
}

// Covers the link's three timers, reached through references, as well as the seven the terminal
// owns. A timer left out of this list would run on through FormCreate's reset and into
// destruction.
void Terminal::alleTimerAus()
{
    for (IdleTimer* t : {&IdleTimer_Rx, &IdleTimer_Ack, &IdleTimer_AckNrChk, &IdleTimer_System,
                         &IdleTimer_EEPROM, &IdleTimer_ParameterRx, &IdleTimer_ParametersatzTx,
                         &IdleTimer_ParameterChanged, &IdleTimer_EreignisAbfrage, &IdleTimer_MesswertTimeOut})
        t->stop();
}

// Timers are stopped before the stores are emptied, so that no earlier request goes on into
// cleared data. Link.Starten comes after Protokoll.Clear and Geraetedaten.leeren, because the link
// writes to that memo and may ask for the held device number; clearing later would wipe what it
// had logged.
void Terminal::FormCreate()
{
    MenuInitFreigeben(false);
    Parameter.ParameterChangedOff();
    alleTimerAus();
    Info.Clear();
    Parameter2.Clear();
    System.Clear();
    Protokoll.Clear();

    Geraetedaten.leeren();
    Aufzeichnung.ZustandLoeschen();
    Link.Starten();

    Parameter.DateiZeilen = 0;
    Parameter.ParameterAnfang = 0;
    Parameter.ParameterEnde = 0;
    Aufzeichnung.PufferLeeren();
}

// The check allows a call with no port open. Timers are not touched here; the destructor stops
// them.
void Terminal::FormClose()
{
    if (Port.PortOffen)
        Port.PortSchliessen();
}

void Terminal::Meldung(std::string_view titel, std::string_view text)
{
    umgebung_.meldungen.Meldung(titel, text);
}

void Terminal::Msg_PortNichtGeoeffnet()
{
    Link.Msg_PortNichtGeoeffnet();
}

void Terminal::Msg_KeineAntwort()
{
    Link.Msg_KeineAntwort();
}

// The record is taken in first, so AbrufLaeuft is asked about the state after this record.
// Stopping and arming the timer again makes the wait count from the latest record: it runs out
// only when no further record arrives within the time Antwortzeit gives for 333.
void Terminal::MesswertEmpfangen()
{
    Aufzeichnung.MesswertAufnahme();
    // The stored recording ends when its records stop coming.
    if (Aufzeichnung.AbrufLaeuft()) {
        IdleTimer_MesswertTimeOut.stop();
        IdleTimer_MesswertTimeOut.arm(Port.Antwortzeit(333));
    }
}

const std::string& Terminal::GehalteneGeraeteNr() const
{
    return Geraetedaten.GeraeteNr();
}

// The link starts the identification through this override, using the same Identifikation object
// that serves MenuItem_RdGerClick.
void Terminal::Identifizieren()
{
    Identifikation.SystemDatenAbfrage();
}

void Terminal::StatusAbfragen()
{
    Identifikation.qxrStatusReq();
}

// There are three cases. Without an active recording the && ends at once and the dialogs are not
// asked. If AufzeichnungBeenden gives true, the dialog was open and the code that showed it stops
// the recording, so stopping here as well would do it twice. If it gives false, nobody else will
// stop it and the call below does.
void Terminal::VerbindungVerloren()
{
    // A recording ends as "Aufzeichnung stoppen" ends it, keeping what it
    // took. While its dialog is open, closing the dialog runs that stop.
    if (Aufzeichnung.MessungAktiv && !aufzeichnungsdialoge().AufzeichnungBeenden())
        Aufzeichnung.MenuItem_MessdatenAufzStoppenClick();
}

// Messages and progress share one window. A Meldung replaces the bar, and ProzessMsgIni brings it
// back at 0, so it has to come before the ProzessMsgAkt calls of each run.
void Terminal::ProzessMsgIni(std::string_view titel)
{
    umgebung_.meldungen.ProzessMsgIni(titel);
}

void Terminal::ProzessMsgAkt(int position)
{
    umgebung_.meldungen.ProzessMsgAkt(position);
}

void Terminal::TabControl1ChangeAuto(int seite)
{
    umgebung_.hauptfenster.TabControl1ChangeAuto(seite);
}

void Terminal::MenuInitFreigeben(bool frei)
{
    umgebung_.hauptfenster.MenuInitFreigeben(frei);
}

void Terminal::SetCaption(std::string_view text)
{
    umgebung_.hauptfenster.SetCaption(text);
}

// Callers have to expect -1, which means the window does not tell its page, and must not use it as
// a page index.
int Terminal::TabIndex() const
{
    return umgebung_.hauptfenster.TabIndex();
}

// The message and main windows are references in Umgebung and need no check; this one is a pointer
// that may be null, and the caption is then dropped.
void Terminal::TForm3On(std::string_view caption)
{
    if (umgebung_.dekodierfenster)
        umgebung_.dekodierfenster->On(caption);
}

namespace {

// Stands in where no dialogs were given: the user cancels.
class KeineDateidialoge : public Dateidialoge {
public:
    std::optional<std::filesystem::path> DateiOeffnen(std::string_view, std::string_view, std::string_view,
                                                      std::string_view) override
    {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> DateiSpeichern(std::string_view, std::string_view, std::string_view,
                                                        std::string_view) override
    {
        return std::nullopt;
    }
};

} // namespace

Dateidialoge& Terminal::dateidialoge()
{
    static KeineDateidialoge keine;
    return umgebung_.dateidialoge ? *umgebung_.dateidialoge : keine;
}

namespace {

// Stands in where no recording dialogs were given: closed at once.
class KeineAufzeichnungsdialoge : public Aufzeichnungsdialoge {
public:
    std::optional<Fahrtenauswahl> FahrtenAufzeichnen() override { return std::nullopt; }
    void MesswerteAufzeichnen() override {}
    // AufzeichnungBeenden is not overridden: the inherited false makes VerbindungVerloren stop the
    // recording itself.
    void PositionInc() override {}
};

} // namespace

Aufzeichnungsdialoge& Terminal::aufzeichnungsdialoge()
{
    static KeineAufzeichnungsdialoge keine;
    return umgebung_.aufzeichnungsdialoge ? *umgebung_.aufzeichnungsdialoge : keine;
}

// The fallback writer is static, so it outlives the call and is shared by every Terminal whose
// Umgebung names no writer.
Dateischreiber& Terminal::dateischreiber()
{
    static SofortSchreiber sofort;
    return umgebung_.dateischreiber ? *umgebung_.dateischreiber : sofort;
}

// The caller fills Memo_Temp beforehand; its lines are left in place afterwards. Meldung does not
// wait for the user, so false reaches the caller while the message is still showing, and another
// message sent straight away would replace the reason.
bool Terminal::MemoTempSpeichern(const std::filesystem::path& pfad)
{
    // Line by line: a trip file's 8 MB are not made one string first.
    const DateiGeschrieben d = DateiZeilenSchreiben(pfad, Memo_Temp.Lines(), "\r\n");
    if (!d.ok)
        Meldung("Fehler", "Konnte Datei nicht schreiben: " + d.grund);
    return d.ok;
}

void Terminal::ComboBoxPortChange()
{
    Port.ComboBoxPortChange();
}

// Opening the list goes to Suche, while a changed choice goes to Port through ComboBoxPortChange.
void Terminal::ComboBoxPortDropDown()
{
    Suche.ComboBoxPortDropDown();
}

// Handlers whose features come with later work do nothing yet.
void Terminal::MenuItemParLesenClick()
{
    Parameterdatei.MenuItemParLesenClick();
}
void Terminal::MenuItem_ImportClick()
{
    Parameterdatei.MenuItem_ImportClick();
}
// Handles only the core's side of quitting, since Hauptfenster offers no call to close the window.
// FormClose tests PortOffen again, so calling it after the port is closed does no harm.
void Terminal::MenuItemBeendenClick()
{
    if (Port.PortOffen)
        Port.PortSchliessen();
    FormClose();
}
void Terminal::MenuItem_ParRxAlClick()
{
    Lesen.MenuItem_ParRxAlClick();
}
void Terminal::MenuItem_DatenUebernehmenClick()
{
    Parameter.MenuItem_DatenUebernehmenClick();
}
void Terminal::MenuItem_DatenSelUbnClick()
{
    Parameter.MenuItem_DatenSelUbnClick();
}
void Terminal::MenuItem_MarkiereClick()
{
    Parameter.MenuItem_MarkiereClick();
}
void Terminal::MenuItem_MarkResClick()
{
    Parameter.MenuItem_MarkResClick();
}
// Both send items use one routine and differ only in the character passed: a blank here, '*' in
// MenuItem_TxDtMarkClick.
void Terminal::MenuItem_TxDsAlClick()
{
    Senden.MenuItem_SendenClick(' ');
}
void Terminal::MenuItem_TxDtMarkClick()
{
    Senden.MenuItem_SendenClick('*');
}
void Terminal::MenuItem_ParSichernClick()
{
    Parameterdatei.MenuItem_ParSichernClick();
}
void Terminal::MenuItem_MessdatenRdClick()
{
    Messwerte.MenuItem_MessdatenRdClick();
}
void Terminal::MenuItem_MessdatenAufzeichnenClick()
{
    Aufzeichnung.MenuItem_MessdatenAufzeichnenClick();
}
void Terminal::MenuItem_MessdatenAufzStoppenClick()
{
    Aufzeichnung.MenuItem_MessdatenAufzStoppenClick();
}
void Terminal::MenuItem_MesswerteAutoSpeichernClick()
{
    Aufzeichnung.MenuItem_MesswerteAutoSpeichernClick();
}
void Terminal::MenuItem_MesswerteGespeichertReqClick()
{
    Aufzeichnung.MenuItem_MesswerteGespeichertReqClick();
}
// Goes to Aufzeichnung, which holds the trip buffer, and not to Messwerte, the module of the
// measurement grid.
void Terminal::MenuItem_MesswertFensterLoeschenClick()
{
    Aufzeichnung.MenuItem_MesswertFensterLoeschenClick();
}
void Terminal::MenuItem_MessdatenKonfClick()
{
    Diagramm.MenuItem_MessdatenKonfClick();
}
void Terminal::MenuItem_MesswerteLadenClick()
{
    Fahrtdateien.MenuItem_MesswerteLadenClick();
}
void Terminal::MenuItem_MesswerteSpeichernClick()
{
    Fahrtdateien.MenuItem_MesswerteSpeichernClick();
}
void Terminal::MenuItem_EreignlogStatusClick()
{
    EreignisAbfrage.MenuItem_EreignlogStatusClick();
}
void Terminal::MenuItem_EreignlogEintraegeClick()
{
    EreignisAbfrage.MenuItem_EreignlogEintraegeClick();
}
void Terminal::MenuItem_EreignlogAlleClick()
{
    EreignisAbfrage.MenuItem_EreignlogAlleClick();
}
void Terminal::MenuItem_EreignlogLoeschenClick()
{
    EreignisAbfrage.MenuItem_EreignlogLoeschenClick();
}
// Goes to Ereignisse, the module of the event grid. The similarly named
// MenuItem_EreignlogLoeschenClick goes to EreignisAbfrage, so the two must not be swapped.
void Terminal::MenuItem_EreignislogFensterClrClick()
{
    Ereignisse.MenuItem_EreignislogFensterClrClick();
}
void Terminal::EreignislogLadenClick()
{
    Ereignisdateien.EreignislogLadenClick();
}
void Terminal::MenuItem_EreignlogSpeichernClick()
{
    Ereignisdateien.MenuItem_EreignlogSpeichernClick();
}
void Terminal::MenuItem_RdGerClick()
{
    Identifikation.MenuItem_RdGerClick();
}
void Terminal::MenuItem_WrBetrClick()
{
    EEPROM.MenuItem_WrBetrClick();
}
void Terminal::MenuItem_WrAnlNrClick()
{
    EEPROM.MenuItem_WrAnlNrClick();
}
void Terminal::MenuItem_WRKommClick()
{
    EEPROM.MenuItem_WRKommClick();
}
void Terminal::MenuItem_PrgEinClick()
{
    EEPROM.MenuItem_PrgEinClick();
}
void Terminal::MenuItem_PrgAusClick()
{
    EEPROM.MenuItem_PrgAusClick();
}
void Terminal::MenuItem_EEInitClick()
{
    EEPROM.MenuItem_EEInitClick();
}
void Terminal::MenuItem_GerNrClick()
{
    EEPROM.MenuItem_GerNrClick();
}
void Terminal::MenuItem_ExNrClick()
{
    EEPROM.MenuItem_ExNrClick();
}
void Terminal::NullabgleichClick()
{
    EEPROM.NullabgleichClick();
}
// The four range items share one routine and pass their own number, 1 to 4; the third, for
// example, calls BereichsabgleichClick(3).
void Terminal::Bereichsabgleich1Click()
{
    EEPROM.BereichsabgleichClick(1);
}
void Terminal::Bereichsabgleich2Click()
{
    EEPROM.BereichsabgleichClick(2);
}
void Terminal::Bereichsabgleich3Click()
{
    EEPROM.BereichsabgleichClick(3);
}
void Terminal::Bereichsabgleich4Click()
{
    EEPROM.BereichsabgleichClick(4);
}
void Terminal::AbgleichdatenSpeichernClick()
{
    EEPROM.AbgleichdatenSpeichernClick();
}
void Terminal::EinstellungenSpeichernClick() {}
void Terminal::FormActivate() {}
void Terminal::MenuItem_UnterschiedeMarkierenClick()
{
    Parameter.MenuItem_UnterschiedeMarkierenClick();
}
void Terminal::MenuItem_DiagrammBildSpeichernClick()
{
    Diagramm.MenuItem_DiagrammBildSpeichernClick();
}
void Terminal::MenuItem_MesswerteCsvSpeichernClick()
{
    Fahrtdateien.MenuItem_MesswerteCsvSpeichernClick();
}
// The visit items are forwarded without looking at besuchsablage(), which may be null; that case
// is left to Besuch.
void Terminal::MenuItem_BesuchsprotokollClick()
{
    Besuch.MenuItem_BesuchsprotokollClick();
}
void Terminal::MenuItem_ServiceberichtSpeichernClick()
{
    Besuch.MenuItem_ServiceberichtSpeichernClick();
}
void Terminal::MenuItem_BesuchsordnerClick()
{
    Besuch.MenuItem_BesuchsordnerClick();
}
void Terminal::MenuItem_ParameterdateiBearbeitenClick()
{
    Parameterdatei.MenuItem_ParameterdateiBearbeitenClick();
}
// Uses the same Parameterdatei object as MenuItem_ParameterdateiBearbeitenClick, so state that
// object keeps from opening the file is at hand when saving.
void Terminal::MenuItem_BearbeiteteDateiSpeichernClick()
{
    Parameterdatei.MenuItem_BearbeiteteDateiSpeichernClick();
}

} // namespace qxr
