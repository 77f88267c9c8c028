/*
 * Drives the main window and the small message window through Qt's own objects and compares what
 * they show with the state of the core behind them. One fixture builds a complete application for
 * each test and shows its main form, the other builds just the message window. Controls and
 * actions are found by object name, so the names are part of what is checked. Changes enter from
 * both sides: text put into the core's line stores must appear in the memos, and simulated clicks,
 * keys and menu actions must arrive in the core. Expected texts and pixel positions are written
 * out here as literals.
 */
#include "app/Anwendung.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using qxr::ui::Anwendung;

namespace {

// gtest builds a new fixture object for each test, so page, port choice and log start afresh every
// time.
struct Fenster : ::testing::Test {
    Anwendung app;
    // Bound while the fixture is constructed, so it has to stay declared below app.
    qxr::ui::TForm1& f1 = app.form1();

    void SetUp() override
    {
        // The tests ask isVisible(), which is true for a child only when its window is shown too;
        // hence the form is shown and awaited before the test body. A failed ASSERT in SetUp skips
        // the body.
        f1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f1));
    }
    // findChild searches the whole widget tree, so controls nested in group boxes are found as
    // well. An unknown name gives null, which is why loops over names assert the result before
    // using it.
    QWidget* w(const char* name) { return f1.findChild<QWidget*>(QString::fromLatin1(name)); }
};

// One expected menu entry. Separators have no entry of their own but are a flag on the item that
// follows them.
struct Item {
    const char* name;
    const char* titel; // UTF-8
    // Shortcut in the text form QKeySequence parses; an empty text means the item has none.
    const char* taste;
    // True when a separator stands directly before this item.
    bool trenner;
};

// The menu bar as a technician knows it, written down independently of the
// table the window is built from.
const std::vector<std::pair<const char*, std::vector<Item>>>& erwartetesMenue()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the callers.
    static const std::vector<std::pair<const char*, std::vector<Item>>> m = {
        {"Datei",
         {{"MenuItemParLesen", "Parameter aus Datei lesen", "Ctrl+O", false},
          {"MenuItem_Import", "Import qzl-Parameter", "Ctrl+I", false},
          {"MenuItemBeenden", "Beenden", "Alt+F4", true}}},
        {"Parameter",
         {{"MenuItem_ParRxAl", "Parameter vom Umrichter holen", "", false},
          {"MenuItem_DatenUebernehmen", "Alle Daten aus Datei uebernehmen", "", true},
          {"MenuItem_DatenSelUbn", "Markierte Daten uebernehmen", "", false},
          {"MenuItem_Markiere", "Alle Parameter markieren", "", true},
          {"MenuItem_MarkRes", "Alle Markierungen aufheben", "", false},
          {"MenuItem_TxDsAl", "Datensatz zum Umrichter schicken", "", true},
          {"MenuItem_TxDtMark", "Markierte Daten z.Umrichter schicken", "", false},
          {"MenuItem_ParSichern", "Parameter in Datei schreiben", "Ctrl+S", true},
          // added behind the known items
          {"MenuItem_UnterschiedeMarkieren", "Unterschiede zur Datei markieren", "", true},
          {"MenuItem_ParameterdateiBearbeiten", "Parameterdatei bearbeiten", "", true},
          {"MenuItem_BearbeiteteDateiSpeichern", "Bearbeitete Parameterdatei speichern", "", false}}},
        {"Messwerte",
         {{"MenuItem_MessdatenRd", "Messdaten abfragen", "", false},
          {"MenuItem_MessdatenAufzeichnen", "Messdaten aufzeichnen", "F8", false},
          {"MenuItem_MessdatenAufzStoppen", "Aufzeichnung stoppen", "F7", false},
          {"MenuItem_MesswerteAutoSpeichern", "Fahrten automatisch aufzeichnen", "", true},
          {"MenuItem_MesswerteGespeichertReq", "Aufgezeichnete Messdaten abrufen", "", false},
          {"MenuItem_MesswertFensterLoeschen", "Messwert-Fenster loeschen", "", true},
          {"MenuItem_MessdatenKonf", "Konfiguration", "", false},
          {"MenuItem_MesswerteLaden", "Messwerte aus Datei laden", "", true},
          {"MenuItem_MesswerteSpeichern", "Messwerte in Datei speichern", "", false},
          // added behind the known items
          {"MenuItem_DiagrammBildSpeichern", "Diagramm als Bild speichern", "", true},
          {"MenuItem_MesswerteCsvSpeichern", "Messwerte als CSV speichern", "", false}}},
        {"Ereignislog",
         {{"MenuItem_EreignlogStatus", "Status", "", false},
          {"MenuItem_EreignlogEintraege", "Eintraege auslesen", "", false},
          {"MenuItem_EreignlogAlle", "Eintraege auslesen (auch geloeschte)", "", false},
          {"MenuItem_EreignlogLoeschen", "Eintraege loeschen", "", true},
          {"MenuItem_EreignislogFensterClr", "Ereignislog-Fenster l\xC3\xB6schen", "", false},
          {"EreignislogLaden", "Ereignislog-Datei laden", "", true},
          {"MenuItem_EreignlogSpeichern", "Ereignislog in Datei schreiben", "", false}}},
        {"Geraetedaten",
         {{"MenuItem_RdGer", "Geraetedaten lesen", "", false},
          {"MenuItem_WRBetr", "Betreiber eingeben", "", true},
          {"MenuItem_WrAnlNr", "Anlagen-Nummer eingeben", "", false},
          {"MenuItem_WRKomm", "Kommission eingeben", "", false},
          // added behind the known items
          {"MenuItem_Besuchsprotokoll", "Besuchsprotokoll anzeigen", "", true},
          {"MenuItem_ServiceberichtSpeichern", "Servicebericht speichern", "", false}}},
        {"Initialisierung",
         {{"MenuItem_PrgEin", "Initialisierungsmodus ein", "", false},
          {"MenuItem_PrgAus", "Initialisierungsmodus aus", "", false},
          {"MenuItem_EEInit", "EEPROM-Initialisieren", "", true},
          {"MenuItem_GerNr", "Geraetenummer", "", true},
          {"MenuItem_ExNr", "Extranummer", "", false},
          {"Nullabgleich", "Nullabgleich durchf\xC3\xBChren", "", true},
          {"Bereichsabgleich1", "Bereichsabgleich 1 durchf\xC3\xBChren", "", false},
          {"Bereichsabgleich2", "Bereichsabgleich 2 durchf\xC3\xBChren", "", false},
          {"Bereichsabgleich3", "Bereichsabgleich 3 durchf\xC3\xBChren", "", false},
          {"Bereichsabgleich4", "Bereichsabgleich 4 durchf\xC3\xBChren", "", false},
          {"AbgleichdatenSpeichern", "Abgleichdaten abspeichern", "", false}}},
        {"Einstellungen",
         {{"MenuItemCOMPort", "Port konfigurieren", "", false},
          {"EinstellungenSpeichern", "Einstellungen speichern", "", false},
          // added behind the known items
          {"MenuItem_Besuchsordner", "Besuchsordner festlegen", "", true},
          {"MenuItem_Netzschnittstellen", "Netzwerk-Schnittstellen...", "", true}}},
        {"Hilfe",
         {{"MenuItemVersion", "Version V01.26", "", false},
          // added behind the known items
          {"MenuItem_Handbuch", "Handbuch", "F1", true}}},
    };
    return m;
}

TEST_F(Fenster, MenuBarHasEveryMenuAndItemInOrderWithShortcutsAndSeparators)
{
    const auto top = f1.menuBar()->actions();
    const auto& soll = erwartetesMenue();
    // ASSERT rather than EXPECT, because the loop indexes both lists with the same i.
    ASSERT_EQ(top.size(), static_cast<qsizetype>(soll.size()));
    for (size_t i = 0; i < soll.size(); ++i) {
        QAction* menuAktion = top[static_cast<qsizetype>(i)];
        SCOPED_TRACE(soll[i].first);
        EXPECT_EQ(menuAktion->text(), QString::fromUtf8(soll[i].first));
        QMenu* menu = menuAktion->menu();
        ASSERT_NE(menu, nullptr);
        // Counts items without separators, so k stays in step with the expected list. In "Datei"
        // the actions are item, item, separator, item, and k reaches 3.
        size_t k = 0;
        bool trenner = false;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                // Remembered until the next real item, which compares it with its own flag and
                // then clears it. For "Beenden" it is true, for the two items before it false.
                trenner = true;
                continue;
            }
            // Stops at a surplus item before the expected list would be read past its end.
            ASSERT_LT(k, soll[i].second.size());
            const Item& e = soll[i].second[k];
            EXPECT_EQ(a->objectName(), QString::fromLatin1(e.name));
            EXPECT_EQ(a->text(), QString::fromUtf8(e.titel)) << e.name;
            // An empty text gives an empty key sequence, which equals the shortcut of an action
            // that has none. Items without a shortcut are therefore checked too.
            EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(e.taste))) << e.name;
            EXPECT_EQ(trenner, e.trenner) << e.name;
            trenner = false;
            ++k;
        }
        // Catches items missing at the end of a menu, which the loop alone would not notice.
        EXPECT_EQ(k, soll[i].second.size());
    }
}

TEST_F(Fenster, StartsWithTheParameterPageInitialisationDisabledAndOffline)
{
    EXPECT_EQ(f1.windowTitle(), "qxr-Terminal");
    // Pages count from 0, so 1 is "Parameter". The tab bar and the form's own page number are
    // compared separately because both must agree.
    EXPECT_EQ(f1.TabControl1()->currentIndex(), 1);
    EXPECT_EQ(f1.AktiverReiter(), 1);
    QMenu* init = f1.findChild<QMenu*>("MenuItem_Init");
    ASSERT_NE(init, nullptr);
    EXPECT_FALSE(init->isEnabled());
    auto* port = f1.findChild<QComboBox*>("ComboBoxPort");
    ASSERT_NE(port, nullptr);
    // Two different facts: OFFLINE is the first entry of the list, and it is also the one chosen
    // at the start.
    EXPECT_EQ(port->itemText(0), "OFFLINE");
    EXPECT_EQ(port->currentText(), "OFFLINE");
    // back() on an empty vector is undefined, so the log must hold a line before its last one is
    // read.
    ASSERT_FALSE(app.kern().Protokoll.Lines().empty());
    EXPECT_EQ(app.kern().Protokoll.Lines().back(), "OFFLINE");
    // Integer division: a window 800 pixels wide would start with the splitter at 266.
    EXPECT_EQ(f1.SplitPosition(), f1.width() / 3);
    auto* label = f1.findChild<QLabel*>("Label3");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Schnittstelle:");
}

TEST_F(Fenster, EachPageShowsExactlyItsControls)
{
    // The position in this list is the page number, in the same order as the tab titles below. A
    // control added to a page has to be entered here, or its visibility is not checked.
    const std::vector<std::vector<const char*>> seiten = {
        {"Info"},
        {"Parameter2", "GroupBoxPar", "StringGrid_Par"},
        {"GroupBox_Prg", "TabControl_Prg"},
        {"StringGrid_Mess"},
        {"Diagramm", "ScrollBar_Diagramm", "Button_DiaSel", "ToggleBox_DiaX2"},
        {"StringGrid_Ereignis"},
        {"System"},
        {"Protokoll"},
    };
    // All names in one list, so that each page is checked for what it must hide as well as for
    // what it shows.
    std::vector<const char*> alle;
    for (const auto& s : seiten)
        alle.insert(alle.end(), s.begin(), s.end());
    const QStringList tabs = {"Info",     "Parameter",   "Programmieren", "Messwerte",
                              "Diagramm", "Ereignislog", "Geraet",        "Protokoll"};
    ASSERT_EQ(f1.TabControl1()->count(), tabs.size());
    for (int n = 0; n < tabs.size(); ++n)
        EXPECT_EQ(f1.TabControl1()->tabText(n), tabs[n]);

    // The window starts on page 1, and setting the current index again emits no currentChanged.
    // Page 1 therefore comes last, so that each step of the loop is a real change and runs the
    // page switch.
    for (int n : {0, 2, 3, 4, 5, 6, 7, 1}) {
        f1.TabControl1()->setCurrentIndex(n); // as a user's click
        EXPECT_EQ(f1.AktiverReiter(), n);
        for (const char* name : alle) {
            QWidget* c = w(name);
            ASSERT_NE(c, nullptr) << name;
            const bool soll = std::find_if(seiten[static_cast<size_t>(n)].begin(),
                                           seiten[static_cast<size_t>(n)].end(), [&](const char* s) {
                                               // The string_view compares characters; == on two
                                               // plain char pointers would compare addresses.
                                               return std::string_view(s) == name;
                                           }) != seiten[static_cast<size_t>(n)].end();
            EXPECT_EQ(c->isVisible(), soll) << "page " << n << " " << name;
        }
    }
}

TEST_F(Fenster, LeavingTheDiagramHidesTheChannelPanelAndReturningDoesNotShowIt)
{
    f1.TabControl1ChangeAuto(4);
    // Shown by hand, standing in for the button that opens it, so that there is something to hide
    // when the page is left.
    w("Panel_DiaSel")->show();
    f1.TabControl1ChangeAuto(7);
    EXPECT_FALSE(w("Panel_DiaSel")->isVisible());
    f1.TabControl1ChangeAuto(4);
    // Had the panel merely vanished together with its page, it would be back now. That it stays
    // away shows it was hidden itself.
    EXPECT_FALSE(w("Panel_DiaSel")->isVisible());
    EXPECT_TRUE(w("Diagramm")->isVisible());
}

TEST_F(Fenster, SwitchingByProgramToTheCurrentPageDoesNothing)
{
    QSignalSpy spy(f1.TabControl1(), &QTabBar::currentChanged);
    w("Parameter2")->hide(); // a change the page switch would undo
    f1.TabControl1ChangeAuto(1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(w("Parameter2")->isVisible());
    // The counterpart: another page number does switch, moves the tab along and hides the controls
    // of the old page.
    f1.TabControl1ChangeAuto(6);
    EXPECT_EQ(f1.TabControl1()->currentIndex(), 6);
    EXPECT_TRUE(w("System")->isVisible());
    EXPECT_FALSE(w("StringGrid_Par")->isVisible());
}

TEST_F(Fenster, SplitterClampsToTheWindowAndTheLowerBoundWins)
{
    // The rule behind the table is max(48, min(x, width - 96)). At width 800 the upper bound is
    // 704, so 790 becomes 704 and 10 becomes 48. At 300 the upper bound is 204, so 250 becomes
    // 204. At 144 both bounds meet at 48.
    struct Fall {
        int breite;
        int x;
        int erwartet;
    };
    const Fall faelle[] = {
        {800, 300, 300}, {800, 790, 704}, {800, 10, 48}, {800, 48, 48},
        {800, 704, 704}, {140, 100, 48}, // narrower than 144: width - 96 < 48, the lower bound wins
        {144, 100, 48},  {300, 250, 204},
    };
    for (const auto& f : faelle) {
        f1.resize(f.breite, f1.height());
        // Lets the pending resize be handled first, so that the splitter is set against the new
        // width and is not moved again afterwards.
        QCoreApplication::processEvents();
        // A minimum size or the window system could refuse the width; the expected positions hold
        // for exactly this one.
        ASSERT_EQ(f1.width(), f.breite);
        f1.SplitterParSet(f.x);
        SCOPED_TRACE(::testing::Message() << "width " << f.breite << " x " << f.x);
        EXPECT_EQ(f1.SplitPosition(), f.erwartet);
        // The three parts hang on the split position. At 300 in a window of 800, the memo is 284
        // wide, the box between starts at 290, and the grid starts at 300 and is 494 wide, which
        // leaves 6 pixels at the right edge.
        EXPECT_EQ(w("GroupBoxPar")->x(), f.erwartet - 10);
        EXPECT_EQ(w("Parameter2")->width(), f.erwartet - 16);
        EXPECT_EQ(w("StringGrid_Par")->x(), f.erwartet);
        // Mirrors a width that may not become negative. The narrowest case in the table, 140,
        // still leaves 86.
        EXPECT_EQ(w("StringGrid_Par")->width(), std::max(0, f.breite - f.erwartet - 6));
    }
}

TEST_F(Fenster, ResizingKeepsTheParameterPageRule)
{
    f1.resize(1000, 700);
    QCoreApplication::processEvents();
    // Measured from the memo's own top edge, so the expectation does not depend on how high the
    // menu and tab bars are. 32 pixels stay free below.
    const int h = f1.height() - w("Parameter2")->y() - 32;
    for (const char* n : {"Parameter2", "StringGrid_Par", "GroupBoxPar"})
        EXPECT_EQ(w(n)->height(), h) << n;
    // Right edge of the grid: 994 in a window 1000 wide, wherever the splitter stands.
    EXPECT_EQ(w("StringGrid_Par")->x() + w("StringGrid_Par")->width(), f1.width() - 6);
    // Page controls follow the right and bottom edges.
    EXPECT_EQ(w("Protokoll")->x() + w("Protokoll")->width(), f1.centralWidget()->width() - 9);
}

TEST_F(Fenster, EveryNamedControlCarriesItsNameAsAccessibleDescription)
{
    for (const char* name : {"ComboBoxPort", "TabControl1", "Parameter2", "StringGrid_Par", "GroupBoxPar",
                             "Protokoll", "System", "Info", "Panel_DiaSel", "ScrollBar_Diagramm", "Label3"}) {
        QWidget* c = w(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->accessibleDescription(), QString::fromLatin1(name));
    }
    // The message window is a form of its own, so its button is not found by searching from the
    // main form.
    EXPECT_EQ(app.form2().findChild<QWidget*>("Button_OK")->accessibleDescription(), "Button_OK");
}

TEST_F(Fenster, SecondaryWindowsExistHiddenAtStart)
{
    for (const char* name : {"TForm3", "TForm4", "TForm6", "TForm10", "TForm8"}) {
        QDialog* d = app.nebenfenster(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_FALSE(d->isVisible()) << name;
    }
    EXPECT_FALSE(app.form2().isVisible());
}

TEST_F(Fenster, ProtocolMemoFollowsAppendedLines)
{
    // No events are processed between this call and the checks, so the memo has to follow at once
    // and not through a queued update.
    app.kern().Protokoll.Add("Daten gesendet");
    auto* memo = f1.findChild<QPlainTextEdit*>("Protokoll");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_TRUE(memo->toPlainText().endsWith("OFFLINE\nDaten gesendet"));
}

TEST_F(Fenster, InfoNoteTypedByTheUserReachesTheCore)
{
    // The note field is on page 0 and hidden at the start, and a hidden widget does not take the
    // keyboard focus.
    f1.TabControl1ChangeAuto(0);
    auto* info = f1.findChild<QPlainTextEdit*>("Info");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isReadOnly());
    info->setFocus();
    QTest::keyClicks(info, "Aufzug Nord ");
    // The umlaut is sent as press and release with its text given explicitly, since keyClicks is
    // meant for characters that map to a simple key.
    for (auto art : {QTest::Press, QTest::Release})
        QTest::sendKeyEvent(art, info, Qt::Key_Udiaeresis, QString::fromUtf8("\xC3\xBC"), Qt::NoModifier);
    QTest::keyClick(info, Qt::Key_Return);
    QTest::keyClicks(info, "2");
    // The core stores one Windows-1252 byte per character, so the two UTF-8 bytes C3 BC arrive as
    // the single byte FC. Return starts a second line and is not stored itself.
    EXPECT_EQ(app.kern().Info.Lines(), (std::vector<std::string>{"Aufzug Nord \xFC", "2"}));
}

// The message and progress window ------------------------------------------

struct Meldungen : ::testing::Test {
    qxr::ui::TForm2 f2;
    QLabel* text() { return f2.StaticText_Info(); }
    QProgressBar* balken() { return f2.ProgressBar1(); }
};

TEST_F(Meldungen, MessageReplacesTheProgressBarInTheSameWindow)
{
    f2.ProzessMsgIni("Parameter laden");
    EXPECT_TRUE(f2.isVisible());
    EXPECT_EQ(f2.windowTitle(), "Parameter laden");
    EXPECT_TRUE(balken()->isVisible());
    EXPECT_FALSE(text()->isVisible());
    EXPECT_EQ(balken()->maximum(), 128);
    f2.ProzessMsgAkt(127);
    EXPECT_EQ(balken()->value(), 127);
    f2.Meldung("Info", "Parametersatz geladen");
    EXPECT_EQ(f2.windowTitle(), "Info");
    EXPECT_TRUE(text()->isVisible());
    EXPECT_FALSE(balken()->isVisible());
    EXPECT_EQ(text()->text(), "Parametersatz geladen");
    f2.ProzessMsgIni("Parameter schreiben");
    // The bar stood at 127 when the message replaced it, so a new run has to set it back to 0.
    EXPECT_EQ(balken()->value(), 0);
}

TEST_F(Meldungen, SecondMessageReplacesTheFirstWithoutQueue)
{
    f2.Meldung("Fehler", "Port nicht geoeffnet!");
    f2.Meldung("Info", "Verbindung OK");
    EXPECT_EQ(f2.windowTitle(), "Info");
    EXPECT_EQ(text()->text(), "Verbindung OK");
    // One click is enough to close the window although two messages were given; a waiting first
    // message would keep it open or bring it back.
    f2.Button_OK()->click();
    EXPECT_FALSE(f2.isVisible());
}

TEST_F(Meldungen, EscapeAndEnterCloseOtherKeysDoNothing)
{
    f2.Meldung("Info", "x");
    // Sent to the window and not to the button, because a push button with the focus takes Space
    // as a click and would close the window.
    for (int taste : {Qt::Key_A, Qt::Key_Space, Qt::Key_Tab})
        QTest::keyClick(&f2, static_cast<Qt::Key>(taste));
    EXPECT_TRUE(f2.isVisible());
    for (Qt::Key taste : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        // Opened anew before each key, since the key before it closed the window. Each key is
        // tried twice, on the window and on the button, because the button gets the key first when
        // it has the focus.
        f2.Meldung("Info", "x");
        QTest::keyClick(&f2, taste);
        EXPECT_FALSE(f2.isVisible()) << taste;
        f2.Meldung("Info", "x");
        QTest::keyClick(f2.Button_OK(), taste);
        EXPECT_FALSE(f2.isVisible()) << "on OK " << taste;
    }
}

TEST_F(Meldungen, StaysOnTopAndDoesNotBlock)
{
    EXPECT_TRUE(f2.windowFlags() & Qt::WindowStaysOnTopHint);
    f2.Meldung("Info", "x");
    // Checked while the window is open: it stays in front, yet the main window can still be used.
    EXPECT_FALSE(f2.isModal());
    EXPECT_EQ(f2.size(), QSize(393, 154));
}

} // namespace

namespace {

TEST_F(Fenster, ControlBytesInALineShowAsBlanksAndNeverSplitIt)
{
    using namespace std::string_literals;
    // The s suffix is needed: a std::string made from a plain literal would end at the zero byte.
    app.kern().Parameter2.SetLines({"   Seriennummer: ab\0c\r\nd"s, "zweite"});
    auto* memo = f1.findChild<QPlainTextEdit*>("Parameter2");
    ASSERT_NE(memo, nullptr);
    // One stored line has to remain one text block; a line break let through from the content
    // would shift all following line numbers.
    EXPECT_EQ(memo->document()->blockCount(), 2);
    // Each control byte becomes one blank, so the length is kept: the zero byte gives one blank,
    // CR and LF together give two.
    EXPECT_EQ(memo->toPlainText(), "   Seriennummer: ab c  d\nzweite");
    EXPECT_EQ(app.kern().Parameter2.Zeile(0), "   Seriennummer: ab\0c\r\nd"s); // bytes kept
}

} // namespace

namespace {

TEST_F(Fenster, AMenuItemRunsItsCoreHandler)
{
    auto* markiere = f1.findChild<QAction*>("MenuItem_Markiere");
    ASSERT_NE(markiere, nullptr);
    markiere->trigger();
    // A reference to the core's own grid, so it also shows the effect of the second action below.
    const auto& grid = app.kern().Parameter.StringGrid_Par;
    // Row 0 holds the column titles, so the marks in column 1 begin at row 1.
    for (int r = 1; r < grid.RowCount(); ++r)
        ASSERT_EQ(grid.Cells(1, r), "1") << r;
    f1.findChild<QAction*>("MenuItem_MarkRes")->trigger();
    EXPECT_EQ(grid.Cells(1, 128), "0");
}

} // namespace
