/*
 * Ties the diagram page's Qt controls to the diagram core and serves the core as its drawing
 * surface. User actions go from the widgets to the core; when the core reports a change, spiegeln
 * writes its state back into scroll bar and toggle with their signals blocked, so no loop arises.
 * The selection panel is filled from the core when it opens and read back on OK. The page also
 * keeps the record under the cursor and shows it as a line with a label over the plot. It is a
 * child of the plot panel and is deleted with it, so the core has to outlive that panel.
 */
#include "diagram/ui/DiagrammSeite.h"

#include "conversion/Zeichensatz.h"
#include "diagram/Diagrammtabellen.h"
#include "diagram/Plotflaeche.h"
#include "diagram/render/Plotbild.h"
#include "diagram/ui/Plotpanel.h"
#include "terminal/Terminal.h"
#include "widgets/Fensterteile.h"
#include "widgets/Schriften.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <array>

namespace qxr::ui {
namespace {

QString text(std::string_view t)
{
    // The length is passed along because a string_view need not end in a zero.
    return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
}

// Rows of Panel_DiaSel: check box caption and y, in the order of
// Messwertauswahl.
struct Zeile {
    const char* check;
    const char* combo;
    const char* caption;
    int y;
};
// The position in this table is also the index into kanal_ and skala_, so reordering the rows
// would assign values to the wrong channel.
constexpr std::array<Zeile, 6> kZeilen = {{
    {"CheckBox_VRef", "ComboBox_VRef", "  v_Ref", 12},
    {"CheckBox_VIst", "ComboBox_VIst", "  v_Ist", 34},
    {"CheckBox_IMot", "ComboBox_IMot", "  I_Mot", 57},
    {"CheckBox_UMot", "ComboBox_UMot", "  U_Mot", 80},
    {"CheckBox_UNetz", "ComboBox_UNetz", " U_Netz", 105},
    {"CheckBox_UZK", "ComboBox_UZK", "   U_ZK", 128},
}};
constexpr int kOpt1Y = 152;
constexpr int kOpt2Y = 176;
constexpr int kBit1Y = 224;
constexpr int kBit2Y = 257;
constexpr int kKnopfY = 296;
constexpr int kZeilenHoehe = 22;

// The page's controls and the plot panel as the core drives it.
class DiagrammSeite : public QObject, public Plotflaeche {
public:
    DiagrammSeite(Fensterteile& form, Terminal& kern, TPlotPanel& plot)
        : QObject(&plot), d_(kern.Diagramm), plot_(plot)
    {
        setObjectName(QStringLiteral("DiagrammSeite"));
        scroll_ = qobject_cast<QScrollBar*>(form.control("ScrollBar_Diagramm"));
        x2_ = qobject_cast<QPushButton*>(form.control("ToggleBox_DiaX2"));
        diaSel_ = qobject_cast<QPushButton*>(form.control("Button_DiaSel"));
        panel_ = form.control("Panel_DiaSel");

        plot_.SetBorderWidth(0);
        plot_.SetPlotPen(render::DiagrammStift());
        // The surface is attached before Einrichten, so the core already has something to draw on
        // while it sets up.
        d_.PlotAnbinden(this);
        d_.Einrichten();
        if (panel_)
            panelFuellen();
        cursorErzeugen();
        verbinden();
        verbindung_ = d_.geaendert.verbinden([this] { spiegeln(); });
        // The subscription starts after Einrichten, so the state reached by then is fetched once
        // by hand.
        spiegeln();
    }
    ~DiagrammSeite() override
    {
        // Runs while the plot panel deletes its children, so it uses the core alone and leaves
        // plot_ untouched.
        d_.geaendert.trennen(verbindung_);
        // Detaches only itself; a surface attached in the meantime stays.
        if (d_.Plot() == this)
            d_.PlotAnbinden(nullptr);
    }

    // Plotflaeche
    PlotModel& Modell() override { return plot_.Model(); }
    void AddValue(std::int16_t value, int layer) override { plot_.AddValue(value, layer); }
    void ClearData() override { plot_.ClearData(); }
    void SetLock(bool locked) override { plot_.SetLock(locked); }
    void Paint() override { plot_.Paint(); }
    // Asks the widget itself, so the width is right even before the next redraw.
    std::int32_t Breite() const override { return plot_.width(); }

    void OnResize() { d_.OnResize(); }

    // The cursor's record, 0 when none is shown.
    std::int32_t CursorSatz() const { return satz_; }

protected:
    bool eventFilter(QObject* objekt, QEvent* e) override
    {
        if (objekt != &plot_)
            return false;
        // The cursor goes when the plot has neither the mouse nor the focus.
        if ((e->type() == QEvent::Leave && !plot_.hasFocus()) ||
            (e->type() == QEvent::FocusOut && !plot_.underMouse())) {
            // Record 0 stands for no cursor. As long as the plot has either mouse or focus the
            // cursor stays, so the arrow keys go on working after the mouse has left.
            satz_ = 0;
            cursorZeigen();
        } else if (e->type() == QEvent::KeyPress) {
            const int taste = static_cast<QKeyEvent*>(e)->key();
            if (taste == Qt::Key_Left || taste == Qt::Key_Right) {
                // The core works out the neighbouring record, also when starting from 0.
                satz_ = d_.CursorSchritt(satz_, taste == Qt::Key_Left ? -1 : 1);
                cursorZeigen();
                // The arrow key is used up here; other events go on to the panel.
                return true;
            }
        }
        return false;
    }

private:
    // A line over the plot area and the values beside it; neither takes the
    // mouse, so the double click still reaches the panel.
    void cursorErzeugen()
    {
        // Without tracking, Qt reports mouse moves only while a button is held. The focus by click
        // is what brings the arrow keys to the plot.
        plot_.setMouseTracking(true);
        plot_.setFocusPolicy(Qt::ClickFocus);
        plot_.installEventFilter(this);
        linie_ = new QFrame(&plot_);
        linie_->setObjectName(QStringLiteral("Shape_DiaCursor"));
        linie_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The line is a plain frame one pixel wide, made visible by its filled background alone.
        linie_->setAutoFillBackground(true);
        QPalette p = linie_->palette();
        p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
        linie_->setPalette(p);
        linie_->hide();
        ablesung_ = new QLabel(&plot_);
        ablesung_->setObjectName(QStringLiteral("Label_DiaCursor"));
        ablesung_->setAttribute(Qt::WA_TransparentForMouseEvents);
        ablesung_->setFont(festbreit(13));
        ablesung_->setStyleSheet(QStringLiteral("QLabel { background: rgba(255, 255, 225, 230); color: "
                                                "black; border: 1px solid #808080; padding: 2px; }"));
        ablesung_->hide();
    }

    void cursorBeiPixel(int x)
    {
        // The core counts pixels from the left edge of the plot area. With a margin of 40, mouse
        // position 100 becomes 60; cursorZeigen adds the margin again.
        satz_ = d_.SatzBeiPixel(x - plot_.Model().LeftMargin());
        cursorZeigen();
    }

    void cursorZeigen()
    {
        const std::vector<std::string> zeilen = d_.CursorAblesung(satz_);
        const PlotModel& m = plot_.Model();
        const TRect flaeche = m.PlotRect();
        const int x = m.LeftMargin() + d_.PixelVonSatz(satz_);
        // Hiding does not clear satz_, so the cursor comes back once its record is in sight again.
        // The right edge no longer belongs to the plot area.
        if (zeilen.empty() || x < flaeche.Left || x >= flaeche.Right) {
            linie_->hide();
            ablesung_->hide();
            return;
        }
        linie_->setGeometry(x, flaeche.Top, 1, std::max(1, flaeche.Bottom - flaeche.Top));
        QStringList text;
        // The core delivers its texts in Windows-1252, Qt needs them by way of UTF-8.
        for (const std::string& z : zeilen)
            text << QString::fromStdString(cp1252NachUtf8(z));
        ablesung_->setText(text.join(QLatin1Char('\n')));
        // The label must have its new size before its width decides on which side it goes.
        ablesung_->adjustSize();
        // Right of the line, or left of it where it would leave the panel.
        int lx = x + 6;
        // With the right edge at 300, a label 80 wide and the line at 250, it would end at 336, so
        // it moves to 250 - 6 - 80 = 164. It never starts left of 0.
        if (lx + ablesung_->width() > flaeche.Right)
            lx = std::max(0, x - 6 - ablesung_->width());
        ablesung_->move(lx, flaeche.Top + 4);
        linie_->show();
        linie_->raise();
        ablesung_->show();
        // Raised after the line, so the label lies on top where both meet.
        ablesung_->raise();
    }

    // Needs panel_ as parent; panelFuellen, its caller, runs only when that panel exists.
    QCheckBox* checkBox(const char* name, const char* caption, int y)
    {
        auto* c = new QCheckBox(QString::fromLatin1(caption), panel_);
        c->setObjectName(QString::fromLatin1(name));
        c->setLayoutDirection(Qt::RightToLeft); // the box right of its caption
        c->setFont(festbreit(17, true));
        c->setGeometry(43, y, 92, kZeilenHoehe);
        return c;
    }
    // A template, so that lists of different types and lengths fit as long as their items convert
    // to string_view.
    template <typename Liste>
    QComboBox* comboBox(const char* name, const Liste& items, int x, int y, int breite)
    {
        auto* c = new QComboBox(panel_);
        c->setObjectName(QString::fromLatin1(name));
        c->setFont(festbreit(15, true));
        for (std::string_view t : items)
            c->addItem(text(t));
        c->setGeometry(x, y, breite, kZeilenHoehe);
        c->setCurrentIndex(0);
        return c;
    }

    void panelFuellen()
    {
        for (size_t i = 0; i < kZeilen.size(); ++i) {
            kanal_[i] = checkBox(kZeilen[i].check, kZeilen[i].caption, kZeilen[i].y);
            skala_[i] = comboBox(kZeilen[i].combo, SkalaListe, 159, kZeilen[i].y, 56);
        }
        kOpt1_ = comboBox("ComboBox_KOpt1", KanalListe, 7, kOpt1Y, 146);
        // Scales 0 to 5 belong to the fixed channels above, 6 and 7 to the two freely chosen ones.
        // Opening the panel and OK both rely on this order.
        skala_[6] = comboBox("ComboBox_Opt1", SkalaListe, 159, kOpt1Y, 56);
        kOpt2_ = comboBox("ComboBox_KOpt2", KanalListe, 7, kOpt2Y, 146);
        skala_[7] = comboBox("ComboBox_Opt2", SkalaListe, 159, kOpt2Y, 56);
        bitSel1_ = comboBox("ComboBox_BitSel1", BitListe1, 7, kBit1Y, 208);
        bitSel2_ = comboBox("ComboBox_BitSel2", BitListe2, 7, kBit2Y, 208);

        auto* ex = new QPushButton(QStringLiteral("Abbbrechen"), panel_);
        ex->setObjectName(QStringLiteral("Button_DiaSelEx"));
        ex->setGeometry(7, kKnopfY, 100, 25);
        // Nothing needs undoing: the next opening loads the selection from the core again and
        // overwrites what was changed here.
        QObject::connect(ex, &QPushButton::clicked, this, [this] { panel_->hide(); });
        auto* ok = new QPushButton(QStringLiteral("OK"), panel_);
        ok->setObjectName(QStringLiteral("Button_DiaSelOK"));
        ok->setGeometry(116, kKnopfY, 100, 25);
        QObject::connect(ok, &QPushButton::clicked, this, [this] { Button_DiaSelOKClick(); });
    }

    void verbinden()
    {
        // The plot panel is the sender and this page the context object, so the connections end
        // when the page is deleted.
        QObject::connect(&plot_, &TPlotPanel::OnMouseMove, this,
                         [this](Qt::KeyboardModifiers, QPoint pos) { cursorBeiPixel(pos.x()); });
        QObject::connect(&plot_, &TPlotPanel::OnDblClick, this,
                         [this](QPoint pos) { d_.DiagrammDblClick(pos.x() - plot_.Model().LeftMargin()); });
        if (scroll_) {
            // Clicking the scroll bar thus leaves the focus, and with it the arrow keys, on the
            // plot.
            scroll_->setFocusPolicy(Qt::NoFocus);
            QObject::connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
                // The position has to be stored first, as the change handler is called without a
                // value.
                d_.ScrollBar_Diagramm.SetPosition(v);
                d_.ScrollBar_DiagrammChange();
            });
        }
        if (x2_)
            QObject::connect(x2_, &QPushButton::toggled, this,
                             [this](bool an) { d_.ToggleBox_DiaX2Change(an); });
        // Connected only if the selection panel exists. Without it the check and combo boxes were
        // never created, and the handler would reach through null pointers.
        if (diaSel_ && panel_)
            QObject::connect(diaSel_, &QPushButton::clicked, this, [this] { Button_DiaSelClick(); });
    }

    void Button_DiaSelClick()
    {
        // The core supplies the selection to show, so the widgets never open with leftovers from a
        // cancelled change.
        const Messwertauswahl w = d_.Button_DiaSelClick();
        for (size_t i = 0; i < kanal_.size(); ++i)
            kanal_[i]->setChecked(w.Kanal[i]);
        kOpt1_->setCurrentIndex(w.KOpt1);
        kOpt2_->setCurrentIndex(w.KOpt2);
        bitSel1_->setCurrentIndex(w.BitSel1);
        bitSel2_->setCurrentIndex(w.BitSel2);
        for (size_t i = 0; i < skala_.size(); ++i)
            skala_[i]->setCurrentIndex(w.SkalaIndex[i]);
        panel_->show();
        panel_->raise();
    }

    void Button_DiaSelOKClick()
    {
        panel_->hide();
        Messwertauswahl w;
        for (size_t i = 0; i < kanal_.size(); ++i)
            w.Kanal[i] = kanal_[i]->isChecked();
        w.KOpt1 = kOpt1_->currentIndex();
        w.KOpt2 = kOpt2_->currentIndex();
        w.BitSel1 = bitSel1_->currentIndex();
        w.BitSel2 = bitSel2_->currentIndex();
        for (size_t i = 0; i < skala_.size(); ++i) {
            w.SkalaIndex[i] = skala_[i]->currentIndex();
            // Index and visible text go along together: the index restores the box at the next
            // opening, the text hands over the scale as written.
            w.SkalaText[i] = skala_[i]->currentText().toStdString();
        }
        d_.Button_DiaSelOKClick(w);
    }

    // The scroll bar and the toggle as the core holds them.
    void spiegeln()
    {
        const Bildlaufleiste& s = d_.ScrollBar_Diagramm;
        if (scroll_) {
            // setRange and setValue can emit valueChanged, which would send the core's own
            // position back to it as if the user had scrolled.
            const QSignalBlocker sperre(scroll_);
            // The range comes before the value, because setValue cuts the value to the range in
            // force at that moment.
            scroll_->setRange(0, s.Ende());
            scroll_->setPageStep(std::max(1, s.PageSize()));
            scroll_->setValue(s.Position());
        }
        if (x2_) {
            // setChecked emits toggled just as a click does, so it is blocked for the same reason.
            const QSignalBlocker sperre(x2_);
            x2_->setChecked(d_.ToggleBox_DiaX2);
        }
        // The trip or its section changed: the cursor stays on its record
        // while that is in sight.
        if (linie_)
            cursorZeigen();
    }

    Diagrammansicht& d_;
    TPlotPanel& plot_;
    QScrollBar* scroll_ = nullptr;
    QPushButton* x2_ = nullptr;
    QPushButton* diaSel_ = nullptr;
    QWidget* panel_ = nullptr;
    // Line and label belong to the plot panel as its children; these pointers do not own them.
    QFrame* linie_ = nullptr;
    QLabel* ablesung_ = nullptr;
    std::int32_t satz_ = 0;
    std::array<QCheckBox*, 6> kanal_{};
    std::array<QComboBox*, 8> skala_{};
    QComboBox* kOpt1_ = nullptr;
    QComboBox* kOpt2_ = nullptr;
    QComboBox* bitSel1_ = nullptr;
    QComboBox* bitSel2_ = nullptr;
    // Handle of the subscription to the core's change signal, needed to end it in the destructor.
    int verbindung_ = 0;
};

} // namespace

void DiagrammSeiteEinrichten(Fensterteile& form, Terminal& kern)
{
    auto* plot = qobject_cast<TPlotPanel*>(form.control("Diagramm"));
    if (!plot)
        return;
    // The pointer need not be kept: the page makes the plot panel its parent, which deletes it.
    // Without a plot panel in the form there is no page at all.
    new DiagrammSeite(form, kern, *plot);
}

void DiagrammSeiteOnResize(Fensterteile& form)
{
    auto* plot = qobject_cast<TPlotPanel*>(form.control("Diagramm"));
    if (!plot)
        return;
    // Finds the page by the object name set in its constructor, among the plot's direct children.
    // If it was never set up, the search gives null and the resize is ignored.
    QObject* seite = plot->findChild<QObject*>(QStringLiteral("DiagrammSeite"), Qt::FindDirectChildrenOnly);
    if (auto* s = dynamic_cast<DiagrammSeite*>(seite))
        s->OnResize();
}

} // namespace qxr::ui
