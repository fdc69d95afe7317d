#pragma once
// Keeps a session's links alive: every ten seconds each link gets a ping, and a peer that
// leaves more than three in a row unanswered is reported silent. A pong resets its count.
#include "toolkit_core/src/timers.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace velto {

class Pinger {
public:
    static constexpr std::chrono::seconds interval{10};
    static constexpr int allowedUnanswered = 3;

    struct Setup {
        std::function<QStringList()> seats;  // the seats with a link, in order
        std::function<void(const QString& seat)> ping;
        std::function<void(const QString& seat)> silent;
        std::function<bool()> isClosed;
        QObject* context = nullptr;  // the timer stops with it
    };

    explicit Pinger(Setup setup) : setup_(std::move(setup)) {}

    // Starts the timer unless it runs.
    void start();
    void stop() { timer_.cancel(); }
    bool isRunning() const { return timer_.isActive(); }
    // A new link, or a pong from it.
    void answered(const QString& seat) { unanswered_[seat] = 0; }
    void forget(const QString& seat) { unanswered_.remove(seat); }
    void clear() {
        stop();
        unanswered_.clear();
    }
    void pingEveryone();

private:
    Setup setup_;
    QMap<QString, int> unanswered_;
    Timer timer_;
};

}  // namespace velto
