// Line bookkeeping: the primitives every engine operation changes lines through, and the
// public operations that add, replace and remove lines here.
#include "chat_simple/src/engine/velto_chat.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>

namespace velto {

namespace {

// Joins chat key and server id into one mark, so "self" and 42 give "self:42". The same server id
// in another chat gives a different mark.
QString removedMark(const QString& key, qint64 serverId) { return key + QLatin1Char(':') + QString::number(serverId); }

// Orders by time and leaves lines of equal time in the order they were handed in, so a line pushed
// to the back lands after the ones that share its time.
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
    // The detour through JSON resets the fields: an erased key is simply absent when the line is
    // read back. If the reduced form can't be read, the line comes back unchanged, so a caller
    // can't rely on the fields being empty.
    Json stored = line.toJson();
    for (const char* key : {"held", "heldDetail", "scheduledId", "clientId"}) stored.erase(key);
    return ChatLine::fromJson(stored).value_or(line);
}

}  // namespace

// Zero and negative ids don't count as removed, because removeHere() records marks for positive
// ids alone. Lines numbered by localServerId() are negative and so fall outside this check.
bool VeltoChat::isRemovedHere(const QString& key, qint64 serverId) const {
    return serverId > 0 && removedHere_.contains(removedMark(key, serverId));
}

// Drops a line the member removed here earlier, so a later copy of it from the service doesn't
// bring it back. Neither notifies nor keeps; the caller does both once its whole change is done.
void VeltoChat::add(const Conversation& conversation, const ChatLine& line) {
    if (isRemovedHere(conversation.key(), line.serverId)) return;
    const ChatLines& lines = conversation.lines();
    // New lines are nearly always the latest: append without sorting the history again.
    if (lines.empty() || !(line.at < lines.back().at)) {
        conversationsByKey_.put(withLines(conversation, lines.appended(line)));
        return;
    }
    std::vector<ChatLine> all = lines.toVector();
    all.push_back(line);
    conversationsByKey_.put(withLines(conversation, sortedByTime(std::move(all))));
}

// Turns a local line into a sent one under its server id. A second line with the same server id
// (the twin) may already be in the chat; the two are folded into one, which keeps the local id and
// takes over what the twin knows about reading and delivery.
void VeltoChat::settle(const QString& key, const QString& localId, qint64 serverId, std::optional<Timestamp> at,
                       std::optional<QString> heldFor) {
    const Conversation* found = conversationsByKey_.find(key);
    if (!found) return;
    const Conversation conversation = *found;
    const ChatLine* twin = nullptr;
    for (const ChatLine& line : conversation.lines()) {
        if (line.id != localId && line.serverId == serverId) twin = &line;
    }
    const QString twinId = twin ? twin->id : QString();
    std::vector<ChatLine> lines;
    lines.reserve(size_t(conversation.lines().size()));
    for (const ChatLine& line : conversation.lines()) {
        if (twin && line.id == twinId) continue;
        if (line.id != localId) {
            lines.push_back(line);
            continue;
        }
        ChatLine sent = withoutSendState(line);
        sent.status = ChatStatus::sent;
        sent.serverId = serverId;
        // The time comes from the caller first, then from the twin, then from the line itself.
        // With no time given, a line written at 10:00 whose twin says 10:02 ends at 10:02.
        sent.at = at ? *at : (twin ? twin->at : line.at);
        if (twin && twin->readAt) sent.readAt = twin->readAt;
        if (twin && twin->deliveredAt) sent.deliveredAt = twin->deliveredAt;
        sent.heldDetail = heldFor ? QStringLiteral("Held until they take messages again") : QString();
        // Cleared again because withoutSendState() may have handed the line back unchanged.
        sent.held.reset();
        lines.push_back(std::move(sent));
    }
    // The settled line may carry a new time, so the whole list is sorted again instead of being
    // put back as it was.
    conversationsByKey_.put(withLines(conversation, sortedByTime(std::move(lines))));
}

// Marks a server id as the member's own and rewrites a line in the self chat that was stored as
// someone else's. The id is remembered first, so it is claimed even when there is no self chat
// yet.
void VeltoChat::claimOwn(qint64 serverId) {
    claimedOwn_.insert(serverId);
    const Conversation* self = conversationsByKey_.find(QStringLiteral("self"));
    if (!self) return;
    changeLines(
        *self, [&](const ChatLine& line) { return line.serverId == serverId && !line.fromMe; },
        [&](const ChatLine& line) -> std::optional<ChatLine> {
            Json stored = line.toJson();
            for (const char* key : {"fromName", "readAt", "status"}) stored.erase(key);
            // The line gets a fixed id made from its server id, such as "s42" for 42, in place of
            // the one it was stored under.
            stored["id"] = json::fromText(QStringLiteral("s") + QString::number(serverId));
            stored["fromMe"] = true;
            return ChatLine::fromJson(stored).value_or(line);
        });
}

// Runs the change on each line that passes the test; an empty result removes the line. Returns
// false and stores nothing when no line passes. The test runs twice on some lines, so it must give
// the same answer both times. Lines keep their positions, so a change to a line's time would leave
// the list out of order.
bool VeltoChat::changeLines(const Conversation& conversation, const std::function<bool(const ChatLine&)>& test,
                            const std::function<std::optional<ChatLine>(const ChatLine&)>& change) {
    const ChatLines& lines = conversation.lines();
    if (std::none_of(lines.begin(), lines.end(), test)) return false;
    // Copied before put(), since the conversation passed in may be the stored one that put()
    // replaces.
    const QString key = conversation.key();
    std::vector<ChatLine> kept;
    kept.reserve(size_t(lines.size()));
    std::set<qint64> gone;
    for (const ChatLine& line : lines) {
        if (!test(line)) {
            kept.push_back(line);
            continue;
        }
        // A removed line without a server id isn't reported, as a listener would have nothing to
        // name it by.
        if (std::optional<ChatLine> changed = change(line)) kept.push_back(std::move(*changed));
        else if (line.serverId != 0) gone.insert(line.serverId);
    }
    conversationsByKey_.put(withLines(conversation, ChatLines(std::move(kept))));
    // Told after put(), so a listener that looks at the chat finds the lines already gone.
    if (!gone.empty()) tellGone(key, gone);
    return true;
}

// An empty optional stands for the whole chat, as forget() passes it; a set names single lines. An
// exception from one listener is logged and the next still runs.
void VeltoChat::tellGone(const QString& key, const std::optional<std::set<qint64>>& serverIds) {
    for (const auto& listener : goneListeners) {
        try {
            listener(key, serverIds);
        } catch (...) {
            debugLine(QStringLiteral("gone hook: ") + errorText(std::current_exception()));
        }
    }
}

void VeltoChat::cancelRetry(const QString& lineId) {
    auto timer = retryTimers_.find(lineId);
    if (timer == retryTimers_.end()) return;
    timer->second.cancel();
    retryTimers_.erase(timer);
}

void VeltoChat::addLine(const QString& key, const ChatLine& line) {
    const Conversation* conversation = conversationsByKey_.find(key);
    if (!conversation) return;
    const ChatLines& lines = conversation->lines();
    // A line whose id the chat already holds is ignored without a notice, so adding it twice is
    // harmless.
    if (std::any_of(lines.begin(), lines.end(), [&](const ChatLine& held) { return held.id == line.id; })) return;
    add(*conversation, line);
    notifyListeners();
    keep();
}

void VeltoChat::updateConversation(const QString& key, const std::function<Conversation(const Conversation&)>& change) {
    const Conversation* conversation = conversationsByKey_.find(key);
    if (!conversation) return;
    conversationsByKey_.put(change(*conversation));
    notifyListeners();
    keep();
}

void VeltoChat::removeHere(const QString& key, const QStringList& lineIds) {
    const Conversation* found = conversationsByKey_.find(key);
    if (!found) return;
    // A copy, because the loop and changeLines() below both read it while the stored conversation
    // is being replaced.
    const Conversation conversation = *found;
    for (const ChatLine& line : conversation.lines()) {
        if (!lineIds.contains(line.id)) continue;
        cancelRetry(line.id);
        // The mark outlives the line: add() looks it up through isRemovedHere() and turns the line
        // away if it comes again.
        if (line.serverId > 0) removedHere_.insert(removedMark(key, line.serverId));
    }
    changeLines(
        conversation, [&](const ChatLine& line) { return lineIds.contains(line.id); },
        [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
    notifyListeners();
    keep();
}

void VeltoChat::clearHere() { forget(QStringLiteral("here")); }

QCoro::Task<> VeltoChat::clearChat(QString key, bool deleteChat) {
    const Conversation* found = conversationsByKey_.find(key);
    if (!found || found->isHere()) co_return;
    // Everything needed from the stored conversation is read before the await, as the pointer may
    // no longer hold afterwards.
    const bool self = found->isSelf();
    const qint64 groupId = found->groupId();
    const std::optional<qint64> group = groupId >= 1 ? std::optional<qint64>(groupId) : std::nullopt;
    // The other member is named only when the chat is neither the self chat nor a group, for
    // example a group id of 0 in a chat between two.
    const std::optional<qint64> with = !self && !group ? std::optional<qint64>(found->userId()) : std::nullopt;
    auto clearing = guarded(accountScope_.get(), messageService_->clearChat(deleteChat, group, self, with, token()));
    // Lines that came while the service cleared stay unless they are within what it cleared.
    const qint64 upTo = co_await clearing;
    if (clearUpTo(key, upTo, deleteChat)) {
        notifyListeners();
        keep();
    }
}

// Takes the chat out and stops its pending retries, which would otherwise fire for lines that are
// gone. A group is put back empty, with its history position at zero, so the member still sees the
// group; other chats disappear.
void VeltoChat::forget(const QString& key) {
    std::optional<Conversation> taken = conversationsByKey_.take(key);
    if (!taken) return;
    for (const ChatLine& line : taken->lines()) cancelRetry(line.id);
    if (taken->groupId() > 0) {
        ConversationChanges emptied;
        emptied.lines = ChatLines();
        emptied.historyBefore = 0;
        conversationsByKey_.put(taken->copyWith(emptied));
    }
    tellGone(key, std::nullopt);
    notifyListeners();
    keep();
}

}  // namespace velto
