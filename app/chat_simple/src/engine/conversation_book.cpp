/*
 * Keeps the chats in one map and finds their lines through an index per chat, built at the first
 * look-up. A change to lines makes a new lines object, puts it into a copy of the conversation and
 * stores that copy under the same key. The index remembers which lines object it describes, so a
 * change either carries it on or leaves it to be built again. Removed-here marks and delivery
 * receipts are held beside the map, because they must also apply to lines that come later.
 */
#include "chat_simple/src/engine/conversation_book.h"

#include <algorithm>

namespace velto {

namespace {

// The chat store keeps these strings as they are, so another form would no longer match the marks
// already stored. Key k and server id 42 give k:42.
QString removedMark(const QString& key, qint64 serverId) { return key + QLatin1Char(':') + QString::number(serverId); }

// The sort is stable, so lines with the same time stay in the order they were given in.
ChatLines sortedByTime(std::vector<ChatLine> lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const ChatLine& a, const ChatLine& b) { return a.at < b.at; });
    return ChatLines(std::move(lines));
}

Conversation withLines(const Conversation& conversation, ChatLines lines) {
    ConversationChanges changes;
    changes.lines = std::move(lines);
    return conversation.copyWith(changes);
}

// The line with the fields that only a waiting send carries taken away.
ChatLine withoutSendState(const ChatLine& line) {
    // Goes through JSON to drop the fields by their stored names. When the stripped form cannot be
    // read back, the line comes back unchanged.
    Json stored = line.toJson();
    for (const char* key : {"held", "heldDetail", "scheduledId", "clientId"}) stored.erase(key);
    return ChatLine::fromJson(stored).value_or(line);
}

Conversation madeConversation(const QString& key, const QString& name, qint64 userId, bool historyDone) {
    ConversationFields fields;
    fields.key = key;
    fields.name = name;
    fields.userId = userId;
    fields.historyDone = historyDone;
    return Conversation(std::move(fields));
}

const QString hereChatKey = QStringLiteral("here");

}  // namespace

const Conversation& ConversationBook::withMember(qint64 userId) {
    const QString key = Conversation::keyFor(userId);
    if (const Conversation* found = find(key)) return *found;
    return put(madeConversation(key, QString(), userId, false));
}

const Conversation& ConversationBook::here() {
    if (const Conversation* found = find(hereChatKey)) return *found;
    return put(madeConversation(hereChatKey, QStringLiteral("On This Device"), 0, true));
}

const Conversation& ConversationBook::circleBox(qint64 circleId) {
    const QString key = Conversation::circleKey(circleId);
    if (const Conversation* found = find(key)) return *found;
    return put(madeConversation(key, QString(), 0, true));
}

const Conversation& ConversationBook::yourself() {
    const Conversation* found = find(Conversation::keyForSelf());
    // A self chat that is already in the book but lacks this thread goes on to the put below, so a
    // caller can count on the thread being there.
    if (found && found->threadById(ChatThread::otherDevices)) return *found;
    ConversationChanges changes;
    changes.threads = QList<ChatThread>{ChatThread{ChatThread::otherDevices, otherDevicesTitle}};
    const Conversation base = found ? *found : madeConversation(Conversation::keyForSelf(), QStringLiteral("Yourself"), 0, false);
    return put(base.copyWith(changes));
}

const Conversation& ConversationBook::group(qint64 groupId) {
    const QString key = Conversation::keyForGroup(groupId);
    if (const Conversation* found = find(key)) return *found;
    ConversationFields fields;
    fields.key = key;
    fields.name = QStringLiteral("Group #") + QString::number(groupId);
    fields.muted = true;
    fields.groupId = groupId;
    return put(Conversation(std::move(fields)));
}

std::optional<Conversation> ConversationBook::forget(const QString& key) {
    std::optional<Conversation> taken = take(key);
    if (!taken) return std::nullopt;
    // The take above removed the entry with its index and receipt, so this put adds the emptied
    // group as a new entry, last in all(). Removed-here marks are left alone: lines removed
    // earlier stay out if they are added again.
    if (taken->groupId() > 0) {
        ConversationChanges emptied;
        emptied.lines = ChatLines();
        emptied.historyBefore = 0;
        put(taken->copyWith(emptied));
    }
    // No set of ids means that all the chat's lines went. It is told last, so the listener already
    // finds the chat gone or emptied.
    tellGone(key, std::nullopt);
    return taken;
}

// Unlike forget, this does not tell the gone listener.
void ConversationBook::clear() {
    conversations_.clear();
    indexes_.clear();
    removedHere_.clear();
    deliveredUpTo_.clear();
}

std::optional<Conversation> ConversationBook::take(const QString& key) {
    indexes_.remove(key);
    // A receipt left behind would mark lines of a later chat under the same key as delivered.
    deliveredUpTo_.remove(key);
    return conversations_.take(key);
}

bool ConversationBook::LineIndex::isFor(const ChatLines& other) const {
    // Compares owners, not addresses: the weak pointer keeps the control block alive, so a new
    // lines object can never be taken for an old one that is gone. The expired check also rejects
    // an index that was never tied to any lines.
    const std::weak_ptr<const void> identity = other.identity();
    return !lines.expired() && !lines.owner_before(identity) && !identity.owner_before(lines);
}

void ConversationBook::LineIndex::note(const ChatLine& line, qsizetype at) {
    // The first line wins for an id that occurs twice. Lines not sent yet share server id 0, so
    // that entry tells only where the first of them sits.
    if (!byId.contains(line.id)) byId.insert(line.id, at);
    if (!byServerId.contains(line.serverId)) byServerId.insert(line.serverId, at);
}

// Gives the kept index if it describes these very lines, else builds one from the book's current
// lines. A chat that is not in the book, or lines from an older copy, give none, so positions
// never refer to another lines object.
const ConversationBook::LineIndex* ConversationBook::indexOf(const QString& key, const ChatLines& lines) const {
    auto it = indexes_.find(key);
    if (it != indexes_.end() && it->isFor(lines)) return &*it;
    const Conversation* held = conversations_.find(key);
    if (!held) return nullptr;
    LineIndex index;
    index.lines = held->lines().identity();
    if (!index.isFor(lines)) return nullptr;
    index.byId.reserve(lines.size());
    index.byServerId.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) index.note(lines[i], i);
    return &*indexes_.insert(key, std::move(index));
}

const ChatLine* ConversationBook::findLine(const QString& key, const QString& lineId) const {
    const Conversation* conversation = conversations_.find(key);
    if (!conversation) return nullptr;
    const ChatLines& lines = conversation->lines();
    const LineIndex* index = indexOf(key, lines);
    const auto at = index->byId.constFind(lineId);
    return at == index->byId.cend() ? nullptr : &lines[*at];
}

const ChatLine* ConversationBook::lineByServerId(const Conversation& conversation, qint64 serverId) const {
    const ChatLines& lines = conversation.lines();
    // A copy of a chat taken before its latest change has lines the book no longer indexes.
    if (const LineIndex* index = indexOf(conversation.key(), lines)) {
        const auto at = index->byServerId.constFind(serverId);
        return at == index->byServerId.cend() ? nullptr : &lines[*at];
    }
    for (const ChatLine& line : lines) {
        if (line.serverId == serverId) return &line;
    }
    return nullptr;
}

void ConversationBook::putLines(const Conversation& conversation, ChatLines lines, bool sameIds) {
    auto index = indexes_.find(conversation.key());
    if (index != indexes_.end()) {
        // The positions still hold when no id changed and no line came or went, so only the
        // identity moves on. The check is needed because the conversation given may be an older
        // copy than the one indexed.
        if (sameIds && index->isFor(conversation.lines())) index->lines = lines.identity();
        else indexes_.erase(index);
    }
    // The whole conversation given replaces the book's entry, not just its lines. A caller holding
    // a copy from before another change would bring the old fields back, so it should look the
    // chat up afresh.
    conversations_.put(withLines(conversation, std::move(lines)));
}

void ConversationBook::putLine(const QString& key, const QString& lineId,
                               const std::function<std::optional<ChatLine>(const ChatLine&)>& change) {
    const Conversation* conversation = conversations_.find(key);
    if (!conversation) return;
    changeLines(*conversation, [&](const ChatLine& line) { return line.id == lineId; }, change);
}

void ConversationBook::markRemovedHere(const QString& key, qint64 serverId) {
    // Local-only and unsent lines have no positive server id; nothing could bring them back by it,
    // so they get no mark.
    if (serverId > 0) removedHere_.insert(removedMark(key, serverId));
}

bool ConversationBook::isRemovedHere(const QString& key, qint64 serverId) const {
    return serverId > 0 && removedHere_.contains(removedMark(key, serverId));
}

ChatLine ConversationBook::withReceipt(const QString& key, ChatLine line) const {
    const auto receipt = deliveredUpTo_.constFind(key);
    if (receipt != deliveredUpTo_.constEnd() && line.fromMe && line.serverId > 0 && line.serverId <= receipt->first &&
        !line.deliveredAt) {
        line.deliveredAt = receipt->second;
    }
    return line;
}

bool ConversationBook::delivered(const Conversation& conversation, qint64 upTo, Timestamp at) {
    const QString key = conversation.key();
    const auto kept = deliveredUpTo_.constFind(key);
    // Receipts may come out of order: after 120, one for 115 does not lower the kept value, though
    // it can still mark lines up to 115 below. It is kept even when no line matches yet.
    if (kept == deliveredUpTo_.constEnd() || kept->first < upTo) deliveredUpTo_.insert(key, {upTo, at});
    return changeLines(
        conversation, [&](const ChatLine& line) { return line.fromMe && line.serverId > 0 && line.serverId <= upTo && !line.deliveredAt; },
        [&](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine marked = line;
            marked.deliveredAt = at;
            return marked;
        });
}

// A line whose id is already in the chat is not noticed here and would be added a second time.
void ConversationBook::add(const Conversation& conversation, const ChatLine& given) {
    if (isRemovedHere(conversation.key(), given.serverId)) return;
    const ChatLine line = withReceipt(conversation.key(), given);
    const ChatLines& lines = conversation.lines();
    // New lines are nearly always the latest: append without sorting the history again.
    if (lines.empty() || !(line.at < lines.back().at)) {
        ChatLines appended = lines.appended(line);
        auto index = indexes_.find(conversation.key());
        if (index != indexes_.end() && index->isFor(lines)) {
            // The new line's position is the old count, as `lines` is still the object without it.
            // Without the new identity the next look-up would build the whole index again.
            index->note(line, lines.size());
            index->lines = appended.identity();
        }
        conversations_.put(withLines(conversation, std::move(appended)));
        return;
    }
    std::vector<ChatLine> all = lines.toVector();
    // An equal time never gets here, so the sort only has to move an earlier line back: 15 added
    // to 10, 20, 30 lands between 10 and 20.
    all.push_back(line);
    putLines(conversation, sortedByTime(std::move(all)), false);
}

void ConversationBook::settle(const QString& key, const QString& localId, qint64 serverId, std::optional<Timestamp> at,
                       std::optional<QString> heldFor) {
    const Conversation* found = conversations_.find(key);
    if (!found) return;
    // The copy keeps the lines alive, so `twin` stays valid until the end of the method.
    const Conversation conversation = *found;
    const ChatLine* twin = nullptr;
    for (const ChatLine& line : conversation.lines()) {
        // The twin is the same message received under another line id, for instance before the
        // answer to its send came.
        if (line.id != localId && line.serverId == serverId) twin = &line;
    }
    const QString twinId = twin ? twin->id : QString();
    std::vector<ChatLine> lines;
    lines.reserve(size_t(conversation.lines().size()));
    for (const ChatLine& line : conversation.lines()) {
        // The line with the local id survives and takes over what the twin knew. If line a settles
        // as 512 and b already has 512, b goes and a gets its read and delivery times.
        if (twin && line.id == twinId) continue;
        if (line.id != localId) {
            lines.push_back(line);
            continue;
        }
        ChatLine sent = withoutSendState(line);
        sent.status = ChatStatus::sent;
        sent.serverId = serverId;
        // The given time comes first, then the twin's, then the line's own. It may differ from the
        // old time, hence the sort at the end.
        sent.at = at ? *at : (twin ? twin->at : line.at);
        if (twin && twin->readAt) sent.readAt = twin->readAt;
        if (twin && twin->deliveredAt) sent.deliveredAt = twin->deliveredAt;
        // Has to follow withoutSendState, which takes any earlier detail away. The value of
        // `heldFor` is not used, only whether there is one.
        sent.editExtras().heldDetail = heldFor ? QStringLiteral("Held until they take messages again") : QString();
        sent.editExtras().held.reset();
        lines.push_back(withReceipt(key, std::move(sent)));
    }
    putLines(conversation, sortedByTime(std::move(lines)), false);
}

// Calls `test` twice for some lines, so it must give the same answer each time and have no
// effects. Lines keep their places: a `change` that sets another time does not move the line.
bool ConversationBook::changeLines(const Conversation& conversation, const std::function<bool(const ChatLine&)>& test,
                            const std::function<std::optional<ChatLine>(const ChatLine&)>& change) {
    const ChatLines& lines = conversation.lines();
    // With nothing to change the conversation is not put again, and its lines object and index
    // stay.
    if (std::none_of(lines.begin(), lines.end(), test)) return false;
    const QString key = conversation.key();
    std::vector<ChatLine> kept;
    kept.reserve(size_t(lines.size()));
    std::set<qint64> gone;
    bool sameIds = true;
    for (const ChatLine& line : lines) {
        if (!test(line)) {
            kept.push_back(line);
            continue;
        }
        if (std::optional<ChatLine> changed = change(line)) {
            sameIds = sameIds && changed->id == line.id && changed->serverId == line.serverId;
            kept.push_back(std::move(*changed));
        } else {
            sameIds = false;
            // Server id 0 names no single line, so the listener does not hear of unsent lines.
            // Negative ids of local-only lines are told.
            if (line.serverId != 0) gone.insert(line.serverId);
        }
    }
    putLines(conversation, ChatLines(std::move(kept)), sameIds);
    // Told after the put, so a listener that reads the book no longer finds these lines.
    if (!gone.empty()) tellGone(key, gone);
    return true;
}

void ConversationBook::tellGone(const QString& key, const std::optional<std::set<qint64>>& serverIds) const {
    if (gone_) gone_(key, serverIds);
}

}  // namespace velto
