#pragma once

#include <string>
#include <string_view>

namespace qxr {

// What the core asks of the message and progress window (TForm2). It never
// waits for the user: every call returns at once.
class Meldungsfenster {
public:
    virtual ~Meldungsfenster() = default;
    // Title and text; the text replaces a progress bar or an earlier message.
    virtual void Meldung(std::string_view titel, std::string_view text) = 0;
    // Progress bar at 0 with the given title, in place of the text.
    virtual void ProzessMsgIni(std::string_view titel) = 0;
    virtual void ProzessMsgAkt(int position) = 0;
};

// What the core asks of the main window (TForm1).
class Hauptfenster {
public:
    virtual ~Hauptfenster() = default;
    // Brings page n to the front unless it already is.
    virtual void TabControl1ChangeAuto(int seite) = 0;
    // Enables or disables the whole "Initialisierung" menu.
    virtual void MenuInitFreigeben(bool frei) = 0;
    virtual void SetCaption(std::string_view text) = 0;
};

} // namespace qxr
