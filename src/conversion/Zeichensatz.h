#pragma once

#include <string>
#include <string_view>

namespace qxr {

// Texts in the core are bytes, one per character, in Windows-1252 (files
// and the inverter's texts are stored so). The views convert at the edge.

std::string cp1252NachUtf8(std::string_view bytes);
// Characters without a Windows-1252 byte become '?'.
std::string utf8NachCp1252(std::string_view utf8);

// The text without the blanks that fill its slot (names and units of the
// inverter are blank-filled to their width).
std::string_view OhneBlanksAmEnde(std::string_view text);

} // namespace qxr
