#pragma once
// Live links: while a friend's live location is on screen, this device opens a peer connection
// to the friend's device and takes a fix every second over the negotiated data channel
// "velto-live", writing each new one into the chat line of that live location (a viewing link).
// The same device serves its own live shares to friends who view them (serving links). Offers
// and answers travel as the direct signals "live" and "live-answer". Links fail quietly and are
// tried again after their wait: 30 s, 60 s, then 120 s after failures in a row, 600 s after the
// service did not know the friend, 5 s after a normal end.
// The descriptions pass the service unsealed, so once the channel opens each side proves itself
// with a sealed {"t":"id"} message naming the link and both DTLS fingerprints; no fix crosses
// the link before the other side's proof counts, and a link without one closes, failed.
#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/models/chat_lines.h"
#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class Listenable;
class LiveLinkChats;
class LiveLinkHost;
class LiveLinkShares;
class VeltoChat;

class LiveLinks : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds lookAroundEvery{5};
    static constexpr std::chrono::seconds answerWithin{10};
    static constexpr std::chrono::seconds fetchEvery{1};
    static constexpr std::chrono::seconds openWithin{10};
    static constexpr std::chrono::seconds proofWithin{10};
    static constexpr std::chrono::seconds heartbeatEvery{3};
    static constexpr std::chrono::seconds pulseEvery{1};
    static constexpr std::chrono::seconds quietAfter{10};
    static constexpr std::chrono::seconds againAfterEnd{5};
    static constexpr std::chrono::seconds holdAfterUnknown{600};
    static constexpr std::chrono::milliseconds byeBeforeClose{200};
    static constexpr qint64 ageAtMost = 3'600'000;
    static constexpr int channelId = 3;
    static inline const QString channelLabel = QStringLiteral("velto-live");

    // A friend chat whose live location is on screen.
    struct ShownChat {
        qint64 userId = 0;   // the friend; 0 without one
        qint64 groupId = 0;  // above 0 for a group
        ChatLines lines;
        // The friend's latest line whose location is live now.
        std::optional<ChatLine> theirLive;
    };

    // `host`, `chats` and `shares` outlive the links.
    LiveLinks(LiveLinkHost& host, LiveLinkChats& chats, LiveLinkShares& shares, QObject* parent = nullptr);
    ~LiveLinks() override;
    static LiveLinks& instance();

    // Starts the 5 s look-around; the app's instance also takes "live" and "live-answer".
    void start();
    // Which friends' live locations to view: opens the links wanted, closes the others.
    void review();
    // The friends map was refreshed: every shown live location is tried again at once.
    void refreshed();
    // The member's shares changed: serving links of shares that ended, or of viewers the member
    // now appears offline to, say bye and close.
    void sharesChanged();
    // A "live" or "live-answer" direct signal.
    void heard(const Json& probe);

    // Whether a viewing link has written a fix into the line of that server id.
    bool fed(qint64 serverId) const;
    bool viewing(qint64 serverId) const { return viewing_.contains(serverId); }
    int servingCount() const { return int(serving_.size()); }
    bool unavailable() const { return unavailable_; }
    // When that live location may be viewed again, while a wait holds it back.
    std::optional<Timestamp> retryAt(qint64 serverId) const;

private:
    struct Link;

    void lookAround();
    void view(qint64 serverId, QString chatKey, qint64 peer, QString lineId);
    QCoro::Task<> runView(std::shared_ptr<Link> link);
    // The viewer's side: the offer sent, the answer taken, the wait for the channel set.
    QCoro::Task<> offerView(std::shared_ptr<Link> link);
    QCoro::Task<std::optional<Json>> waitForAnswer(std::shared_ptr<Link> link);
    QCoro::Task<> serve(std::shared_ptr<Link> link, Json offer);
    // The sharer's side: their offer taken and the answer sent, the wait for the channel set.
    QCoro::Task<> answerView(std::shared_ptr<Link> link, Json offer);
    std::shared_ptr<RtcPeerConnection> connect();
    void setUpChannel(const std::shared_ptr<Link>& link);
    void opened(const std::shared_ptr<Link>& link);
    QCoro::Task<> sendProof(std::shared_ptr<Link> link);
    QCoro::Task<> checkProof(std::shared_ptr<Link> link, QString sealed);
    void proved(const std::shared_ptr<Link>& link);
    bool tooQuiet(const std::shared_ptr<Link>& link);
    void sendFix(const std::shared_ptr<Link>& link);
    void say(const std::shared_ptr<Link>& link, const Json& message);
    void received(const std::shared_ptr<Link>& link, const QString& text);
    void takeFix(const std::shared_ptr<Link>& link, const Json& fix);
    bool mayView(qint64 viewer, const QString& chatKey, const QString& lineId) const;
    void close(const std::shared_ptr<Link>& link, bool failed = false, bool sayBye = false,
               std::optional<std::chrono::seconds> retryWait = std::nullopt);

    LiveLinkHost& host_;
    LiveLinkChats& chats_;
    LiveLinkShares& shares_;
    bool unavailable_ = false;
    std::map<qint64, std::shared_ptr<Link>> viewing_;
    std::map<QString, std::shared_ptr<Link>> serving_;
    std::map<QString, std::shared_ptr<Completion<Json>>> answers_;
    std::map<qint64, Timestamp> retryAt_;
    std::map<qint64, int> failures_;
    Timer lookAround_;
};

// What the links need of the device and the service: peer connections, the direct signals
// that carry their offers and answers, the keys that seal the proofs, and whether the app is in
// front, signed in and shown as offline to a member.
class LiveLinkHost {
public:
    // A peer connection, or null when this platform has none.
    virtual std::shared_ptr<RtcPeerConnection> connection() = 0;
    virtual QCoro::Task<> send(qint64 to, QString id, QString type, QString sdp, QStringList lan) = 0;
    // Sets the local description and gathers: the description to send and its private addresses.
    virtual QCoro::Task<std::pair<QString, QStringList>> gather(std::shared_ptr<RtcPeerConnection> connection,
                                                                RtcSessionDescription description) = 0;
    virtual QCoro::Task<> addLan(std::shared_ptr<RtcPeerConnection> connection, Json lan) = 0;
    // Asks the service for the direct signals waiting.
    virtual QCoro::Task<> fetch() = 0;
    // Seals a text for a member's devices; opens a sealed text proved to come from `from` (none
    // when it does not open so).
    virtual QCoro::Task<QString> seal(qint64 to, QString text) = 0;
    virtual QCoro::Task<std::optional<QString>> unseal(qint64 from, QString sealed) = 0;
    virtual bool hidesFrom(qint64 userId) const = 0;
    virtual bool inFront() const = 0;
    virtual bool signedIn() const = 0;

protected:
    ~LiveLinkHost() = default;
};

// The chats the links read and write: the keys of those whose live locations are on screen now,
// a chat by key (its friend and its lines; none when there is no such chat) and the change of a
// line.
class LiveLinkChats {
public:
    virtual QStringList shownChats() const = 0;
    virtual std::optional<LiveLinks::ShownChat> chat(const QString& key) const = 0;
    virtual void updateLine(const QString& key, const QString& lineId,
                            const std::function<std::optional<ChatLine>(const ChatLine&)>& change, bool keep) = 0;

protected:
    ~LiveLinkChats() = default;
};

// The member's own live shares as the serving links see them.
class LiveLinkShares {
public:
    virtual bool isSharing(qint64 serverId) const = 0;
    virtual std::optional<QString> keyOf(qint64 serverId) const = 0;
    virtual std::optional<LiveLocationSharer::Now> nowOf(qint64 serverId) const = 0;
    virtual void linked(qint64 serverId, bool up) = 0;
    virtual bool anyWatched() const = 0;

protected:
    ~LiveLinkShares() = default;
};

// The chats of a chat engine: those every screen shows live locations for, each chat by key and
// the changes of a line.
class ChatLiveLinkChats final : public LiveLinkChats {
public:
    explicit ChatLiveLinkChats(VeltoChat& chat) : chat_(chat) {}

    QStringList shownChats() const override;
    std::optional<LiveLinks::ShownChat> chat(const QString& key) const override;
    void updateLine(const QString& key, const QString& lineId,
                    const std::function<std::optional<ChatLine>(const ChatLine&)>& change, bool keep) override;

private:
    VeltoChat& chat_;
};

// Reviews whenever the set of chats shown with live locations changes.
void followShown(LiveLinks& links, VeltoChat& chat);
// Runs shares changed whenever the member's shares (`shares`, the sharer) change.
void followShares(LiveLinks& links, Listenable& shares);

// The app's live links take "live" and "live-answer", follow the chats shown with live
// locations, the member's shares, the appear-offline setting and the app's lifecycle, and look
// around every 5 s; once per run
// (later calls do nothing). True once installed.
bool installLiveLinks();

}  // namespace velto
