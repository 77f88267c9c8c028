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
    auto melder = melder_;
    melder();
    // The receive loop has read what it could; a device that has gone
    // would wake us again at once, for ever.
    if (notifier_ == n && port_ && port_->verloren())
        aus();
}

} // namespace qxr
