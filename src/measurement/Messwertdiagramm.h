#pragma once

namespace qxr {

// What the trip recording asks of the diagram on page "Diagramm", which
// draws the trip buffer. The diagram view implements it and registers with
// Terminal::Aufzeichnung.DiagrammAnbinden(); until one is registered the
// calls do nothing.
class Messwertdiagramm {
public:
    virtual ~Messwertdiagramm() = default;
    // "Messwert-Fenster loeschen": every layer cleared, scroll offset 0,
    // scroll bar maximum 0.
    virtual void Leeren() = 0;
    // A recording or a fetch ended: emptied, rebuilt from the buffer
    // (Button_DiaErstelle), scrolled to the end of the trip.
    virtual void Auffrischen() = 0;
    // A trip file was loaded: rebuilt from the buffer (Button_DiaErstelle)
    // and shown from the scroll bar's position (ScrollBar_DiagrammChange).
    virtual void Erstellen() = 0;
};

} // namespace qxr
