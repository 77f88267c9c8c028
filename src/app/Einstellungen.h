#pragma once

#include "app/Netzschnittstellen.h"
#include "app/QtDialoge.h"
#include "diagram/Diagrammansicht.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class QLineEdit;

namespace qxr {
class Terminal;
}

namespace qxr::ui {

class TForm1;

// What the terminal remembers between runs, in an INI file in the user's
// configuration folder: the port last chosen, the folder last used for
// each kind of file (and for automatic trip files), the main window's
// place and size, the diagram's channel selection and the ports on device
// servers the user added. A file that cannot
// be read, or a value that does not make sense, counts as not there: the
// window starts as it always did. No item of the window changes meaning.
class Einstellungen : public QObject, public Ordnergedaechtnis {
public:
    // Reads the file at once.
    explicit Einstellungen(QString datei, QObject* parent = nullptr);

    // <config>/qxr-terminal/qxr-terminal.ini, beside the port links.
    static QString standardDatei();
    const QString& datei() const { return datei_; }
    // The file was there but could not be read as settings.
    bool verworfen() const { return verworfen_; }

    // Before the window is shown: its place and size, the diagram's
    // selection, the folder of automatic trip files. From then on the
    // user's port choices are followed, and closing the window saves.
    void binden(TForm1& fenster, Terminal& kern, QLineEdit* fahrtenOrdner);
    // Once the window is up: chooses the remembered port as the user
    // would, when the port box lists it; otherwise nothing happens.
    void portWaehlen();
    // Writes what the window holds now; the file is written anew.
    void speichern();

    // Ordnergedaechtnis
    QString ordner(const QString& art) const override;
    void ordnerMerken(const QString& art, const QString& ordner) override;

    const QString& port() const { return port_; }
    // As read (unchecked: the platform takes what names a network port).
    const std::vector<Netzschnittstelle>& netzschnittstellen() const { return netz_; }
    void netzschnittstellenMerken(std::vector<Netzschnittstelle> liste) { netz_ = std::move(liste); }

protected:
    bool eventFilter(QObject* objekt, QEvent* e) override;

private:
    void lesen();

    QString datei_;
    bool verworfen_ = false;
    QString port_;
    QMap<QString, QString> ordner_;
    QString fahrtenOrdner_;
    QByteArray geometrie_;
    std::optional<Messwertauswahl> auswahl_;
    std::vector<Netzschnittstelle> netz_;

    TForm1* fenster_ = nullptr;
    Terminal* kern_ = nullptr;
    QLineEdit* fahrtenOrdnerFeld_ = nullptr;
};

} // namespace qxr::ui
