/*
 * Builds the main window at its design size and ties it to the core. The constructor makes the
 * menus and the controls that need no core; FormCreate then binds the core, adds the views on its
 * data, sorts the controls into pages and only after that starts the core itself. A page is a list
 * of controls lying side by side in client_, hidden and shown together when the tab changes. A
 * resize recomputes the anchored rectangles from the design, then sets the parameter page by its
 * splitter.
 */
#include "app/TForm1.h"

#include "app/TForm1Menue.h"
#include "conversion/Zeichensatz.h"
#include "diagram/ui/DiagrammSeite.h"
#include "diagram/ui/Plotpanel.h"
#include "eventlog/ui/EreignislogSeite.h"
#include "measurement/ui/MesswerteSeite.h"
#include "parameters/ui/ParameterGrid.h"
#include "parameters/ui/ParameterSeite.h"
#include "parameters/ui/ProgrammierenSeite.h"
#include "platform/NetworkPort.h"
#include "terminal/Terminal.h"
#include "widgets/Komponentennamen.h"
#include "widgets/MemoView.h"
#include "widgets/Schriften.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>

namespace qxr::ui {
namespace {

// The window as designed: client area 800 x 551 below the menu bar.
constexpr int kEntwurfBreite = 800;
constexpr int kEntwurfHoehe = 551;
// Covers x 8 to 790 and y 184 to 542, which leaves 9 pixels free at the right and 8 at the bottom
// of the client area.
constexpr QRect kSeitenflaeche(8, 184, 783, 359);

QString qtext(std::string_view bytes)
{
    // fromStdString reads UTF-8, while the core's texts are in code page 1252; unconverted, an
    // umlaut would come out as a replacement character.
    return QString::fromStdString(cp1252NachUtf8(bytes));
}

// The splitter inside GroupBoxPar: dragging it moves the split of the
// parameter page.
class Teiler : public QFrame {
public:
    // The callback gets no position. SplitterParMoved reads the global cursor instead, because the
    // event's own coordinates count from this widget, which moves along during the drag.
    Teiler(QWidget* parent, std::function<void()> bewegt) : QFrame(parent), bewegt_(std::move(bewegt))
    {
        setCursor(Qt::SplitHCursor);
        setFrameShape(QFrame::VLine);
        setFrameShadow(QFrame::Raised);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { ziehen_ = e->button() == Qt::LeftButton; }
    void mouseMoveEvent(QMouseEvent*) override
    {
        if (ziehen_)
            bewegt_();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // Moves once more to where the button was let go, and must do so before the flag is
        // cleared.
        if (ziehen_)
            bewegt_();
        ziehen_ = false;
    }

private:
    std::function<void()> bewegt_;
    bool ziehen_ = false;
};

// The port box: the ports are searched again each time its list opens.
class Portbox : public QComboBox {
public:
    Portbox(QWidget* parent, std::function<void()> aufklappen)
        : QComboBox(parent), aufklappen_(std::move(aufklappen))
    {
    }
    void showPopup() override
    {
        // Runs before the base class opens the list, so that ports the core adds or drops here are
        // already in the popup.
        aufklappen_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> aufklappen_;
};

// The port box's list names a port on a device server by its address too:
// its COM number alone would not tell which server it is.
class Portliste : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Static, so that FormCreate can measure the same text that initStyleOption paints. The
    // address is taken from the item's tooltip.
    static QString zusatz(const QModelIndex& index)
    {
        const QString hinweis = index.data(Qt::ToolTipRole).toString();
        return NetworkPort::istNetzname(hinweis.toStdString()) ? QStringLiteral("   ") + hinweis : QString();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Changes only what the list paints; the item's own text, and with it the closed box,
        // keeps the short name.
        option->text += zusatz(index);
    }
};

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("qxr-Terminal"));
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("TForm1_Client"));
    setCentralWidget(client_);
    menueErzeugen();
    komponentenErzeugen();
    move(1, 2);
    // The menus must be filled by now, because the bar's size hint is added to give the client
    // area its full design height.
    resize(kEntwurfBreite, kEntwurfHoehe + menuBar()->sizeHint().height());
}

TForm1::~TForm1()
{
    // The core's signal holds a lambda that captures this window; left connected, the next port
    // change would write to a deleted combo box. The core is not owned here and must still be
    // alive at this point.
    if (kern_)
        kern_->ComboBoxPort.geaendert.trennen(comboVerbindung_);
}

void TForm1::verankern(QWidget* w, bool breiteFolgt, bool hoeheFolgt, bool untenFolgt)
{
    // Takes the geometry of this moment as the design, so the call belongs after setGeometry and
    // before the window is first resized. Entries are never removed: the widget has to live as
    // long as the window.
    anker_.push_back({w, w->geometry(), breiteFolgt, hoeheFolgt, untenFolgt});
}

QWidget* TForm1::seitenflaeche(QWidget* w, const char* name, int links)
{
    w->setObjectName(QString::fromLatin1(name));
    // The right edge stays put whatever the left one is: links = 8 gives a width of 783, links =
    // 100 would give 691, both ending at 791.
    w->setGeometry(links, kSeitenflaeche.top(), kSeitenflaeche.width() + kSeitenflaeche.left() - links,
                   kSeitenflaeche.height());
    w->hide();
    verankern(w, true, true);
    return w;
}

void TForm1::komponentenErzeugen()
{
    auto* label3 = new QLabel(QStringLiteral("Schnittstelle:"), client_);
    label3->setObjectName(QStringLiteral("Label3"));
    // Height 20 as designed, smaller where the system font runs wider than
    // the designed one and would reach under the port box.
    QFont f = label3->font();
    // The first size that fits 116 pixels wins: from x 9 the text then ends at 125, just short of
    // the port box at 128. If even 12 is too wide, 12 stays.
    for (int px = 20; px >= 12; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(label3->text()) <= 116)
            break;
    }
    label3->setFont(f);
    label3->move(9, 5);
    label3->adjustSize();

    comboBoxPort_ = new Portbox(client_, [this] {
        if (kern_)
            kern_->ComboBoxPortDropDown();
    });
    comboBoxPort_->setObjectName(QStringLiteral("ComboBoxPort"));
    comboBoxPort_->setGeometry(128, 2, 94, 24);
    comboBoxPort_->setEditable(false);
    comboBoxPort_->setItemDelegate(new Portliste(comboBoxPort_));

    tabControl1_ = new QTabBar(client_);
    tabControl1_->setObjectName(QStringLiteral("TabControl1"));
    tabControl1_->setFocusPolicy(Qt::NoFocus);
    tabControl1_->setExpanding(false);
    tabControl1_->setDrawBase(false);
    // Eight tabs share 584 pixels, as designed.
    tabControl1_->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 3px 6px; margin-right: 1px; border: 1px solid #9a9a9a; border-bottom: none;"
        " border-top-left-radius: 3px; border-top-right-radius: 3px; background: #dedede; }"
        "QTabBar::tab:selected { background: #ffffff; }"));
    tabControl1_->setUsesScrollButtons(false);
    // The position of a title is its page number in seiten_ and kSeiteDiagramm: Info is 0,
    // Diagramm 4, Protokoll 7.
    for (const char* t : {"Info", "Parameter", "Programmieren", "Messwerte", "Diagramm", "Ereignislog",
                          "Geraet", "Protokoll"})
        tabControl1_->addTab(QString::fromLatin1(t));
    tabControl1_->setGeometry(8, 160, 584, 24);
    // Connected after the tabs are in, because Qt selects the first tab as it is added and that
    // must not count as a page change.
    connect(tabControl1_, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });

    auto* x2 = new QPushButton(QStringLiteral("X * 2"), client_);
    x2->setObjectName(QStringLiteral("ToggleBox_DiaX2"));
    x2->setCheckable(true);
    x2->setGeometry(592, 160, 58, 24);
    x2->hide();

    auto* diaSel = new QPushButton(QStringLiteral("Messwert-Auswahl"), client_);
    diaSel->setObjectName(QStringLiteral("Button_DiaSel"));
    diaSel->setGeometry(656, 160, 134, 24);
    diaSel->hide();

    auto* panel = new QFrame(client_);
    panel->setObjectName(QStringLiteral("Panel_DiaSel"));
    panel->setGeometry(568, 183, 224, 328);
    panel->setFrameShape(QFrame::Panel);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    panel->setPalette(p);
    panel->hide();

    auto* scroll = new QScrollBar(Qt::Horizontal, client_);
    scroll->setObjectName(QStringLiteral("ScrollBar_Diagramm"));
    scroll->setGeometry(8, 527, 782, 16);
    scroll->hide();
    verankern(scroll, true, false, true);

    // Page controls whose content does not come from a core store.
    auto* gruppePar = new QFrame(client_);
    gruppePar->setObjectName(QStringLiteral("GroupBoxPar"));
    // Not anchored: OnResize sets the height and SplitterParSet the x position. At 390 its middle
    // lies at 400, half the design width.
    gruppePar->setGeometry(390, 184, 20, 352);
    gruppePar->hide();
    auto* teiler = new Teiler(gruppePar, [this] { SplitterParMoved(); });
    teiler->setObjectName(QStringLiteral("SplitterPar"));
    teiler->setGeometry(0, 0, 20, 352);

    auto* prg = new QTabBar(client_);
    prg->setObjectName(QStringLiteral("TabControl_Prg"));
    for (const char* t :
         {"Motor", "Geber / Antrieb", "Fahrkurve", "Regler", "Geraeteparameter", "Ueberwachungen", "System"})
        prg->addTab(QString::fromLatin1(t));
    prg->setExpanding(false);
    prg->setGeometry(8, 188, 591, 24);
    prg->hide();

    auto* gruppePrg = new QFrame(client_);
    gruppePrg->setObjectName(QStringLiteral("GroupBox_Prg"));
    gruppePrg->setFrameShape(QFrame::StyledPanel);
    gruppePrg->setGeometry(8, 208, 783, 335);
    gruppePrg->hide();
    verankern(gruppePrg, true, true);

    auto* plot = new TPlotPanel(client_);
    plot->setObjectName(QStringLiteral("Diagramm"));
    // The 16 pixels taken off are the scroll bar's: 184 + 359 - 16 = 527, which is its top.
    plot->setGeometry(7, kSeitenflaeche.top(), kSeitenflaeche.width() + 1, kSeitenflaeche.height() - 16);
    plot->hide();
    verankern(plot, true, true);
}

void TForm1::menueErzeugen()
{
    QMenuBar* leiste = menuBar();
    leiste->setObjectName(QStringLiteral("MainMenu1"));
    // Runs parallel to hauptmenues(), so the index of a matching title below also picks the QMenu.
    std::vector<QMenu*> menues;
    for (const auto& h : hauptmenues()) {
        QMenu* m = leiste->addMenu(QString::fromUtf8(h.titel));
        m->setObjectName(QString::fromLatin1(h.name));
        m->menuAction()->setObjectName(QString::fromLatin1(h.name));
        menues.push_back(m);
        if (std::string_view(h.name) == "MenuItem_Init")
            menuInit_ = m;
    }
    for (const auto& e : menueTabelle()) {
        QMenu* m = nullptr;
        for (size_t i = 0; i < hauptmenues().size(); ++i)
            if (std::string_view(hauptmenues()[i].titel) == e.menue)
                m = menues[i];
        // An entry whose menu title is not found in hauptmenues() is left out silently, so both
        // tables must spell it alike.
        if (!m)
            continue;
        if (e.trenner)
            m->addSeparator();
        QAction* a = m->addAction(QString::fromUtf8(e.titel));
        a->setObjectName(QString::fromLatin1(e.name));
        if (*e.taste)
            a->setShortcut(QKeySequence(QString::fromLatin1(e.taste)));
        // This row has a core handler as well, but the window's own slot is needed: it calls the
        // core and then closes the window.
        if (std::string_view(e.name) == "MenuItemBeenden") {
            connect(a, &QAction::triggered, this, &TForm1::MenuItemBeendenClick);
        } else if (e.handler) {
            auto handler = e.handler;
            // kern_ is read at the click, not now, because the menus are built before FormCreate
            // sets it.
            connect(a, &QAction::triggered, this, [this, handler] {
                if (kern_)
                    (kern_->*handler)();
            });
        }
    }
}

void TForm1::FormCreate(Terminal& kern)
{
    // Set first, since the lambdas and slots below work through it. FormCreate is meant for one
    // call: a second would add another set of views and another port connection.
    kern_ = &kern;

    // 1. Version
    if (auto* v = findChild<QAction*>(QStringLiteral("MenuItemVersion")))
        v->setText(QStringLiteral("Version ") +
                   QString::fromLatin1(kBedienprogrammVersion.data(), kBedienprogrammVersion.size()));

    // Memos show the core's lines.
    auto memo = [this](Memo& m, const char* name, bool editierbar, QRect r) {
        auto* v = new MemoView(m, editierbar, client_);
        v->setObjectName(QString::fromLatin1(name));
        v->setGeometry(r);
        v->hide();
        memos_.push_back(v);
        return v;
    };
    const QRect flaeche(8, kSeitenflaeche.top(), kSeitenflaeche.width(), kSeitenflaeche.height());
    auto* info = memo(kern.Info, "Info", true, flaeche.adjusted(-1, 0, 0, 0));
    info->setFont(festbreit(17));
    verankern(info, true, true);
    auto* par2 = memo(kern.Parameter2, "Parameter2", false, QRect(8, 184, 380, 352));
    par2->setFont(festbreit(15, true));
    QPalette gelb = par2->palette();
    gelb.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    par2->setPalette(gelb);
    auto* system = memo(kern.System, "System", false, flaeche);
    system->setFont(festbreit(17));
    verankern(system, true, true);
    auto* protokoll = memo(kern.Protokoll, "Protokoll", false, flaeche);
    verankern(protokoll, true, true);
    // Memo_Temp is hidden: files pass through the core's lines, no view
    // lays them out.

    auto* par = StringGrid_ParErstellen(kern.Parameter.StringGrid_Par, client_);
    par->setGeometry(414, 184, 380, 352);
    par->hide();
    ParameterSeiteEinrichten(*this, kern);
    ProgrammierenSeiteEinrichten(*this, kern);
    seitenflaeche(StringGrid_MessErstellen(kern.Messwerte, client_), "StringGrid_Mess", 8);
    seitenflaeche(StringGrid_EreignisErstellen(kern.Ereignisse, client_), "StringGrid_Ereignis", 8);
    DiagrammSeiteEinrichten(*this, kern);

    // The port box mirrors the core's items; a choice goes to the core.
    auto portboxSpiegeln = [this, &kern] {
        // Refilling shifts the current entry about, and the blocker keeps that quiet. A user's
        // choice arrives by activated, which setCurrentIndex does not emit, so mirroring never
        // feeds back into the core.
        const QSignalBlocker sperre(comboBoxPort_);
        comboBoxPort_->clear();
        const auto& items = kern.ComboBoxPort.Items();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            comboBoxPort_->addItem(qtext(items[static_cast<size_t>(i)]));
            const std::string hinweis = kern.ComboBoxPort.Hinweis(i);
            if (!hinweis.empty())
                comboBoxPort_->setItemData(i, qtext(hinweis), Qt::ToolTipRole);
        }
        // The items were added in the core's order, so its index fits here unchanged; -1 would
        // leave the box without a choice.
        comboBoxPort_->setCurrentIndex(kern.ComboBoxPort.ItemIndex());
        // The list as wide as its longest line, the box as designed.
        int breite = 0;
        const QFontMetrics fm(comboBoxPort_->view()->font());
        for (int i = 0; i < comboBoxPort_->count(); ++i) {
            const QModelIndex index = comboBoxPort_->model()->index(i, 0);
            breite =
                std::max(breite, fm.horizontalAdvance(comboBoxPort_->itemText(i) + Portliste::zusatz(index)));
        }
        comboBoxPort_->view()->setMinimumWidth(breite + 32);
    };
    comboVerbindung_ = kern.ComboBoxPort.geaendert.verbinden(portboxSpiegeln);
    connect(comboBoxPort_, &QComboBox::activated, this, [this](int i) {
        // ComboBoxPortChange takes no argument, so the new index has to be in the core's box
        // before it runs.
        kern_->ComboBoxPort.SetItemIndex(i);
        kern_->ComboBoxPortChange();
    });

    // Has to wait until the views above exist: control() finds only what has been created, and a
    // control missing now stays out of its page.
    seitenFestlegen();

    // 5. and 7.: every page control hidden, then page 1 shown.
    for (auto& seite : seiten_)
        for (QWidget* w : seite)
            w->hide();
    aktiverReiter_ = 0;
    {
        // With the signal blocked the page change runs exactly once, by the direct call below,
        // even if tab 1 were already current.
        const QSignalBlocker sperre(tabControl1_);
        tabControl1_->setCurrentIndex(1);
    }
    TabControl1Change();

    // The core starts last, when the views, the page lists and the port connection are in place to
    // show what it changes.
    kern.FormCreate();

    // 16.
    SplitterParSet(width() / 3);
    komponentennamenVeroeffentlichen(this);
}

void TForm1::seitenFestlegen()
{
    auto c = [this](const char* n) { return control(n); };
    seiten_[0] = {c("Info")};
    seiten_[1] = {c("Parameter2"), c("GroupBoxPar"), c("StringGrid_Par")};
    seiten_[2] = {c("GroupBox_Prg"), c("TabControl_Prg")};
    seiten_[3] = {c("StringGrid_Mess")};
    seiten_[4] = {c("Diagramm"), c("ScrollBar_Diagramm"), c("Button_DiaSel"), c("ToggleBox_DiaX2")};
    seiten_[5] = {c("StringGrid_Ereignis")};
    seiten_[6] = {c("System")};
    seiten_[7] = {c("Protokoll")};
    // control() gives null for an unknown name; dropping those entries lets the page loops call
    // show and hide without a check.
    for (auto& s : seiten_)
        std::erase(s, nullptr);
}

QWidget* TForm1::control(const char* name) const
{
    // Searches at every depth below client_, so SplitterPar inside its group box is found too.
    // Names have to be unique there; an unknown one gives null.
    return client_->findChild<QWidget*>(QString::fromLatin1(name));
}

const std::vector<QWidget*>& TForm1::seitenControls(int seite) const
{
    static const std::vector<QWidget*> keine;
    // QTabBar reports -1 when no tab is current. The static empty list keeps the returned
    // reference valid in that case.
    if (seite < 0 || seite >= kSeiten)
        return keine;
    return seiten_[static_cast<size_t>(seite)];
}

void TForm1::TabControl1Change()
{
    // The tab bar has already moved on, so the page being left is known only from aktiverReiter_,
    // which is updated at the very end.
    const int neu = tabControl1_->currentIndex();
    for (QWidget* w : seitenControls(aktiverReiter_))
        w->hide();
    // The selection panel is in no page list, so an open one would stay on top of the next page
    // unless it is closed here.
    if (aktiverReiter_ == kSeiteDiagramm)
        if (QWidget* p = control("Panel_DiaSel"))
            p->hide();
    for (QWidget* w : seitenControls(neu))
        w->show();
    aktiverReiter_ = neu;
}

void TForm1::TabControl1ChangeAuto(int seite)
{
    if (tabControl1_->currentIndex() == seite)
        return;
    {
        // Unblocked, currentChanged would call TabControl1Change as well, and the switch would run
        // twice.
        const QSignalBlocker sperre(tabControl1_);
        tabControl1_->setCurrentIndex(seite);
    }
    TabControl1Change();
}

void TForm1::MenuInitFreigeben(bool frei)
{
    if (menuInit_)
        menuInit_->setEnabled(frei);
}

void TForm1::SetCaption(std::string_view text)
{
    setWindowTitle(qtext(text));
}

int TForm1::TabIndex() const
{
    return tabControl1_->currentIndex();
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    OnResize();
}

void TForm1::OnResize()
{
    const int dx = client_->width() - kEntwurfBreite;
    const int dy = client_->height() - kEntwurfHoehe;
    // Each pass starts from the design rectangle, so clipping to 0 in a tiny window leaves no
    // trace once it grows. With a client area of 900 x 601, dx is 100 and dy 50: the scroll bar's
    // anchor turns 8, 527, 782 x 16 into 8, 577, 882 x 16.
    for (const auto& a : anker_) {
        QRect r = a.entwurf;
        if (a.breiteFolgt)
            r.setWidth(std::max(0, r.width() + dx));
        if (a.hoeheFolgt)
            r.setHeight(std::max(0, r.height() + dy));
        if (a.untenFolgt)
            r.moveTop(r.top() + dy);
        a.w->setGeometry(r);
    }
    DiagrammSeiteOnResize(*this);
    QWidget* par2 = control("Parameter2");
    // Before FormCreate there is no Parameter2, and a resize then ends with the anchored controls.
    if (!par2)
        return;
    // height() includes the menu bar, while y() counts from below it; the 32 pixels cover both the
    // bar and the bottom margin. With a bar of 22 pixels: 573 - 184 - 32 = 357.
    const int h = height() - par2->y() - 32;
    for (const char* n : {"Parameter2", "StringGrid_Par", "GroupBoxPar"}) {
        if (QWidget* w = control(n)) {
            w->resize(w->width(), std::max(0, h));
            // There is no layout to stretch children, so SplitterPar would keep its old height
            // inside GroupBoxPar and part of the strip could not be dragged.
            for (QWidget* kind : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                kind->resize(kind->width(), std::max(0, h));
        }
    }
    if (QWidget* psel = control("StringGrid_PSel"))
        psel->resize(std::max(0, width() - 16), std::max(0, h - 30));
    // The grid's width depends on the window's, so the split is applied again even when it has not
    // moved.
    SplitterParSet(splitPosition_);
}

void TForm1::SplitterParSet(int x)
{
    // The lower limit is checked last and wins in a very narrow window. At width 800, x = 780
    // becomes 704; at width 120 the first check gives 24 and the second 48.
    if (x > width() - 96)
        x = width() - 96;
    if (x < 48)
        x = 48;
    if (QWidget* g = control("GroupBoxPar"))
        g->move(x - 10, g->y());
    if (QWidget* p = control("Parameter2"))
        p->resize(x - 16, p->height());
    // The start value 800 / 3 = 266 puts the strip at 256, makes Parameter2 250 wide and leaves
    // the grid 800 - 266 - 6 = 528 pixels.
    if (QWidget* s = control("StringGrid_Par"))
        s->setGeometry(x, s->y(), std::max(0, width() - x - 6), s->height());
    // Stores the limited value, so a split pulled in by a narrow window stays there when the
    // window grows again.
    splitPosition_ = x;
}

void TForm1::SplitterParMoved()
{
    // Both points are in screen coordinates: with the window at 100 and the cursor at 500 the
    // split goes to 400.
    SplitterParSet(QCursor::pos().x() - mapToGlobal(QPoint(0, 0)).x());
}

void TForm1::MenuItemBeendenClick()
{
    // The core's handler comes first; close() then leads to closeEvent, where FormClose follows.
    if (kern_)
        kern_->MenuItemBeendenClick();
    close();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // The menu entry and the window's close button both end up here, so what the core must do at
    // every closing belongs in FormClose.
    if (kern_)
        kern_->FormClose();
    QMainWindow::closeEvent(e);
}

} // namespace qxr::ui
