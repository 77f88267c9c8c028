#pragma once

#include "measurement/Messwertdiagramm.h"
#include "stores/Beobachter.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

class Plotflaeche;
class Terminal;

// ScrollBar_Diagramm, one unit a pixel: Max is the pixel width of the whole
// trip in the current view, PageSize the width of the plot area. The
// position stays within 0 .. Max - PageSize (0 when the trip is shorter).
class Bildlaufleiste {
public:
    std::int32_t Max() const { return max_; }
    std::int32_t PageSize() const { return pageSize_; }
    std::int32_t Position() const { return position_; }
    void SetMax(std::int32_t v);
    void SetPageSize(std::int32_t v);
    void SetPosition(std::int32_t v);
    // The largest position.
    std::int32_t Ende() const;

private:
    std::int32_t max_ = 0;
    std::int32_t pageSize_ = 0;
    std::int32_t position_ = 0;
};

// The controls of Panel_DiaSel as the user leaves them.
struct Messwertauswahl {
    // Check boxes v_Ref, v_Ist, I_Mot, U_Mot, U_Netz, U_ZK (panel order).
    static constexpr std::array<int, 6> kKanalEbenen = {4, 5, 3, 2, 0, 1};
    // Scale boxes, the six above, then Opt1 and Opt2.
    static constexpr std::array<int, 8> kSkalaEbenen = {4, 5, 3, 2, 0, 1, 6, 7};

    std::array<bool, 6> Kanal{};
    int KOpt1 = 0, KOpt2 = 0;     // item of ComboBox_KOpt1/2
    int BitSel1 = 0, BitSel2 = 0; // item of ComboBox_BitSel1/2
    std::array<int, 8> SkalaIndex{};
    std::array<std::string, 8> SkalaText;
};

// The page "Diagramm": the trip buffer drawn over time on the plot panel,
// the scroll bar, X x 2, the selection panel, the double click that opens a
// record and the colour scheme of TForm6. Every rule lives here; the Qt
// page binds its plot panel and mirrors the scroll bar and the toggle.
class Diagrammansicht : public Messwertdiagramm {
public:
    explicit Diagrammansicht(Terminal& t);
    ~Diagrammansicht() override;
    Diagrammansicht(const Diagrammansicht&) = delete;
    Diagrammansicht& operator=(const Diagrammansicht&) = delete;

    // The plot panel; without one every operation does nothing.
    void PlotAnbinden(Plotflaeche* plot) { plot_ = plot; }
    Plotflaeche* Plot() const { return plot_; }

    // Set-up at start: scroll bar, plot properties and the 18 layers.
    void Einrichten();
    // The main window was resized (the plot panel follows it).
    void OnResize();

    // Fills the layers from the trip buffer.
    void Button_DiaErstelle();
    // XOffset from the scroll bar's position, then a full redraw.
    void ScrollBar_DiagrammChange();
    void ToggleBox_DiaX2Change(bool gedrueckt);
    // Opening the selection panel: its controls from the layers; the
    // selection and the offset are remembered.
    Messwertauswahl Button_DiaSelClick();
    // The selection as the plot holds it, without remembering anything.
    Messwertauswahl Auswahl() const;
    void Button_DiaSelOKClick(const Messwertauswahl& auswahl);
    // a: pixels right of the plot area's left edge.
    void DiagrammDblClick(std::int32_t a);
    // TForm6 "Diagramm-Konfiguration": colour scheme and digital signals.
    void MenuItem_MessdatenKonfClick();

    // "Diagramm als Bild speichern": file name, size, then the picture.
    void MenuItem_DiagrammBildSpeichernClick();
    // Draws what the page's panel shows onto another surface of its own
    // size: the same settings, samples and section of the trip, the time
    // axis spanning that surface's plot area.
    void AufFlaecheUebertragen(Plotflaeche& ziel) const;

    // Cursor ------------------------------------------------------------------
    // The record under pixel a right of the plot area's left edge; 0 when
    // no record lies there (as for the double click).
    std::int32_t SatzBeiPixel(std::int32_t a) const;
    // The pixel (right of the plot area's left edge) where record satz is
    // drawn; negative when it lies left of the view.
    std::int32_t PixelVonSatz(std::int32_t satz) const;
    // One record further (schritt +1) or back (-1) from satz, within the
    // trip; the view scrolls so that the record stays in sight. 0 when the
    // trip is empty.
    std::int32_t CursorSchritt(std::int32_t satz, int schritt);
    // What the cursor shows for record satz: "Satz 12", "t = 0,22 s", then
    // one line per shown curve ("v_Ref: 1,23 m/s") and per shown digital
    // signal ("Freigabe: 1"). Empty when satz holds no record.
    std::vector<std::string> CursorAblesung(std::int32_t satz) const;

    // Layer names for a channel or bit item.
    static std::string DiaKanalName(int index);
    static std::string DiaBitName(int index);
    // A scale box's text as a number; what is not an integer gives 0.
    static std::int16_t SkalaWert(std::string_view text);

    // Messwertdiagramm
    void Leeren() override;
    void Auffrischen() override;
    void Erstellen() override;

    Bildlaufleiste ScrollBar_Diagramm;
    bool ToggleBox_DiaX2 = false;
    // Sources of layers 6..9 and XOffset when the selection panel opened.
    std::array<std::int16_t, 4> DiaAuswahlAlt{};
    std::int32_t DiaOffsetAlt = 0;

    // The program changed the scroll bar or the toggle; the view follows.
    Beobachter<> geaendert;

private:
    // Pixels one record takes in the current view.
    std::int32_t pixelJeSatz() const { return ToggleBox_DiaX2 ? 2 : 1; }
    void zeitachse();

    Terminal& t_;
    Plotflaeche* plot_ = nullptr;
};

} // namespace qxr
