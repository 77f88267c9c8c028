/*
 * Keeps a tree of keys with their values in memory and answers lookups in it. Paths are brought to
 * one form by normalise() and then folded to lower case, so case and surplus backslashes make no
 * difference to a lookup. Writers pass through make(), which creates what is missing; readers pass
 * through find() and leave the tree as it was. keys_ is a flat list, and the tree shows in the
 * children names.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cctype>

namespace qxr {

namespace {

std::string fold(std::string_view s)
{
    std::string out(s);
    // tolower() is undefined for most negative values, hence the cast before bytes above 127 reach
    // it.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "\a\b" for "a\b", "\a\b\" and "\a\b"; "" for the root.
std::string normalise(std::string_view key)
{
    std::string out;
    size_t i = 0;
    while (i < key.size()) {
        while (i < key.size() && key[i] == '\\')
            ++i;
        size_t j = i;
        while (j < key.size() && key[j] != '\\')
            ++j;
        if (j > i) {
            out += '\\';
            out.append(key.substr(i, j - i));
        }
        i = j;
    }
    return out;
}

} // namespace

const MemoryRegistry::Key* MemoryRegistry::find(std::string_view key) const
{
    const std::string f = fold(normalise(key));
    for (const Key& k : keys_)
        if (k.folded == f)
            return &k;
    return nullptr;
}

// Returns the key, creating it and its missing ancestors. It calls itself for the parent first,
// then enters the new name among the parent's children: "\a\b" on an empty registry adds "", "\a"
// and "\a\b" in that order. The root has an empty path, which ends the recursion.
MemoryRegistry::Key& MemoryRegistry::make(std::string_view key)
{
    const std::string path = normalise(key);
    const std::string f = fold(path);
    for (Key& k : keys_)
        if (k.folded == f)
            return k;
    if (!path.empty()) {
        const size_t cut = path.rfind('\\');
        const std::string parent = path.substr(0, cut);
        Key& p = make(parent);
        p.children.push_back(path.substr(cut + 1));
    }
    keys_.push_back({path, f, {}, {}});
    return keys_.back();
}

void MemoryRegistry::addKey(std::string_view key)
{
    make(key);
}

void MemoryRegistry::set(std::string_view key, Value v)
{
    Key& k = make(key);
    const std::string f = fold(v.name);
    for (Value& old : k.values)
        if (fold(old.name) == f) {
            // The whole value is replaced, type and spelling of the name included, but keeps its
            // place in the order.
            old = std::move(v);
            return;
        }
    k.values.push_back(std::move(v));
}

void MemoryRegistry::setString(std::string_view key, std::string_view name, std::string_view data)
{
    set(key, {std::string(name), ValueType::String, std::string(data), {}});
}

void MemoryRegistry::setBinary(std::string_view key, std::string_view name, std::vector<uint8_t> data)
{
    set(key, {std::string(name), ValueType::Binary, {}, std::move(data)});
}

void MemoryRegistry::setNumber(std::string_view key, std::string_view name, uint32_t data)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(4);
    // Low byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(data >> (8 * i)));
    set(key, {std::string(name), ValueType::Number, {}, std::move(bytes)});
}

bool MemoryRegistry::openKey(std::string_view key) const
{
    return find(key) != nullptr;
}

std::vector<std::string> MemoryRegistry::valueNames(std::string_view key) const
{
    // An unknown key gives the same empty list as a key without values; openKey() tells them
    // apart.
    std::vector<std::string> names;
    if (const Key* k = find(key))
        for (const Value& v : k->values)
            names.push_back(v.name);
    return names;
}

std::vector<std::string> MemoryRegistry::subKeyNames(std::string_view key) const
{
    if (const Key* k = find(key))
        return k->children;
    return {};
}

const MemoryRegistry::Value* MemoryRegistry::findValue(std::string_view key, std::string_view name) const
{
    const Key* k = find(key);
    if (!k)
        return nullptr;
    const std::string f = fold(name);
    for (const Value& v : k->values)
        if (fold(v.name) == f)
            return &v;
    return nullptr;
}

std::optional<Registry::ValueType> MemoryRegistry::valueType(std::string_view key,
                                                             std::string_view name) const
{
    if (const Value* v = findValue(key, name))
        return v->type;
    return std::nullopt;
}

std::optional<std::string> MemoryRegistry::readString(std::string_view key, std::string_view name) const
{
    const Value* v = findValue(key, name);
    if (!v || v->type != ValueType::String)
        return std::nullopt;
    return v->text;
}

std::optional<std::vector<uint8_t>> MemoryRegistry::readBinary(std::string_view key,
                                                               std::string_view name) const
{
    const Value* v = findValue(key, name);
    // No conversion: a value written by setNumber() holds bytes too, yet gives nothing here.
    if (!v || v->type != ValueType::Binary)
        return std::nullopt;
    return v->bytes;
}

} // namespace qxr
