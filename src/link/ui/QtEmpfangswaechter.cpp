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
#ifdef Q_OS_WIN
    void* ereignis = port.empfangsEreignis();
    if (ereignis == nullptr)
        return;
    port_ = &port;
    melder_ = std::move(melder);
    notifier_ = new QWinEventNotifier(ereignis, this);
    connect(notifier_, &QWinEventNotifier::activated, this, [this] { bereit(); });
#else
    const int fd = port.descriptor();
    if (fd < 0)
        return;
    port_ = &port;
    melder_ = std::move(melder);
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { bereit(); });
#endif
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
    Notifier* n = notifier_;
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
#ifdef Q_OS_WIN
    // The event fired: the port watches the line anew.
    void* ereignis = port_ ? port_->empfangsEreignis() : nullptr;
    if (ereignis == nullptr) {
        aus();
        return;
    }
    if (ereignis != n->handle())
        n->setHandle(ereignis);
#endif
    n->setEnabled(true);
}

} // namespace qxr
