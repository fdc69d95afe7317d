#pragma once
// The running live-location shares of this device, one for every live location line it sent
// that is still live: each follows the device's position stream and posts fixes to the
// service at the pace LiveLocationPace gives, slower while nobody watches, and ends when the
// line's time is up, when the service says the location is no longer live or no longer
// there, when the member stops it, or when the service's end notice ("BWLIVE1 ") arrives.
// After a restart `resume` starts the shares of lines that are still live again.
//
// The answer to a push of a share that ended meanwhile changes nothing. A stop the service did
// not confirm is not undone: the line is marked ended here at once,
// kept out of `resume`, and its stop is tried again every minute until the service answers.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/server/server_message.h"
#include "places/src/device_location.h"
#include "places/src/moving_speed.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>

namespace velto {

class LiveLocationPace;
class VeltoChat;

// What the member's live shares need of the rest of the app.
class LiveShareHost {
public:
    virtual VeltoChat& chat() = 0;
    // The signed-in device's token; empty when signed out.
    virtual QString token() const = 0;
    // Reloads the mutual live-location agreements without waiting.
    virtual void reloadAgreements() = 0;

protected:
    ~LiveShareHost() = default;
};

class LiveLocationSharer : public Listenable {
    Q_OBJECT
public:
    static inline const QString endNotice = QStringLiteral("BWLIVE1 ");
    static constexpr std::chrono::seconds tick{5};
    static constexpr std::chrono::seconds resumeEvery{60};
    static constexpr std::chrono::seconds unwatchedAtLeast{120};
    static constexpr std::chrono::seconds stopRetryEvery{60};
    static constexpr int maxLinks = 99;

    // The latest fix of a share with its current and one-minute average speed (m/s).
    struct Now {
        LocationFix fix;
        std::optional<double> speed;
        std::optional<double> avgSpeed;
    };

    // `host` outlives the sharer; without `pace` the interval follows the speed alone.
    LiveLocationSharer(LiveShareHost& host, LiveLocationPace* pace, QObject* parent = nullptr);
    ~LiveLocationSharer() override;
    // The one the app uses: the one put in place, else the app's own.
    static LiveLocationSharer& instance();
    // Puts `sharer` in place of the app's own (null puts it back).
    static void use(LiveLocationSharer* sharer);

    // Starts (or restarts) the share of a live location line this device sent; `first` is
    // the fix the line was just sent with.
    void start(const QString& key, const ChatLine& line, std::optional<LocationFix> first = std::nullopt);
    // The member stops sharing the line's location. Failures of the service other than 404
    // and 409 reach the caller; the line stays ended here and the stop is tried again.
    QCoro::Task<> stop(QString key, ChatLine line);
    // Ends the shares in the friend chat with `userId` and marks its still-live location lines
    // ended; with `messageIds` only those.
    void endedWith(qint64 userId, const std::optional<std::set<qint64>>& messageIds = std::nullopt);
    // The chat engine's taker: true when `message` was an end notice and was consumed.
    bool takeEnded(const ServerMessage& message, bool mine);
    // Starts the shares of still-live own lines that run nowhere here; scans once a minute.
    void resume();

    bool isSharing(qint64 messageId) const { return shares_.contains(messageId); }
    std::optional<QString> keyOf(qint64 messageId) const;
    std::optional<Now> nowOf(qint64 messageId);
    // A direct viewer link of that line opened or closed.
    void linked(qint64 messageId, bool up);
    // Some share is watched on the service or has a direct viewer link.
    bool anyWatched() const;
    // Lines whose stop the service has not confirmed yet.
    bool stopPending(qint64 messageId) const { return unconfirmedStops_.contains(messageId); }

private:
    struct Share;

    void cancel(Share& share);
    bool holds(const std::shared_ptr<Share>& share) const;
    std::chrono::seconds everyFor(const Share& share) const;
    void take(const std::shared_ptr<Share>& share, const LocationFix& fix);
    QCoro::Task<> push(std::shared_ptr<Share> share);
    void end(const std::shared_ptr<Share>& share, bool markEnded = true);
    void markEnded(const QString& key, const QString& lineId);
    void setLocation(const QString& key, const QString& lineId, const std::function<ChatLocation(const ChatLocation&)>& change);
    void retryStops();
    QCoro::Task<> retryStop(qint64 messageId);

    LiveShareHost& host_;
    LiveLocationPace* pace_;
    std::map<qint64, std::shared_ptr<Share>> shares_;
    Timestamp lastResume_;
    // Server message id → conversation key and line id, for stops to try again.
    std::map<qint64, std::pair<QString, QString>> unconfirmedStops_;
    std::set<qint64> stopsUnderWay_;
    Timer stopRetry_;
};

}  // namespace velto
