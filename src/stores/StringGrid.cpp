/*
 * Keeps each row in one of three forms: strings of its own, texts the source works out on request,
 * or empty without strings. Cells looks for them in that order, and a write that changes a source
 * row's text turns it into a row of its own. Changes are reported per cell or as (-1, -1) for the
 * grid; an open update folds them into one (-1, -1).
 */
#include "stores/StringGrid.h"

namespace qxr {

StringGrid::StringGrid(int spalten, int zeilen)
    : spalten_(spalten > 0 ? spalten : 0), zeilen_(zeilen > 0 ? zeilen : 0),
      texte_(static_cast<size_t>(zeilen_)), ausQuelle_(static_cast<size_t>(zeilen_), false)
{
}

const std::string& StringGrid::Cells(int spalte, int zeile) const
{
    static const std::string leer;
    if (spalte < 0 || spalte >= spalten_ || zeile < 0 || zeile >= zeilen_)
        return leer;
    const size_t z = static_cast<size_t>(zeile);
    if (const auto& eigen = texte_[z])
        return eigen[static_cast<size_t>(spalte)];
    if (!ausQuelle_[z] || !quelle_)
        return leer;
    // The slots are used in turn, so the 65th request overwrites the text of the first. The index
    // moves on before the source is called, so a source that itself reads cells here gets other
    // slots.
    std::string& text = gerechnet_[naechster_];
    naechster_ = (naechster_ + 1) % kGerechnet;
    quelle_->Zelltext(spalte, zeile, text);
    return text;
}

std::string* StringGrid::eigeneZeile(int zeile)
{
    const size_t z = static_cast<size_t>(zeile);
    auto& eigen = texte_[z];
    if (!eigen) {
        eigen = std::make_unique<std::string[]>(static_cast<size_t>(spalten_));
        // All columns are copied, not just the one written, because a row with its own strings no
        // longer asks the source.
        if (ausQuelle_[z] && quelle_)
            for (int s = 0; s < spalten_; ++s)
                quelle_->Zelltext(s, zeile, eigen[static_cast<size_t>(s)]);
        ausQuelle_[z] = false;
    }
    return eigen.get();
}

void StringGrid::SetCells(int spalte, int zeile, std::string_view text)
{
    if (spalte < 0 || spalte >= spalten_ || zeile < 0 || zeile >= zeilen_)
        return;
    beschrieben_ = true;
    // Writing an equal text leaves a source row without strings and sends no notice, yet already
    // counts for Beschrieben.
    if (Cells(spalte, zeile) == text)
        return;
    eigeneZeile(zeile)[static_cast<size_t>(spalte)].assign(text);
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
    texte_.resize(static_cast<size_t>(zeilen_));
    ausQuelle_.resize(static_cast<size_t>(zeilen_), false);
    vieleGeaendert();
}

void StringGrid::ZeilenAusQuelle(const Zeilenquelle& quelle, int von, int bis)
{
    // Only the pointer is kept, so the source must outlive its use here. It is replaced even when
    // the range turns out empty, and rows taken earlier then ask the new source.
    quelle_ = &quelle;
    if (von < 0)
        von = 0;
    if (bis >= zeilen_)
        bis = zeilen_ - 1;
    if (von > bis)
        return;
    beschrieben_ = true;
    for (int r = von; r <= bis; ++r) {
        texte_[static_cast<size_t>(r)].reset();
        ausQuelle_[static_cast<size_t>(r)] = true;
    }
    vieleGeaendert();
}

void StringGrid::ZeilenLeeren(int ab)
{
    if (ab < 0)
        ab = 0;
    if (ab >= zeilen_)
        return;
    beschrieben_ = true;
    for (int r = ab; r < zeilen_; ++r) {
        texte_[static_cast<size_t>(r)].reset();
        ausQuelle_[static_cast<size_t>(r)] = false;
    }
    vieleGeaendert();
}

void StringGrid::vieleGeaendert()
{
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
