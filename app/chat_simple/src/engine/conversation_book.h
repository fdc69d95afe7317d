#pragma once
// The conversations of the signed-in member on this device, the one book every part of the chat
// engine reads and changes. Its primitives change lines and tell nobody: the engine tells its
// listeners and schedules the store write once an operation is done. Lines the member removed
// here are marked, so that no path (a batch, a history page, a scheduled list) brings them back.
#include "chat_simple/src/engine/conversation_map.h"
#include "chat_simple/src/engine/ordered_set.h"
#include "chat_simple/src/models/conversation.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace velto {

class ConversationBook {
public:
    // Hears of lines that left a chat (none: every line of every chat).
    using GoneListener = std::function<void(const QString& key, const std::optional<std::set<qint64>>& serverIds)>;

    explicit ConversationBook(GoneListener gone) : gone_(std::move(gone)) {}

    const Conversation* find(const QString& key) const { return conversations_.find(key); }
    // Replaces the conversation under its key, or adds it at the end.
    const Conversation& put(Conversation conversation) { return conversations_.put(std::move(conversation)); }
    // Puts each of them, in their order, as put() would.
    void putAll(ConversationMap conversations) { conversations_.putAll(std::move(conversations)); }
    std::optional<Conversation> take(const QString& key);
    // In the order they came; references stay valid until the next put of a new key, take or clear.
    const std::vector<Conversation>& all() const { return conversations_.all(); }
    // Forgets every conversation and every removed-here mark.
    void clear();

    // The conversations that exist once asked for, made here when there is none yet: the chat
    // with a member, the self chat (always with its thread to the other devices), the notes on
    // this device, a circle's box and a group's chat.
    const Conversation& withMember(qint64 userId);
    const Conversation& yourself();
    const Conversation& here();
    const Conversation& circleBox(qint64 circleId);
    const Conversation& group(qint64 groupId);
    // Takes the conversation away (a group keeps its place, emptied) and tells the gone listener;
    // the one taken, none when there was none.
    std::optional<Conversation> forget(const QString& key);
    static inline const QString otherDevicesTitle = QStringLiteral("To Your Other Devices");

    // The first line with that id, or with that server id; pointers stay valid while the
    // conversation object (or a copy sharing its lines) lives.
    const ChatLine* findLine(const QString& key, const QString& lineId) const;
    const ChatLine* lineByServerId(const Conversation& conversation, qint64 serverId) const;
    // Adds the line in time order, unless the member removed it here.
    void add(const Conversation& conversation, const ChatLine& line);
    // The line sent under `localId` now has its server id (a twin already received is merged in).
    void settle(const QString& key, const QString& localId, qint64 serverId, std::optional<Timestamp> at,
                std::optional<QString> heldFor);
    // A friend's delivery receipt: every own line of the chat up to that server id reached them
    // at `at`; false when it marked none. It is kept too, because a line may learn its server
    // id only after the receipt came (the answer to its send was late or lost): such a line is
    // marked when it settles or is added.
    bool delivered(const Conversation& conversation, qint64 upTo, Timestamp at);
    // Changes (or, when `change` gives none, removes) every line that passes `test`; false when none did.
    bool changeLines(const Conversation& conversation, const std::function<bool(const ChatLine&)>& test,
                     const std::function<std::optional<ChatLine>(const ChatLine&)>& change);
    void putLine(const QString& key, const QString& lineId, const std::function<std::optional<ChatLine>(const ChatLine&)>& change);
    void tellGone(const QString& key, const std::optional<std::set<qint64>>& serverIds) const;

    // This device sent that line of the self chat: when the service gives it back it shows as
    // this device's own.
    void claimOwn(qint64 serverId) { claimedOwn_.insert(serverId); }
    bool claimedOwn(qint64 serverId) const { return claimedOwn_.contains(serverId); }

    bool isRemovedHere(const QString& key, qint64 serverId) const;
    void markRemovedHere(const QString& key, qint64 serverId);
    // The marks as the chat store keeps them.
    const std::vector<QString>& removedMarks() const { return removedHere_.values(); }
    void takeRemovedMark(const QString& mark) { removedHere_.insert(mark); }

private:
    // Where each line of a chat sits, by line id and by server id (the first of each), for the
    // lines object it was built from. Appending one line and changing lines in place carry it
    // on; any other change of a chat's lines has it built again at the next look-up.
    struct LineIndex {
        std::weak_ptr<const void> lines;
        QHash<QString, qsizetype> byId;
        QHash<qint64, qsizetype> byServerId;
        bool isFor(const ChatLines& other) const;
        void note(const ChatLine& line, qsizetype at);
    };
    // The index of the book's own lines of that chat; none when `lines` are not those.
    const LineIndex* indexOf(const QString& key, const ChatLines& lines) const;
    void putLines(const Conversation& conversation, ChatLines lines, bool sameIds);
    // The line with the delivery the chat's receipts tell for it.
    ChatLine withReceipt(const QString& key, ChatLine line) const;

    ConversationMap conversations_;
    mutable QHash<QString, LineIndex> indexes_;
    OrderedSet<QString> removedHere_;
    // Per chat, the highest server id a delivery receipt covered, and when it came.
    QHash<QString, std::pair<qint64, Timestamp>> deliveredUpTo_;
    GoneListener gone_;
    std::set<qint64> claimedOwn_;
};

}  // namespace velto
