#pragma once

#include "platform/SerialPort.h"

#include <QObject>
#include <QPointer>
#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#else
#include "platform/PortWakeup.h"

#include <QSocketNotifier>
#endif

#include <chrono>
#include <functional>
#include <memory>

namespace qxr {

// Watches the open port in the Qt event loop and runs the receive loop as
// soon as bytes arrive: its descriptor (POSIX) or its arrival event
// (Windows). On POSIX, once the receive loop knows how many bytes a frame
// still lacks, the watch sleeps until they can have arrived (a precise
// alarm, at most 10 ms) instead of waking for each of them; a frame that
// made no progress meanwhile is watched byte by byte again. There it sees
// every arrival, and the receive tick rests beside it. A hung-up
// descriptor stays readable for ever; the watch then switches itself off,
// as it does for a port that has gone.
class QtEmpfangswaechter : public QObject, public Empfangswaechter {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLaengsterSchlaf{10};

    explicit QtEmpfangswaechter(QObject* parent = nullptr);
    ~QtEmpfangswaechter() override;

    void an(SerialPort& port, std::function<void()> melder) override;
    void aus() override;
    void fehlen(int bytes, std::chrono::nanoseconds byteZeit) override;
    bool ersetztTakt() const override;

    // Armed: watching the port or sleeping until a frame is complete.
    bool aktiv() const { return notifier_ && notifier_->isEnabled(); }
    // Waiting for the next byte on the port.
    bool wachtAmPort() const { return aktiv() && !schlaeft_; }
    // Sleeping until the rest of a frame can have arrived.
    bool schlaeft() const { return aktiv() && schlaeft_; }

private:
#ifdef Q_OS_WIN
    using Notifier = QWinEventNotifier;
#else
    using Notifier = QSocketNotifier;
#endif

    void lauf(bool geweckt);
    // After a pass: watch the port again, or sleep through a frame's rest.
    void wiederAn(Notifier* n, bool geweckt, int vorher);

#ifndef Q_OS_WIN
    // Port and alarm in one descriptor; none where the system gives none
    // (the port's own descriptor is watched then, without sleeping).
    std::unique_ptr<PortWakeup> wecker_;
#endif
    QPointer<Notifier> notifier_;
    SerialPort* port_ = nullptr;
    std::function<void()> melder_;
    int fehlen_ = 0;
    std::chrono::nanoseconds byteZeit_{0};
    bool schlaeft_ = false;
    bool laeuft_ = false; // inside the receive loop's pass
};

} // namespace qxr
