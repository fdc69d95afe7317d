// Seen marks and the open chat: marking lines read and telling the service and the senders,
// and the chat open on screen, whose live locations the live-location watch keeps fresh.
#include "chat_simple/src/engine/seen_marks.h"

#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/history_pages.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <algorithm>

namespace velto {

namespace {

// A hidden line from the other side shows its text only once revealed, so it is not seen before.
bool unrevealed(const ChatLine& line) { return line.hidden && !line.fromMe && !line.extras().revealedAt; }

}  // namespace

// Marks the lines here first and tells the service afterwards, so the chat reads as seen even if
// that call fails or `tell` is false.
QCoro::Task<> SeenMarks::markSeen(QString key, bool tell) {
    const Conversation* found = book_.find(key);
    if (!found || !account_.signedIn()) co_return;
    // A copy, since the lines are changed below and the values are still needed for the service
    // call.
    const Conversation conversation = *found;
    std::vector<ChatLine> unseen;
    for (const ChatLine& line : conversation.lines()) {
        if (Conversation::isUnseen(line)) unseen.push_back(line);
    }
    if (unseen.empty()) co_return;
    const Timestamp now = Clock::nowUtc();
    // Hidden lines not yet revealed keep their unseen state; the others all get the same time.
    book_.changeLines(
        conversation, [](const ChatLine& line) { return Conversation::isUnseen(line) && !unrevealed(line); },
        [&](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine seen = line;
            seen.readAt = now;
            return seen;
        });
    events_.notice();
    events_.keep();
    const bool oneToOne = conversation.groupId() < 1 && !conversation.isSelf();
    if (oneToOne && conversation.userId() >= 1 && notifications_) {
        startTask(QStringLiteral("chat notices"), notifications_->clearFor(conversation.userId()));
    }
    if (!tell) co_return;
    // The service gets one id, the highest that counts: unseen lines with server ids 41, 0 and 43
    // and an unrevealed 45 give 43. With none above 0 there is nothing to tell.
    qint64 upTo = 0;
    for (const ChatLine& line : unseen) {
        if (line.serverId > 0 && !unrevealed(line)) upTo = std::max(upTo, line.serverId);
    }
    if (upTo == 0) co_return;
    auto telling = attempt([&] {
        if (conversation.groupId() >= 1) return groups_.markGroupRead(conversation.groupId(), upTo, account_.token());
        // In the self chat the lines come from the member's own account, so its id stands as the
        // sender.
        const qint64 from = conversation.isSelf() ? account_.me() : conversation.userId();
        return calls_.markRead(from, upTo, account_.token());
    });
    if (const Attempt<> told = co_await telling; !told) debugLine(QStringLiteral("chat seen: ") + errorText(told.failure()));
}

QCoro::Task<int> SeenMarks::markAllSeen() {
    int marked = 0;
    // Walks a copy of the list, because markSeen changes the book and can suspend between chats.
    for (const Conversation& conversation : std::vector<Conversation>(book_.all())) {
        if (conversation.isHere() || conversation.unseen() == 0) continue;
        bool tell = true;
        if (conversation.groupId() >= 1) {
            if ((hooks_.hiddenFromEveryone && hooks_.hiddenFromEveryone())) {
                tell = false;
            } else {
                // A group is told with a single id for all senders, so one unseen line from
                // someone hidden from keeps the whole group untold.
                for (const ChatLine& line : conversation.lines()) {
                    if (Conversation::isUnseen(line) && hidesFrom(line.fromUserId)) tell = false;
                }
            }
        } else if (!conversation.isSelf()) {
            tell = !hidesFrom(conversation.userId());
        }
        auto marking = attempt([&] { return markSeen(conversation.key(), tell); });
        // A failed service call is caught and logged inside markSeen, so such a chat still counts
        // as marked.
        if (const Attempt<> seen = co_await marking; seen) {
            ++marked;
        } else {
            debugLine(QStringLiteral("chat seen (all): ") + errorText(seen.failure()));
        }
    }
    co_return marked;
}

QCoro::Task<> SeenMarks::openChat(QString key) {
    // Set before the lookup, so a key the book does not hold still becomes the open one.
    openKey_ = key;
    const Conversation* conversation = book_.find(key);
    if (!conversation) co_return;
    // Started without waiting, so the first history page is not held up by the service's answer.
    startTask(QStringLiteral("chat seen"), markSeen(key));
    if (conversation->fields().historyBefore == 0 && !conversation->fields().historyDone) co_await history_.loadEarlier(key);
    events_.notice();
    live_.opened(key);
}

void SeenMarks::closeChat(const QString& key) {
    // If B opens before A's page closes, closing A must not stop the live watch on B.
    if (openKey_ != key) return;
    openKey_.reset();
    live_.closed();
}

}  // namespace velto
