#pragma once

#include "stores/Beobachter.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

// Cuts a text into lines at CR LF, LF or CR, as it comes in portions (a
// file read piece by piece): a line or a CR LF cut by a portion's end is
// carried into the next. Memo::SetText cuts by the same rule.
class Zeilenteiler {
public:
    // Gets each line, without its line end; false stops the cutting.
    using Zeile = std::function<bool(std::string_view)>;

    // The lines the portion completes; false once zeile said stop.
    bool teil(std::string_view portion, const Zeile& zeile);
    // The end of the text: a last line without a line end.
    bool ende(const Zeile& zeile);

private:
    std::string rest_;    // the line begun, when a portion ended inside it
    bool nachCr_ = false; // the last portion ended with CR: an LF now ends nothing
};

// A whole text's lines, cut as Zeilenteiler cuts them.
std::vector<std::string> TextZeilen(std::string_view text);

// The lines of a memo, held by the core; the Qt view shows exactly these.
// Lines are bytes, one per character (Windows-1252), without line ends.
class Memo {
public:
    enum class Aenderung { Neu, Angefuegt, Zeile };

    const std::vector<std::string>& Lines() const { return zeilen_; }
    int Count() const { return static_cast<int>(zeilen_.size()); }
    const std::string& Zeile(int i) const;

    void Add(std::string_view zeile);
    void Clear();
    void SetLines(std::vector<std::string> zeilen);
    // Replaces line i (ignored when out of range).
    void Put(int i, std::string_view zeile);
    void Insert(int i, std::string_view zeile);
    void Delete(int i);

    // The whole text: every line followed by CR LF; an empty memo gives "".
    std::string Text() const;
    // Splits at CR LF, LF or CR; a line break at the end adds no line.
    void SetText(std::string_view text);

    // Suspends notifications; the last EndUpdate reports one change when
    // anything changed meanwhile.
    void BeginUpdate() { ++sperre_; }
    void EndUpdate();

    // (art, zeile): zeile is the index for Angefuegt and Zeile, -1 for Neu.
    Beobachter<Aenderung, int> geaendert;

private:
    void melden(Aenderung art, int zeile);

    std::vector<std::string> zeilen_;
    int sperre_ = 0;
    bool verpasst_ = false;
};

} // namespace qxr
