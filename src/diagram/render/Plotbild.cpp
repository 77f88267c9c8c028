/*
 * Runs a plot painter without a window and turns its picture into PNG or SVG bytes. BildSpeichern
 * picks the format from the file name, renders completely in memory and hands the bytes to the
 * file writer only if there are any. PNG takes the pixels last shown, while SVG replays the model.
 */
#include "diagram/render/Plotbild.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>

#ifdef QXR_RENDER_SVG
#include <QSvgGenerator>
#endif

#include <cctype>

namespace qxr::render {

QPen DiagrammStift()
{
    // farbe reads the low byte as red, so this pen is QColor(255, 0, 0). For curves stift() sets
    // colour, width, cap and join anew, and the style is what carries over.
    return QPen(PlotPainter::farbe(0x0000FF), 1);
}

Plotbild::Plotbild(int breite, int hoehe) : painter_(QGuiApplication::font())
{
    painter_.SeparatorFrom(QLocale());
    painter_.SetSize(breite, hoehe);
    painter_.SetBorderWidth(0);
    painter_.SetPlotPen(DiagrammStift());
    // Settings come first, so the images exist from construction on and already match them.
    painter_.Redraw();
}

void Plotbild::ClearData()
{
    painter_.Model().ClearData();
    painter_.Redraw();
}

std::optional<Bildformat> BildformatAusName(const std::filesystem::path& pfad)
{
    std::string endung = pfad.extension().string();
    // tolower is undefined for negative char values, hence the cast. "Bild.PNG" counts as PNG; a
    // file named just ".png" has no extension and gives nullopt.
    for (char& c : endung)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (endung == ".png")
        return Bildformat::Png;
    if (endung == ".svg")
        return Bildformat::Svg;
    return std::nullopt;
}

bool SvgVerfuegbar()
{
#ifdef QXR_RENDER_SVG
    return true;
#else
    return false;
#endif
}

std::string PngDaten(const PlotPainter& maler)
{
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    if (!maler.Picture().save(&puffer, "PNG"))
        return {};
    return daten.toStdString();
}

std::string SvgDaten([[maybe_unused]] PlotPainter& maler, [[maybe_unused]] const std::string& titel)
{
#ifdef QXR_RENDER_SVG
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&puffer);
        // One pixel of the panel is one CSS pixel (1/96 in).
        svg.setResolution(96);
        svg.setSize(maler.Size());
        svg.setViewBox(QRect(QPoint(0, 0), maler.Size()));
        svg.setTitle(QString::fromStdString(titel));
        QPainter p;
        if (!p.begin(&svg))
            return {};
        maler.PaintVector(p);
        // Ending the painter writes the document into the buffer, so this must happen before daten
        // is read.
        p.end();
    }
    // Lines on whole pixels as the panel draws them, not smoothed over two.
    std::string text = daten.toStdString();
    const std::size_t svgAnfang = text.find("<svg ");
    // Inserted right behind the five characters of "<svg ", as the first attribute of the root
    // element, from which the shapes inherit it.
    if (svgAnfang != std::string::npos)
        text.insert(svgAnfang + 5, "shape-rendering=\"crispEdges\" ");
    return text;
#else
    return {};
#endif
}

DateiGeschrieben BildSpeichern(PlotPainter& maler, const std::filesystem::path& pfad)
{
    const auto format = BildformatAusName(pfad);
    if (!format || (*format == Bildformat::Svg && !SvgVerfuegbar()))
        return {false, "Unbekanntes Bildformat (erlaubt: " +
                           std::string(SvgVerfuegbar() ? ".png, .svg" : ".png") + ")"};
    // u8string yields char8_t in C++20, so the bytes are copied one by one into the UTF-8 title.
    const std::u8string name = pfad.filename().u8string();
    const std::string daten =
        *format == Bildformat::Png ? PngDaten(maler) : SvgDaten(maler, std::string(name.begin(), name.end()));
    // Leaves before the file is touched.
    if (daten.empty())
        return {false, "Bild konnte nicht erzeugt werden"};
    return DateiSchreiben(pfad, daten);
}

} // namespace qxr::render
