/*
 * Gives each idle timer one QTimer, made at its first start with a positive interval and kept
 * through stops until timerRemoved or the destructor deletes it. The QTimer holds a raw pointer to
 * the idle timer, so removal must be reported before that timer is gone.
 */
#include "app/QtScheduler.h"

#include <QTimer>

namespace qxr::ui {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler()
{
    for (auto& [idle, qt] : timer_)
        delete qt;
}

QTimer* QtScheduler::qtimer(IdleTimer& timer)
{
    auto it = timer_.find(&timer);
    if (it != timer_.end())
        return it->second;
    auto* qt = new QTimer;
    // Precise timers: the 10 ms receive tick must not drift to 15 ms.
    qt->setTimerType(Qt::PreciseTimer);
    IdleTimer* idle = &timer;
    connect(qt, &QTimer::timeout, this, [idle] { idle->expire(); });
    timer_.emplace(&timer, qt);
    return qt;
}

void QtScheduler::timerStarted(IdleTimer& timer)
{
    // A QTimer started with 0 would fire on each pass of the event loop, so 0 stops instead.
    if (timer.interval() <= 0) {
        timerStopped(timer);
        return;
    }
    qtimer(timer)->start(timer.interval());
}

void QtScheduler::timerStopped(IdleTimer& timer)
{
    auto it = timer_.find(&timer);
    if (it != timer_.end())
        it->second->stop();
}

void QtScheduler::timerRemoved(IdleTimer& timer)
{
    auto it = timer_.find(&timer);
    if (it == timer_.end())
        return;
    delete it->second;
    timer_.erase(it);
}

} // namespace qxr::ui
