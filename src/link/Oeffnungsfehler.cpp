/*
 * Turns the reason an open failed into German text: a sentence for the message window and a short
 * line for the protocol log. Both functions choose by the failure's reason, work in its detail
 * when there is one, and keep no state.
 */
#include "link/Oeffnungsfehler.h"

namespace qxr {

namespace {
// "geöffnet"; the split keeps the hexadecimal escape from taking the "ff".
constexpr const char* kNichtGeoeffnet = " konnte nicht ge\xF6"
                                        "ffnet werden";
} // namespace

std::string OeffnungsfehlerMeldung(std::string_view port, const OpenFailure& fehler)
{
    // The message window holds about four short lines.
    const std::string p(port);
    const std::string& d = fehler.detail;
    switch (fehler.reason) {
    case OpenFailure::Reason::NoPermission:
        if (d.empty())
            return "Keine Berechtigung f\xFCr " + p +
                   ". Der Benutzer braucht Lese- und Schreibrecht auf das Ger\xE4t.";
        // The escapes are Windows-1252 bytes, here the German quotation marks around the group
        // name; the text is not UTF-8.
        return "Keine Berechtigung f\xFCr " + p + ". Der Benutzer muss zur Gruppe \x84" + d +
               "\x93 geh\xF6ren und sich danach neu anmelden.";
    case OpenFailure::Reason::InUse:
        if (d.empty())
            return p + " wird von einem anderen Programm benutzt.";
        return p + " wird von einem anderen Programm benutzt: " + d + ".";
    case OpenFailure::Reason::Gone:
        return "Das Ger\xE4t von " + p + " ist nicht vorhanden (Adapter abgezogen?).";
    case OpenFailure::Reason::None:
    case OpenFailure::Reason::Unknown:
        break;
    }
    // None and Unknown end here, so the user gets a sentence even without a known reason.
    if (d.empty())
        return p + kNichtGeoeffnet + ".";
    return p + kNichtGeoeffnet + ": " + d + ".";
}

std::string OeffnungsfehlerZeile(std::string_view port, const OpenFailure& fehler)
{
    const std::string p(port);
    const std::string& d = fehler.detail;
    switch (fehler.reason) {
    case OpenFailure::Reason::NoPermission:
        return d.empty() ? "14:keine Berechtigung: " + p : "14:keine Berechtigung, Gruppe " + d + ": " + p;
    case OpenFailure::Reason::InUse:
        return d.empty() ? "14:belegt: " + p : "14:belegt von " + d + ": " + p;
    case OpenFailure::Reason::Gone:
        return "14:Geraet fehlt: " + p;
    // Without a detail the line stays empty, and the port search then adds nothing to its trace.
    case OpenFailure::Reason::Unknown:
        return d.empty() ? std::string() : "14:" + d + ": " + p;
    case OpenFailure::Reason::None:
        break;
    }
    return {};
}

} // namespace qxr
