// Seen marks and the open chat: marking lines read and telling the service and the senders,
// and the chat open on screen, whose live locations the live-location watch keeps fresh.
#include "chat_simple/src/engine/velto_chat.h"

#include "chat_simple/src/engine/chat_notifications.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>

namespace velto {

namespace {

// A hidden line from the other side shows its text only once revealed, so it is not seen before.
bool unrevealed(const ChatLine& line) { return line.hidden && !line.fromMe && !line.extras().revealedAt; }

}  // namespace

// Marks the lines here first and tells the service afterwards, so the screen does not wait for the
// network. With tell false it stops after the marks, and the senders learn nothing.
QCoro::Task<> VeltoChat::markSeen(QString key, bool tell) {
    const Conversation* found = book_.find(key);
    if (!found || !signedIn()) co_return;
    // A copy, as it is still needed after the book has changed and after the wait.
    const Conversation conversation = *found;
    std::vector<ChatLine> unseen;
    for (const ChatLine& line : conversation.lines()) {
        if (Conversation::isUnseen(line)) unseen.push_back(line);
    }
    if (unseen.empty()) co_return;
    const Timestamp now = Clock::nowUtc();
    book_.changeLines(
        conversation, [](const ChatLine& line) { return Conversation::isUnseen(line) && !unrevealed(line); },
        [&](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine seen = line;
            seen.readAt = now;
            return seen;
        });
    notifyListeners();
    keep();
    // Notices are cleared for chats with one other member only, in a task that is not waited for.
    const bool oneToOne = conversation.groupId() < 1 && !conversation.isSelf();
    if (oneToOne && conversation.userId() >= 1 && setup_.notifications) {
        startTask(QStringLiteral("chat notices"), setup_.notifications->clearFor(conversation.userId()));
    }
    if (!tell) co_return;
    qint64 upTo = 0;
    for (const ChatLine& line : unseen) {
        if (line.serverId > 0 && !unrevealed(line)) upTo = std::max(upTo, line.serverId);
    }
    if (upTo == 0) co_return;
    try {
        if (conversation.groupId() >= 1) {
            co_await setup_.calls->markGroupRead(conversation.groupId(), upTo, token());
        } else {
            // In the member's own chat the lines come from the member, so the own id stands as the
            // sender.
            const qint64 from = conversation.isSelf() ? me() : conversation.userId();
            co_await setup_.calls->markRead(from, upTo, token());
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // A failure is only logged: the lines stay marked here although the service was not told.
        debugLine(QStringLiteral("chat seen: ") + errorText(std::current_exception()));
    }
}

// Goes through the chats one after the other and returns how many were handled without an
// exception. Since markSeen logs a failed call itself, such a chat is counted too.
QCoro::Task<int> VeltoChat::markAllSeen() {
    int marked = 0;
    // Walks a copy, because markSeen changes the book and waits in between.
    for (const Conversation& conversation : std::vector<Conversation>(book_.all())) {
        if (conversation.isHere() || conversation.unseen() == 0) continue;
        bool tell = true;
        if (conversation.groupId() >= 1) {
            if (hooks.hiddenFromEveryone && hooks.hiddenFromEveryone()) {
                tell = false;
            } else if (hooks.hidesFrom) {
                // A group is marked with one call, so a single unseen line from someone the member
                // hides from keeps the whole group untold, even if the other lines come from
                // members who may know.
                for (const ChatLine& line : conversation.lines()) {
                    if (Conversation::isUnseen(line) && hooks.hidesFrom(line.fromUserId)) tell = false;
                }
            }
        } else if (!conversation.isSelf()) {
            tell = !(hooks.hidesFrom && hooks.hidesFrom(conversation.userId()));
        }
        try {
            co_await markSeen(conversation.key(), tell);
            ++marked;
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
            debugLine(QStringLiteral("chat seen (all): ") + errorText(std::current_exception()));
        }
    }
    co_return marked;
}

// The open key is set even for a chat the book does not hold. Marking lines seen runs as its own
// task, so it does not delay the history.
QCoro::Task<> VeltoChat::openChat(QString key) {
    openKey_ = key;
    const Conversation* conversation = book_.find(key);
    if (!conversation) co_return;
    startTask(QStringLiteral("chat seen"), markSeen(key));
    // Loads history only for a chat that has no starting point for it and is not known to be
    // complete, so opening it again does not fetch the same lines.
    if (conversation->fields().historyBefore == 0 && !conversation->fields().historyDone) co_await loadEarlier(key);
    notifyListeners();
    live_->opened(key);
}

void VeltoChat::closeChat(const QString& key) {
    // A late close of an earlier chat must not end the present one: after opening A and then B,
    // closing A changes nothing.
    if (openKey_ != key) return;
    openKey_.reset();
    live_->closed();
}

}  // namespace velto
