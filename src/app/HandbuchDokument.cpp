/*
 * Turns the Markdown into a Qt document with anchored headings and, from that, into a standalone
 * HTML page. The walk over the headings gives each one of level 1 or 2 a unique anchor and returns
 * the same names in its list, so links built from the list meet the anchors in the document. The
 * HTML export runs that walk first and then wraps Qt's body in a page with contents and style.
 */
#include "app/HandbuchDokument.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qxr::ui {

QString handbuchQuelle()
{
    QFile f(QStringLiteral(":/handbuch/handbuch.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Keeps a-z and 0-9, spells out umlauts and sharp s, and turns each run of other characters into
// one hyphen, with none at either end. "Öle & Fette" becomes "oele-fette"; a title that leaves
// nothing becomes "kapitel". The result needs no escaping in a link.
QString handbuchAnker(const QString& titel)
{
    QString s = titel.toLower();
    s.replace(QChar(0xE4), QLatin1String("ae"));
    s.replace(QChar(0xF6), QLatin1String("oe"));
    s.replace(QChar(0xFC), QLatin1String("ue"));
    s.replace(QChar(0xDF), QLatin1String("ss"));
    QString anker;
    for (QChar c : s) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            anker += c;
        else if (!anker.isEmpty() && !anker.endsWith(QLatin1Char('-')))
            anker += QLatin1Char('-');
    }
    while (anker.endsWith(QLatin1Char('-')))
        anker.chop(1);
    return anker.isEmpty() ? QStringLiteral("kapitel") : anker;
}

std::vector<Kapitel> handbuchAufbauen(QTextDocument& doc, const QString& markdown)
{
    // Text like "</Parameter>" in a message is text, not markup.
    doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                              QTextDocument::MarkdownNoHTML));
    std::vector<Kapitel> kapitel;
    QSet<QString> vergeben;
    // Only character formats change inside the loop, so the blocks stay as they are and b.next()
    // remains valid.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int ebene = b.blockFormat().headingLevel();
        if (ebene < 1 || ebene > 2)
            continue;
        const QString titel = b.text().trimmed();
        // Headings "Start", "Start", "Start" get start, start-2 and start-3. The check runs on the
        // finished name, so an earlier heading "Start 2" pushes the second "Start" on to start-3.
        QString anker = handbuchAnker(titel);
        // Two headings of one text lead to two places.
        for (int n = 2; vergeben.contains(anker); ++n)
            anker = handbuchAnker(titel) + QLatin1Char('-') + QString::number(n);
        vergeben.insert(anker);
        QTextCursor c(b);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setAnchor(true);
        f.setAnchorNames({anker});
        c.mergeCharFormat(f);
        kapitel.push_back({ebene, titel, anker});
    }
    doc.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("qxr-Terminal - Handbuch"));
    return kapitel;
}

QStringList handbuchBilder(const QString& markdown)
{
    // The capture stops at a blank or a closing bracket, so a picture title written after the path
    // is left out.
    static const QRegularExpression bild(QStringLiteral(R"(!\[[^\]]*\]\(\s*([^)\s]+))"));
    QStringList namen;
    for (auto it = bild.globalMatch(markdown); it.hasNext();) {
        const QString n = it.next().captured(1);
        if (!namen.contains(n))
            namen << n;
    }
    return namen;
}

QString handbuchHtml(const QString& markdown)
{
    QTextDocument doc;
    const std::vector<Kapitel> kapitel = handbuchAufbauen(doc, markdown);
    const QString qt = doc.toHtml();
    // Qt's body with its own fonts and sizes; the page sets its own.
    const qsizetype koerper = qt.indexOf(QLatin1String("<body"));
    // Qt's body tag carries attributes, so the content starts after the next '>', not at a fixed
    // distance. If either tag is not found, the whole output is used.
    const qsizetype anfang = koerper < 0 ? -1 : qt.indexOf(QLatin1Char('>'), koerper);
    const qsizetype ende = qt.lastIndexOf(QLatin1String("</body>"));
    const QString inhalt = anfang < 0 || ende < anfang ? qt : qt.mid(anfang + 1, ende - anfang - 1);

    QString verzeichnis = QStringLiteral("<nav id=\"inhalt\"><h2>Inhalt</h2>\n<ul>\n");
    bool offen = false;
    for (size_t i = 0; i < kapitel.size(); ++i) {
        const Kapitel& k = kapitel[i];
        const QString eintrag =
            QStringLiteral("<a href=\"#%1\">%2</a>").arg(k.anker, k.titel.toHtmlEscaped());
        if (k.ebene == 1) {
            if (offen)
                verzeichnis += QLatin1String("</ul></li>\n");
            verzeichnis += QLatin1String("<li>") + eintrag;
            // Looking one entry ahead decides whether a chapter gets an inner list, so none is
            // left empty. Chapter A with section A1, then chapter B, gives A a nested list holding
            // A1, closed when B begins.
            const bool kinder = i + 1 < kapitel.size() && kapitel[i + 1].ebene == 2;
            if (kinder)
                verzeichnis += QLatin1String("<ul>\n");
            else
                verzeichnis += QLatin1String("</li>\n");
            offen = kinder;
        } else {
            verzeichnis += QLatin1String("<li>") + eintrag + QLatin1String("</li>\n");
        }
    }
    if (offen)
        verzeichnis += QLatin1String("</ul></li>\n");
    verzeichnis += QLatin1String("</ul>\n</nav>\n");

    const QString seite = QStringLiteral("<h1>%1</h1>\n")
                              .arg(doc.metaInformation(QTextDocument::DocumentTitle).toHtmlEscaped()) +
                          verzeichnis + inhalt;

    const QString titel = doc.metaInformation(QTextDocument::DocumentTitle).toHtmlEscaped();
    // Both values go into one arg call, so text in the page that looks like %1 or %2 is not
    // replaced in turn.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<title>%1</title>\n<style>\n"
                          "body { font-family: sans-serif; max-width: 62em; margin: 1em auto; padding: 0 1em;"
                          " line-height: 1.4; }\n"
                          "img { max-width: 100%; border: 1px solid #aaa; }\n"
                          "table { border-collapse: collapse; }\n"
                          "td, th { border: 1px solid #aaa; padding: 2px 6px; }\n"
                          "nav ul { list-style: none; padding-left: 1.2em; }\n"
                          "</style>\n</head>\n<body>\n%2\n</body>\n</html>\n")
        .arg(titel, seite);
}

} // namespace qxr::ui
