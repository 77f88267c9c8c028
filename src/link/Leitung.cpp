/*
 * Assembles the serial link from its timers and modules, brings it to its offline starting state
 * and passes its error messages to the program around it.
 */
#include "link/Leitung.h"

namespace qxr {

// The constructor of Verkehr already sets a callback on IdleTimer_Rx, so the timers must stay
// declared ahead of the modules.
Leitung::Leitung(const Leitungsanschluss& a)
    : plattform_(a.plattform), waechter_(a.empfangswaechter), nutzer_(a.nutzer), Protokoll(a.protokoll),
      ComboBoxPort(a.portBox), IdleTimer_Rx(a.scheduler, "IdleTimer_Rx"),
      IdleTimer_Ack(a.scheduler, "IdleTimer_Ack"), IdleTimer_AckNrChk(a.scheduler, "IdleTimer_AckNrChk"),
      IdleTimer_Verbindungsverlust(a.scheduler, "IdleTimer_Verbindungsverlust"), Port(*this), Verkehr(*this),
      Suche(*this), Verbindung(*this)
{
}

Leitung::~Leitung()
{
    // Members are destroyed in reverse order, modules before timers; a timer left running could
    // call into a module already gone.
    for (IdleTimer* t : {&IdleTimer_Rx, &IdleTimer_Ack, &IdleTimer_AckNrChk, &IdleTimer_Verbindungsverlust})
        t->stop();
}

void Leitung::Starten()
{
    Verkehr.BuchhaltungNullen();
    Port.Zuruecksetzen();

    ComboBoxPort.Clear();
    // Added before the search so that it takes index 0, the entry chosen at the end.
    ComboBoxPort.Add("OFFLINE");
    Suche.SchnittstellenSuche();

    Verkehr.IdleTimer_RxInit();

    ComboBoxPort.SetItemIndex(0);
    Port.ComboBoxPortChange();
}

void Leitung::Msg_PortNichtGeoeffnet()
{
    nutzer_.Meldung("Fehler", "Port nicht geoeffnet!");
}

void Leitung::Msg_KeineAntwort()
{
    nutzer_.Meldung("Fehler", "Keine Antwort vom Umrichter");
}

} // namespace qxr
