/*
 * Queues files under a lock and lets one worker write them in the order given, then posts each
 * result to the thread this object lives in. The counter of open files goes up and comes down on
 * that thread alone, so it has no lock.
 */
#include "app/Hintergrundschreiber.h"

#include <QMetaObject>

namespace qxr::ui {

Hintergrundschreiber::Hintergrundschreiber(Schreibfunktion schreibe, QObject* parent)
    : QObject(parent), schreibe_(std::move(schreibe))
{
}

Hintergrundschreiber::~Hintergrundschreiber()
{
    {
        // Set under the lock, or the worker could test the condition just before and then sleep
        // through the wake-up.
        std::lock_guard sperre(m_);
        halt_ = true;
    }
    wecker_.notify_all();
    if (faden_.joinable())
        faden_.join();
}

void Hintergrundschreiber::schreiben(std::filesystem::path pfad, std::string inhalt, Fertig fertig)
{
    ++offen_;
    {
        std::lock_guard sperre(m_);
        auftraege_.push_back({std::move(pfad), std::move(inhalt), std::move(fertig)});
        if (!faden_.joinable())
            faden_ = std::thread([this] { arbeiten(); });
    }
    wecker_.notify_one();
}

void Hintergrundschreiber::arbeiten()
{
    for (;;) {
        Auftrag a;
        {
            std::unique_lock sperre(m_);
            wecker_.wait(sperre, [this] { return halt_ || !auftraege_.empty(); });
            if (auftraege_.empty())
                return; // halted, nothing left to write
            a = std::move(auftraege_.front());
            auftraege_.pop_front();
        }
        const DateiGeschrieben ergebnis = schreibe_(a.pfad, a.inhalt);
        std::string().swap(a.inhalt);
        // Back on the window's thread, through its event loop.
        QMetaObject::invokeMethod(
            this,
            [this, ergebnis, fertig = std::move(a.fertig)] {
                // Counted down before the callback, which thus sees offen() without its own file.
                --offen_;
                if (fertig)
                    fertig(ergebnis);
            },
            Qt::QueuedConnection);
    }
}

} // namespace qxr::ui
