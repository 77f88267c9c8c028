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
    return QPen(PlotPainter::farbe(0x0000FF), 1);
}

Plotbild::Plotbild(int breite, int hoehe) : painter_(QGuiApplication::font())
{
    painter_.SeparatorFrom(QLocale());
    painter_.SetSize(breite, hoehe);
    painter_.SetBorderWidth(0);
    painter_.SetPlotPen(DiagrammStift());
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
        svg.setSize(maler.Size());
        svg.setViewBox(QRect(QPoint(0, 0), maler.Size()));
        svg.setTitle(QString::fromStdString(titel));
        QPainter p;
        if (!p.begin(&svg))
            return {};
        maler.PaintVector(p);
        p.end();
    }
    return daten.toStdString();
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
    const std::u8string name = pfad.filename().u8string();
    const std::string daten =
        *format == Bildformat::Png ? PngDaten(maler) : SvgDaten(maler, std::string(name.begin(), name.end()));
    if (daten.empty())
        return {false, "Bild konnte nicht erzeugt werden"};
    return DateiSchreiben(pfad, daten);
}

} // namespace qxr::render
