#include "stores/Memo.h"

namespace qxr {

const std::string& Memo::Zeile(int i) const
{
    static const std::string leer;
    if (i < 0 || i >= Count())
        return leer;
    return zeilen_[static_cast<size_t>(i)];
}

void Memo::Add(std::string_view zeile)
{
    zeilen_.emplace_back(zeile);
    melden(Aenderung::Angefuegt, Count() - 1);
}

void Memo::Clear()
{
    zeilen_.clear();
    melden(Aenderung::Neu, -1);
}

void Memo::SetLines(std::vector<std::string> zeilen)
{
    zeilen_ = std::move(zeilen);
    melden(Aenderung::Neu, -1);
}

void Memo::Put(int i, std::string_view zeile)
{
    if (i < 0 || i >= Count())
        return;
    zeilen_[static_cast<size_t>(i)] = std::string(zeile);
    melden(Aenderung::Zeile, i);
}

void Memo::Insert(int i, std::string_view zeile)
{
    if (i < 0 || i > Count())
        return;
    zeilen_.insert(zeilen_.begin() + i, std::string(zeile));
    melden(Aenderung::Neu, -1);
}

void Memo::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    zeilen_.erase(zeilen_.begin() + i);
    melden(Aenderung::Neu, -1);
}

std::string Memo::Text() const
{
    std::string text;
    size_t n = 0;
    for (const auto& z : zeilen_)
        n += z.size() + 2;
    text.reserve(n);
    for (const auto& z : zeilen_) {
        text += z;
        text += "\r\n";
    }
    return text;
}

void Memo::SetText(std::string_view text)
{
    std::vector<std::string> zeilen;
    size_t anfang = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            zeilen.emplace_back(text.substr(anfang, i - anfang));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            anfang = i + 1;
        }
        ++i;
    }
    if (anfang < text.size())
        zeilen.emplace_back(text.substr(anfang));
    SetLines(std::move(zeilen));
}

void Memo::EndUpdate()
{
    if (sperre_ > 0 && --sperre_ == 0 && verpasst_) {
        verpasst_ = false;
        geaendert.melden(Aenderung::Neu, -1);
    }
}

void Memo::melden(Aenderung art, int zeile)
{
    if (sperre_ > 0) {
        verpasst_ = true;
        return;
    }
    geaendert.melden(art, zeile);
}

} // namespace qxr
