#pragma once

#include <QString>
#include <QStringList>

namespace qxr::ui {

// What the command line asks of the program. --help and --version are
// answered before Qt is started, so they need no display; the rest is
// read from the arguments Qt leaves once it has taken its own (-platform
// and the like).
struct Aufruf {
    enum class Art { Fenster, Hilfe, Version, Fehler };
    Art art = Art::Fenster;
    QString datei;  // to open in the window; empty for none
    QString fehler; // Art::Fehler: the reason, German
};

// Before QApplication: only --help, -h and --version are looked at.
Aufruf aufrufVorQt(int argc, char** argv);
// After QApplication, without the program's name: options left over are
// unknown, one file may be named.
Aufruf aufrufLesen(const QStringList& argumente);

QString hilfeText();
QString versionText();

// Which load item of the menu opens a file, by its extension: the
// component name of the item, empty for a kind the window cannot load.
QString ladeeintragFuer(const QString& datei);

} // namespace qxr::ui
