#pragma once
// Whether the service answered lately. A call that gave up marks it unreachable, and while it
// is, a probe asks for "/robots.txt" every 10 s (resetting the lanes after each failure)
// until the service answers again. The service client reports to it after every call.
#include "toolkit_core/src/timers.h"

#include <QObject>

namespace velto {

class LaneClient;

class ServerReachability : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kProbeEvery{10};
    static constexpr std::chrono::seconds kProbeLimit{8};

    static ServerReachability& instance();

    bool reachable() const { return reachable_; }
    bool probing() const { return probe_.isActive(); }

    // The service answered: stop probing, and become reachable.
    void answered();
    // A call gave up: become unreachable, and start probing.
    void unanswered();

signals:
    void changed();

private:
    ServerReachability() = default;
    QCoro::Task<> check();

    bool reachable_ = true;
    Timer probe_;
};

}  // namespace velto
