// Ports on device servers in the window: added in their dialog with host,
// port and protocol (checked), listed in the port box after the system's
// ports under a COM number of their own, opened like them, remembered in
// the settings file and removed again.
#include "app/Anwendung.h"
#include "gui/Fensterstart.h"
#include "support/FakeLink.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using qxr::ui::Anwendung;
using qxr::ui::FormNetzschnittstellen;
using qxr::ui::Netzschnittstelle;

namespace {

struct Netzschnittstellen : ::testing::Test {
    QTemporaryDir tmp;
    // Built from tmp, so it has to be declared after it. The folder and the settings file go when
    // the fixture does, while several starts within one test share them.
    QString datei = tmp.filePath(QStringLiteral("qxr-terminal.ini"));
    qxr::test::FakeSerialPort port;
    qxr::test::FakePlattform* plattform = nullptr;

    // The system lists COM1 and whatever else is given.
    std::unique_ptr<Anwendung> starten(const std::vector<unsigned>& weitere = {},
                                       const QString& einstellungen = {})
    {
        // A default-made QString is null and selects the fixture's own file; any string the caller
        // passes explicitly goes through unchanged.
        return qxr::test::fensterStarten(port, einstellungen.isNull() ? datei : einstellungen, weitere,
                                         &plattform);
    }
    static QComboBox* box(Anwendung& a)
    {
        return a.form1().findChild<QComboBox*>(QStringLiteral("ComboBoxPort"));
    }
    // The texts in the order of the box, so a comparison also checks the sequence. A position in
    // this list is the index to choose in the box.
    static QStringList eintraege(Anwendung& a)
    {
        QStringList l;
        for (int i = 0; i < box(a)->count(); ++i)
            l << box(a)->itemText(i);
        return l;
    }
    // Through the menu item, as the user opens it.
    static FormNetzschnittstellen& dialog(Anwendung& a)
    {
        a.form1().findChild<QAction*>(QStringLiteral("MenuItem_Netzschnittstellen"))->trigger();
        // EXPECT is needed here: ASSERT returns without a value and cannot be used in a function
        // that returns a reference.
        EXPECT_TRUE(a.netzDialog().isVisible());
        return a.netzDialog();
    }
    // Each field is overwritten, so nothing of an earlier entry, refused or not, flows into the
    // next one.
    static void eintragen(FormNetzschnittstellen& d, const QString& host, const QString& p, int protokoll)
    {
        d.rechner()->setText(host);
        d.port()->setText(p);
        d.protokoll()->setCurrentIndex(protokoll);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Button_Hinzufuegen")), Qt::LeftButton);
    }
    // The button acts on the current row of the dialog's list, so the row, counted from 0, is
    // chosen before the click.
    static void entfernen(FormNetzschnittstellen& d, int zeile)
    {
        d.liste()->setCurrentRow(zeile);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Button_Entfernen")), Qt::LeftButton);
    }
    // Compares whole lines: a part of a line is not enough, so the text must be given with its
    // leading number where it has one.
    static bool imProtokoll(Anwendung& a, const std::string& zeile)
    {
        const auto& l = a.kern().Protokoll.Lines();
        return std::find(l.begin(), l.end(), zeile) != l.end();
    }
};

// One attempt to add a port and what must come of it. The rows are entered one after another into
// the same dialog.
struct Eingabe {
    const char* host;
    const char* port;
    int protokoll;       // 0 RFC 2217, 1 TCP roh
    const char* adresse; // nullptr: refused
    const char* hinweis; // part of the text under the fields
};

TEST_F(Netzschnittstellen, TheDialogTakesOnlyAHostWithoutSpacesAndAPortFrom1To65535)
{
    const Eingabe faelle[] = {
        {"", "4001", 0, nullptr, "Rechner angeben"},
        {"geraete server", "4001", 0, nullptr, "keine Leerzeichen"},
        {"ser\tver", "4001", 0, nullptr, "keine Leerzeichen"},
        {"server/x", "4001", 0, nullptr, "kein /"},
        {"server", "", 0, nullptr, "1 bis 65535"},
        {"server", "0", 0, nullptr, "1 bis 65535"},
        {"server", "65536", 1, nullptr, "1 bis 65535"},
        {"server", "40a1", 0, nullptr, "1 bis 65535"},
        {"server", "-1", 0, nullptr, "1 bis 65535"},
        {"server", "1", 1, "tcp://server:1", "als COM255"},
        {"10.0.0.7", "65535", 0, "rfc2217://10.0.0.7:65535", "als COM254"},
        {"fe80::1", "4001", 0, "rfc2217://[fe80::1]:4001", "als COM253"},
        {"  server2  ", "04001", 1, "tcp://server2:4001", "als COM252"},
        {"server", "1", 1, nullptr, "schon eingetragen (COM255)"},
    };
    auto app = starten();
    FormNetzschnittstellen& d = dialog(*app);
    std::vector<std::string> erwartet;
    for (const Eingabe& f : faelle) {
        SCOPED_TRACE(std::string(f.host) + " / " + f.port);
        eintragen(d, QString::fromLatin1(f.host), QString::fromLatin1(f.port), f.protokoll);
        EXPECT_TRUE(d.hinweis()->text().contains(QString::fromLatin1(f.hinweis)))
            << d.hinweis()->text().toStdString();
        // Only an accepted row lengthens the expected list, so after a refusal the comparison
        // shows that the list stayed as it was.
        if (f.adresse)
            erwartet.emplace_back(f.adresse);
        std::vector<std::string> liste;
        for (const Netzschnittstelle& e : app->netz().liste())
            liste.push_back(e.name);
        EXPECT_EQ(liste, erwartet);
        // The list on the screen must keep step with the stored one after each attempt.
        EXPECT_EQ(d.liste()->count(), static_cast<int>(erwartet.size()));
    }
}

TEST_F(Netzschnittstellen, AnAddedPortIsListedAfterTheSystemsPortsAndOpensLikeThem)
{
    // The system now lists COM1, COM255 and COM3 in just this order; the box keeps it and does not
    // sort by number.
    auto app = starten({255, 3});
    FormNetzschnittstellen& d = dialog(*app);
    eintragen(d, "geraeteserver", "4001", 0);
    // 255 is the system's: the highest free number.
    ASSERT_EQ(app->netz().liste(), (std::vector<Netzschnittstelle>{{254, "rfc2217://geraeteserver:4001"}}));
    d.close();

    EXPECT_EQ(eintraege(*app), (QStringList{"OFFLINE", "COM1", "COM255", "COM3", "COM254"}));
    // Row 4, because OFFLINE is row 0 and the system's three ports take rows 1 to 3.
    EXPECT_EQ(box(*app)->itemData(4, Qt::ToolTipRole).toString(), "rfc2217://geraeteserver:4001");
    EXPECT_TRUE(imProtokoll(*app, "11:PortnameOK: COM254"));
    // The list names the server beside the number.
    QStyleOptionViewItem option;
    // The option takes its font from the view, so the width asked of the delegate and the text
    // width beside it are measured alike.
    option.initFrom(box(*app)->view());
    const QModelIndex index = box(*app)->model()->index(4, 0);
    EXPECT_GE(
        box(*app)->itemDelegate()->sizeHint(option, index).width(),
        QFontMetrics(option.font).horizontalAdvance(QStringLiteral("COM254   rfc2217://geraeteserver:4001")));

    // setCurrentIndex does not send activated, which Qt keeps for a choice by the user. The signal
    // is therefore sent by hand, after the index is set.
    box(*app)->setCurrentIndex(4);
    emit box(*app)->activated(4);
    // Stopped so that it cannot fire while the state of the opened port is checked.
    app->kern().IdleTimer_Ack.stop();
    EXPECT_TRUE(app->kern().Port.PortOffen);
    EXPECT_EQ(app->kern().Port.PortNummer, 254);
    EXPECT_EQ(app->kern().Port.PortGeraet(), "rfc2217://geraeteserver:4001");
    EXPECT_TRUE(imProtokoll(*app, "COM254 geoeffnet"));

    // Still there when the list opens again.
    box(*app)->showPopup();
    box(*app)->hidePopup();
    EXPECT_EQ(eintraege(*app), (QStringList{"OFFLINE", "COM1", "COM255", "COM3", "COM254"}));
    // The choice has to survive the opening of the list as well, not only the rows.
    EXPECT_EQ(box(*app)->currentText(), "COM254");
}

TEST_F(Netzschnittstellen, TheListIsRememberedAcrossStartsAndARemovedPortStaysRemoved)
{
    {
        // Each block is one run of the program. Its end destroys the window, and the next start
        // can know the ports only from the settings file.
        auto app = starten();
        FormNetzschnittstellen& d = dialog(*app);
        eintragen(d, "server-a", "4001", 0);
        eintragen(d, "server-b", "5000", 1);
        ASSERT_EQ(d.liste()->count(), 2);
    }
    {
        auto app = starten();
        // Both the order of adding and the numbers come back: a port keeps its COM number and is
        // not numbered afresh at the start.
        EXPECT_EQ(app->netz().liste(), (std::vector<Netzschnittstelle>{{255, "rfc2217://server-a:4001"},
                                                                       {254, "tcp://server-b:5000"}}));
        EXPECT_EQ(eintraege(*app), (QStringList{"OFFLINE", "COM1", "COM255", "COM254"}));
        FormNetzschnittstellen& d = dialog(*app);
        ASSERT_EQ(d.liste()->count(), 2);
        EXPECT_TRUE(d.liste()->item(1)->text().contains("tcp://server-b:5000"));
        // Row 0 is server-a with COM255. The box loses it at once, and server-b keeps COM254
        // instead of moving up to the freed number, also after the next start.
        entfernen(d, 0);
        EXPECT_EQ(d.liste()->count(), 1);
        EXPECT_EQ(eintraege(*app), (QStringList{"OFFLINE", "COM1", "COM254"}));
    }
    {
        auto app = starten();
        EXPECT_EQ(app->netz().liste(), (std::vector<Netzschnittstelle>{{254, "tcp://server-b:5000"}}));
        EXPECT_EQ(eintraege(*app), (QStringList{"OFFLINE", "COM1", "COM254"}));
    }
    // Without a settings file nothing is remembered.
    {
        auto app = starten({}, QString(""));
        EXPECT_TRUE(app->netz().liste().empty());
    }
}

TEST_F(Netzschnittstellen, TheOpenPortIsNotRemoved)
{
    auto app = starten();
    FormNetzschnittstellen& d = dialog(*app);
    eintragen(d, "server", "4001", 1);
    // Row 2 is the added port, behind OFFLINE and COM1. It has to be open before its removal is
    // tried.
    box(*app)->setCurrentIndex(2);
    emit box(*app)->activated(2);
    app->kern().IdleTimer_Ack.stop();
    ASSERT_EQ(app->kern().Port.PortGeraet(), "tcp://server:4001");
    entfernen(d, 0);
    EXPECT_TRUE(d.hinweis()->text().contains("COM255 ist geoeffnet")) << d.hinweis()->text().toStdString();
    // The refusal must leave both the stored list and the port box as they were.
    EXPECT_EQ(app->netz().liste().size(), 1u);
    EXPECT_EQ(eintraege(*app), (QStringList{"OFFLINE", "COM1", "COM255"}));
}

// One settings file and the list a start must make of it. The number is kept as text so that a row
// can also hold one that is no number, such as "x".
struct Gemerkt {
    const char* fall;
    QList<QPair<QString, QString>> eintraege; // Com, Adresse as in the file
    std::vector<Netzschnittstelle> liste;
};

TEST_F(Netzschnittstellen, ARememberedEntryThatMakesNoSenseIsDropped)
{
    // Numbers run from 1 to 255, so 0 and 256 both fall out. Of two entries with the same number
    // or the same address the first one stays. A bad entry does not take its neighbours along:
    // beside "/dev/ttyS0" COM201 is still loaded.
    const Gemerkt faelle[] = {
        {"valid",
         {{"200", "tcp://a:1"}, {"201", "rfc2217://b:2"}},
         {{200, "tcp://a:1"}, {201, "rfc2217://b:2"}}},
        {"no network name", {{"200", "/dev/ttyS0"}, {"201", "tcp://b:2"}}, {{201, "tcp://b:2"}}},
        {"no port", {{"200", "tcp://a"}}, {}},
        {"number out of range", {{"0", "tcp://a:1"}, {"256", "tcp://b:1"}, {"x", "tcp://c:1"}}, {}},
        {"number twice", {{"200", "tcp://a:1"}, {"200", "tcp://b:1"}}, {{200, "tcp://a:1"}}},
        {"address twice", {{"200", "tcp://a:1"}, {"201", "tcp://a:1"}}, {{200, "tcp://a:1"}}},
    };
    for (const Gemerkt& f : faelle) {
        SCOPED_TRACE(f.fall);
        // Without this the entries of the previous row could still be in the file.
        QFile::remove(datei);
        {
            // The inner block ends the QSettings object, which writes its values to the file
            // before the program reads it.
            QSettings s(datei, QSettings::IniFormat);
            s.beginWriteArray(QStringLiteral("Netzschnittstellen"));
            for (int i = 0; i < f.eintraege.size(); ++i) {
                s.setArrayIndex(i);
                s.setValue(QStringLiteral("Com"), f.eintraege[i].first);
                s.setValue(QStringLiteral("Adresse"), f.eintraege[i].second);
            }
            s.endArray();
        }
        auto app = starten();
        EXPECT_EQ(app->netz().liste(), f.liste);
        // The 2 stands for OFFLINE and COM1, which are there even if each entry was dropped.
        EXPECT_EQ(box(*app)->count(), 2 + static_cast<int>(f.liste.size()));
    }
}

TEST_F(Netzschnittstellen, ANumberTheSystemListsLaterBelongsToTheNetworkPort)
{
    {
        // The entry is written before the start, as if COM3 had been free when the port was added.
        QSettings s(datei, QSettings::IniFormat);
        s.beginWriteArray(QStringLiteral("Netzschnittstellen"));
        s.setArrayIndex(0);
        s.setValue(QStringLiteral("Com"), 3);
        s.setValue(QStringLiteral("Adresse"), QStringLiteral("tcp://server:4001"));
        s.endArray();
    }
    auto app = starten({3});
    // COM3 appears once although both sides claim it, and the two checks that follow show that the
    // network port is the one behind it.
    EXPECT_EQ(eintraege(*app), (QStringList{"OFFLINE", "COM1", "COM3"}));
    EXPECT_EQ(box(*app)->itemData(2, Qt::ToolTipRole).toString(), "tcp://server:4001");
    EXPECT_EQ(app->netz().portDevice(3), "tcp://server:4001");
    // Searched once, not once as the system's and once more as a repeat.
    EXPECT_TRUE(imProtokoll(*app, "11:PortnameOK: COM3"));
    EXPECT_FALSE(imProtokoll(*app, "12:nicht verfuegbar: COM3"));
}

} // namespace
