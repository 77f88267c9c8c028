/*
 * Sorts the command line into help, version, error or window, and supplies the texts and the menu
 * item that go with it. The two readers each fill a fresh Aufruf, which stays a request for the
 * window with no file unless an argument says otherwise.
 */
#include "app/Kommandozeile.h"

#include "terminal/Terminal.h"

#include <QFileInfo>
#include <cstring>

namespace qxr::ui {

Aufruf aufrufVorQt(int argc, char** argv)
{
    Aufruf a;
    // The scan goes on to the last argument because help wins over version wherever it stands:
    // "--version --help" gives Hilfe.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            a.art = Aufruf::Art::Hilfe;
        else if (std::strcmp(argv[i], "--version") == 0 && a.art != Aufruf::Art::Hilfe)
            a.art = Aufruf::Art::Version;
    }
    return a;
}

Aufruf aufrufLesen(const QStringList& argumente)
{
    Aufruf a;
    for (const QString& arg : argumente) {
        // A lone "-" counts as a file name, not as an option. The first bad argument ends the
        // reading, so fehler names that one; a file read before it stays in datei.
        if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            a.art = Aufruf::Art::Fehler;
            a.fehler = QStringLiteral("Unbekannte Option: %1").arg(arg);
            return a;
        }
        if (!a.datei.isEmpty()) {
            a.art = Aufruf::Art::Fehler;
            a.fehler = QStringLiteral("Nur eine Datei kann geoeffnet werden: %1").arg(arg);
            return a;
        }
        a.datei = arg;
    }
    return a;
}

QString hilfeText()
{
    return QStringLiteral("Aufruf: qxr-terminal [DATEI]\n"
                          "\n"
                          "Service-Terminal fuer den Frequenzumrichter eines Aufzugs.\n"
                          "\n"
                          "  DATEI        oeffnet die Datei so wie das Menue:\n"
                          "                 .qxp, .qxm  \"Datei\" -> \"Parameter aus Datei lesen\"\n"
                          "                 .qxw        \"Messwerte\" -> \"Messwerte aus Datei laden\"\n"
                          "                 .qxe        \"Ereignislog\" -> \"Ereignislog-Datei laden\"\n"
                          "  -h, --help   diese Hilfe\n"
                          "  --version    die Version des Bedienprogramms\n"
                          "\n"
                          "Dazu die Optionen jedes Qt-Programms, z. B. -platform offscreen.\n"
                          "Das Handbuch steht im Programm unter \"Hilfe\" -> \"Handbuch\" (F1).\n"
                          "\n"
                          "Ende: 0 nach dem Schliessen des Fensters, 2 falscher Aufruf.\n");
}

QString versionText()
{
    // The length goes along with the pointer, so no closing zero is needed behind the text.
    return QStringLiteral("qxr-Terminal Version %1\n")
        .arg(QString::fromLatin1(kBedienprogrammVersion.data(),
                                 static_cast<qsizetype>(kBedienprogrammVersion.size())));
}

QString ladeeintragFuer(const QString& datei)
{
    // Only the part after the last dot counts, in capitals or not: "anlage.alt.QXP" gives the same
    // item as "anlage.qxp".
    const QString endung = QFileInfo(datei).suffix().toLower();
    if (endung == QLatin1String("qxp") || endung == QLatin1String("qxm"))
        return QStringLiteral("MenuItemParLesen");
    if (endung == QLatin1String("qxw"))
        return QStringLiteral("MenuItem_MesswerteLaden");
    if (endung == QLatin1String("qxe"))
        return QStringLiteral("EreignislogLaden");
    return {};
}

} // namespace qxr::ui
