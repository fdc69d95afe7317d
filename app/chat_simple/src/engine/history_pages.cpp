/*
 * Fetches one earlier page of a chat and merges it into the conversation in a single write. The
 * cursor is taken before the ask, but the conversation is looked up again after it, since lines
 * may have come or gone meanwhile. Failures end as a debug line and false, which a caller cannot
 * tell from having reached the start.
 */
#include "chat_simple/src/engine/history_pages.h"

#include "chat_simple/src/engine/chat_transcripts.h"
#include "chat_simple/src/engine/line_receiver.h"
#include "chat_simple/src/models/chat_signals.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>

namespace velto {

QCoro::Task<bool> HistoryPages::loadEarlier(QString key, qint64 limit) {
    const Conversation* found = book_.find(key);
    // The self chat and chats kept here have no history at the service, and a finished one is not
    // asked for again.
    if (!found || found->fields().historyDone || !account_.signedIn() || found->isSelf() || found->isHere()) co_return false;
    const qint64 groupId = found->groupId();
    const qint64 friendId = found->userId();
    const qint64 cursor = found->fields().historyBefore;
    // A cursor of 0 means no page was loaded yet, so the ask goes out without a bound.
    const std::optional<qint64> before = cursor > 0 ? std::optional<qint64>(cursor) : std::nullopt;
    // A page that cannot be taken in fails the load as a failed ask does.
    auto loading = attempt([&]() -> QCoro::Task<bool> {
        auto asking = guarded(account_.scope(), groupId >= 1 ? groups_.groupHistory(groupId, before, limit, account_.token())
                                                                   : calls_.history(before, limit, friendId, account_.token()));
        const HistoryPage page = co_await asking;
        // From here to the put there must be no await: the merge works on a copy, and a line added
        // in between would be lost when that copy is written back.
        const Conversation* now = book_.find(key);
        if (!now) throw std::runtime_error("the chat is gone");
        const Conversation conversation = *now;
        std::set<qint64> known;
        for (const ChatLine& line : conversation.lines()) known.insert(line.serverId);
        std::vector<ChatLine> lines = conversation.lines().toVector();
        std::optional<qint64> lowest;
        const qint64 mine = account_.me();
        std::vector<qint64> untranscribed;
        for (const ServerMessage& message : page.messages) {
            // Counted before any message is skipped, so the cursor also passes those that make no
            // line. With ids 40, 38 and 35, where 35 is a control message, the next page is asked
            // for before 35.
            lowest = std::min(lowest.value_or(message.id), message.id);
            if (message.pinned) receiver_.marks().pinned(message.id, message.pinnedBy);
            // The insert is also the test: it fails for an id the chat holds and for one repeated
            // within the page.
            if (ChatSignals::isControl(message.body) || !known.insert(message.id).second) continue;
            // A line the member removed on this device stays removed, as on every other path.
            if (book_.isRemovedHere(key, message.id)) continue;
            const bool own = message.fromUserId == mine;
            ChatLine line = receiver_.lineFrom(conversation, message, own, message.fromName());
            // History from others counts as read.
            if (!own) line.readAt = message.sentAt;
            const bool recorded = (line.audio && !line.audio->fileKey.isEmpty()) ||
                                  (line.attachment && !line.attachment->fileKey.isEmpty());
            if (groupId < 1 && recorded && line.extras().transcript.isEmpty()) untranscribed.push_back(message.id);
            lines.push_back(std::move(line));
        }
        // Stable, so at equal times the held lines stay ahead of those just added.
        std::stable_sort(lines.begin(), lines.end(), [](const ChatLine& a, const ChatLine& b) { return a.at < b.at; });
        ConversationChanges changes;
        changes.lines = ChatLines(std::move(lines));
        // The service's own cursor comes first, then the lowest id seen; an empty page without
        // either leaves the cursor where it was.
        changes.historyBefore = page.before ? *page.before : lowest.value_or(cursor);
        changes.historyDone = !page.more;
        book_.put(conversation.copyWith(changes));
        // Started only after the put, when the lines these ids name are in the book.
        for (const qint64 serverId : untranscribed) transcripts_.startJoinPieces(key, serverId);
        events_.changed();
        events_.keep();
        co_return page.more;
    });
    const Attempt<bool> more = co_await loading;
    if (more) co_return *more;
    debugLine(QStringLiteral("chat history: ") + errorText(more.failure()));
    co_return false;
}

}  // namespace velto
