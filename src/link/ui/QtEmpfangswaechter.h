#pragma once

#include "platform/SerialPort.h"

#include <QObject>
#include <QPointer>
#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

#include <functional>

namespace qxr {

// Watches the open port in the Qt event loop and runs the receive loop as
// soon as bytes arrive: its descriptor (POSIX) or its arrival event
// (Windows). A hung-up descriptor stays readable for ever; the watch then
// switches itself off, as it does for a port that has gone.
class QtEmpfangswaechter : public QObject, public Empfangswaechter {
    Q_OBJECT
public:
    explicit QtEmpfangswaechter(QObject* parent = nullptr);
    ~QtEmpfangswaechter() override;

    void an(SerialPort& port, std::function<void()> melder) override;
    void aus() override;

    bool aktiv() const { return notifier_ && notifier_->isEnabled(); }

private:
#ifdef Q_OS_WIN
    using Notifier = QWinEventNotifier;
#else
    using Notifier = QSocketNotifier;
#endif

    void bereit();

    QPointer<Notifier> notifier_;
    SerialPort* port_ = nullptr;
    std::function<void()> melder_;
};

} // namespace qxr
