#pragma once

#include "terminal/Oberflaeche.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace qxr::ui {

// The open and save dialogs (OpenDialog1, SaveDialog1): Qt's own file
// dialog rather than the desktop's, because a native dialog may check for
// an existing file before the default extension is added. The overwrite
// question is asked here, after the extension is on the name.
class QtDialoge : public Dateidialoge {
public:
    explicit QtDialoge(QWidget* eltern) : eltern_(eltern) {}

    std::optional<std::filesystem::path> DateiOeffnen(std::string_view titel, std::string_view filter,
                                                      std::string_view vorschlag,
                                                      std::string_view endung) override;
    std::optional<std::filesystem::path> DateiSpeichern(std::string_view titel, std::string_view filter,
                                                        std::string_view vorschlag,
                                                        std::string_view endung) override;

private:
    QWidget* eltern_;
};

// The question before a risky step: a message box with "Ja" and "Nein",
// "Nein" the default (Enter and Escape both decline).
class QtRueckfrage : public Rueckfrage {
public:
    explicit QtRueckfrage(QWidget* eltern) : eltern_(eltern) {}
    bool JaNeinFragen(std::string_view titel, std::string_view text) override;

private:
    QWidget* eltern_;
};

// The window's filter "text|pattern; pattern|text|pattern" as Qt's name
// filters "text (pattern pattern)"; "*.*" stands for every file, also those
// without an extension.
QStringList qtNamensfilter(std::string_view filter);

// "Datei existiert bereits ... ersetzen?"; true for yes.
bool ersetzenFragen(QWidget* eltern, const QString& titel, const QString& datei);

} // namespace qxr::ui
