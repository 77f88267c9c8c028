#pragma once

#include "terminal/Oberflaeche.h"

#include <filesystem>
#include <memory>

class QWidget;

namespace qxr {
class Terminal;
}

namespace qxr::ui {

class FormBesuchsprotokoll;

// The window's visit folders: the base folder the user chose ("Einstellungen"
// -> "Besuchsordner festlegen", kept in the user's settings), else
// "qxr-Besuche" in the user's documents folder; the visit log's window; the
// report written by Qt's PDF writer.
class QtBesuchsablage : public Besuchsablage {
public:
    explicit QtBesuchsablage(QWidget* eltern);
    ~QtBesuchsablage() override;

    void Binden(Terminal& kern);
    FormBesuchsprotokoll* Fenster() const { return fenster_.get(); }

    std::filesystem::path Basisordner() override;
    std::string_view Wer() const override { return "Terminal"; }
    void ProtokollZeigen() override;
    DateiGeschrieben BerichtSchreiben(const std::filesystem::path& ordner,
                                      const std::filesystem::path& pdf) override;
    void BasisordnerWaehlen() override;

    // "qxr-Besuche" in the user's documents folder.
    static std::filesystem::path Vorgabe();
    // What the settings keep; the default when they keep nothing.
    static std::filesystem::path Eingestellt();
    static void Einstellen(const std::filesystem::path& basis);

private:
    QWidget* eltern_;
    std::unique_ptr<FormBesuchsprotokoll> fenster_;
    Terminal* kern_ = nullptr;
};

} // namespace qxr::ui
