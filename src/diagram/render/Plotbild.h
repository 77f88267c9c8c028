#pragma once

#include "diagram/Plotflaeche.h"
#include "diagram/render/PlotPainter.h"
#include "platform/Datei.h"

#include <QPen>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qxr::render {

// The pen of the diagram page's panel: the curves' style, blue, 1 pixel.
QPen DiagrammStift();

// The diagram page's plot panel without a window, at a size of its own: the
// diagram view draws into it as into the page's panel, and it renders the
// panel as a picture. Needs a QGuiApplication (the offscreen platform is
// enough) for the fonts; its font is the application's, as the page's
// panel has it.
class Plotbild : public Plotflaeche {
public:
    Plotbild(int breite, int hoehe);

    PlotPainter& Painter() { return painter_; }

    // Plotflaeche
    PlotModel& Modell() override { return painter_.Model(); }
    void AddValue(std::int16_t value, int layer) override { painter_.AddValue(value, layer); }
    void ClearData() override;
    void SetLock(bool locked) override { painter_.SetLock(locked); }
    void Paint() override { painter_.Redraw(); }
    std::int32_t Breite() const override { return painter_.Size().width(); }

private:
    PlotPainter painter_;
};

// A picture of the panel as it stands, in the format its name's extension
// says (".png", or ".svg" where the SVG module was built in; the case of
// the letters does not count).
enum class Bildformat { Png, Svg };
std::optional<Bildformat> BildformatAusName(const std::filesystem::path& pfad);
bool SvgVerfuegbar();

// The picture's bytes: PNG from the panel's own pixels, SVG as lines and
// texts replayed from the same layout. Empty when Qt could not encode it.
std::string PngDaten(const PlotPainter& maler);
std::string SvgDaten(PlotPainter& maler, const std::string& titel);

// Saved all or nothing like every file of the terminal; the reason in
// German (Windows-1252) when it failed.
DateiGeschrieben BildSpeichern(PlotPainter& maler, const std::filesystem::path& pfad);

} // namespace qxr::render
