/*
 * Builds seven group boxes in fixed pixel positions inside GroupBox_Prg and shows the one that
 * belongs to the current tab. The constructor creates the controls, then watches GroupBox_Prg for
 * resizing and the tab bar for changes. A tab change by the user arrives as a signal, one by the
 * program through TabControl_PrgChangeAuto, and both end in the same switch, which relies on
 * PrgSeite still holding the page being left. The grid on the second page has its own cells but
 * passes its editing on with the position of StringGrid_Par.
 */
#include "parameters/ui/ProgrammierenSeite.h"

#include "parameters/ui/ParameterGrid.h"
#include "terminal/Terminal.h"
#include "widgets/Fensterteile.h"
#include "widgets/Schriften.h"
#include "widgets/StringGridView.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

namespace qxr::ui {
namespace {

// Positions inside a group box count from its client area, which begins
// below the border and the caption line, as the page was designed.
constexpr QPoint kClientUrsprung(2, 17);
// Border at the right and bottom; the left one is already in kClientUrsprung.
constexpr int kRand = 2;
// GroupBox_Prg as designed, and each page's group box inside its client
// area: 20 pixels up, so that the page's own caption line is hidden.
constexpr QSize kPrgEntwurf(783, 335);
// At the designed size the outer client area is 779 x 316. This box reaches from -2 to 781 across
// and from -20 to 319 down, so its frame lies outside and is clipped on all four sides.
constexpr QRect kGruppeEntwurf(-2, -20, 783, 339);

// For 783 x 335 this gives a rectangle at (2, 17) of 779 x 316, since 335 - 17 - 2 = 316.
QRect clientRect(QSize gruppe)
{
    return {kClientUrsprung,
            QSize(gruppe.width() - 2 * kRand, gruppe.height() - kClientUrsprung.y() - kRand)};
}

// The area a group box's controls are placed in.
QWidget* clientFlaeche(QWidget* gruppe)
{
    auto* c = new QWidget(gruppe);
    c->setObjectName(gruppe->objectName() + QStringLiteral("_Client"));
    return c;
}

// The order is that of the tabs: a tab's index is used directly as the index here, in gruppen_ and
// in clients_.
constexpr const char* kGruppen[ProgrammierenSeite::kSeiten] = {
    "GroupBox_Motor",  "GroupBox_Antrieb", "GroupBox_Fahrkurve", "GroupBox_Regler",
    "GroupBox_Geraet", "GroupBox_Ueberw",  "GroupBox_System",
};
constexpr int kSeiteAntrieb = 1;
constexpr int kSeiteUeberw = 5;
constexpr int kSeiteSystem = 6;

template <typename W> W* benannt(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* label(QWidget* eltern, const char* name, const QString& text, QPoint lage, const QFont& f, int hoehe)
{
    auto* l = benannt(new QLabel(text, eltern), name);
    // The font has to be set before adjustSize, because the label keeps the width its text needs
    // in that font. Only the height is prescribed.
    l->setFont(f);
    l->adjustSize();
    l->setGeometry(lage.x(), lage.y(), l->width(), hoehe);
    return l;
}

// An edit field with a button at its right end.
QLineEdit* editMitKnopf(QWidget* eltern, const char* name, QRect lage)
{
    // The plain name goes to the frame, while the field and the button get it with _Edit and
    // _Button appended. The button is as wide as the row is high: of 144 x 24 the field keeps 120
    // pixels.
    auto* rahmen = benannt(new QWidget(eltern), name);
    rahmen->setGeometry(lage);
    auto* reihe = new QHBoxLayout(rahmen);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(0);
    auto* edit = benannt(new QLineEdit(rahmen), (std::string(name) + "_Edit").c_str());
    auto* knopf = benannt(new QToolButton(rahmen), (std::string(name) + "_Button").c_str());
    knopf->setText(QStringLiteral("..."));
    knopf->setFixedWidth(lage.height());
    reihe->addWidget(edit);
    reihe->addWidget(knopf);
    return edit;
}

QScrollBar* scrollBar(QWidget* eltern, const char* name, QRect lage)
{
    auto* s = benannt(new QScrollBar(Qt::Horizontal, eltern), name);
    s->setGeometry(lage);
    return s;
}

void motorFuellen(QWidget* g)
{
    struct L {
        const char* name;
        int oben;
        const char* text; // UTF-8
    };
    static constexpr L labels[] = {
        {"Label_MPN", 4, "Nennleistung"},        {"Label_MPP", 28, "Polpaarzahl"},
        {"Label_MUN", 52, "Nennspannung"},       {"Label_MIN", 76, "Nennstrom"},
        {"Label_MCP", 100, "cos (Phi)"},         {"Label_MFN", 124, "Nennfrequenz"},
        {"Label_MDN", 148, "Nenndrehzahl"},      {"Label_MRS", 172, "Statorwiderstand"},
        {"Label_MUM", 196, "Max.Motorspannung"}, {"Label_MER", 220, "Erregerflu\xC3\x9F"},
    };
    const QFont f = schrift(QStringLiteral("Bitstream Vera Serif"), 17);
    for (const L& l : labels)
        label(g, l.name, QString::fromUtf8(l.text), {46, l.oben}, f, 20);
    editMitKnopf(g, "EditButton_MPN", {310, 1, 144, 24});
    scrollBar(g, "ScrollBar_MPN", {510, 2, 168, 23});
}

void ueberwachungenFuellen(QWidget* g)
{
    struct K {
        const char* name;
        int oben;
        const char* text;
    };
    // The names do not follow the positions: CheckBox6 stands above CheckBox5, and there is no
    // CheckBox4.
    static constexpr K kaestchen[] = {
        {"CheckBox0", 4, "Invertiere Tacho"},         {"CheckBox1", 28, "Invertiere Drehrichtung"},
        {"CheckBox2", 52, "Ringspeicher-Datenaufz."}, {"CheckBox3", 76, "Invertiere Korrektursignal"},
        {"CheckBox6", 100, "Schuetzkontrolle aus"},   {"CheckBox5", 124, "Invertiere Tuerrelais"},
    };
    for (const K& k : kaestchen) {
        auto* c = benannt(new QCheckBox(QString::fromLatin1(k.text), g), k.name);
        c->adjustSize();
        c->move(406, k.oben);
    }
    const QFont f = festbreit(20, true);
    label(g, "Label_Parameter1", QStringLiteral("Label_Parameter"), {22, 1}, f, 20);
    label(g, "Label_Einheit1", QStringLiteral("Einheit"), {22, 44}, f, 20);
    editMitKnopf(g, "EditButton_Parameter1", {118, 28, 232, 31})->setMaxLength(18);
    QScrollBar* s = scrollBar(g, "ScrollBar_ParChange1", {118, 60, 232, 13});
    s->setRange(0, 65535);
    s->setPageStep(10);
}

} // namespace

// GroupBox_Prg becomes the parent and so deletes the page along with itself.
ProgrammierenSeite::ProgrammierenSeite(Fensterteile& fenster, Terminal& kern)
    : QObject(fenster.control("GroupBox_Prg")), psel_(par::kSpalten, par::kZeilen)
{
    setObjectName(QStringLiteral("ProgrammierenSeite"));
    tab_ = qobject_cast<QTabBar*>(fenster.control("TabControl_Prg"));
    prg_ = fenster.control("GroupBox_Prg");
    if (!tab_ || !prg_)
        return;
    // Seven tabs in 591 pixels, drawn like the main tab bar's.
    tab_->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 3px 4px; margin-right: 1px; border: 1px solid #9a9a9a; border-bottom: none;"
        " border-top-left-radius: 3px; border-top-right-radius: 3px; background: #dedede; }"
        "QTabBar::tab:selected { background: #ffffff; }"));
    tab_->setUsesScrollButtons(false);
    // The group boxes must exist before the filter, gruppenAnpassen and the tab signal, which all
    // use them without a null check.
    gruppenErzeugen(kern, fenster);
    prg_->installEventFilter(this);
    gruppenAnpassen();
    connect(tab_, &QTabBar::currentChanged, this, [this] { TabControl_PrgChange(); });
}

ProgrammierenSeite::~ProgrammierenSeite()
{
    // The view must let go of the cells before they go.
    delete pselView_.data();
}

void ProgrammierenSeite::gruppenErzeugen(Terminal& kern, Fensterteile& fenster)
{
    prgClient_ = clientFlaeche(prg_);
    for (int i = 0; i < kSeiten; ++i) {
        auto* g = benannt(new QGroupBox(prgClient_), kGruppen[i]);
        // All boxes start hidden; TabControl_PrgChange shows them.
        g->hide();
        gruppen_[static_cast<size_t>(i)] = g;
        clients_[static_cast<size_t>(i)] = clientFlaeche(g);
    }
    system_ = gruppen_[kSeiteSystem];
    motorFuellen(clients_[0]);
    ueberwachungenFuellen(clients_[kSeiteUeberw]);

    // StringGrid_PSel: the parameter grid's columns over its own cells.
    const StringGrid& par = kern.Parameter.StringGrid_Par;
    // Only the header row is copied, and only once: later changes to the headers of StringGrid_Par
    // do not show up here.
    for (int s = 0; s < par.ColCount(); ++s)
        psel_.SetCells(s, 0, par.Cells(s, 0));
    auto* psel = benannt(new StringGridView(psel_, StringGrid_ParAufbau(), clients_[kSeiteAntrieb]),
                         "StringGrid_PSel");
    // This size is fixed. gruppenAnpassen moves and stretches only the group boxes and their
    // client areas, not the grid.
    psel->setGeometry(-2, -12, 783, 322);
    // If Qt deletes the view with its parent first, the QPointer turns null and the delete in the
    // destructor does nothing.
    pselView_ = psel;

    // Its events go to the handlers of StringGrid_Par, with that grid's
    // current cell and visibility.
    auto* parView = qobject_cast<StringGridView*>(fenster.control("StringGrid_Par"));
    if (!parView)
        return;
    // The lambdas refer to the object inside kern, not to this local name, so kern and parView
    // must both outlive the connections.
    ParameterEditieren& e = kern.Editieren;
    connect(psel, &StringGridView::editorGeoeffnet, psel,
            [&e, parView] { e.StringGrid_ParGetEditText(parView->aktuelleZeile()); });
    // The position in psel is dropped: a key typed in its row 5 goes to row 2 if that is the
    // current row of StringGrid_Par.
    connect(psel, &StringGridView::tasteImEditor, psel, [&e, parView](int, int, int zeichen) {
        e.StringGrid_ParKeyPress(parView->aktuelleSpalte(), parView->aktuelleZeile(),
                                 static_cast<char>(zeichen));
    });
    connect(psel, &StringGridView::bearbeitungBeendet, psel,
            [&e, parView] { e.StringGrid_ParEditingDone(parView->aktuelleZeile(), !parView->isHidden()); });
    connect(psel, &QAbstractItemView::clicked, psel, [&e] { e.StringGrid_ParClick(); });
}

void ProgrammierenSeite::gruppenAnpassen()
{
    // Anchored on all sides: the group boxes keep their designed distance
    // to every edge of GroupBox_Prg's client area.
    const QRect client = clientRect(prg_->size());
    prgClient_->setGeometry(client);
    // Growth against the design, negative when smaller. A GroupBox_Prg of 883 x 435 gives 100 x
    // 100, and the group boxes become 883 x 439.
    const QSize mehr = client.size() - clientRect(kPrgEntwurf).size();
    const QRect r(kGruppeEntwurf.topLeft(), kGruppeEntwurf.size() + mehr);
    for (int i = 0; i < kSeiten; ++i) {
        gruppen_[static_cast<size_t>(i)]->setGeometry(r);
        clients_[static_cast<size_t>(i)]->setGeometry(clientRect(r.size()));
    }
}

bool ProgrammierenSeite::eventFilter(QObject* objekt, QEvent* e)
{
    if (objekt == prg_ && e->type() == QEvent::Resize)
        gruppenAnpassen();
    // The resize is only observed, not consumed, so GroupBox_Prg still handles it itself.
    return QObject::eventFilter(objekt, e);
}

QWidget* ProgrammierenSeite::gruppe(int seite) const
{
    // An empty tab bar reports -1 as its index; callers then get null and skip the page.
    if (seite < 0 || seite >= kSeiten)
        return nullptr;
    return gruppen_[static_cast<size_t>(seite)];
}

void ProgrammierenSeite::TabControl_PrgChange()
{
    if (!tab_)
        return;
    const int neu = tab_->currentIndex();
    if (QWidget* alt = gruppe(PrgSeite))
        alt->hide();
    // This has to come before the new box is shown: for page 6 both are the same widget, and the
    // other order would leave it hidden.
    system_->hide();
    if (QWidget* g = gruppe(neu))
        g->show();
    // Set last, since the old value was needed above to find the box to hide.
    PrgSeite = neu;
}

void ProgrammierenSeite::TabControl_PrgChangeAuto(int seite)
{
    if (!tab_ || tab_->currentIndex() == seite)
        return;
    {
        // Without the blocker, setCurrentIndex would run TabControl_PrgChange through the signal
        // and the call below would run it again. Other listeners to the tab bar do not hear of
        // this change either.
        const QSignalBlocker sperre(tab_);
        tab_->setCurrentIndex(seite);
    }
    TabControl_PrgChange();
}

ProgrammierenSeite* ProgrammierenSeiteEinrichten(Fensterteile& fenster, Terminal& kern)
{
    return new ProgrammierenSeite(fenster, kern);
}

} // namespace qxr::ui
