#pragma once

#include "stores/Beobachter.h"

#include <string>
#include <vector>

namespace qxr {

// Items and selection of a drop-down list, held by the core.
class ComboBox {
public:
    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return index_; }
    // Text of the selected item; empty when none is selected.
    std::string Text() const;

    void Clear();
    void Add(const std::string& item);
    bool Contains(const std::string& item) const;
    void SetItemIndex(int i);
    // Every item, hint and the selection at once, with one notice; none
    // when nothing changes. Missing hints are empty.
    void SetItems(std::vector<std::string> items, std::vector<std::string> hinweise, int index);

    // Optional second text per item (the device path behind a port name).
    void SetHinweis(int i, const std::string& hinweis);
    std::string Hinweis(int i) const;

    Beobachter<> geaendert;

private:
    std::vector<std::string> items_;
    std::vector<std::string> hinweise_;
    int index_ = -1;
};

} // namespace qxr
