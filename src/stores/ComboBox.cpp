/*
 * Keeps items, their hints and the selected index in step and notifies geaendert once the new
 * state is stored, so a callback already reads the new values. The methods that change the lists
 * leave them equally long, and the index is -1 or a valid position.
 */
#include "stores/ComboBox.h"

#include <algorithm>

namespace qxr {

std::string ComboBox::Text() const
{
    if (index_ < 0 || index_ >= static_cast<int>(items_.size()))
        return {};
    return items_[static_cast<size_t>(index_)];
}

void ComboBox::Clear()
{
    items_.clear();
    hinweise_.clear();
    index_ = -1;
    geaendert.melden();
}

void ComboBox::Add(const std::string& item)
{
    items_.push_back(item);
    hinweise_.emplace_back();
    geaendert.melden();
}

bool ComboBox::Contains(const std::string& item) const
{
    return std::find(items_.begin(), items_.end(), item) != items_.end();
}

void ComboBox::SetItemIndex(int i)
{
    // An index out of range clears the selection instead of being ignored: with 3 items, 3 becomes
    // -1.
    if (i < -1 || i >= static_cast<int>(items_.size()))
        i = -1;
    if (i == index_)
        return;
    index_ = i;
    geaendert.melden();
}

void ComboBox::SetItems(std::vector<std::string> items, std::vector<std::string> hinweise, int index)
{
    // Done before the comparison, so that hints merely left out do not count as a change; surplus
    // hints are cut.
    hinweise.resize(items.size());
    if (index < -1 || index >= static_cast<int>(items.size()))
        index = -1;
    if (items == items_ && hinweise == hinweise_ && index == index_)
        return;
    items_ = std::move(items);
    hinweise_ = std::move(hinweise);
    index_ = index;
    geaendert.melden();
}

void ComboBox::SetHinweis(int i, const std::string& hinweis)
{
    if (i < 0 || i >= static_cast<int>(hinweise_.size()))
        return;
    hinweise_[static_cast<size_t>(i)] = hinweis;
    geaendert.melden();
}

std::string ComboBox::Hinweis(int i) const
{
    if (i < 0 || i >= static_cast<int>(hinweise_.size()))
        return {};
    return hinweise_[static_cast<size_t>(i)];
}

} // namespace qxr
