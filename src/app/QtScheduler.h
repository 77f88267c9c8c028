#pragma once

#include "platform/IdleTimer.h"

#include <QObject>
#include <unordered_map>

class QTimer;

namespace qxr::ui {

// Runs the core's idle timers on QTimers of the user-interface thread.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    void timerStarted(IdleTimer& timer) override;
    void timerStopped(IdleTimer& timer) override;
    void timerRemoved(IdleTimer& timer) override;

private:
    QTimer* qtimer(IdleTimer& timer);

    std::unordered_map<IdleTimer*, QTimer*> timer_;
};

} // namespace qxr::ui
