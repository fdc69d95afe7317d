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
    seals_ = std::make_unique<SealWatch>(*setup_.keys);
    // The service tells with every answer to a send whether it drops repeated client ids.
    auto learnDedupes = [this](bool echoed) { sender_->learnDedupes(echoed); };
    setup_.messageService = std::make_unique<MessageService>(*setup_.api, *seals_, learnDedupes);
    if (!setup_.transport) setup_.transport = setup_.messageService.get();
    setup_.transport->onDedupes = learnDedupes;
    if (!setup_.calls) setup_.calls = setup_.messageService.get();
    if (!setup_.scheduledCalls) setup_.scheduledCalls = &setup_.messageService->scheduledCalls();
    if (!setup_.groupCalls) setup_.groupCalls = &setup_.messageService->groupCalls();
    MessageService& service = *setup_.messageService;
    ChatCalls& calls = *setup_.calls;
    GroupCalls& groupCalls = *setup_.groupCalls;
    system_ = std::make_unique<SystemMessages>(book_, calls, session_, events_, hooks, setup_.showNotice, this);
    transcripts_ = std::make_unique<ChatTranscripts>(book_, calls, session_, events_, this);
    sender_ = std::make_unique<LineSender>(book_, *setup_.transport, service, *setup_.scheduledCalls, session_, events_, hooks, syncState_, retries_,
                                           *system_, selfieChats, fileLocks, sentFileListeners, this);
    receiver_ = std::make_unique<LineReceiver>(book_, service, *seals_, calls, groupCalls, session_, events_, hooks, syncState_, retries_,
                                               sender_->scheduled(), *transcripts_, *system_, setup_.notifications,
                                               setup_.inFront, LineReceiver::Takers{otherTakers, ownTakers, lineListeners},
                                               this);
    sync_ = std::make_unique<MessageSync>(*setup_.transport, session_, syncState_, *receiver_, events_, hooks, pollEvery,
                                          setup_.prepare, this);
    voice_ = std::make_unique<VoiceAndLocations>(book_, service, calls, sender_->files(), session_, events_, hooks, *sender_,
                                                 *system_, *sync_);
    keeper_ = std::make_unique<StoreKeeper>(book_, setup_.storePath, session_, events_, syncState_, receiver_->marks(), *sender_,
                                            this);
    changes_ = std::make_unique<LineChanges>(book_, calls, session_, events_, hooks, retries_, *receiver_, this);
    // The store lives in the support folder, so its folder is the support folder here and in tests.
    downloads_ = std::make_unique<ChatDownloads>(book_, service, session_, events_, QFileInfo(keeper_->path()).absolutePath());
    settings_ = std::make_unique<ChatSettings>(book_, calls, session_, events_, hooks, setup_.notifications, this);
    memberGroups_ = std::make_unique<MemberGroups>(book_, groupCalls, *setup_.api, *seals_, session_, events_, history(), this);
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
    if (signedIn() && !sync_->running() && setup_.keysReady) {
        try {
            co_await guarded(this, withTimeLimit(setup_.keysReady(), keysWait));
        } catch (const TimeoutException&) {
        }
    }
    if (!signedIn() || sync_->running()) co_return;
    co_await sync_->start();
    startTask(QStringLiteral("scheduled lines"), syncScheduled());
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
    syncState_.renewSynced();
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
    syncState_.set(0);
    firstLoadEnded_ = false;
    systemMessages().forgetDeviceName();
    if (hooks.clearFriends) hooks.clearFriends();
    if (hooks.clearCircles) hooks.clearCircles();
    book_.tellGone(QString(), std::nullopt);
    keeper_->forget();
    notifyListeners();
}

QCoro::Task<> VeltoChat::refresh() {
    if (!signedIn()) co_return;
    if (sync_->running()) {
        co_await sync_->poll(true);
    } else {
        co_await start();
    }
    // Every pull runs to its end; the first failure is reported after all of them.
    std::exception_ptr first;
    using Pull = std::function<QCoro::Task<>()>;
    const Pull followDue = [this] { return followScheduled(); };
    const Pull mergeScheduled = [this] { return syncScheduled(); };
    const std::initializer_list<const Pull*> pulls = {
        &loadGroups, &hooks.refreshFriends, &hooks.loadCircles, &followDue, &mergeScheduled, &hooks.syncMarks};
    for (const Pull* hook : pulls) {
        // The hooks are other subsystems' work: the loop ends quietly once the engine went.
        auto pulling = attempt([&] { return guarded(this, runHook(*hook)); });
        if (const Attempt<> pulled = co_await pulling; !pulled && !first) first = pulled.failure();
    }
    if (first) std::rethrow_exception(first);
}

void VeltoChat::didChangeAppLifecycleState(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::resumed: {
        const bool wasSyncing = sync_->running();
        startTask(QStringLiteral("chat start"), start());
        if (wasSyncing) startTask(QStringLiteral("chat marks"), runHook(hooks.syncMarks));
        return;
    }
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        if (keeper_->waiting()) startTask(QStringLiteral("chat keep"), keeper_->keepNow());
        if (state == AppLifecycleState::paused && !(keepRunningWhilePaused && keepRunningWhilePaused())) {
            startTask(QStringLiteral("chat stop"), stop());
        }
        return;
    case AppLifecycleState::inactive:
        return;
    }
}

}  // namespace velto
