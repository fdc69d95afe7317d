/*
 * Carries out the member's edits, deletes and pins, asking the service first and changing the book
 * only once it has agreed, so a refused change leaves the line as it was. The sign of a line's
 * server id steers this: above zero the service is asked, below zero the change is made here only,
 * and zero means not sent yet. Lines are found again by key and id after each wait, because a
 * pointer into the book may not outlive it.
 */
#include "chat_simple/src/engine/line_edits.h"

#include "chat_simple/src/engine/lock_target.h"
#include "chat_simple/src/server/message_service.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

constexpr qsizetype maxEdit = 3968;

}  // namespace

// Returns false for a missing or unsent line, for text that is empty once trimmed, and when the
// service answers 409. Other errors go on to the caller, with the line untouched.
QCoro::Task<bool> LineEdits::edit(QString key, QString lineId, QString text) {
    const QString body = MessageService::fitBody(text.trimmed(), maxEdit);
    const Conversation* conversation = book_.find(key);
    const ChatLine* line = book_.findLine(key, lineId);
    if (!conversation || !line || line->serverId == 0 || body.isEmpty()) co_return false;
    // Copied out because the line pointer must not be used after the await below.
    const qint64 serverId = line->serverId;
    if (serverId > 0) {
        const MessageTarget to = lockTargetOf(*conversation, account_.me());
        try {
            co_await calls_.editSent(body, serverId, to, account_.token());
        } catch (const ApiException& error) {
            if (error.status == 409) co_return false;
            throw;
        }
    }
    receiver_.marks().edited(serverId);
    // The change is made on the line as held now, so whatever else changed in it during the wait
    // is kept.
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> {
        ChatLine edited = held;
        edited.text = body;
        return edited;
    });
    events_.notice();
    events_.keep();
    co_return true;
}

// Unlike an edit, this also takes lines that were not sent yet; those are removed without a call.
QCoro::Task<bool> LineEdits::deleteLine(QString key, QString lineId) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line) co_return false;
    if (const qint64 serverId = line->serverId; serverId > 0) {
        try {
            co_await calls_.deleteSent(serverId, account_.token());
        } catch (const ApiException& error) {
            if (error.status == 409) co_return false;
            // A 404 means the service no longer has the message, so the line is removed here as
            // well.
            if (error.status != 404) throw;
        }
    }
    // Cancelled before the line goes, so that no retry is left waiting for a line that is not
    // there.
    retries_.cancel(lineId);
    book_.putLine(key, lineId, [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
    events_.notice();
    events_.keep();
    co_return true;
}

// Returns the text to show when the pin failed, and nothing when it worked.
QCoro::Task<std::optional<QString>> LineEdits::pin(QString key, QString lineId, bool pinned) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line || line->serverId == 0) co_return QStringLiteral("Not sent yet.");
    const qint64 serverId = line->serverId;
    if (serverId < 0) {
        book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> {
            ChatLine changed = held;
            changed.pinned = pinned;
            return changed;
        });
    } else {
        try {
            co_await calls_.setPinned(serverId, pinned, account_.token());
        } catch (const ApiException& error) {
            if (error.status == 503) co_return QStringLiteral("Pinning is not available yet.");
            // The service's own message is shown as it came; errors other than ApiException are
            // thrown on.
            co_return error.message;
        }
        receiver_.applyPin(key, serverId, pinned, account_.me());
    }
    events_.notice();
    events_.keep();
    co_return std::nullopt;
}

QCoro::Task<> LineEdits::refreshPins(QString key) {
    const Conversation* found = book_.find(key);
    if (!found || found->isSelf() || found->isHere()) co_return;
    const bool group = found->groupId() >= 1;
    // Exactly one of the two is set: the friend's id or the group's.
    const std::optional<qint64> with = group ? std::nullopt : std::optional<qint64>(found->userId());
    const std::optional<qint64> inGroup = group ? std::optional<qint64>(found->groupId()) : std::nullopt;
    auto reading = attempt([&]() -> QCoro::Task<> {
        auto asking = calls_.pins(with, inGroup, account_.token());
        const QList<MessagePin> pins = co_await asking;
        std::set<qint64> pinnedIds;
        for (const MessagePin& entry : pins) {
            receiver_.marks().pinned(entry.messageId, entry.pinnedBy);
            pinnedIds.insert(entry.messageId);
        }
        const Conversation* conversation = book_.find(key);
        if (!conversation) co_return;
        book_.changeLines(
            *conversation, [&](const ChatLine& line) { return line.serverId > 0 && line.pinned != pinnedIds.contains(line.serverId); },
            [](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine changed = line;
                changed.pinned = !line.pinned;
                return changed;
            });
        events_.notice();
    });
    if (const Attempt<> read = co_await reading; !read) debugLine(QStringLiteral("pins: ") + errorText(read.failure()));
}

// If the call throws, the chat is not forgotten; the returned id is that of the request the
// service opened.
QCoro::Task<qint64> LineEdits::deleteFromServer(qint64 userId) {
    const qint64 requestId = co_await calls_.deleteFromServer(userId, account_.token());
    receiver_.forget(Conversation::keyFor(userId));
    co_return requestId;
}

QCoro::Task<> LineEdits::answerDeleteRequest(qint64 userId, qint64 requestId, bool deleteToo) {
    co_await calls_.answerDeleteRequest(deleteToo, requestId, account_.token());
    const QString key = Conversation::keyFor(userId);
    if (deleteToo) {
        // Agreeing forgets the chat here too, after the service has taken the answer. Refusing
        // keeps it and marks the request, and the screens are told only if that mark changed
        // something.
        receiver_.forget(key);
    } else if (receiver_.markDeleteRequest(key, requestId)) {
        events_.notice();
        events_.keep();
    }
}

}  // namespace velto
