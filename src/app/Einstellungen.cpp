/*
 * Carries the window's state from one run to the next through an INI file. The constructor reads
 * the file once into members, and a value that fails its check leaves its member empty. binden
 * then puts them into the window and the core, and portWaehlen follows once the window is up. The
 * event filter set by binden calls speichern when the window closes. speichern clears the file and
 * writes the members back, so a new setting needs a member and a place in both lesen and
 * speichern, or it is lost at the next save.
 */
#include "app/Einstellungen.h"

#include "app/TForm1.h"
#include "diagram/Diagrammtabellen.h"
#include "terminal/Terminal.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace qxr::ui {
namespace {

const QString kPort = QStringLiteral("Schnittstelle/Port");
// A group, not a value: below it stands one key for each kind of file, so a kind "csv" is kept as
// Ordner/csv.
const QString kOrdner = QStringLiteral("Ordner");
const QString kFahrten = QStringLiteral("Fahrten/Ordner");
const QString kGeometrie = QStringLiteral("Fenster/Geometrie");
const QString kKanaele = QStringLiteral("Diagramm/Kanaele");
const QString kKanal1 = QStringLiteral("Diagramm/Kanal1");
const QString kKanal2 = QStringLiteral("Diagramm/Kanal2");
const QString kBit1 = QStringLiteral("Diagramm/Bit1");
const QString kBit2 = QStringLiteral("Diagramm/Bit2");
const QString kSkalen = QStringLiteral("Diagramm/Skalen");
const QString kNetz = QStringLiteral("Netzschnittstellen");
const QString kNetzCom = QStringLiteral("Com");
const QString kNetzAdresse = QStringLiteral("Adresse");

// Takes OFFLINE or COM1 to COM255 without leading zeros: COM0, COM01 and COM256 fail. At most
// three digits match, so toInt cannot overflow.
bool portName(const QString& s)
{
    static const QRegularExpression com(QStringLiteral(R"(^COM([1-9][0-9]{0,2})$)"));
    const auto m = com.match(s);
    return s == QLatin1String("OFFLINE") || (m.hasMatch() && m.captured(1).toInt() <= 255);
}

// A relative path would depend on the folder the program was started from. Whether the folder
// still exists is not checked here.
bool ordnerName(const QString& s)
{
    return !s.isEmpty() && QDir::isAbsolutePath(s);
}

// A number 0 <= n < grenze, or nothing.
std::optional<int> zahl(const QSettings& s, const QString& schluessel, int grenze)
{
    bool ok = false;
    // A missing key gives an empty string, which toInt refuses, so missing and malformed values
    // end the same way.
    const int n = s.value(schluessel).toString().toInt(&ok);
    if (!ok || n < 0 || n >= grenze)
        return std::nullopt;
    return n;
}

// Digits each below grenze, exactly n of them.
std::optional<std::vector<int>> ziffern(const QSettings& s, const QString& schluessel, size_t n, int grenze)
{
    const QString t = s.value(schluessel).toString();
    if (static_cast<size_t>(t.size()) != n)
        return std::nullopt;
    std::vector<int> werte;
    for (QChar c : t) {
        // digitValue gives -1 for a character that is no digit. With grenze 2, "102" fails at its
        // last character.
        const int z = c.digitValue();
        if (z < 0 || z >= grenze)
            return std::nullopt;
        werte.push_back(z);
    }
    return werte;
}

// The whole selection or none: a half-read one would mix old and new.
std::optional<Messwertauswahl> auswahlLesen(const QSettings& s)
{
    Messwertauswahl w;
    // The fresh w only lends its array sizes here; a file written for another number of channels
    // or scales is refused by its length.
    const auto kanaele = ziffern(s, kKanaele, w.Kanal.size(), 2);
    const auto skalen = ziffern(s, kSkalen, w.SkalaIndex.size(), static_cast<int>(SkalaListe.size()));
    const auto k1 = zahl(s, kKanal1, kKanalEintraege);
    const auto k2 = zahl(s, kKanal2, kKanalEintraege);
    const auto b1 = zahl(s, kBit1, kBitEintraege1);
    const auto b2 = zahl(s, kBit2, kBitEintraege2);
    if (!kanaele || !skalen || !k1 || !k2 || !b1 || !b2)
        return std::nullopt;
    for (size_t i = 0; i < w.Kanal.size(); ++i)
        w.Kanal[i] = (*kanaele)[i] == 1;
    for (size_t i = 0; i < w.SkalaIndex.size(); ++i) {
        w.SkalaIndex[i] = (*skalen)[i];
        // The text is not in the file but looked up by the index, which ziffern has already held
        // below the size of SkalaListe.
        w.SkalaText[i] = std::string(SkalaListe[static_cast<size_t>(w.SkalaIndex[i])]);
    }
    w.KOpt1 = *k1;
    w.KOpt2 = *k2;
    w.BitSel1 = *b1;
    w.BitSel2 = *b2;
    return w;
}

} // namespace

Einstellungen::Einstellungen(QString datei, QObject* parent) : QObject(parent), datei_(std::move(datei))
{
    lesen();
}

QString Einstellungen::standardDatei()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qxr-terminal/qxr-terminal.ini");
}

void Einstellungen::lesen()
{
    const QFileInfo info(datei_);
    // No file is the normal first start, so verworfen_ stays false.
    if (!info.exists())
        return;
    QSettings s(datei_, QSettings::IniFormat);
    if (!info.isFile() || !info.isReadable() || s.status() != QSettings::NoError) {
        verworfen_ = true;
        return;
    }
    const QString port = s.value(kPort).toString();
    if (portName(port))
        port_ = port;
    s.beginGroup(kOrdner);
    for (const QString& art : s.childKeys()) {
        const QString ordner = s.value(art).toString();
        // The kind is lowered as in ordner and ordnerMerken; a key kept in capitals would not be
        // found by them.
        if (ordnerName(ordner))
            ordner_.insert(art.toLower(), ordner);
    }
    // The group has to end first: inside it kFahrten would be looked up as Ordner/Fahrten/Ordner.
    s.endGroup();
    const QString fahrten = s.value(kFahrten).toString();
    if (ordnerName(fahrten))
        fahrtenOrdner_ = fahrten;
    geometrie_ = s.value(kGeometrie).toByteArray();
    auswahl_ = auswahlLesen(s);
    const int n = s.beginReadArray(kNetz);
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        bool ok = false;
        const unsigned com = s.value(kNetzCom).toString().toUInt(&ok);
        // An entry whose number does not parse is left out and the others still count, unlike the
        // diagram selection.
        if (ok)
            netz_.push_back({com, s.value(kNetzAdresse).toString().toStdString()});
    }
    s.endArray();
}

void Einstellungen::binden(TForm1& fenster, Terminal& kern, QLineEdit* fahrtenOrdner)
{
    fenster_ = &fenster;
    kern_ = &kern;
    fahrtenOrdnerFeld_ = fahrtenOrdner;
    // A place on a screen that is gone is moved onto one that is there.
    if (!geometrie_.isEmpty())
        fenster.restoreGeometry(geometrie_);
    if (auswahl_) {
        kern.Diagramm.Button_DiaSelClick();
        kern.Diagramm.Button_DiaSelOKClick(*auswahl_);
    }
    // Only an empty field is filled, and only with a folder that exists now. One that is gone, say
    // on a drive not plugged in, stays in fahrtenOrdner_ and is saved again unless the field names
    // another existing folder.
    if (fahrtenOrdnerFeld_ && fahrtenOrdnerFeld_->text().isEmpty() && QFileInfo(fahrtenOrdner_).isDir())
        fahrtenOrdnerFeld_->setText(fahrtenOrdner_);
    // Only the user's choice counts: a lost connection sets "OFFLINE" by
    // itself and must not make the port forgotten.
    if (auto* box = fenster.findChild<QComboBox*>(QStringLiteral("ComboBoxPort")))
        connect(box, &QComboBox::activated, this, [this, box](int i) {
            const QString name = box->itemText(i);
            if (portName(name))
                port_ = name;
        });
    fenster.installEventFilter(this);
}

void Einstellungen::portWaehlen()
{
    // kern_ is null until binden has run. A remembered OFFLINE, or no port at all, also ends here.
    if (!kern_ || !port_.startsWith(QLatin1String("COM")))
        return;
    const auto& items = kern_->ComboBoxPort.Items();
    const auto it = std::find(items.begin(), items.end(), port_.toStdString());
    // A port that is not listed today stays in port_, so the next save keeps it for a later run.
    if (it == items.end())
        return;
    // The index goes first, so that ComboBoxPortChange runs with the remembered port already
    // selected.
    kern_->ComboBoxPort.SetItemIndex(static_cast<int>(it - items.begin()));
    kern_->ComboBoxPortChange();
}

QString Einstellungen::ordner(const QString& art) const
{
    return ordner_.value(art.toLower());
}

void Einstellungen::ordnerMerken(const QString& art, const QString& ordner)
{
    if (!art.isEmpty() && ordnerName(ordner))
        ordner_.insert(art.toLower(), ordner);
}

void Einstellungen::speichern()
{
    // Without binden the pointers are null, and the values read from the file are written back as
    // they were.
    if (fenster_)
        geometrie_ = fenster_->saveGeometry();
    if (kern_)
        auswahl_ = kern_->Diagramm.Auswahl();
    if (fahrtenOrdnerFeld_ && QFileInfo(fahrtenOrdnerFeld_->text()).isDir())
        fahrtenOrdner_ = QFileInfo(fahrtenOrdnerFeld_->text()).absoluteFilePath();

    QSettings s(datei_, QSettings::IniFormat);
    // Written anew: what a damaged file held must not come back.
    s.clear();
    if (!port_.isEmpty())
        s.setValue(kPort, port_);
    for (auto it = ordner_.cbegin(); it != ordner_.cend(); ++it)
        s.setValue(kOrdner + QLatin1Char('/') + it.key(), it.value());
    if (!fahrtenOrdner_.isEmpty())
        s.setValue(kFahrten, fahrtenOrdner_);
    if (!geometrie_.isEmpty())
        s.setValue(kGeometrie, geometrie_);
    if (auswahl_) {
        QString kanaele, skalen;
        // One character for each entry, the form ziffern reads back: channels on, off, on become
        // "101".
        for (bool k : auswahl_->Kanal)
            kanaele += k ? QLatin1Char('1') : QLatin1Char('0');
        for (int i : auswahl_->SkalaIndex)
            skalen += QString::number(i);
        s.setValue(kKanaele, kanaele);
        s.setValue(kSkalen, skalen);
        s.setValue(kKanal1, auswahl_->KOpt1);
        s.setValue(kKanal2, auswahl_->KOpt2);
        s.setValue(kBit1, auswahl_->BitSel1);
        s.setValue(kBit2, auswahl_->BitSel2);
    }
    if (!netz_.empty()) {
        s.beginWriteArray(kNetz, static_cast<int>(netz_.size()));
        for (size_t i = 0; i < netz_.size(); ++i) {
            s.setArrayIndex(static_cast<int>(i));
            s.setValue(kNetzCom, netz_[i].com);
            s.setValue(kNetzAdresse, QString::fromStdString(netz_[i].name));
        }
        s.endArray();
    }
    // Writes now instead of at some later time; otherwise the status below could not tell of a
    // failed write.
    s.sync();
    if (s.status() != QSettings::NoError)
        qWarning("Einstellungen nicht gespeichert: %s", qPrintable(QDir::toNativeSeparators(datei_)));
}

bool Einstellungen::eventFilter(QObject* objekt, QEvent* e)
{
    // The filter runs before the window handles the event, so the geometry is taken before the
    // window closes. Returning false lets the closing go on.
    if (objekt == fenster_ && e->type() == QEvent::Close)
        speichern();
    return false;
}

} // namespace qxr::ui
