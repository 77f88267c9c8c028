#include "link/ui/QtEmpfangswaechter.h"

#include <algorithm>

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
    connect(notifier_, &QWinEventNotifier::activated, this, [this] { lauf(false); });
#else
    const int fd = port.descriptor();
    if (fd < 0)
        return;
    port_ = &port;
    melder_ = std::move(melder);
    wecker_ = std::make_unique<PortWakeup>(fd);
    if (wecker_->descriptor() < 0)
        wecker_.reset();
    notifier_ = new QSocketNotifier(wecker_ ? wecker_->descriptor() : fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { lauf(wecker_ && wecker_->take()); });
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
#ifndef Q_OS_WIN
    wecker_.reset();
#endif
    schlaeft_ = false;
    laeuft_ = false;
    fehlen_ = 0;
    port_ = nullptr;
    melder_ = nullptr;
}

void QtEmpfangswaechter::fehlen(int bytes, std::chrono::nanoseconds byteZeit)
{
    fehlen_ = bytes;
    byteZeit_ = byteZeit;
}

bool QtEmpfangswaechter::ersetztTakt() const
{
#ifdef Q_OS_WIN
    // Whether the arrival event fires again for bytes a pass left behind is
    // not proven: the receive tick keeps its 10 ms there.
    return false;
#else
    // The descriptor stays readable while bytes wait (level-triggered), the
    // alarm ends every sleep; bytes a port already took from its descriptor
    // wake no one, and the tick must keep reading them.
    return aktiv() && port_ && port_->descriptor() >= 0 && !port_->haeltBytes();
#endif
}

void QtEmpfangswaechter::lauf(bool geweckt)
{
    if (!notifier_ || !melder_)
        return;
    Notifier* n = notifier_;
    if (laeuft_) {
        // A step waits in a nested event loop while the receive loop runs:
        // bytes the running pass has not read yet would wake it again and
        // again. Quiet until that pass ends.
        n->setEnabled(false);
        return;
    }
    laeuft_ = true;
    schlaeft_ = false;
    const int vorher = fehlen_;
    fehlen_ = 0;
    auto melder = melder_;
    melder();
    laeuft_ = false;
    if (notifier_ != n)
        return; // switched off or re-armed meanwhile
    // A device that has gone stays readable for ever.
    if (port_ && port_->verloren()) {
        aus();
        return;
    }
    wiederAn(n, geweckt, vorher);
}

void QtEmpfangswaechter::wiederAn(Notifier* n, bool geweckt, int vorher)
{
#ifdef Q_OS_WIN
    (void)geweckt;
    (void)vorher;
    // The event fired: the port watches the line anew.
    void* ereignis = port_ ? port_->empfangsEreignis() : nullptr;
    if (ereignis == nullptr) {
        aus();
        return;
    }
    if (ereignis != n->handle())
        n->setHandle(ereignis);
    n->setEnabled(true);
#else
    n->setEnabled(true);
    if (!wecker_)
        return;
    // Sleep while the rest of a frame is on the line; a frame that made no
    // progress while the watch slept is watched byte by byte again.
    const bool weiter = !geweckt || fehlen_ < vorher;
    if (fehlen_ > 0 && weiter && byteZeit_.count() > 0) {
        wecker_->alarm(std::min<std::chrono::nanoseconds>(fehlen_ * byteZeit_, kLaengsterSchlaf));
        wecker_->watchPort(false);
        schlaeft_ = true;
        return;
    }
    wecker_->watchPort(true);
#endif
}

} // namespace qxr
