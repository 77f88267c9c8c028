#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qxr::ui {

class Netzplattform;

// "Einstellungen" -> "Netzwerk-Schnittstellen...": the ports on device
// servers the port box lists after the system's own. A port is added by
// host, port and protocol and removed again; the open one stays.
class FormNetzschnittstellen : public QDialog {
    Q_OBJECT
public:
    // offen: whether the port of a number is open now. geaendert: after
    // every change of the list.
    FormNetzschnittstellen(Netzplattform& netz, std::function<bool(unsigned)> offen,
                           std::function<void()> geaendert, QWidget* parent = nullptr);

    // Shows the list as it is now, the fields empty.
    void zeigen();

    void Button_HinzufuegenClick();
    void Button_EntfernenClick();

    QListWidget* liste() const { return liste_; }
    QLineEdit* rechner() const { return rechner_; }
    QLineEdit* port() const { return port_; }
    QComboBox* protokoll() const { return protokoll_; }
    QLabel* hinweis() const { return hinweis_; }

private:
    void fuellen();
    void melden(const QString& text, bool fehler);

    Netzplattform& netz_;
    std::function<bool(unsigned)> offen_;
    std::function<void()> geaendert_;
    QListWidget* liste_;
    QLineEdit* rechner_;
    QLineEdit* port_;
    QComboBox* protokoll_;
    QPushButton* entfernen_;
    QLabel* hinweis_;
};

} // namespace qxr::ui
