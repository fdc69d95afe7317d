#pragma once
// Whether a direct peer-to-peer path to a member works: a short test over a throwaway
// connection with public STUN servers only (a probe), signalled as direct signals. The answer
// is kept per member for ten minutes and stored with the service, so that later calls and the
// member's other devices can read it; the call engine skips the relay servers on a direct
// route. Probes are made and answered only between friends who are not blocked and to whom
// the member does not appear offline. After the device's network changes, the members looked
// up within the hour are tested again, one at a time.
#include "api_client/src/api_client.h"
#include "chat_advanced/src/calls/call_route.h"
#include "chat_advanced/src/calls/direct_links/network_watch.h"
#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace velto {

// What the route probe needs of the rest of the app: the account, who may be probed and
// answered, the router check, and how probes travel and their connections are made.
class CallProbeHost {
public:
    // The signed-in account's device token and user id (empty and 0 when signed out).
    virtual QString token() const = 0;
    virtual qint64 account() const = 0;
    virtual bool isFriend(qint64 userId) const = 0;
    virtual bool isBlocked(qint64 userId) const = 0;
    virtual bool hidesFrom(qint64 userId) const = 0;
    virtual bool presentNow(qint64 userId) const = 0;
    // No call runs, or the member is the running call's peer.
    virtual bool callAllows(qint64 userId) const = 0;
    // The router check, run before the first probe; `routerAgain` marks it due again.
    virtual QCoro::Task<> routerCheck() = 0;
    virtual void routerAgain() = 0;
    virtual QCoro::Task<> send(qint64 to, QString id, QString type, QString sdp, QStringList lan) = 0;
    // Asks the service for the signals waiting.
    virtual QCoro::Task<> fetch() = 0;
    virtual std::shared_ptr<RtcPeerConnection> connection() = 0;

protected:
    ~CallProbeHost() = default;
};

class CallProbe : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kept{600};
    static constexpr std::chrono::milliseconds lookupWithin{1500};
    static constexpr std::chrono::seconds answerWithin{10};
    static constexpr std::chrono::seconds fetchEvery{1};
    static constexpr std::chrono::seconds iceWithin{8};
    static constexpr std::chrono::seconds holdAnswer{1};
    static constexpr std::chrono::seconds storedFresh{3600};
    static constexpr std::chrono::seconds routerAfter{2};
    static constexpr std::chrono::seconds reprobeAfter{3};
    static constexpr std::chrono::seconds reprobeWithin{3600};
    static constexpr std::chrono::seconds holdUnanswered{60};
    static constexpr int techniqueLength = 32;
    static inline const QString routePath = QStringLiteral("/api/calls/route");

    struct Entry {
        CallRoute route = CallRoute::server;
        QString technique;  // "host-udp", "srflx-udp", "relay-tcp"…; may be empty
        Timestamp at;
    };

    // Registers the probe takers with DirectSignals and starts the network watch.
    static CallProbe& instance();
    // A probe of its own, for tests: the takers and the watch are the caller's to start. `host`
    // outlives the probe; `api` reaches the service; `interfaces` lists the device's networks.
    CallProbe(CallProbeHost& host, std::shared_ptr<ApiClient> api, NetworkWatch::Lister interfaces = {},
              QObject* parent = nullptr);

    // Tests a direct path to the member; none when no test was made or it failed.
    QCoro::Task<std::optional<CallRoute>> probe(qint64 userId, bool duringCall = false);
    // Starts probe() without waiting (a member page or the call actions warm the route).
    void warm(qint64 userId);
    // The same from the chat's top bar, which is built again as the member types: held back for
    // 60 s after a probe of that member went unanswered, so a silent device is not probed anew
    // at every rebuild. A network change ends the hold.
    void warmFromBar(qint64 userId);
    // The member's stored route from the service; none when there is none worth taking.
    QCoro::Task<std::optional<CallRoute>> lookup(qint64 userId);
    // The cached route when it is at most ten minutes old.
    std::optional<CallRoute> routeOf(qint64 userId) const;
    std::optional<Entry> entryOf(qint64 userId) const;
    bool checking(qint64 userId) const { return probing_.contains(userId); }
    void forget(qint64 userId);

    // The taker of "probe" and "probe-answer" signals.
    void heard(const Json& signal);
    // The device's network changed: cached routes go and recent members are tested again.
    void networkChanged();
    NetworkWatch& watch() { return watch_; }

    // The technique of a connected connection's selected pair, from its statistics.
    static QString techniqueOf(const RtcStatsReport& stats);

Q_SIGNALS:
    void changed();

private:
    using Result = std::pair<bool, QString>;  // connected, technique
    struct Pending {
        qint64 userId = 0;
        std::shared_ptr<Completion<Json>> answer;
    };

    void notify() { Q_EMIT changed(); }
    bool mayReach(qint64 userId) const;
    void lookedUp(qint64 userId);
    QString token() const { return host_.token(); }
    std::shared_ptr<Completion<Result>> watchIce(const std::shared_ptr<RtcPeerConnection>& connection);
    QCoro::Task<Entry> runProbe(qint64 userId, QString id, std::shared_ptr<RtcPeerConnection> connection);
    QCoro::Task<Json> awaitAnswer(std::shared_ptr<Completion<Json>> answer);
    QCoro::Task<> answer(qint64 from, Json probe);
    QCoro::Task<> save(qint64 userId, Entry entry);
    // The route the service holds for `userId`, kept when still fresh; a failure is the caller's.
    QCoro::Task<std::optional<CallRoute>> askRoute(qint64 userId);
    QCoro::Task<> reprobe(QList<qint64> members, qint64 account);

    CallProbeHost& host_;
    std::shared_ptr<ApiClient> api_;
    std::map<qint64, Entry> routes_;
    QList<std::pair<qint64, Timestamp>> lookedUp_;  // in the order first entered
    QSet<qint64> probing_;
    QSet<qint64> answering_;
    std::map<QString, Pending> pending_;
    Timestamp networkChangedAt_;
    std::map<qint64, Timestamp> unansweredAt_;
    NetworkWatch watch_;
    Timer routerTimer_;
    Timer reprobeTimer_;
    SerialQueue reprobes_;
};

}  // namespace velto
