#pragma once
// Takes the pages of messages the sync hands over and makes them lines: each message is routed
// to the member's own, a friend's or a group conversation, offered to the other subsystems'
// takers first when it is a control line, and its signal applied to the lines it is about
// (receipts, edits, pins, transcripts, seen marks, clears). After a batch it gives one change
// notice, the sounds and notices, the store write and the delivery receipts. The chat engine
// (velto_chat.h) owns it and gives it the parts it uses; it tells the engine through ChatEvents.
//
// The rest of the receive road is its own too: the seen marks and the open chat (seen_marks.h),
// the open chat's live-location watch (live_location_watch.h) and history paging
// (history_pages.h). While full pages of a backlog come it holds the engine's change notices
// back (notify_hold.h). Group messages go to its group lines (group_lines.h).
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/engine/chat_names.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/group_lines.h"
#include "chat_simple/src/engine/history_pages.h"
#include "chat_simple/src/engine/line_marks.h"
#include "chat_simple/src/engine/line_retries.h"
#include "chat_simple/src/engine/live_location_watch.h"
#include "chat_simple/src/engine/message_sync.h"
#include "chat_simple/src/engine/notify_hold.h"
#include "chat_simple/src/engine/seal_watch.h"
#include "chat_simple/src/engine/seen_marks.h"
#include "chat_simple/src/engine/sync_state.h"
#include "chat_simple/src/engine/system_messages.h"
#include "chat_simple/src/models/chat_signal.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/src/server/message_transport.h"
#include "chat_simple/src/server/server_message.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <vector>

namespace velto {

class ChatTranscripts;
class ScheduledLines;

class LineReceiver final : public ReceivedPages {
public:
    using Taker = std::function<bool(const ServerMessage& message)>;
    using LineListener = std::function<void(const QString& key, const ServerMessage& message)>;

    // The lists other subsystems fill; the engine owns them.
    struct Takers {
        const std::vector<Taker>& other;
        const std::vector<Taker>& own;
        const std::vector<LineListener>& lineListeners;
    };

    // `sync`'s cursor moves as far as each page took it, and the sync is caught up when the
    // notice hold lets go; `retries`, `scheduled`, `transcripts` and `system` are the parts the
    // messages start work in; the neighbours are `hooks`. `inFront` and `notifications` decide a
    // friend's line's notice. Timers and answers stop with `owner`.
    LineReceiver(ConversationBook& book, MessageService& reader, SealWatch& seals, ChatCalls& calls, GroupCalls& groups,
                 AccountSession& account,
                 ChatEvents& events, const ChatHooks& hooks, SyncState& sync, LineRetries& retries, ScheduledLines& scheduled,
                 ChatTranscripts& transcripts, SystemMessages& system, ChatNotifications* notifications,
                 const LiveLocationWatch::InFront& inFront, Takers takers, QObject* owner);

    SeenMarks& seenMarks() { return seen_; }
    LiveLocationWatch& liveLocations() { return live_; }
    HistoryPages& history() { return history_; }
    // Whether change notices are held for a backlog; letting them go now (the sync stopped).
    bool holding() const override { return hold_.holding(); }
    void release() { hold_.release(); }

    // The messages as the reader just gave them; which of their bodies came sealed is read
    // from the keys' notes at once, before anything else is opened.
    QList<ServerMessage> parsed(const Json& messages) override;
    void noteSealed(const QList<ServerMessage>& messages) override;
    // One page from the sync; `backlog`: it belongs to the first catch-up from an empty cursor.
    void take(QList<ServerMessage> messages, qint64 pageCursor, bool backlog) override;
    // The ids of the messages that could not be applied.
    std::vector<qint64> receive(const QList<ServerMessage>& messages) override;

    QCoro::Task<> refreshReactions(QString key, qint64 serverId);
    bool applyPin(const QString& key, qint64 serverId, bool pinned, qint64 by);
    // Marks the delete request answered "kept"; whether a line changed.
    bool markDeleteRequest(const QString& key, qint64 requestId);
    // Forgets the chat here: its lines' waits to send end and the gone listeners hear of it.
    void forget(const QString& key);
    // Empties a chat up to that server id, or forgets it; whether lines changed.
    bool clearUpTo(const QString& key, qint64 upTo, bool deleteChat);
    ChatLine lineFrom(const Conversation& conversation, const ServerMessage& message, bool fromMe,
                      const QString& fromName = QString()) const;

    LineMarks& marks() { return marks_; }
    const LineMarks& marks() const { return marks_; }
    // Forgets what one account's messages left behind.
    void clear();

    // What the group lines apply through the receiver: whether the service wrote the message
    // (its body did not come sealed), the thread a line goes into, a voice note's title and
    // whether a line matches an own line that waits for its server id.
    bool serviceWrote(const ServerMessage& message) const;
    Conversation threadOf(const Conversation& conversation, const ServerMessage& message);
    std::optional<QString> applyAudioTitle(qint64 serverId, const QString& title, std::optional<QString> inKey);
    static bool awaitingSame(const ChatLine& line, const ServerMessage& message);

private:
    struct Batch;
    using StaleReactions = GroupLines::StaleReactions;

    std::optional<qint64> holdingBack(const std::vector<qint64>& failedIds);
    void afterBatch(const QList<ServerMessage>& messages, const Batch& batch);
    void route(const ServerMessage& message, Batch& batch);
    bool offer(const std::vector<Taker>& takers, const ServerMessage& message);
    static qint64 groupIdOf(const ServerMessage& message);
    void sendDeliveryReceipts(const QList<ServerMessage>& messages);

    // A friend's messages.
    void receiveFromFriend(const ServerMessage& message, const ChatSignal& signal, Batch& batch);
    // The service's request and answer lines of a friend chat, and friend requests.
    void receiveServiceLine(const ServerMessage& message, const ChatSignal& signal, Batch& batch);
    void tellLineListeners(const QString& key, const ServerMessage& message);

    // The member's own messages.
    void receiveOwn(const ServerMessage& message, const ChatSignal& signal, Batch& batch);
    void applyOwnControl(const ServerMessage& message, const ChatSignal& signal, Batch& batch);
    std::optional<bool> receiveYourself(const ServerMessage& message, const ChatSignal& signal);
    static QString deviceIn(const std::optional<QString>& threadName);
    bool seenElsewhere(qint64 userId, qint64 upTo);

    // Applying control lines to earlier lines.
    SharedPart<ChatReply> quote(const Conversation& conversation, const std::optional<MessageQuote>& reply) const;
    const ChatLine* lineBy(const Conversation& conversation, qint64 serverId) const;
    bool applySignal(const QString& key, const ServerMessage& message, const ChatSignal& signal, StaleReactions& staleReactions);
    bool applyEdit(const std::optional<Conversation>& conversation, const EditSignal& edit);
    bool applyTranscript(const QString& key, const std::optional<Conversation>& conversation, const TranscriptSignal& transcript);
    std::optional<QString> applyThreadMove(qint64 serverId, std::optional<QString> threadId, const QString& name);

    ConversationBook& book_;
    MessageService& reader_;
    SealWatch& seals_;
    ChatCalls& calls_;
    AccountSession& account_;
    ChatEvents& events_;
    const ChatHooks& hooks_;
    ChatNames names_;
    SyncState& sync_;
    LineRetries& retries_;
    ScheduledLines& scheduled_;
    ChatTranscripts& transcripts_;
    SystemMessages& system_;
    ChatNotifications* notifications_;
    const LiveLocationWatch::InFront& inFront_;
    Takers takers_;
    NotifyHold hold_;
    LineMarks marks_;
    // The messages of the batch under way whose bodies came sealed.
    QSet<qint64> sealedIds_;
    QHash<qint64, int> applyTries_;  // of messages that failed to apply, by id
    // The highest id a delivery receipt went out for, by sender.
    std::map<qint64, qint64> receiptsSent_;
    LiveLocationWatch live_;
    SeenMarks seen_;
    HistoryPages history_;
    GroupLines groups_;
};

}  // namespace velto
