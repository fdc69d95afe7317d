#pragma once
// Keeps a session's links alive: every ten seconds each link gets a ping, and a peer that
// leaves more than three in a row unanswered is reported silent. A pong resets its count.
#include "toolkit_core/src/timers.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

namespace velto {

// The links the pinger watches.
class PingedLinks {
public:
    // The seats with a link, in order.
    virtual QStringList linkedSeats() const = 0;
    virtual void ping(const QString& seat) = 0;
    virtual void seatWentQuiet(const QString& seat) = 0;
    virtual bool isClosed() const = 0;

protected:
    ~PingedLinks() = default;
};

class Pinger {
public:
    static constexpr std::chrono::seconds interval{10};
    static constexpr int allowedUnanswered = 3;

    // `links` outlives this; the timer stops with `context`.
    Pinger(PingedLinks& links, QObject* context) : links_(links), context_(context) {}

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
    PingedLinks& links_;
    QObject* context_;
    QMap<QString, int> unanswered_;
    Timer timer_;
};

}  // namespace velto
