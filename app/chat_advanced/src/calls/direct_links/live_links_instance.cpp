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

std::optional<LiveLinks::ShownChat> chatOf(VeltoChat& engine, const QString& key) {
    const Conversation* conversation = engine.conversation(key);
    if (!conversation) return std::nullopt;
    LiveLinks::ShownChat chat{conversation->userId(), conversation->groupId(), conversation->lines(), std::nullopt};
    if (const ChatLine* live = conversation->theirLiveLocation(Clock::nowUtc())) chat.theirLive = *live;
    return chat;
}

}  // namespace

void readChatsFrom(LiveLinks::Setup& setup, VeltoChat& chat) {
    VeltoChat* engine = &chat;
    setup.shownChats = [engine] { return QStringList(engine->liveLocations().shownKeys().value().values()); };
    setup.chat = [engine](const QString& key) { return chatOf(*engine, key); };
    setup.updateLine = [engine](const QString& key, const QString& lineId,
                                const std::function<std::optional<ChatLine>(const ChatLine&)>& change, bool keep) {
        engine->updateLine(key, lineId, change, keep);
    };
}

void followShown(LiveLinks& links, VeltoChat& chat) {
    // One review once the changes of a turn are in: a chat left for the map withdraws its set
    // just before the map gives its own, and the link they share goes on.
    auto pending = std::make_shared<Timer>();
    QObject::connect(&chat.liveLocations().shownKeys(), &Listenable::changed, &links, [&links, pending] {
        if (pending->isActive()) return;
        *pending = Timer::singleShot(std::chrono::milliseconds(0), [&links] { links.review(); }, &links);
    });
}

void followShares(LiveLinks& links, Listenable& shares) {
    QObject::connect(&shares, &Listenable::changed, &links, [&links] { links.sharesChanged(); });
}

LiveLinks& LiveLinks::instance() {
    static LiveLinks* links = [] {
        Setup setup;
        setup.connection = [device = VeltoCalls::hookedDevice(),
                            stun = VeltoCalls::hookedStunServers()]() -> std::shared_ptr<RtcPeerConnection> {
            if (!device) return nullptr;
            return DirectSignals::connection(device, stun);
        };
        setup.send = DirectSignals::send;
        setup.gather = DirectSignals::gather;
        setup.addLan = DirectSignals::addLan;
        setup.fetch = DirectSignals::fetch;
        setup.seal = [](qint64 to, QString text) { return DeviceKeys::instance().lockFor(to, std::move(text)); };
        setup.unseal = [](qint64 from, QString sealed) -> QCoro::Task<std::optional<QString>> {
            // Only a sealed text proves its sender.
            if (!sealed.startsWith(VeltoE2e::magic)) co_return std::nullopt;
            DeviceKeys& keys = DeviceKeys::instance();
            auto preparing = keys.prepare(Json(sealed.toStdString()));
            co_await preparing;
            const QString text = keys.open(sealed, from);
            if (DeviceKeys::isUnreadable(text) || text == sealed) co_return std::nullopt;
            co_return text;
        };
        readChatsFrom(setup, VeltoChat::instance());
        setup.hidesFrom = [](qint64 userId) { return AppearOffline::instance().hidesFrom(userId); };
        setup.inFront = [] { return AppInFront::now() != false; };
        setup.signedIn = [] { return VeltoAccount::instance().signedIn(); };
        setup.isSharing = [](qint64 id) { return LiveLocationSharer::instance().isSharing(id); };
        setup.keyOf = [](qint64 id) { return LiveLocationSharer::instance().keyOf(id); };
        setup.nowOf = [](qint64 id) { return LiveLocationSharer::instance().nowOf(id); };
        setup.linked = [](qint64 id, bool up) { LiveLocationSharer::instance().linked(id, up); };
        setup.anyWatched = [] { return LiveLocationSharer::instance().anyWatched(); };
        return new LiveLinks(std::move(setup));
    }();
    return *links;
}

bool installLiveLinks() {
    static const bool installed = [] {
        LiveLinks& links = LiveLinks::instance();
        DirectSignals::on({QStringLiteral("live"), QStringLiteral("live-answer")}, [](const Json& probe) {
            LiveLinks::instance().heard(probe);
        });
        followShown(links, VeltoChat::instance());
        followShares(links, LiveLocationSharer::instance());
        QObject::connect(&AppearOffline::instance(), &AppearOffline::changed, &links, [&links] {
            links.review();
            links.sharesChanged();
        });
        AppLifecycle::instance().addListener([](AppLifecycleState) { LiveLinks::instance().review(); });
        links.start();
        return true;
    }();
    return installed;
}

}  // namespace velto
