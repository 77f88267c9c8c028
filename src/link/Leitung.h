#pragma once

#include "link/Datensatzverkehr.h"
#include "link/Portzugriff.h"
#include "link/Schnittstellensuche.h"
#include "link/Verbindungspruefung.h"
#include "platform/IdleTimer.h"
#include "platform/Plattform.h"
#include "platform/SerialPort.h"
#include "stores/ComboBox.h"
#include "stores/Memo.h"

#include <string>
#include <string_view>

namespace qxr {

// What the serial link asks of the program around it. The link knows no
// window and no feature: it reports through here, and the terminal core
// (or a test) answers.
class Leitungsnutzer {
public:
    virtual ~Leitungsnutzer() = default;

    // The message window ("Fehler", "Info", ...).
    virtual void Meldung(std::string_view titel, std::string_view text) = 0;
    // A new port choice withdraws the "Initialisierung" menu.
    virtual void MenuInitFreigeben(bool frei) = 0;
    // A measurement record waits in Verkehr.MesswertDatensatz.
    virtual void MesswertEmpfangen() = 0;
    // What the connection check follows up with once an inverter answered:
    // the device number held from the last identification (empty when
    // none), the whole identification, or only the status of a device that
    // is known.
    virtual const std::string& GehalteneGeraeteNr() const = 0;
    virtual void Identifizieren() = 0;
    virtual void StatusAbfragen() = 0;
    // The open port's device has gone: the link has ended every exchange
    // and closed the port, and tells the user right after this. What the
    // program runs on the line stops here.
    virtual void VerbindungVerloren() {}
};

// What the program lends the link.
struct Leitungsanschluss {
    Scheduler& scheduler;
    Plattform& plattform;
    // Watch on the open port, so that answers are served as they arrive.
    Empfangswaechter& empfangswaechter;
    Memo& protokoll;
    ComboBox& portBox;
    Leitungsnutzer& nutzer;
};

// The serial link as one piece: the port, the record traffic with its
// receive loop, the port search and the connection check, with the idle
// timers they drive. Its modules reach each other through it.
class Leitung {
    // First, so that they are bound before any module is built.
    Plattform& plattform_;
    Empfangswaechter& waechter_;
    Leitungsnutzer& nutzer_;

public:
    explicit Leitung(const Leitungsanschluss& anschluss);
    ~Leitung();
    Leitung(const Leitung&) = delete;
    Leitung& operator=(const Leitung&) = delete;

    Plattform& plattform() { return plattform_; }
    Empfangswaechter& empfangswaechter() { return waechter_; }
    Leitungsnutzer& nutzer() { return nutzer_; }

    // The link's share of the window's start-up: no port open, the
    // bookkeeping zeroed, the port box holding "OFFLINE" and the ports the
    // search finds, the receive loop stopped, "OFFLINE" chosen.
    void Starten();

    void Msg_PortNichtGeoeffnet();
    void Msg_KeineAntwort();

    // The protocol log and the port box belong to the window; the link
    // writes into them.
    Memo& Protokoll;
    ComboBox& ComboBoxPort;

    IdleTimer IdleTimer_Rx;
    IdleTimer IdleTimer_Ack;
    IdleTimer IdleTimer_AckNrChk;
    // One-shot: the reaction to a lost device, out of the read or write
    // that found it.
    IdleTimer IdleTimer_Verbindungsverlust;

    Portzugriff Port;
    Datensatzverkehr Verkehr;
    Schnittstellensuche Suche;
    Verbindungspruefung Verbindung;
};

} // namespace qxr
