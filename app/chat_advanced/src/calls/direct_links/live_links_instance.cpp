// The app's live links, on the direct signals, the chat engine, the member's live shares, the
// appear-offline setting and the app's lifecycle.
#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/app_in_front.h"
#include "chat_advanced/src/calls/direct_links/direct_signals.h"
#include "chat_advanced/src/calls/direct_links/live_links.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "e2e/src/device_keys.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

// The device, the direct signals, the device keys, the account and the member's own shares, as
// the app's links see them.
class AppLiveLinkHost final : public LiveLinkHost, public LiveLinkShares {
public:
    // The device may be null: connection() then gives null, and the host can still be built. The
    // STUN list is read once here, so each connection this host makes gets that same list.
    AppLiveLinkHost() : device_(VeltoCalls::hookedDevice()), stun_(VeltoCalls::hookedStunServers()) {}

    std::shared_ptr<RtcPeerConnection> connection() override {
        if (!device_) return nullptr;
        return DirectSignals::connection(device_, stun_);
    }
    QCoro::Task<> send(qint64 to, QString id, QString type, QString sdp, QStringList lan) override {
        return DirectSignals::send(to, std::move(id), std::move(type), std::move(sdp), std::move(lan));
    }
    QCoro::Task<std::pair<QString, QStringList>> gather(std::shared_ptr<RtcPeerConnection> connection,
                                                        RtcSessionDescription description) override {
        return DirectSignals::gather(std::move(connection), std::move(description));
    }
    QCoro::Task<> addLan(std::shared_ptr<RtcPeerConnection> connection, Json lan) override {
        return DirectSignals::addLan(std::move(connection), std::move(lan));
    }
    QCoro::Task<> fetch() override { return DirectSignals::fetch(); }
    QCoro::Task<QString> seal(qint64 to, QString text) override { return DeviceKeys::instance().lockFor(to, std::move(text)); }

    // Gives the plain text only when the device keys really opened it. A text without the seal's
    // prefix, one that stays unreadable and one that comes back unchanged all end as nullopt, so a
    // caller has a single failure case to handle.
    QCoro::Task<std::optional<QString>> unseal(qint64 from, QString sealed) override {
        // Only a sealed text proves its sender.
        if (!sealed.startsWith(VeltoE2e::magic)) co_return std::nullopt;
        DeviceKeys& keys = DeviceKeys::instance();
        // prepare() is awaited before open(), because open() answers at once and has no chance to
        // wait for anything itself.
        auto preparing = keys.prepare(Json(sealed.toStdString()));
        co_await preparing;
        const QString text = keys.open(sealed, from);
        // open() signals failure in its result rather than by throwing: either the unreadable
        // marker or the very text it was given. Without the second comparison the sealed text
        // would be passed on as if it were the message.
        if (DeviceKeys::isUnreadable(text) || text == sealed) co_return std::nullopt;
        co_return text;
    }

    bool hidesFrom(qint64 userId) const override { return AppearOffline::instance().hidesFrom(userId); }
    // Only a definite false counts as being behind; any other answer of now() is taken as in
    // front.
    bool inFront() const override { return AppInFront::now() != false; }
    bool signedIn() const override { return VeltoAccount::instance().signedIn(); }

    bool isSharing(qint64 serverId) const override { return LiveLocationSharer::instance().isSharing(serverId); }
    std::optional<QString> keyOf(qint64 serverId) const override { return LiveLocationSharer::instance().keyOf(serverId); }
    std::optional<LiveLocationSharer::Now> nowOf(qint64 serverId) const override {
        return LiveLocationSharer::instance().nowOf(serverId);
    }
    void linked(qint64 serverId, bool up) override { LiveLocationSharer::instance().linked(serverId, up); }
    bool anyWatched() const override { return LiveLocationSharer::instance().anyWatched(); }

private:
    RtcDevice* device_;
    QStringList stun_;
};

}  // namespace

QStringList ChatLiveLinkChats::shownChats() const { return QStringList(chat_.liveLocations().shownKeys().value().values()); }

// An unknown key gives nullopt. For a known chat, theirLive stays empty unless the other side has
// a live location at this moment, so the answer can change with time alone.
std::optional<LiveLinks::ShownChat> ChatLiveLinkChats::chat(const QString& key) const {
    const Conversation* conversation = chat_.conversation(key);
    if (!conversation) return std::nullopt;
    LiveLinks::ShownChat chat{conversation->userId(), conversation->groupId(), conversation->lines(), std::nullopt};
    if (const ChatLine* live = conversation->theirLiveLocation(Clock::nowUtc())) chat.theirLive = *live;
    return chat;
}

void ChatLiveLinkChats::updateLine(const QString& key, const QString& lineId,
                                   const std::function<std::optional<ChatLine>(const ChatLine&)>& change, bool keep) {
    chat_.updateLine(key, lineId, change, keep);
}

void followShown(LiveLinks& links, VeltoChat& chat) {
    // One review once the changes of a turn are in: a chat left for the map withdraws its set
    // just before the map gives its own, and the link they share goes on.
    auto pending = std::make_shared<Timer>();
    // The handler's copy of `pending` keeps the timer alive as long as the connection, and `links`
    // as the context ends the connection with the links. If the shown set changes twice in one
    // turn, the first change starts the timer, the second finds it active and returns, and
    // review() runs once on the final set.
    QObject::connect(&chat.liveLocations().shownKeys(), &Listenable::changed, &links, [&links, pending] {
        if (pending->isActive()) return;
        *pending = Timer::singleShot(std::chrono::milliseconds(0), [&links] { links.review(); }, &links);
    });
}

// Unlike followShown(), nothing is gathered up here: each change signal calls sharesChanged()
// straight away.
void followShares(LiveLinks& links, Listenable& shares) {
    QObject::connect(&shares, &Listenable::changed, &links, [&links] { links.sharesChanged(); });
}

LiveLinks& LiveLinks::instance() {
    static LiveLinks* links = [] {
        // One object serves as both the host and the shares, which is why it is passed twice
        // below. The host and the chats are static because LiveLinks works on them for the rest of
        // the process; it is created with new and not deleted here.
        static AppLiveLinkHost host;
        static ChatLiveLinkChats chats(VeltoChat::instance());
        return new LiveLinks(host, chats, host);
    }();
    return *links;
}

bool installLiveLinks() {
    // The static's initialiser does the wiring once, so a repeated call connects nothing twice and
    // just returns true.
    static const bool installed = [] {
        LiveLinks& links = LiveLinks::instance();
        DirectSignals::on({QStringLiteral("live"), QStringLiteral("live-answer")}, [](const Json& probe) {
            LiveLinks::instance().heard(probe);
        });
        followShown(links, VeltoChat::instance());
        followShares(links, LiveLocationSharer::instance());
        // hidesFrom() may answer differently after this change, so both the links to the shown
        // chats and the member's own shares are gone through again.
        QObject::connect(&AppearOffline::instance(), &AppearOffline::changed, &links, [&links] {
            links.review();
            links.sharesChanged();
        });
        // The new state is ignored because the host reads inFront() for itself whenever it is
        // asked.
        AppLifecycle::instance().addListener([](AppLifecycleState) { LiveLinks::instance().review(); });
        // Started last, when the signals, the shown chats, the shares and the lifecycle are
        // already being listened to.
        links.start();
        return true;
    }();
    return installed;
}

}  // namespace velto
