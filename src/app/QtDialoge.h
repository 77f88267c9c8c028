#pragma once

#include "terminal/Oberflaeche.h"

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace qxr::ui {

// Where the dialogs of one kind of file were last left, kept between runs
// (Einstellungen). art is the extension of the filter's first pattern
// ("qxp", "qxw", "qxe", "ap", "csv", "png").
class Ordnergedaechtnis {
public:
    virtual ~Ordnergedaechtnis() = default;
    // Empty when none is known.
    virtual QString ordner(const QString& art) const = 0;
    virtual void ordnerMerken(const QString& art, const QString& ordner) = 0;
};

// The open and save dialogs (OpenDialog1, SaveDialog1): Qt's own file
// dialog rather than the desktop's, because a native dialog may check for
// an existing file before the default extension is added. The overwrite
// question is asked here, after the extension is on the name.
class QtDialoge : public Dateidialoge {
public:
    explicit QtDialoge(QWidget* eltern) : eltern_(eltern) {}

    // Without one the dialogs open where the process runs, as they always did.
    void gedaechtnisSetzen(Ordnergedaechtnis* g) { gedaechtnis_ = g; }

    std::optional<std::filesystem::path> DateiOeffnen(std::string_view titel, std::string_view filter,
                                                      std::string_view vorschlag,
                                                      std::string_view endung) override;
    std::optional<std::filesystem::path> DateiSpeichern(std::string_view titel, std::string_view filter,
                                                        std::string_view vorschlag,
                                                        std::string_view endung) override;

private:
    // The folder of this kind before the dialog opens; the folder of the
    // chosen file after.
    void ordnerVorher(QFileDialog& d, std::string_view filter) const;
    void ordnerNachher(std::string_view filter, const QString& datei);

    QWidget* eltern_;
    Ordnergedaechtnis* gedaechtnis_ = nullptr;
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

// The kind of file a filter stands for: the extension of its first
// pattern, "qxp" for "qxp; qxm|*.qxp; *.qxm|(alle)|*.*"; empty for none.
QString dateiArt(std::string_view filter);

// "Datei existiert bereits ... ersetzen?"; true for yes.
bool ersetzenFragen(QWidget* eltern, const QString& titel, const QString& datei);

} // namespace qxr::ui
