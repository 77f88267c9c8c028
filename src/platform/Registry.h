#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

// Read-only view of a hierarchical key/value store of the system's device
// configuration, under the local-machine root. Key paths start with a
// backslash and use it as separator ("\hardware\devicemap\serialcomm");
// key and value names compare without regard to case.
class Registry {
public:
    enum class ValueType { String, Binary, Number };

    virtual ~Registry() = default;

    // Whether the key can be opened for reading.
    virtual bool openKey(std::string_view key) const = 0;
    // Value and sub-key names in the order the store lists them; empty when
    // the key cannot be opened.
    virtual std::vector<std::string> valueNames(std::string_view key) const = 0;
    virtual std::vector<std::string> subKeyNames(std::string_view key) const = 0;
    virtual std::optional<ValueType> valueType(std::string_view key, std::string_view name) const = 0;
    // The data of a value of that type; nothing when the value is missing or
    // of another type.
    virtual std::optional<std::string> readString(std::string_view key, std::string_view name) const = 0;
    virtual std::optional<std::vector<uint8_t>> readBinary(std::string_view key,
                                                           std::string_view name) const = 0;
};

// A registry held in memory: the device map of platforms without a system
// registry, and a fake one for tests.
class MemoryRegistry : public Registry {
public:
    // Creates the key and its parents (no effect when it exists).
    void addKey(std::string_view key);
    // Sets a value, creating the key; a value of the same name is replaced
    // in place.
    void setString(std::string_view key, std::string_view name, std::string_view data);
    void setBinary(std::string_view key, std::string_view name, std::vector<uint8_t> data);
    void setNumber(std::string_view key, std::string_view name, uint32_t data);
    void clear() { keys_.clear(); }

    bool openKey(std::string_view key) const override;
    std::vector<std::string> valueNames(std::string_view key) const override;
    std::vector<std::string> subKeyNames(std::string_view key) const override;
    std::optional<ValueType> valueType(std::string_view key, std::string_view name) const override;
    std::optional<std::string> readString(std::string_view key, std::string_view name) const override;
    std::optional<std::vector<uint8_t>> readBinary(std::string_view key,
                                                   std::string_view name) const override;

private:
    struct Value {
        std::string name;
        ValueType type;
        std::string text;
        std::vector<uint8_t> bytes;
    };
    struct Key {
        std::string path;   // normalised, as first written
        std::string folded; // lower case, for lookup
        std::vector<Value> values;
        std::vector<std::string> children;
    };

    const Key* find(std::string_view key) const;
    Key& make(std::string_view key);
    const Value* findValue(std::string_view key, std::string_view name) const;
    void set(std::string_view key, Value v);

    std::vector<Key> keys_;
};

} // namespace qxr
