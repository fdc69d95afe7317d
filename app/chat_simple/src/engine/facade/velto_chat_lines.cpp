// Line bookkeeping: the public operations that add, replace and remove lines here, on top of
// the conversation book's primitives.
#include "chat_simple/src/engine/velto_chat.h"

#include "chat_simple/src/models/locked_media.h"
#include "chat_simple/src/server/velto_emoji.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"


namespace velto {

// Each listener runs in its own try block, so one that throws is logged and the ones after it
// still hear of the lines.
void VeltoChat::tellGoneListeners(const QString& key, const std::optional<std::set<qint64>>& serverIds) const {
    for (const auto& listener : goneListeners) {
        try {
            listener(key, serverIds);
        } catch (...) {
            debugLine(QStringLiteral("gone hook: ") + errorText(std::current_exception()));
        }
    }
}

// Does nothing for an unknown chat or for a line id the chat already holds, so adding the same
// line twice stores it once and notifies once.
void VeltoChat::addLine(const QString& key, const ChatLine& line) {
    const Conversation* conversation = book_.find(key);
    if (!conversation) return;
    if (book_.findLine(key, line.id)) return;
    book_.add(*conversation, line);
    notifyListeners();
    keep();
}

// The change function gets the stored conversation and returns a complete one to be put in its
// place. It is not called for an unknown key, and then nothing is announced or stored.
void VeltoChat::updateConversation(const QString& key, const std::function<Conversation(const Conversation&)>& change) {
    const Conversation* conversation = book_.find(key);
    if (!conversation) return;
    book_.put(change(*conversation));
    notifyListeners();
    keep();
}

// Takes lines out of this device's book without a call to the service. Ids that match no line are
// ignored.
void VeltoChat::removeHere(const QString& key, const QStringList& lineIds) {
    const Conversation* found = book_.find(key);
    if (!found) return;
    // A copy, because the book is changed below while these lines are still being walked.
    const Conversation conversation = *found;
    for (const ChatLine& line : conversation.lines()) {
        if (!lineIds.contains(line.id)) continue;
        // A line still waiting for another try has to lose that try too, or it could be sent after
        // the member removed it.
        retries_.cancel(line.id);
        book_.markRemovedHere(key, line.serverId);
    }
    // Returning no line from the change function is what takes a line out; returning one would
    // replace it.
    book_.changeLines(
        conversation, [&](const ChatLine& line) { return lineIds.contains(line.id); },
        [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
    notifyListeners();
    keep();
}

void VeltoChat::clearHere() { forget(QStringLiteral("here")); }

// Clears at the service first and here afterwards, up to the line id the service reports. The chat
// "here" exists on this device alone and is refused.
QCoro::Task<> VeltoChat::clearChat(QString key, bool deleteChat) {
    const Conversation* found = book_.find(key);
    if (!found || found->isHere()) co_return;
    const bool self = found->isSelf();
    // All that is needed from the conversation is read before the wait, since the pointer may not
    // outlast changes to the book. A group id of 12 fills group and leaves with empty; a chat with
    // user 7 has no group and is not the member's own, so with becomes 7.
    const qint64 groupId = found->groupId();
    const std::optional<qint64> group = groupId >= 1 ? std::optional<qint64>(groupId) : std::nullopt;
    const std::optional<qint64> with = !self && !group ? std::optional<qint64>(found->userId()) : std::nullopt;
    auto clearing = guarded(session_.scope(), setup_.calls->clearChat(deleteChat, group, self, with, token()));
    // Lines that came while the service cleared stay unless they are within what it cleared.
    const qint64 upTo = co_await clearing;
    if (receiver_->clearUpTo(key, upTo, deleteChat)) {
        notifyListeners();
        keep();
    }
}

void VeltoChat::forget(const QString& key) { receiver_->forget(key); }

// Works in three passes: collect the sealed bodies, prepare the keys for each, then try to open
// the lines. Lines that still cannot be opened stay sealed for a later call.
QCoro::Task<> VeltoChat::openLockedLines() {
    // The bodies are copied out before the first wait, because the book may change while the keys
    // are being prepared.
    QStringList bodies;
    for (const Conversation& conversation : book_.all()) {
        for (const ChatLine& line : conversation.lines()) {
            if (!line.extras().sealed.isEmpty()) bodies.append(line.extras().sealed);
        }
    }
    if (bodies.isEmpty()) co_return;
    // One body at a time: a sender that cannot be proved just now keeps only its own line locked.
    for (const QString& body : bodies) {
        // Without a prepare hook the opening below is still tried with the keys at hand.
        if (!setup_.prepare) break;
        // The attempt turns a failure into a value, so it can be logged and the loop can go on to
        // the next body.
        auto preparing = attempt([&] { return guarded(session_.scope(), setup_.prepare(json::fromText(body))); });
        if (const Attempt<> readied = co_await preparing; !readied) debugLine(QStringLiteral("locked line: ") + errorText(readied.failure()));
    }
    const qint64 mine = me();
    bool opened = false;
    // Walks a copy of the list, as changeLines alters the book's own.
    for (const Conversation& conversation : std::vector<Conversation>(book_.all())) {
        book_.changeLines(
            conversation, [](const ChatLine& line) { return !line.extras().sealed.isEmpty(); },
            [&](const ChatLine& line) -> std::optional<ChatLine> {
                // The sender decides which keys are used: the member for own lines, else the
                // line's sender, else the other side of the chat. A line with fromUserId 0 in the
                // chat with user 7 is opened as coming from 7.
                const qint64 from = line.fromMe ? mine : line.fromUserId > 0 ? line.fromUserId : conversation.userId();
                const QString text = setup_.keys->openWithin(line.extras().sealed, from);
                // A file's key inside the body would need the file's own parts made again: such a
                // line stays as it is.
                if (setup_.keys->isUnreadable(text) || LockedMedia::parse(text)) return line;
                ChatLine open = line;
                open.text = VeltoEmoji::colour(text);
                // An empty sealed body marks the line as open, so the next call does not pick it
                // up again.
                open.editExtras().sealed.clear();
                opened = true;
                return open;
            });
    }
    // Lines returned unchanged do not count, so a run that opened nothing causes no redraw and no
    // write.
    if (!opened) co_return;
    notifyListeners();
    keep();
}

}  // namespace velto
