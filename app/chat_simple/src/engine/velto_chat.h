#pragma once
// The chat engine: one object for the app that holds every conversation of the signed-in
// member on this device, keeps them in the chat store, sends and receives their lines through
// the chat service, and says changed() after every change. Screens read it; other subsystems
// plug in through its Hooks (chat_hooks.h, filled once at start-up) and its listener lists. The
// conversations live in one ConversationBook (conversation_book.h), whose primitives every part
// changes lines through.
//
// Classes of their own, each over the book, one for each road a line takes. Each is given the
// parts it uses by reference, the account session (account_session.h) and the hooks, and tells
// the engine of its changes through ChatEvents (chat_events.h), which the engine implements:
// - the store keeper (store_keeper.h) writes the chat store, its head included, and reads it back;
// - the message sync (message_sync.h) keeps the background socket and polling, and the sync's
//   state (sync_state.h), and hands each page to
// - the line receiver (line_receiver.h), which routes and applies the received messages, holds
//   change notices back while a backlog comes, and owns the rest of the receive road: the seen
//   marks and the open chat, the open chat's live-location watch and history paging;
// - the system messages with this device's name (system_messages.h);
// - the line sender (line_sender.h) makes and delivers own lines and tries them again
//   (line_retries.h), and owns files and albums and scheduled and delayed lines; voice notes
//   and locations (voice_and_locations.h) go beside it;
// - the line changes (line_changes.h): the member's edits, deletes and pins, reactions, reveal and
//   pokes, threads and voice-note titles; and transcripts (chat_transcripts.h);
// - the downloads (chat_downloads.h) fetch files, posters and own copies; the chat settings and
//   mutes (chat_settings.h); the member's groups (member_groups.h);
// - the names and preview words (chat_names.h).
// Screens and other subsystems reach the parts through the accessors below (`chat.files()`,
// `chat.edits()`, `chat.sync()`, `chat.store()`, ...). The chats list's order (chats_order.h) is the facade's own.
//
// The facade's own work is split by theme: lifecycle and the making of the parts in
// velto_chat.cpp beside this header, the rest in facade/: views and names (velto_chat_views.cpp),
// line bookkeeping (velto_chat_lines.cpp) and sending (velto_chat_send.cpp).
#include "account/src/services/device_account.h"
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_downloads.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_files.h"
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/engine/chat_names.h"
#include "chat_simple/src/engine/chat_send_options.h"
#include "chat_simple/src/engine/chat_settings.h"
#include "chat_simple/src/engine/chat_store.h"
#include "chat_simple/src/engine/chat_threads.h"
#include "chat_simple/src/engine/chat_transcripts.h"
#include "chat_simple/src/engine/chats_order.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/file_sender.h"
#include "chat_simple/src/engine/history_pages.h"
#include "chat_simple/src/engine/line_changes.h"
#include "chat_simple/src/engine/line_edits.h"
#include "chat_simple/src/engine/line_reactions.h"
#include "chat_simple/src/engine/line_receiver.h"
#include "chat_simple/src/engine/line_retries.h"
#include "chat_simple/src/engine/line_sender.h"
#include "chat_simple/src/engine/live_location_watch.h"
#include "chat_simple/src/engine/member_groups.h"
#include "chat_simple/src/engine/message_sync.h"
#include "chat_simple/src/engine/ordered_set.h"
#include "chat_simple/src/engine/scheduled_lines.h"
#include "chat_simple/src/engine/seal_watch.h"
#include "chat_simple/src/engine/seen_marks.h"
#include "chat_simple/src/engine/store_keeper.h"
#include "chat_simple/src/engine/sync_state.h"
#include "chat_simple/src/engine/system_messages.h"
#include "chat_simple/src/engine/voice_and_locations.h"
#include "chat_simple/src/models/chat_signal.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_simple/src/models/user_device_info.h"
#include "chat_simple/src/server/group_service.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/src/server/server_message.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/coalesced_run.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace velto {

class ChatNotifications;

// The chat engine's hook lists, filled once by other subsystems when they install themselves;
// nothing is ever taken out. A taker answers true when it consumed the control line. The engine
// is made of them, so callers reach them as its own (`chat.otherTakers`), and the start-up test
// walks them as it walks a Hooks struct.
struct ChatHookLists {
    using Hooks = ChatHookLists;  // the name VELTO_HOOK_FIELDS lists the fields under
    std::vector<std::function<bool(const ServerMessage& message)>> otherTakers;
    std::vector<std::function<bool(const ServerMessage& message)>> ownTakers;
    std::vector<std::function<void(const QString& key, const ServerMessage& message)>> lineListeners;
    std::vector<std::function<void(const QString& key, const std::optional<std::set<qint64>>& serverIds)>> goneListeners;
    VELTO_HOOK_FIELDS(otherTakers, ownTakers, lineListeners, goneListeners)
};

class VeltoChat : public QObject, public ChatHookLists {
    Q_OBJECT
public:
    // What the engine needs of the rest of the app; instance() fills it from the app's services.
    struct Setup {
        // The signed-in device account, none when signed out.
        std::function<std::optional<DeviceAccount>()> account;
        QString storePath;
        ChatNotifications* notifications = nullptr;
        // The engine's own service client: the app's service when none. The keys that seal and
        // open its bodies: when none, the engine is a device without keys, which seals nothing
        // (a send fails as unsealable) and shows every sealed body it gets as locked; the
        // constructor makes those keys, kept in `keylessKeys`.
        std::unique_ptr<ApiClient> api;
        MessageKeys* keys = nullptr;
        std::unique_ptr<MessageKeys> keylessKeys;
        // The message service over `api`, which the constructor makes.
        std::unique_ptr<MessageService> messageService;
        // Where the sync and the sender meet the service: the message service when none (the
        // constructor fills it in then).
        MessageTransport* transport = nullptr;
        // Where the engine's other calls meet the service: the message service when none; its
        // scheduled sends and group calls: the message service's when none.
        ChatCalls* calls = nullptr;
        ScheduledCalls* scheduledCalls = nullptr;
        GroupCalls* groupCalls = nullptr;
        // Readies every sealed body inside a decoded answer or frame; throws while a sender
        // is not yet proved. The value is read before it returns.
        std::function<QCoro::Task<>(const Json& value)> prepare;
        // Completes once this device's key has been loaded or failed to (never fails).
        std::function<QCoro::Task<>()> keysReady;
        // Whether the app is in front; none when unknown.
        std::function<std::optional<bool>()> inFront;
        // A local notice (title, body).
        std::function<QCoro::Task<>(QString title, QString body)> showNotice;
    };

    explicit VeltoChat(Setup setup, QObject* parent = nullptr);
    ~VeltoChat() override;
    static VeltoChat& instance();

    // Slots of neighbouring subsystems (chat_hooks.h), empty until start-up fills them.
    using Hooks = ChatHooks;
    static inline Hooks hooks;

    // State other subsystems set; whether it syncs, its cursor and whether it holds change
    // notices for a backlog are the sync's (sync()).
    std::optional<std::chrono::milliseconds> pollEvery;
    std::function<bool()> keepRunningWhilePaused;

    // Lifecycle.
    QCoro::Task<> start();
    QCoro::Task<> stop();
    QCoro::Task<> clear();
    QCoro::Task<> refresh();
    void didChangeAppLifecycleState(AppLifecycleState state);
    void notifyListeners();
    // Completes when the first catch-up of this sync has ended.
    QCoro::Task<> synced() const { return syncState_.synced(); }
    // Whether the signed-in member's first load runs: from the sign-in until the sync's first
    // catch-up has ended (a catch-up that failed ends it too); firstLoadEnded() says when.
    bool inFirstLoad() const { return signedIn() && !firstLoadEnded_; }

    qint64 me() const { return session_.me(); }
    MessageService& messageService() { return *setup_.messageService; }
    // The background socket and polling: whether it runs and the socket is open, why it last
    // failed, its cursor, and where pushed messages go.
    MessageSync& sync() { return *sync_; }
    const MessageSync& sync() const { return *sync_; }
    // The own lines' road out: whether the service dedupes them, and what it sends.
    LineSender& sender() { return *sender_; }

    // Sending.
    QCoro::Task<std::optional<ChatLine>> send(QString key, QString text, ChatSendOptions options = {});
    QCoro::Task<std::optional<ChatLine>> sendTo(qint64 userId, QString text);
    QCoro::Task<std::optional<ChatLine>> sendToOtherDevices(QString text);
    QCoro::Task<> retry(QString key, QString lineId);
    void updateLine(const QString& key, const QString& lineId, const std::function<std::optional<ChatLine>(const ChatLine&)>& change,
                    bool keepIt = true);

    // Receiving (pushed messages go to sync()).
    // Opens again the lines that arrived while no key of this device opened them (keys came
    // later: this device was approved, or a backup was restored), from the bodies kept with them.
    QCoro::Task<> openLockedLines();

    // Views and names.
    const QList<Conversation>& conversations();
    QList<Conversation> listed();
    int unread() const;
    int unreadFrom() const;
    const Conversation* conversation(const QString& key) const { return book_.find(key); }
    // Every conversation on this device, in the order they came.
    const std::vector<Conversation>& conversationsByKey() const { return book_.all(); }
    const Conversation& conversationWith(qint64 userId);
    const Conversation& here();
    const Conversation& yourself();
    const Conversation& circleBox(qint64 circleId);
    QString nameOf(const Conversation& conversation) const;
    QString authorOf(const Conversation& conversation, const ChatLine& line) const;
    std::optional<QString> keyOf(const ChatLine& line) const;
    std::optional<QString> keyOfServerId(qint64 serverId) const;
    // The delivery info of a sent line, and the per-member info of a group line.
    QCoro::Task<MessageInfo> info(ChatLine line);
    QCoro::Task<GroupMessageInfo> groupInfo(ChatLine line);
    // Who pinned a line and which lines were edited, by server id.
    const LineMarks& marks() const { return receiver_->marks(); }

    // Line bookkeeping.
    void addLine(const QString& key, const ChatLine& line);
    void updateConversation(const QString& key, const std::function<Conversation(const Conversation&)>& change);
    void removeHere(const QString& key, const QStringList& lineIds);
    void clearHere();
    // Clears the chat on the service and then here up to what the service cleared; `deleteChat`
    // also forgets the conversation. A failure of the service reaches the caller.
    QCoro::Task<> clearChat(QString key, bool deleteChat);
    void forget(const QString& key);

    // Preview words.
    static QString wordsFor(const ChatLine& line);
    static std::optional<QString> sessionInvite(const QString& text);

    // System messages and this device's name.
    SystemMessages& systemMessages() { return *system_; }

    // The chat store's file and its writes: the app going to the background and tests write a
    // pending change now through it.
    StoreKeeper& store() { return *keeper_; }

    // Seen marks and the open chat
    SeenMarks& seenMarks() { return receiver_->seenMarks(); }
    // The live locations the screens show, and the open chat's watch of them.
    LiveLocationWatch& liveLocations() { return receiver_->liveLocations(); }

    // Chat settings and mutes
    ChatSettings& chatSettings() { return *settings_; }

    // Editing, deleting and pinning lines
    LineEdits& edits() { return changes_->edits(); }

    // Reactions, reveal and pokes
    LineReactions& reactions() { return changes_->reactions(); }

    // History paging
    HistoryPages& history() { return receiver_->history(); }

    // Files and albums
    FileSender& files() { return sender_->files(); }
    std::vector<std::function<void(const SentFile& file)>> sentFileListeners;
    // Chats whose composer is in selfie or media mode; the conversation page adds and removes its key.
    QSet<QString> selfieChats;
    // Whether a file of that kind and size is sealed before upload: the device's setting unless replaced.
    std::function<QCoro::Task<bool>(QString kind, qint64 size)> fileLocks = FileSender::deviceLocks();

    // Downloads, posters and own copies
    ChatDownloads& downloads() { return *downloads_; }

    // Voice notes and locations
    VoiceAndLocations& voiceAndLocations() { return *voice_; }

    // Scheduled and delayed lines, pulled by a start run and a refresh and followed every 30 s.
    ScheduledLines& scheduled() { return sender_->scheduled(); }
    QCoro::Task<> syncScheduled() { return scheduled().merge(); }
    QCoro::Task<> followScheduled() { return scheduled().followDue(); }

    // Groups, pulled by a start run and a refresh.
    MemberGroups& memberGroups() { return *memberGroups_; }
    std::function<QCoro::Task<>()> loadGroups = [this] { return memberGroups_->loadAll(); };
    // The group client over the engine's service client, made on first use.
    GroupService& groups() { return memberGroups_->service(); }

    // Threads, transcripts and voice-note titles
    ChatTranscripts& transcripts() { return *transcripts_; }
    ChatThreads& threads() { return changes_->threads(); }

signals:
    void changed();
    void firstLoadEnded();
    // The transcript of this message was reset; the transcript progress service listens.
    void transcriptCleared(qint64 serverId);

private:
    bool signedIn() const { return session_.signedIn(); }
    QString token() const { return session_.token(); }

    // Lifecycle.
    QCoro::Task<> runStart();

    // Schedules the store write; the store keeper does the rest.
    void keep() { keeper_->keep(); }

    // Tells every gone listener; one that fails is a debug line.
    void tellGoneListeners(const QString& key, const std::optional<std::set<qint64>>& serverIds) const;

    Setup setup_;
    std::unique_ptr<SealWatch> seals_;

    ConversationBook book_{[this](const QString& key, const std::optional<std::set<qint64>>& serverIds) {
        tellGoneListeners(key, serverIds);
    }};
    // How the parts tell the engine of their changes.
    class Events final : public ChatEvents {
    public:
        explicit Events(VeltoChat& chat) : chat_(chat) {}
        void changed() override { emit chat_.changed(); }
        void keep() override { chat_.keep(); }
        void notice() override { chat_.notifyListeners(); }
        void transcriptCleared(qint64 serverId) override { emit chat_.transcriptCleared(serverId); }

    private:
        VeltoChat& chat_;
    };
    Events events_{*this};
    AccountSession session_{setup_.account, [this] { return runStart(); }};
    SyncState syncState_{[this] {
        if (std::exchange(firstLoadEnded_, true)) return;
        emit firstLoadEnded();
    }};
    bool firstLoadEnded_ = false;
    LineRetries retries_{this};
    ChatNames names_{hooks};
    // Made in the order they need each other.
    std::unique_ptr<SystemMessages> system_;
    std::unique_ptr<ChatTranscripts> transcripts_;
    std::unique_ptr<LineSender> sender_;
    std::unique_ptr<LineReceiver> receiver_;
    std::unique_ptr<MessageSync> sync_;
    std::unique_ptr<VoiceAndLocations> voice_;
    std::unique_ptr<StoreKeeper> keeper_;
    std::unique_ptr<LineChanges> changes_;
    std::unique_ptr<ChatSettings> settings_;
    std::unique_ptr<MemberGroups> memberGroups_;
    std::unique_ptr<ChatDownloads> downloads_;
    ChatsOrder chatsOrder_;
};

}  // namespace velto
