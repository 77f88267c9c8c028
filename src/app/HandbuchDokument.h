#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QTextDocument;

namespace qxr::ui {

// One heading of the manual: level 1 for a chapter, 2 for a section.
struct Kapitel {
    int ebene = 0;
    QString titel;
    QString anker;
};

// The manual's Markdown as it is built into the program.
QString handbuchQuelle();

// The manual laid out by Qt: the Markdown in doc, every heading of level 1
// and 2 carrying an anchor, so that a table of contents can lead to it.
// The headings in order.
std::vector<Kapitel> handbuchAufbauen(QTextDocument& doc, const QString& markdown);

// "Fahrten aufzeichnen und ansehen" -> "fahrten-aufzeichnen-und-ansehen".
QString handbuchAnker(const QString& titel);

// The pictures the Markdown names (the paths as written, "bilder/x.png").
QStringList handbuchBilder(const QString& markdown);

// A page of its own: the manual as HTML (UTF-8) with a table of contents
// that links to the chapters; pictures keep their relative paths.
QString handbuchHtml(const QString& markdown);

} // namespace qxr::ui
