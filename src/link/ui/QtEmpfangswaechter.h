#pragma once

#include "platform/SerialPort.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <functional>

namespace qxr {

// Watches the open port's descriptor in the Qt event loop and runs the
// receive loop as soon as bytes arrive. A hung-up descriptor stays readable
// for ever; the watch then switches itself off.
class QtEmpfangswaechter : public QObject, public Empfangswaechter {
    Q_OBJECT
public:
    explicit QtEmpfangswaechter(QObject* parent = nullptr);
    ~QtEmpfangswaechter() override;

    void an(SerialPort& port, std::function<void()> melder) override;
    void aus() override;

    bool aktiv() const { return notifier_ && notifier_->isEnabled(); }

private:
    void bereit();

    QPointer<QSocketNotifier> notifier_;
    SerialPort* port_ = nullptr;
    std::function<void()> melder_;
};

} // namespace qxr
