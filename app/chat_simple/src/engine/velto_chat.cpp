#include "chat_simple/src/engine/velto_chat.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/app_in_front.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "e2e/src/device_keys.h"
#include "notifications/src/velto_notifications.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QDir>
#include <QFileInfo>

namespace velto {

namespace {

constexpr std::chrono::seconds keysWait{15};

QCoro::Task<> runHook(const std::function<QCoro::Task<>()>& hook) {
    if (hook) co_await hook();
}

// A device without keys: it seals nothing, lets plain bodies through and shows sealed ones as
// locked, as the device keys do before any key is there.
class NoKeys final : public MessageKeys {
public:
    QCoro::Task<QString> lockFor(qint64, QString) override { return refused(); }
    QCoro::Task<QString> lockForGroup(qint64, QString) override { return refused(); }
    QString open(const QString& text, std::optional<qint64>) const override {
        return text.startsWith(VeltoE2e::magic) ? DeviceKeys::lockedText : text;
    }
    QString openWithin(const QString& line, std::optional<qint64> from) const override {
        const qsizetype at = line.indexOf(VeltoE2e::magic);
        if (at == 0) return open(line, from);
        if (at > 0 && !line.startsWith(u"BWGRP1 ")) return line.left(at) + open(line.mid(at), from);
        return line;
    }
    bool isUnreadable(const QString& text) const override { return DeviceKeys::isUnreadable(text); }

private:
    static QCoro::Task<QString> refused() {
        throw DeviceKeysError(QStringLiteral("This device has no keys to seal with."));
        co_return QString();
    }
};

static_assert(hookFields::complete<ChatHookLists>(), "every hook list is in VELTO_HOOK_FIELDS");

}  // namespace

VeltoChat::VeltoChat(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)) {
    if (!setup_.api) setup_.api = std::make_unique<ApiClient>(ApiClient::kDefaultTimeout);
    if (!setup_.keys) {
        setup_.keylessKeys = std::make_unique<NoKeys>();
        setup_.keys = setup_.keylessKeys.get();
    }
    keeper_ = std::make_unique<StoreKeeper>(book_, setup_.storePath, keeperEngine(), this);
    seals_ = std::make_unique<SealWatch>(*setup_.keys);
    // The service tells with every answer to a send whether it drops repeated client ids.
    auto learnDedupes = [this](bool echoed) { sender_->learnDedupes(echoed); };
    setup_.messageService = std::make_unique<MessageService>(*setup_.api, *seals_, learnDedupes);
    if (!setup_.transport) setup_.transport = setup_.messageService.get();
    setup_.transport->onDedupes = learnDedupes;
    if (!setup_.calls) setup_.calls = setup_.messageService.get();
    sender_ = std::make_unique<LineSender>(book_, *setup_.transport, senderEngine(), senderParts(), this);
    receiver_ = std::make_unique<LineReceiver>(book_, *setup_.messageService, *seals_, *setup_.calls,
                                               LineReceiver::Takers{otherTakers, ownTakers, lineListeners}, receiverEngine(),
                                               receiverParts());
    sync_ = std::make_unique<MessageSync>(*setup_.transport, syncEngine(), this);
    changes_ = std::make_unique<LineChanges>(book_, *setup_.calls, *receiver_, changesParts(), this);
    // The store lives in the support folder, so its folder is the support folder here and in tests.
    downloads_ = std::make_unique<ChatDownloads>(book_, *setup_.messageService, QFileInfo(keeper_->path()).absolutePath(),
                                                 downloadsEngine());
    settings_ = std::make_unique<ChatSettings>(book_, *setup_.calls, setup_.notifications, settingsEngine(), this);
    memberGroups_ = std::make_unique<MemberGroups>(book_, *setup_.calls, *setup_.api, *seals_, groupsEngine(), this);
}

LineReceiver::Parts VeltoChat::receiverParts() {
    LineReceiver::Parts parts;
    parts.notifications = setup_.notifications;
    parts.owner = this;
    parts.live = liveEngine();
    parts.seen = seenEngine();
    parts.history = historyEngine();
    parts.system = systemEngine();
    return parts;
}

LineChanges::Parts VeltoChat::changesParts() {
    return LineChanges::Parts{editsEngine(), reactionsEngine(), threadsEngine(), transcriptsEngine()};
}

HistoryPages::Engine VeltoChat::historyEngine() {
    HistoryPages::Engine engine;
    engine.signedIn = [this] { return signedIn(); };
    engine.me = [this] { return me(); };
    engine.token = [this] { return token(); };
    engine.accountScope = [this]() -> const QObject* { return session_.scope(); };
    engine.changed = [this] { emit changed(); };
    engine.keep = [this] { keep(); };
    engine.joinTranscriptPieces = [this](const QString& key, qint64 serverId) { transcripts().startJoinPieces(key, serverId); };
    return engine;
}

SeenMarks::Engine VeltoChat::seenEngine() {
    SeenMarks::Engine engine;
    engine.signedIn = [this] { return signedIn(); };
    engine.me = [this] { return me(); };
    engine.token = [this] { return token(); };
    engine.hidesFrom = [](qint64 userId) { return hooks.hidesFrom && hooks.hidesFrom(userId); };
    engine.hiddenFromEveryone = [] { return hooks.hiddenFromEveryone && hooks.hiddenFromEveryone(); };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

VoiceAndLocations::Engine VeltoChat::voiceEngine() {
    VoiceAndLocations::Engine engine;
    engine.signedIn = [this] { return signedIn(); };
    engine.me = [this] { return me(); };
    engine.token = [this] { return token(); };
    engine.localId = [this] { return localId(); };
    engine.localServerId = [this] { return localServerId(); };
    engine.keepHere = [this](const Conversation& conversation, const ChatLine& line) { return keepHere(conversation, line); };
    engine.tellSent = [this](const SentFile& file) { tellSent(file); };
    engine.selfThreadRef = [this](const Conversation& conversation) { return selfThreadRef(conversation); };
    engine.updateLine = [this](const QString& key, const QString& lineId,
                               const std::function<std::optional<ChatLine>(const ChatLine&)>& change) { updateLine(key, lineId, change); };
    engine.claimOwn = [this](qint64 serverId) { receiver_->claimOwn(serverId); };
    engine.poll = [this] { return sync_->poll(); };
    engine.followScheduled = [this] { return followScheduled(); };
    engine.freshLocationHook = [](qint64 serverId) { return hooks.freshLocationHook && hooks.freshLocationHook(serverId); };
    return engine;
}

MemberGroups::Engine VeltoChat::groupsEngine() {
    MemberGroups::Engine engine;
    engine.signedIn = [this] { return signedIn(); };
    engine.me = [this] { return me(); };
    engine.token = [this] { return token(); };
    engine.accountScope = [this]() -> const QObject* { return session_.scope(); };
    engine.loadEarlier = [this](QString key) -> QCoro::Task<> { co_await history().loadEarlier(std::move(key)); };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

LineEdits::Engine VeltoChat::editsEngine() {
    LineEdits::Engine engine;
    engine.me = [this] { return me(); };
    engine.token = [this] { return token(); };
    engine.updateLine = [this](const QString& key, const QString& lineId,
                               const std::function<std::optional<ChatLine>(const ChatLine&)>& change) { updateLine(key, lineId, change); };
    engine.cancelRetry = [this](const QString& lineId) { sender_->cancelRetry(lineId); };
    engine.forget = [this](const QString& key) { forget(key); };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

LineReactions::Engine VeltoChat::reactionsEngine() {
    LineReactions::Engine engine;
    engine.me = [this] { return me(); };
    engine.token = [this] { return token(); };
    engine.conversationWith = [this](qint64 userId) -> const Conversation& { return conversationWith(userId); };
    engine.openKey = [this] { return seenMarks().openKey(); };
    engine.markSeen = [this](QString key) { return seenMarks().markSeen(std::move(key)); };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

ChatThreads::Engine VeltoChat::threadsEngine() {
    ChatThreads::Engine engine;
    engine.token = [this] { return token(); };
    engine.isAppearOfflineRefusal = [](const ApiException& error) {
        return hooks.isAppearOfflineRefusal && hooks.isAppearOfflineRefusal(error);
    };
    engine.appearOfflineRefusedBy = [](qint64 userId) -> QCoro::Task<> {
        if (hooks.appearOfflineRefusedBy) co_await hooks.appearOfflineRefusedBy(userId);
    };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

SystemMessages::Engine VeltoChat::systemEngine() {
    SystemMessages::Engine engine;
    engine.signedIn = [this] { return signedIn(); };
    engine.me = [this] { return me(); };
    engine.deviceId = [this] { return deviceId(); };
    engine.token = [this] { return token(); };
    engine.accountScope = [this]() -> const QObject* { return session_.scope(); };
    engine.yourself = [this]() -> const Conversation& { return yourself(); };
    engine.announceLocate = [this] { return hooks.announceLocateEvents && setup_.showNotice; };
    engine.showNotice = [this](const QString& title, const QString& body) {
        startTask(QStringLiteral("locate notice"), setup_.showNotice(title, body));
    };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

LiveLocationWatch::Engine VeltoChat::liveEngine() {
    LiveLocationWatch::Engine engine;
    engine.signedIn = [this] { return signedIn(); };
    engine.token = [this] { return token(); };
    engine.inFront = [this] { return setup_.inFront ? setup_.inFront() : std::nullopt; };
    engine.updateLine = [this](const QString& key, const QString& lineId,
                               const std::function<std::optional<ChatLine>(const ChatLine&)>& change) { updateLine(key, lineId, change); };
    return engine;
}

ChatSettings::Engine VeltoChat::settingsEngine() {
    ChatSettings::Engine engine;
    engine.token = [this] { return token(); };
    engine.conversationWith = [this](qint64 userId) -> const Conversation& { return conversationWith(userId); };
    engine.markChanged = [](const QString& kind, const QString& key) {
        if (hooks.markChanged) hooks.markChanged(kind, key);
    };
    engine.refreshFriends = [] {
        if (hooks.refreshFriends) startTask(QStringLiteral("friends"), hooks.refreshFriends());
    };
    engine.rememberAppearOffline = [](qint64 userId, bool hidden) {
        if (hooks.rememberAppearOffline) hooks.rememberAppearOffline(userId, hidden);
    };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

MessageSync::Engine VeltoChat::syncEngine() {
    MessageSync::Engine engine;
    engine.signedIn = [this] { return signedIn(); };
    engine.token = [this] { return token(); };
    engine.accountScope = [this]() -> const QObject* { return session_.scope(); };
    if (setup_.prepare) engine.prepare = [this](const Json& value) { return setup_.prepare(value); };
    engine.read = [this](const Json& messages) { return receiver_->parsed(messages); };
    engine.noteSealed = [this](const QList<ServerMessage>& messages) { receiver_->noteSealed(messages); };
    engine.take = [this](QList<ServerMessage> messages, qint64 pageCursor, bool backlog) {
        receiver_->take(std::move(messages), pageCursor, backlog);
    };
    engine.receive = [this](const QList<ServerMessage>& messages) { receiver_->receive(messages); };
    engine.probes = [](const std::vector<Json>& probes) {
        if (hooks.probes) hooks.probes(probes);
    };
    engine.pollEvery = [this] { return pollEvery; };
    engine.holding = [this] { return receiver_->holding(); };
    engine.notify = [this] { notifyListeners(); };
    return engine;
}

LineReceiver::Engine VeltoChat::receiverEngine() {
    LineReceiver::Engine engine;
    engine.me = [this] { return me(); };
    engine.signedIn = [this] { return signedIn(); };
    engine.token = [this] { return token(); };
    engine.inFront = [this] { return setup_.inFront ? setup_.inFront() : std::nullopt; };
    engine.noticesOn = [this] { return VeltoNotifications::hooks.available && setup_.notifications; };
    engine.showNotice = [this](qint64 userId, qint64 messageId, const QString& words) {
        startTask(QStringLiteral("chat notice"), setup_.notifications->showLine(userId, messageId, words));
    };
    engine.clearNotices = [this](qint64 userId) {
        if (setup_.notifications) startTask(QStringLiteral("chat notice"), setup_.notifications->clearFor(userId));
    };
    engine.changed = [this] { emit changed(); };
    engine.caughtUp = [this] { sync_->markSynced(); };
    engine.cursor = [this] { return sync_->cursor(); };
    engine.reach = [this](qint64 cursor) { sync_->reach(cursor); };
    engine.conversationWith = [this](qint64 userId) -> const Conversation& { return conversationWith(userId); };
    engine.yourself = [this]() -> const Conversation& { return yourself(); };
    engine.group = [this](qint64 groupId) -> const Conversation& { return memberGroups_->conversationOf(groupId); };
    engine.nameOf = [this](const Conversation& conversation) { return nameOf(conversation); };
    engine.wordsFor = [](const ChatLine& line) { return wordsFor(line); };
    engine.forget = [this](const QString& key) { forget(key); };
    engine.cancelRetry = [this](const QString& lineId) { cancelRetry(lineId); };
    engine.syncScheduled = [this] {
        if (syncScheduled) startTask(QStringLiteral("scheduled lines"), syncScheduled());
    };
    engine.joinTranscriptPieces = [this](const QString& key, qint64 serverId) { transcripts().startJoinPieces(key, serverId); };
    engine.transcriptCleared = [this](qint64 serverId) { emit transcriptCleared(serverId); };
    engine.newsSound = [](const QStringList& keys) {
        if (hooks.newsSound) hooks.newsSound(keys);
    };
    engine.pictureChanged = [](qint64 userId) {
        if (hooks.pictureChanged) hooks.pictureChanged(userId);
    };
    engine.friendRequestCame = [](qint64 userId) {
        if (hooks.friendRequestCame) hooks.friendRequestCame(userId);
    };
    engine.groupChanged = [](qint64 groupId) {
        if (hooks.groupChanged) hooks.groupChanged(groupId);
    };
    engine.friendLabel = [](qint64 userId) { return hooks.friendLabel ? hooks.friendLabel(userId) : std::nullopt; };
    engine.labelOf = [](qint64 userId) { return hooks.labelOf ? hooks.labelOf(userId) : QString(); };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

FileSender::Engine VeltoChat::fileSenderEngine() {
    FileSender::Engine engine;
    engine.token = [this] { return token(); };
    engine.me = [this] { return me(); };
    engine.accountScope = [this]() -> const QObject* { return session_.scope(); };
    engine.selfieMode = [this](const QString& key) { return selfieChats.contains(key); };
    engine.locks = [this](QString kind, qint64 size) { return fileLocks(std::move(kind), size); };
    engine.selfThread = [this](const Conversation& conversation) { return selfThreadRef(conversation); };
    engine.keepHere = [this](const Conversation& conversation, const ChatLine& line) { return keepHere(conversation, line); };
    engine.claimOwn = [this](qint64 serverId) { receiver_->claimOwn(serverId); };
    engine.sent = [this](const SentFile& file) { tellSent(file); };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

ChatDownloads::Engine VeltoChat::downloadsEngine() {
    ChatDownloads::Engine engine;
    engine.token = [this] { return token(); };
    engine.accountScope = [this]() -> const QObject* { return session_.scope(); };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

ChatTranscripts::Engine VeltoChat::transcriptsEngine() {
    ChatTranscripts::Engine engine;
    engine.token = [this] { return token(); };
    engine.accountScope = [this]() -> const QObject* { return session_.scope(); };
    engine.lockTo = [this](const QString& key) { return lockTo(key); };
    engine.cleared = [this](qint64 serverId) { emit transcriptCleared(serverId); };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

ScheduledLines::Engine VeltoChat::scheduledEngine() {
    ScheduledLines::Engine engine;
    engine.syncing = [this] { return syncing(); };
    engine.signedIn = [this] { return signedIn(); };
    engine.token = [this] { return token(); };
    engine.me = [this] { return me(); };
    engine.accountScope = [this]() -> const QObject* { return session_.scope(); };
    engine.chatWith = [this](qint64 userId) { return conversationWith(userId).key(); };
    engine.lockTo = [this](const QString& key) { return lockTo(key); };
    engine.send = [this](QString key, QString text, ChatSendOptions options) {
        return send(std::move(key), std::move(text), std::move(options));
    };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

VeltoChat::~VeltoChat() {
    // Answers awaited from here on change nothing, also the socket wait that the close below
    // ends at once. Without the close the socket's own close would reach the engine's handlers
    // while its members go.
    session_.end();
    sync_->close();
}

VeltoChat& VeltoChat::instance() {
    static VeltoChat* chat = [] {
        static DeviceKeysSeal seal(DeviceKeys::instance());
        Setup setup;
        setup.account = [] { return VeltoAccount::instance().account(); };
        setup.storePath = QDir(AppFolders::support()).filePath(QStringLiteral("velto_chat.json"));
        setup.notifications = &ChatNotifications::instance();
        setup.api = std::make_unique<ApiClient>(ApiClient::kDefaultTimeout);
        setup.keys = &seal;
        setup.prepare = [](const Json& value) { return DeviceKeys::instance().prepare(value); };
        setup.keysReady = [] { return DeviceKeys::instance().identity().ready(); };
        setup.inFront = [] { return AppInFront::now(); };
        setup.showNotice = [](QString title, QString body) -> QCoro::Task<> {
            co_await VeltoNotifications::instance().show(title, body, QString());
        };
        auto* made = new VeltoChat(std::move(setup));
        // Keys fetched later open bodies that were waiting, and the keys an approval or a
        // restored backup brings open the lines that came while the device waited for them:
        // show those lines again.
        QObject::connect(&DeviceKeys::instance(), &DeviceKeys::changed, made,
                         [made, opened = DeviceKeys::instance().lateOpened(),
                          waiting = DeviceKeys::instance().identity().needsApproval()]() mutable {
                             const DeviceKeys& keys = DeviceKeys::instance();
                             // An approval ends once its keys are kept.
                             const bool keysCame = waiting && !keys.identity().needsApproval();
                             waiting = keys.identity().needsApproval();
                             if (keys.lateOpened() == opened && !keysCame) return;
                             opened = keys.lateOpened();
                             made->notifyListeners();
                             startTask(QStringLiteral("locked lines"), made->openLockedLines());
                         });
        return made;
    }();
    return *chat;
}

qint64 VeltoChat::me() const {
    const auto account = setup_.account ? setup_.account() : std::nullopt;
    return account ? account->userId : 0;
}

bool VeltoChat::signedIn() const {
    const auto account = setup_.account ? setup_.account() : std::nullopt;
    return account && !account->deviceToken.isEmpty();
}

QString VeltoChat::token() const {
    const auto account = setup_.account ? setup_.account() : std::nullopt;
    return account ? account->deviceToken : QString();
}

qint64 VeltoChat::deviceId() const {
    const auto account = setup_.account ? setup_.account() : std::nullopt;
    return account ? account->deviceId : 0;
}

void VeltoChat::notifyListeners() {
    if (!receiver_->holding()) emit changed();
}

QCoro::Task<> VeltoChat::start() {
    // A start during a start runs once more after it, and that pass ends at once when the
    // first one got the sync going.
    co_await session_.start();
}

QCoro::Task<> VeltoChat::runStart() {
    if (session_.firstStart()) {
        if (AppLifecycle::hasBinding()) {
            AppLifecycle::instance().addListener(this, [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
        }
        co_await keeper_->readBack();
        settings_->followKept();
    }
    if (signedIn() && !syncing() && setup_.keysReady) {
        try {
            co_await guarded(this, withTimeLimit(setup_.keysReady(), keysWait));
        } catch (const TimeoutException&) {
        }
    }
    if (!signedIn() || syncing()) co_return;
    co_await sync_->start();
    startTask(QStringLiteral("scheduled lines"), runHook(syncScheduled));
    // Every own line left sending gets its first try again.
    for (const Conversation& conversation : std::vector<Conversation>(book_.all())) {
        for (const ChatLine& line : conversation.lines()) {
            const bool direct = line.attachment && line.attachment->direct;
            if (line.fromMe && line.status == ChatStatus::sending && !direct) {
                sender_->retryLater(conversation.key(), line.id, std::chrono::milliseconds(0));
            }
        }
    }
    startTask(QStringLiteral("chat groups"), runHook(loadGroups));
    startTask(QStringLiteral("system messages"), systemMessages().fetch());
    startTask(QStringLiteral("this device"), systemMessages().learnDeviceName());
    startTask(QStringLiteral("chat style"), runHook(hooks.syncStyle));
    startTask(QStringLiteral("chat marks"), runHook(hooks.syncMarks));
}

QCoro::Task<> VeltoChat::stop() {
    sender_->stop();
    co_await sync_->stop();
    receiver_->release();
    sync_->renewSynced();
    notifyListeners();
}

QCoro::Task<> VeltoChat::clear() {
    // Answers still on their way for the old account change nothing from now on.
    session_.renew();
    co_await stop();
    // A write under way ends before the store is emptied.
    co_await keeper_->endWrites();
    book_.clear();
    receiver_->clear();
    sender_->forget();
    sync_->setCursor(0);
    systemMessages().forgetDeviceName();
    if (hooks.clearFriends) hooks.clearFriends();
    if (hooks.clearCircles) hooks.clearCircles();
    book_.tellGone(QString(), std::nullopt);
    keeper_->forget();
    notifyListeners();
}

QCoro::Task<> VeltoChat::refresh() {
    if (!signedIn()) co_return;
    if (syncing()) {
        co_await sync_->poll(true);
    } else {
        co_await start();
    }
    // Every pull runs to its end; the first failure is reported after all of them.
    std::exception_ptr first;
    for (const auto* hook : {&loadGroups, &hooks.refreshFriends, &hooks.loadCircles, &followScheduled, &syncScheduled, &hooks.syncMarks}) {
        try {
            // The hooks are other subsystems' work: the loop ends quietly once the engine went.
            co_await guarded(this, runHook(*hook));
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void VeltoChat::didChangeAppLifecycleState(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::resumed: {
        const bool wasSyncing = syncing();
        startTask(QStringLiteral("chat start"), start());
        if (wasSyncing) startTask(QStringLiteral("chat marks"), runHook(hooks.syncMarks));
        return;
    }
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        if (keeper_->waiting()) startTask(QStringLiteral("chat keep"), keepNow());
        if (state == AppLifecycleState::paused && !(keepRunningWhilePaused && keepRunningWhilePaused())) {
            startTask(QStringLiteral("chat stop"), stop());
        }
        return;
    case AppLifecycleState::inactive:
        return;
    }
}

}  // namespace velto
