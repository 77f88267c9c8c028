#pragma once

#include "platform/Registry.h"

namespace qxr {

// The Windows registry under HKEY_LOCAL_MACHINE, every key opened for
// reading only and closed again at once. Names and texts come and go as
// Windows-1252 bytes, like every text of the core; a character without such
// a byte becomes "?". String values are REG_SZ and REG_EXPAND_SZ (not
// expanded), numbers REG_DWORD; other types count as missing.
class Win32Registry : public Registry {
public:
    bool openKey(std::string_view key) const override;
    std::vector<std::string> valueNames(std::string_view key) const override;
    std::vector<std::string> subKeyNames(std::string_view key) const override;
    std::optional<ValueType> valueType(std::string_view key, std::string_view name) const override;
    std::optional<std::string> readString(std::string_view key, std::string_view name) const override;
    std::optional<std::vector<uint8_t>> readBinary(std::string_view key,
                                                   std::string_view name) const override;
};

} // namespace qxr
