#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace qxr {

// A list of callbacks a core store notifies when it changes; the Qt views
// subscribe to mirror the store, tests to watch it.
template <typename... Args> class Beobachter {
public:
    using Fn = std::function<void(Args...)>;

    int verbinden(Fn fn)
    {
        eintraege_.push_back({++letzteId_, std::move(fn)});
        return letzteId_;
    }
    void trennen(int id)
    {
        std::erase_if(eintraege_, [id](const auto& e) { return e.first == id; });
    }
    void melden(Args... args) const
    {
        // A callback may subscribe or unsubscribe; work on a copy.
        auto kopie = eintraege_;
        for (auto& e : kopie)
            e.second(args...);
    }

private:
    int letzteId_ = 0;
    std::vector<std::pair<int, Fn>> eintraege_;
};

} // namespace qxr
