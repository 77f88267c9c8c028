#pragma once

#include "platform/SerialPort.h"
#include "platform/WakeTimer.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <chrono>
#include <functional>

namespace qxr {

// Watches the open port's descriptor in the Qt event loop and runs the
// receive loop as soon as bytes arrive. Once the receive loop knows how many
// bytes a frame still lacks, the watch sleeps until they can have arrived
// (a precise timer, at most the 10 ms of the receive tick) instead of
// waking for every byte; a frame that stops coming is watched byte by byte
// again. A hung-up descriptor stays readable for ever; the watch then
// switches itself off.
class QtEmpfangswaechter : public QObject, public Empfangswaechter {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLaengsterSchlaf{10};

    explicit QtEmpfangswaechter(QObject* parent = nullptr);
    ~QtEmpfangswaechter() override;

    void an(SerialPort& port, std::function<void()> melder) override;
    void aus() override;
    void fehlen(int bytes, std::chrono::nanoseconds byteZeit) override;

    // Armed: watching the port or sleeping until a frame is complete.
    bool aktiv() const { return notifier_ && (notifier_->isEnabled() || schlaeft_); }
    // Waiting for the next byte on the port.
    bool wachtAmPort() const { return notifier_ && notifier_->isEnabled(); }
    // Sleeping until the rest of a frame can have arrived.
    bool schlaeft() const { return schlaeft_; }

private:
    void lauf(bool geweckt);

    QPointer<QSocketNotifier> notifier_;
    QPointer<QSocketNotifier> weckmelder_;
    WakeTimer wecker_;
    SerialPort* port_ = nullptr;
    std::function<void()> melder_;
    int fehlen_ = 0;
    std::chrono::nanoseconds byteZeit_{0};
    bool schlaeft_ = false;
};

} // namespace qxr
