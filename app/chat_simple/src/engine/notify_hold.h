#pragma once
// Holds back the chat engine's changed() while a full page of backlog is taken, so screens do
// not redraw for every line of it: the hold says changed() once when it starts and once when it
// ends, and ends by itself 5 s after the last page that asked for it.
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <chrono>
#include <functional>

namespace velto {

class NotifyHold {
public:
    static constexpr std::chrono::seconds holdFor{5};

    // `changed` tells the screens directly; `released` runs at every release, held or not.
    NotifyHold(std::function<void()> changed, std::function<void()> released, QObject* owner)
        : changed_(std::move(changed)), released_(std::move(released)), owner_(owner) {}

    bool holding() const { return holding_; }
    void hold();
    void release();

private:
    std::function<void()> changed_;
    std::function<void()> released_;
    QObject* owner_;
    bool holding_ = false;
    Timer timer_;
};

}  // namespace velto
