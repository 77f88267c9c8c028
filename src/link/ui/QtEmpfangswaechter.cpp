#include "link/ui/QtEmpfangswaechter.h"

namespace qxr {

QtEmpfangswaechter::QtEmpfangswaechter(QObject* parent) : QObject(parent) {}

QtEmpfangswaechter::~QtEmpfangswaechter()
{
    aus();
}

void QtEmpfangswaechter::an(SerialPort& port, std::function<void()> melder)
{
    aus();
    const int fd = port.descriptor();
    if (fd < 0)
        return;
    port_ = &port;
    melder_ = std::move(melder);
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { bereit(); });
}

void QtEmpfangswaechter::aus()
{
    if (notifier_) {
        // May run inside the notifier's own signal: let Qt delete it later.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    port_ = nullptr;
    melder_ = nullptr;
}

void QtEmpfangswaechter::bereit()
{
    if (!notifier_ || !melder_)
        return;
    QSocketNotifier* n = notifier_;
    // Quiet while the receive loop runs: a step that waits in a nested event
    // loop would otherwise be woken again and again by bytes the running
    // pass has not read yet.
    n->setEnabled(false);
    auto melder = melder_;
    melder();
    if (notifier_ != n)
        return; // switched off or re-armed meanwhile
    // A device that has gone stays readable for ever.
    if (port_ && port_->verloren()) {
        aus();
        return;
    }
    n->setEnabled(true);
}

} // namespace qxr
