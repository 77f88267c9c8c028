#include "stores/StringGrid.h"

namespace qxr {

StringGrid::StringGrid(int spalten, int zeilen)
    : spalten_(spalten > 0 ? spalten : 0), zeilen_(zeilen > 0 ? zeilen : 0),
      zellen_(static_cast<size_t>(spalten_) * static_cast<size_t>(zeilen_))
{
}

const std::string& StringGrid::Cells(int spalte, int zeile) const
{
    static const std::string leer;
    if (spalte < 0 || spalte >= spalten_ || zeile < 0 || zeile >= zeilen_)
        return leer;
    return zellen_[index(spalte, zeile)];
}

void StringGrid::SetCells(int spalte, int zeile, std::string_view text)
{
    if (spalte < 0 || spalte >= spalten_ || zeile < 0 || zeile >= zeilen_)
        return;
    beschrieben_ = true;
    std::string& zelle = zellen_[index(spalte, zeile)];
    if (zelle == text)
        return;
    zelle.assign(text);
    if (sperre_ > 0)
        verpasst_ = true;
    else
        geaendert.melden(spalte, zeile);
}

void StringGrid::SetRowCount(int zeilen)
{
    if (zeilen < 0)
        zeilen = 0;
    if (zeilen == zeilen_)
        return;
    zeilen_ = zeilen;
    zellen_.resize(static_cast<size_t>(spalten_) * static_cast<size_t>(zeilen_));
    if (sperre_ > 0)
        verpasst_ = true;
    else
        geaendert.melden(-1, -1);
}

void StringGrid::EndUpdate()
{
    if (sperre_ > 0 && --sperre_ == 0 && verpasst_) {
        verpasst_ = false;
        geaendert.melden(-1, -1);
    }
}

} // namespace qxr
