/*
 * Drives the file dialogs of QtDialoge, first directly and then through the menu handlers of the
 * program. A dialog call returns only when the dialog is closed, so a test queues its answers in a
 * Bediener beforehand, one dann for each expected dialog and in the order they appear, and calls
 * start before opening the first. Afterwards fertig tells whether the queued steps were all used.
 * Files are written to a temporary folder that each test of the fixture gets for itself.
 */
#include "app/QtDialoge.h"

#include "app/Anwendung.h"
#include "gui/Bediener.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using qxr::test::Bediener;
using qxr::ui::QtDialoge;

namespace {

class QtDialogeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device z;
        // Two random numbers in the name keep test runs at the same time out of each other's
        // folders.
        ordner = fs::temp_directory_path() / ("qxr-dialoge-" + std::to_string(z()) + std::to_string(z()));
        fs::create_directories(ordner);
    }
    void TearDown() override { fs::remove_all(ordner); }

    // In the test's folder, types a name and confirms.
    std::function<void(QFileDialog*)> tippen(const QString& name)
    {
        // The name is captured by value, because the function runs later, when the dialog is open
        // and the argument of tippen is gone.
        return [this, name](QFileDialog* d) {
            // The folder is set before the name, so that the bare name is resolved in it.
            d->setDirectory(QString::fromStdString(ordner.string()));
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            // accept is protected in QFileDialog, so it is called by name through the meta-object;
            // the direct connection runs it at once.
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        };
    }

    fs::path ordner;
    QtDialoge dialoge{nullptr};
};

// The filter text alternates between label and patterns, separated by "|". Each pair becomes one
// entry with the patterns in brackets and blanks instead of semicolons, and "*.*" becomes "*". A
// last label without patterns is dropped, and an empty text gives an empty list.
TEST(QtNamensfilter, WindowFiltersInQtForm)
{
    EXPECT_EQ(qxr::ui::qtNamensfilter("qxp; qxm|*.qxp; *.qxm|(alle)|*.*"),
              (QStringList{"qxp; qxm (*.qxp *.qxm)", "(alle) (*)"}));
    EXPECT_EQ(qxr::ui::qtNamensfilter("ap; ap4|*.ap; *.ap4|(alle)|*.*"),
              (QStringList{"ap; ap4 (*.ap *.ap4)", "(alle) (*)"}));
    EXPECT_EQ(qxr::ui::qtNamensfilter("qxw|*.qxw|ohne Muster"), QStringList{"qxw (*.qxw)"});
    EXPECT_EQ(qxr::ui::qtNamensfilter(""), QStringList{});
}

TEST_F(QtDialogeTest, SaveDialogIsSetUpAsAsked)
{
    Bediener b;
    QString titel, vorschlag, endung;
    QStringList filter;
    // Starts with the value that fails the check below, so a dialog that never appeared cannot
    // pass.
    bool nativ = true;
    b.dann<QFileDialog>([&](QFileDialog* d) {
        titel = d->windowTitle();
        vorschlag = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        endung = d->defaultSuffix();
        filter = d->nameFilters();
        nativ = !d->testOption(QFileDialog::DontUseNativeDialog);
        EXPECT_EQ(d->objectName(), QStringLiteral("SaveDialog1"));
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        // Cancelling makes DateiSpeichern return no path.
        d->reject();
    });
    b.start();
    EXPECT_FALSE(dialoge.DateiSpeichern("Parameter speichern", "qxp; qxm|*.qxp; *.qxm|(alle)|*.*",
                                        "4711____________--0001", ".qxp"));
    EXPECT_TRUE(b.fertig());
    EXPECT_EQ(titel, QStringLiteral("Parameter speichern"));
    EXPECT_EQ(vorschlag, QStringLiteral("4711____________--0001"));
    // The extension is passed with its dot, but QFileDialog keeps the suffix without it.
    EXPECT_EQ(endung, QStringLiteral("qxp"));
    EXPECT_EQ(filter, (QStringList{"qxp; qxm (*.qxp *.qxm)", "(alle) (*)"}));
    // The tests need Qt's own dialog: a native one would not offer the fileNameEdit child they
    // type into.
    EXPECT_FALSE(nativ);
}

TEST_F(QtDialogeTest, ANewNameGetsTheExtensionWithoutAQuestion)
{
    Bediener b;
    b.dann<QFileDialog>(tippen(QStringLiteral("neu")));
    b.start();
    // No step for a QMessageBox is queued, as no question is expected for a name that does not
    // exist yet.
    EXPECT_EQ(dialoge.DateiSpeichern("Parameter speichern", "qxp|*.qxp", "", ".qxp"), ordner / "neu.qxp");
    EXPECT_TRUE(b.fertig());
}

// The extension is added to the typed name, and the file of that name
// exists: the question comes, and "Nein" goes back to the dialog.
TEST_F(QtDialogeTest, AnExistingFileIsOnlyReplacedAfterAsking)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the dialog opens.
    std::ofstream(ordner / "anlage.qxp") << "alt";
    Bediener b;
    QString frage;
    b.dann<QFileDialog>(tippen(QStringLiteral("anlage")));
    b.dann<QMessageBox>([&](QMessageBox* m) {
        frage = m->text();
        EXPECT_EQ(m->objectName(), QStringLiteral("UeberschreibenFrage"));
        m->button(QMessageBox::No)->click();
    });
    // After "Nein" the file dialog comes a second time and needs its own step; cancelling it ends
    // the call without a path.
    b.dann<QFileDialog>([](QFileDialog* d) { d->reject(); });
    b.start();
    EXPECT_FALSE(dialoge.DateiSpeichern("Parameter speichern", "qxp|*.qxp", "", ".qxp"));
    EXPECT_TRUE(b.fertig());
    EXPECT_TRUE(frage.contains(QStringLiteral("anlage.qxp"))) << frage.toStdString();

    // The same Bediener goes on after its first three steps, without another start. This time
    // "Yes" lets the call return the existing file.
    b.dann<QFileDialog>(tippen(QStringLiteral("anlage")));
    b.dann<QMessageBox>([](QMessageBox* m) { m->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(dialoge.DateiSpeichern("Parameter speichern", "qxp|*.qxp", "", ".qxp"), ordner / "anlage.qxp");
    EXPECT_TRUE(b.fertig());
}

TEST_F(QtDialogeTest, OpenDialogReturnsTheChosenFile)
{
    std::ofstream(ordner / "satz.qxp") << "x";
    Bediener b;
    QString titel;
    b.dann<QFileDialog>([&](QFileDialog* d) {
        titel = d->windowTitle();
        EXPECT_EQ(d->objectName(), QStringLiteral("OpenDialog1"));
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
        // tippen only builds the function; the second pair of brackets runs it on this dialog. The
        // typed "satz" has no extension and still has to lead to satz.qxp.
        tippen(QStringLiteral("satz"))(d);
    });
    b.start();
    EXPECT_EQ(dialoge.DateiOeffnen("Parameter laden", "qxp; qxm|*.qxp; *.qxm|(alle)|*.*", "", ".qxp"),
              ordner / "satz.qxp");
    EXPECT_EQ(titel, QStringLiteral("Parameter laden"));
}

// The program's handlers reach its dialogs: save the (empty) set, open it.
TEST_F(QtDialogeTest, MenuSavesAndReadsThroughTheDialogs)
{
    qxr::ui::Anwendung app;

    Bediener b;
    QString vorschlag;
    // Both dialogs are prepared here, the one for saving first and the one for loading second, to
    // match the two menu calls below.
    b.dann<QFileDialog>([&](QFileDialog* d) {
        vorschlag = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        tippen(QStringLiteral("satz"))(d);
    });
    b.dann<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Parameter laden"));
        tippen(QStringLiteral("satz"))(d);
    });
    b.start();
    app.kern().MenuItem_ParSichernClick();
    EXPECT_TRUE(vorschlag.startsWith(QStringLiteral("qxr-"))) << vorschlag.toStdString();
    EXPECT_TRUE(vorschlag.endsWith(QStringLiteral("--0001"))) << vorschlag.toStdString();
    // Binary, so that the "\r\n" line ends arrive unchanged on every platform.
    std::ifstream f(ordner / "satz.qxp", std::ios::binary);
    // 21 is the length of the two expected lines with their ends: 8 + 2 and 9 + 2 characters.
    std::string anfang(21, '\0');
    f.read(anfang.data(), 21);
    EXPECT_EQ(anfang, "<Geraet>\r\n</Geraet>\r\n");

    app.kern().MenuItemParLesenClick();
    EXPECT_TRUE(b.fertig());
    EXPECT_EQ(app.kern().Parameter2.Count(), 4 + 1 + 128 + 1);
    auto* memo = app.form1().findChild<QPlainTextEdit*>(QStringLiteral("Parameter2"));
    ASSERT_NE(memo, nullptr);
    // 4 + 1 + 128 + 1 makes 134: the memo on the form shows one block for each line of the
    // program's text.
    EXPECT_EQ(memo->blockCount(), 134);
}

// Qt's own texts of the dialogs come from its German translation, which
// the program loads at start.
TEST_F(QtDialogeTest, TheProgramsFileDialogsSpeakGerman)
{
    qxr::ui::Anwendung app;
    // One menu command with the button its dialog must have. The handler is a pointer to a member
    // function, so the same loop can call either of them.
    struct Fall {
        const char* menue;
        void (qxr::Terminal::*klick)();
        QDialogButtonBox::StandardButton knopf;
        const char* knopftext;
    };
    const Fall faelle[] = {
        {"Parameter aus Datei lesen", &qxr::Terminal::MenuItemParLesenClick, QDialogButtonBox::Open,
         "Öffnen"},
        {"Parameter in Datei schreiben", &qxr::Terminal::MenuItem_ParSichernClick, QDialogButtonBox::Save,
         "Speichern"},
    };
    // The text as shown (UTF-8), without the shortcut marker; empty when missing.
    auto text = [](const auto* w) {
        return w ? w->text().remove(QLatin1Char('&')).toStdString() : std::string();
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.menue);
        // New for each case, so that no text of the dialog before can satisfy the checks.
        std::string knopf, abbrechen, suchenIn, dateiname;
        Bediener b;
        b.dann<QFileDialog>([&](QFileDialog* d) {
            // When the button box is missing, the texts stay empty and the comparisons below fail,
            // instead of a null pointer being used.
            if (auto* knoepfe = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
                knopf = text(knoepfe->button(f.knopf));
                abbrechen = text(knoepfe->button(QDialogButtonBox::Cancel));
            }
            suchenIn = text(d->findChild<QLabel*>(QStringLiteral("lookInLabel")));
            dateiname = text(d->findChild<QLabel*>(QStringLiteral("fileNameLabel")));
            // Cancelled once the texts are read, so the handlers get no file to read or write.
            d->reject();
        });
        b.start();
        (app.kern().*f.klick)();
        EXPECT_TRUE(b.fertig());
        EXPECT_EQ(knopf, f.knopftext);
        EXPECT_EQ(abbrechen, "Abbrechen");
        EXPECT_EQ(suchenIn, "Suchen in:");
        EXPECT_EQ(dateiname, "Dateiname:");
    }
}

} // namespace
