// The device text dialog, offscreen.
#include "device/ui/TForm4.h"

#include "app/Anwendung.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using qxr::Texteingabe;
using qxr::ui::TForm4;

namespace {

// Types text as the keyboard would, letters beyond ASCII included.
void tippen(QWidget* w, const QString& text)
{
    // The key code stays 0 and the character travels as the event's text, which is what QLineEdit
    // inserts on a key press, so letters such as ö need no key of their own. The loop goes by
    // QChar: a character outside the BMP would be sent as two halves.
    for (const QChar c : text) {
        QKeyEvent druck(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &druck);
        QKeyEvent los(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &los);
    }
}

// One form serves a whole test, also when the test opens it several times, so whatever an opening
// leaves behind meets the next one. edit is fetched from f and therefore has to be declared after
// it.
struct Dialog : ::testing::Test {
    TForm4 f;
    QLineEdit* edit = f.EditButton_EEPROM();

    // Opens the dialog with label and proposal; bedienen acts on it once it
    // is up, and must close it.
    Texteingabe::Ergebnis oeffnen(std::function<void()> bedienen,
                                  std::string_view vorschlag = "Stadtwerke Ulm",
                                  std::string_view beschriftung = "Betreiber:")
    {
        // TextEingeben returns only when the dialog is closed, so the steps are queued beforehand
        // and run from the dialog's own event loop. If they leave it open, the reject below ends
        // the call and the test fails instead of waiting.
        QTimer::singleShot(0, &f, [this, bedienen] {
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), &f);
            bedienen();
            if (f.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                f.reject();
            }
        });
        // A window nobody closes fails the test instead of hanging it.
        QTimer wache;
        // The timer repeats on purpose: each round closes the topmost modal window, so a forgotten
        // message box goes first and the dialog under it five seconds later. As a local it stops
        // when oeffnen returns.
        wache.setInterval(5000);
        QObject::connect(&wache, &QTimer::timeout, [] {
            ADD_FAILURE() << "a modal window stayed open";
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        wache.start();
        return f.TextEingeben(beschriftung, vorschlag);
    }
    // Runs schritt on the message box once it is up (the caller then opens it).
    void meldungsfenster(std::function<void(QMessageBox*)> schritt)
    {
        // Call this before the key press that brings up the box: that key press does not return
        // while the box is open, and the queued step runs inside the box's event loop. The box is
        // closed here, so schritt only has to look at it.
        QTimer::singleShot(0, [schritt] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                ADD_FAILURE() << "no message box";
                return;
            }
            schritt(box);
            box->close();
        });
    }
};

TEST_F(Dialog, LooksAsDesigned)
{
    EXPECT_EQ(f.objectName(), "TForm4");
    EXPECT_EQ(f.windowTitle(), "Geraetedaten");
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.EEWrAktText()->font().bold());
    EXPECT_EQ(f.EEWrAktText()->objectName(), "EEWrAktText");
    EXPECT_EQ(edit->objectName(), "EditButton_EEPROM");
    EXPECT_EQ(edit->accessibleDescription(), "EditButton_EEPROM");
    EXPECT_EQ(edit->maxLength(), 16);
    EXPECT_EQ(edit->font().family(), "Courier New");
    EXPECT_EQ(f.Button_OK()->text(), "OK");
    EXPECT_EQ(f.Button_Abbrechen()->text(), "Abbrechen");
}

TEST_F(Dialog, ShowsLabelAndProposalAndGivesBackWhatWasTyped)
{
    const auto e = oeffnen(
        [&] {
            EXPECT_EQ(f.EEWrAktText()->text(), "Gerätenummer:");
            EXPECT_EQ(edit->text(), "Müller");
            EXPECT_FALSE(edit->isModified());
            // The cursor goes behind the proposal without selecting anything, otherwise the typed
            // text could land in front of it or replace it.
            edit->end(false);
            tippen(edit, QStringLiteral(" & Söhne 1234567"));
            // "Müller" has 6 characters and " & Söhne 1" has 10, which fills the 16; the remaining
            // "234567" is dropped while typing.
            EXPECT_EQ(edit->text(), "Müller & Söhne 1") << "at most 16 characters";
            QTest::keyClick(edit, Qt::Key_Return);
        },
        "M\xFCller", "Ger\xE4tenummer:");
    EXPECT_TRUE(e.ok);
    EXPECT_TRUE(e.geaendert);
    // The result holds one byte per character, ü as FC and ö as F6, not UTF-8.
    EXPECT_EQ(e.text, "M\xFCller & S\xF6hne 1");
}

TEST_F(Dialog, EnterMeansOkAndEscCancelWhereverTheFocusIs)
{
    struct Fall {
        const char* name;
        std::function<void(TForm4&)> bedienen;
        bool ok;
        bool geaendert;
    };
    const Fall faelle[] = {
        {"Enter on the proposal", [](TForm4& d) { QTest::keyClick(d.EditButton_EEPROM(), Qt::Key_Return); },
         true, false},
        {"Enter on the keypad", [](TForm4& d) { QTest::keyClick(d.EditButton_EEPROM(), Qt::Key_Enter); },
         true, false},
        {"Enter with the focus on Abbrechen",
         [](TForm4& d) {
             // In a QDialog, Enter normally presses the push button that has the focus, which here
             // would cancel. The row expects OK all the same.
             d.Button_Abbrechen()->setFocus();
             QTest::keyClick(d.Button_Abbrechen(), Qt::Key_Return);
         },
         true, false},
        {"Esc after typing",
         [](TForm4& d) {
             // ok and geaendert are independent: cancelling after typing reports a changed text
             // with ok false. The default proposal has 14 characters, so the x still fits into the
             // 16.
             QTest::keyClicks(d.EditButton_EEPROM(), "x");
             QTest::keyClick(d.EditButton_EEPROM(), Qt::Key_Escape);
         },
         false, true},
        {"Abbrechen clicked", [](TForm4& d) { QTest::mouseClick(d.Button_Abbrechen(), Qt::LeftButton); },
         false, false},
        {"OK clicked", [](TForm4& d) { QTest::mouseClick(d.Button_OK(), Qt::LeftButton); }, true, false},
    };
    // All rows use the same form. "Abbrechen clicked" follows the row that typed an x and yet
    // expects geaendert false, so every opening has to start with a fresh modified flag.
    for (const Fall& c : faelle) {
        SCOPED_TRACE(c.name);
        const auto e = oeffnen([&] { c.bedienen(f); });
        EXPECT_EQ(e.ok, c.ok);
        EXPECT_EQ(e.geaendert, c.geaendert);
    }
}

TEST_F(Dialog, BytesOfTheProposalComeBackUnchanged)
{
    // The bytes include a control character (07) and 81, to which Windows-1252 assigns no
    // character. They must survive the way into the edit and back, with only the typed z added.
    const std::string vorschlag("A\x07\x81\xC4\x80", 5);
    const auto e = oeffnen(
        [&] {
            edit->end(false);
            QTest::keyClicks(edit, "z");
            QTest::keyClick(edit, Qt::Key_Return);
        },
        vorschlag);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.text, vorschlag + "z");
}

TEST_F(Dialog, ACharacterTheInverterCannotHoldIsRefusedNotReplaced)
{
    const auto e = oeffnen([&] {
        edit->setText(QStringLiteral("Łódž ?"));
        // setText clears the modified flag that typing would have set, so it is set by hand.
        edit->setModified(true);
        meldungsfenster([](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Fehler");
            EXPECT_EQ(box->text(), "Das Zeichen \"Ł\" kann der Umrichter nicht speichern.");
        });
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(f.isVisible()) << "the dialog stays open";
        // The refused character is left selected, so the L typed next replaces just that one and
        // the second Enter goes through.
        EXPECT_EQ(edit->selectedText(), "Ł");
        QTest::keyClicks(edit, "L");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(e.ok);
    // The literal is split because a hex escape takes every hex digit that follows: F3 and the d
    // would be read as one number. The question mark was in the entered text and is no substitute.
    EXPECT_EQ(e.text, "L\xF3"
                      "d\x9E ?");
}

TEST(DialogZeichen, OnlyCharactersWithoutAByteAreFound)
{
    // ohneByte gives the index of the first character that has no byte, or -1 if there is none.
    // The euro sign and Ÿ pass because Windows-1252 has bytes for them.
    EXPECT_EQ(TForm4::ohneByte(QStringLiteral("Müller € ? ~ ÿ Ÿ")), -1);
    // The symbol takes two QChars after "ab", and the index 2 is that of its first half.
    EXPECT_EQ(TForm4::ohneByte(QString::fromUtf8("ab\xF0\x9F\x9B\x97"
                                                 "c")),
              2)
        << "outside the BMP";
    EXPECT_EQ(TForm4::ohneByte(QStringLiteral("ab€Ω")), 3);
    // A letter with a combining accent counts as the composed letter.
    EXPECT_EQ(TForm4::ohneByte(QStringLiteral("e\u0301").normalized(QString::NormalizationForm_C)), -1);
}

TEST_F(Dialog, ACombiningAccentGoesOutAsTheComposedLetter)
{
    const auto e = oeffnen([&] {
        // The edit holds five QChars, the accent being one of its own, and four bytes come out: e
        // and accent together become E9.
        edit->setText(QStringLiteral("Caf") + QStringLiteral("e\u0301"));
        edit->setModified(true);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.text, "Caf\xE9");
}

TEST(DialogImProgramm, IsTheTextEntryTheCoreAsksFor)
{
    qxr::ui::Anwendung app;
    auto* f4 = qobject_cast<TForm4*>(app.nebenfenster("TForm4"));
    ASSERT_NE(f4, nullptr);
    // The cast yields the Texteingabe part of the form, whose address may differ from that of the
    // form, so both sides compare the same kind of pointer.
    EXPECT_EQ(app.kern().texteingabe(), static_cast<Texteingabe*>(f4));
    EXPECT_FALSE(f4->isVisible());
}

} // namespace
