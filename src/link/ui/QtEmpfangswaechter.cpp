#include "link/ui/QtEmpfangswaechter.h"

#include <algorithm>

namespace qxr {

namespace {

void weg(QPointer<QSocketNotifier>& n)
{
    if (!n)
        return;
    // May run inside the notifier's own signal: let Qt delete it later.
    n->setEnabled(false);
    n->deleteLater();
    n = nullptr;
}

} // namespace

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
    connect(notifier_, &QSocketNotifier::activated, this, [this] { lauf(false); });
    if (wecker_.descriptor() >= 0) {
        weckmelder_ = new QSocketNotifier(wecker_.descriptor(), QSocketNotifier::Read, this);
        weckmelder_->setEnabled(false);
        connect(weckmelder_, &QSocketNotifier::activated, this, [this] {
            wecker_.quittieren();
            lauf(true);
        });
    }
}

void QtEmpfangswaechter::aus()
{
    weg(notifier_);
    weg(weckmelder_);
    wecker_.stop();
    schlaeft_ = false;
    fehlen_ = 0;
    port_ = nullptr;
    melder_ = nullptr;
}

void QtEmpfangswaechter::fehlen(int bytes, std::chrono::nanoseconds byteZeit)
{
    fehlen_ = bytes;
    byteZeit_ = byteZeit;
}

void QtEmpfangswaechter::lauf(bool geweckt)
{
    if (!notifier_ || !melder_)
        return;
    QSocketNotifier* n = notifier_;
    // Quiet while the receive loop runs: a step that waits in a nested event
    // loop would otherwise be woken again and again by bytes the running
    // pass has not read yet.
    n->setEnabled(false);
    if (weckmelder_)
        weckmelder_->setEnabled(false);
    schlaeft_ = false;
    const int vorher = fehlen_;
    fehlen_ = 0;
    auto melder = melder_;
    melder();
    if (notifier_ != n)
        return; // switched off or re-armed meanwhile
    // A device that has gone stays readable for ever.
    if (port_ && port_->verloren()) {
        aus();
        return;
    }
    // Sleep while the rest of a frame is on the line; a frame that made no
    // progress since the last sleep is watched byte by byte again.
    const bool weiter = !geweckt || fehlen_ < vorher;
    if (fehlen_ > 0 && weiter && weckmelder_ && byteZeit_.count() > 0) {
        wecker_.start(std::min<std::chrono::nanoseconds>(fehlen_ * byteZeit_, kLaengsterSchlaf));
        weckmelder_->setEnabled(true);
        schlaeft_ = true;
        return;
    }
    wecker_.stop();
    n->setEnabled(true);
}

} // namespace qxr
