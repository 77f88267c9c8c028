/*
 * Stores a memo's lines and reports changes through melden, which holds them back while an update
 * is open. A whole text goes from SetText through TextZeilen to a Zeilenteiler, whose lines then
 * replace the old ones in one step. The cutter can also be fed piece by piece: call teil for each
 * portion in order, then ende once for a last line without a line end.
 */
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
    // An i equal to Count() appends. The notice is Neu because the lines behind i change their
    // index.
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

// Fed "ab\r" and then "\ncd", the first call hands out "ab" and sets nachCr_; the second skips the
// LF and keeps "cd" in rest_ until a line end or ende follows. An empty portion leaves nachCr_ as
// it is.
bool Zeilenteiler::teil(std::string_view portion, const Zeile& zeile)
{
    size_t anfang = 0;
    if (nachCr_ && !portion.empty()) {
        nachCr_ = false;
        if (portion.front() == '\n')
            anfang = 1; // the LF of a CR LF cut between two portions
    }
    for (size_t i = anfang; i < portion.size(); ++i) {
        const char c = portion[i];
        if (c != '\r' && c != '\n')
            continue;
        std::string_view z = portion.substr(anfang, i - anfang);
        if (!rest_.empty()) {
            rest_ += z;
            z = rest_;
        }
        // z may point into rest_ or the portion, so rest_ is cleared only after the call, and a
        // callback that keeps the line must copy it.
        const bool weiter = zeile(z);
        rest_.clear();
        if (c == '\r') {
            if (i + 1 < portion.size()) {
                if (portion[i + 1] == '\n')
                    ++i;
            } else {
                nachCr_ = true;
            }
        }
        anfang = i + 1;
        // After a stop, what follows this line in the portion is dropped, not carried over.
        if (!weiter)
            return false;
    }
    rest_.append(portion.substr(anfang));
    return true;
}

bool Zeilenteiler::ende(const Zeile& zeile)
{
    nachCr_ = false;
    if (rest_.empty())
        return true;
    const std::string letzte = std::move(rest_);
    rest_.clear();
    return zeile(letzte);
}

std::vector<std::string> TextZeilen(std::string_view text)
{
    std::vector<std::string> zeilen;
    const Zeilenteiler::Zeile neu = [&](std::string_view z) {
        zeilen.emplace_back(z);
        return true;
    };
    Zeilenteiler teiler;
    teiler.teil(text, neu);
    teiler.ende(neu);
    return zeilen;
}

void Memo::SetText(std::string_view text)
{
    SetLines(TextZeilen(text));
}

void Memo::EndUpdate()
{
    // Nested updates count down to the outermost one; a surplus EndUpdate does nothing.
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
