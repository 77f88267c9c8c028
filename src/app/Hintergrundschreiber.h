#pragma once

#include "platform/Dateischreiber.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace qxr::ui {

// Writes files on a thread of its own, one after the other, and hands each
// result to the event loop of the window's thread, where the core takes
// it. The thread touches nothing but the file and its copy of the content.
class Hintergrundschreiber : public QObject, public Dateischreiber {
    Q_OBJECT
public:
    using Schreibfunktion = std::function<DateiGeschrieben(const std::filesystem::path&, std::string_view)>;

    // schreibe writes one file (tests put a slow disk here).
    explicit Hintergrundschreiber(Schreibfunktion schreibe = DateiSchreiben, QObject* parent = nullptr);
    // Writes every file still waiting, then ends; results not yet handed
    // back are dropped (the core they would go to may be gone).
    ~Hintergrundschreiber() override;

    void schreiben(std::filesystem::path pfad, std::string inhalt, Fertig fertig) override;
    // Files handed over whose result has not come back yet.
    int offen() const { return offen_; }

private:
    struct Auftrag {
        std::filesystem::path pfad;
        std::string inhalt;
        Fertig fertig;
    };
    void arbeiten();

    Schreibfunktion schreibe_;
    std::mutex m_;
    std::condition_variable wecker_;
    std::deque<Auftrag> auftraege_;
    bool halt_ = false;
    std::thread faden_; // started with the first file
    int offen_ = 0;     // window's thread only
};

} // namespace qxr::ui
