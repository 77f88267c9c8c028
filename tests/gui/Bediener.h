#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace qxr::test {

// Runs the steps one after the other, each on the next modal window of its
// kind as soon as it is up; the dialogs run their own event loops.
class Bediener {
public:
    template <typename T> void dann(std::function<void(T*)> schritt)
    {
        schritte_.push_back([schritt]() {
            auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
            if (w == nullptr || !w->isVisible())
                return false;
            schritt(w);
            return true;
        });
    }
    void start()
    {
        QObject::connect(&takt_, &QTimer::timeout, [this] {
            if (schritte_.empty()) {
                warten_ = 0;
                return;
            }
            if (schritte_.front()()) {
                schritte_.erase(schritte_.begin());
                warten_ = 0;
            } else if (++warten_ > kGeduld) {
                // A window that never came: close what is open, so the test
                // fails instead of hanging.
                ADD_FAILURE() << "expected window did not open";
                schritte_.clear();
                if (auto* w = QApplication::activeModalWidget())
                    w->close();
            }
        });
        takt_.start(5);
    }
    bool fertig() const { return schritte_.empty(); }

private:
    static constexpr int kGeduld = 2000; // ticks of 5 ms
    std::vector<std::function<bool()>> schritte_;
    QTimer takt_;
    int warten_ = 0;
};

} // namespace qxr::test
