// The manual as the package installs it: one HTML page laid out by Qt from
// the same Markdown the program shows, with its pictures beside it.
// Usage: qxr-handbuch-html QUELLE.md ZIELORDNER
#include "app/HandbuchDokument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

namespace {

// Returns the exit code 1, so that main can report and leave in one statement; wrong usage leaves
// with 2 instead.
int fehler(const QString& text)
{
    std::fprintf(stderr, "qxr-handbuch-html: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Laid out without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arg = QGuiApplication::arguments();
    // Three entries are the program name, the source and the target folder.
    if (arg.size() != 3) {
        std::fprintf(stderr, "Aufruf: qxr-handbuch-html QUELLE.md ZIELORDNER\n");
        return 2;
    }
    QFile quelle(arg[1]);
    if (!quelle.open(QIODevice::ReadOnly))
        return fehler(QStringLiteral("Handbuch nicht lesbar: %1").arg(arg[1]));
    const QString markdown = QString::fromUtf8(quelle.readAll());
    const QDir von = QFileInfo(arg[1]).absoluteDir();
    const QDir nach(arg[2]);
    if (!nach.mkpath(QStringLiteral(".")))
        return fehler(QStringLiteral("Ordner nicht angelegt: %1").arg(arg[2]));

    // Pictures are resolved against the folder of the Markdown and keep their relative path under
    // the target. They are copied before the page is written, so a missing picture ends the run
    // with index.html untouched.
    for (const QString& bild : qxr::ui::handbuchBilder(markdown)) {
        const QString ziel = nach.filePath(bild);
        if (!QFileInfo::exists(von.filePath(bild)))
            return fehler(QStringLiteral("Bild fehlt: %1").arg(bild));
        QDir().mkpath(QFileInfo(ziel).absolutePath());
        // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(ziel);
        if (!QFile::copy(von.filePath(bild), ziel))
            return fehler(QStringLiteral("Bild nicht kopiert: %1").arg(bild));
    }
    // QSaveFile writes to a temporary file and replaces index.html in commit(), so a failed write
    // leaves an existing page as it was.
    QSaveFile seite(nach.filePath(QStringLiteral("index.html")));
    if (!seite.open(QIODevice::WriteOnly) || seite.write(qxr::ui::handbuchHtml(markdown).toUtf8()) < 0 ||
        !seite.commit())
        return fehler(QStringLiteral("Seite nicht geschrieben: %1").arg(seite.fileName()));
    return 0;
}
