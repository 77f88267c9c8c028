#pragma once

#include "besuch/Besuchsakte.h"
#include "platform/Datei.h"

#include <filesystem>
#include <string>

namespace qxr::bericht {

// The service report of a visit folder as PDF, written with Qt's own PDF
// writer: the device, the changes of the visit, the parameter set now with
// the changed rows marked, the event logs with their texts and the trips
// as pictures (their tables beside them in the folder). Needs a
// QGuiApplication (the offscreen platform is enough) for the fonts.
std::string ServiceberichtPdf(const std::filesystem::path& ordner);
// Saved all or nothing like every file of the terminal; the reason in
// German (Windows-1252) when it failed.
DateiGeschrieben ServiceberichtSchreiben(const std::filesystem::path& ordner,
                                         const std::filesystem::path& pdf);

} // namespace qxr::bericht
