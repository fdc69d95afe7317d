// Editing, deleting and pinning lines that exist, and deleting a whole friend chat from the
// service. The service is asked first; local-only lines (negative server ids) change here only.
#include "chat_simple/src/engine/velto_chat.h"

#include "chat_simple/src/engine/lock_target.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

namespace {

constexpr qsizetype maxEdit = 3968;

}  // namespace

// The parameters are taken by value because the coroutine outlives the call once it waits. Gives
// false for a line not sent yet, an empty text or a refusal with 409; other service errors are
// thrown, and the line then keeps its old text.
QCoro::Task<bool> VeltoChat::edit(QString key, QString lineId, QString text) {
    const QString body = MessageService::fitBody(text.trimmed(), maxEdit);
    const Conversation* conversation = book_.find(key);
    const ChatLine* line = book_.findLine(key, lineId);
    if (!conversation || !line || line->serverId == 0 || body.isEmpty()) co_return false;
    // Copied before the wait, as the chat may change meanwhile and leave `line` dangling. After it
    // the line is looked up again by its ids.
    const qint64 serverId = line->serverId;
    if (serverId > 0) {
        const MessageTarget to = lockTargetOf(*conversation, me());
        try {
            co_await calls_->editSent(body, serverId, to, token());
        } catch (const ApiException& error) {
            if (error.status == 409) co_return false;
            throw;
        }
    }
    receiver_->marks().edited(serverId);
    updateLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> {
        // Starts from the line as it is now, so what changed during the wait, such as a delivery
        // time, is kept.
        ChatLine edited = held;
        edited.text = body;
        return edited;
    });
    co_return true;
}

QCoro::Task<bool> VeltoChat::deleteLine(QString key, QString lineId) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line) co_return false;
    if (const qint64 serverId = line->serverId; serverId > 0) {
        try {
            co_await calls_->deleteSent(serverId, token());
        } catch (const ApiException& error) {
            if (error.status == 409) co_return false;
            // With 404 the service no longer has the message, so the line goes here as well. Any
            // other error leaves it in place.
            if (error.status != 404) throw;
        }
    }
    cancelRetry(lineId);
    // Giving none removes the line. If it went during the wait, this does nothing and the answer
    // is still true.
    book_.putLine(key, lineId, [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
    notifyListeners();
    keep();
    co_return true;
}

// The answer is the text of what went wrong, or none on success. Service errors become that text
// instead of being thrown.
QCoro::Task<std::optional<QString>> VeltoChat::pin(QString key, QString lineId, bool pinned) {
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
            co_await calls_->setPinned(serverId, pinned, token());
        } catch (const ApiException& error) {
            if (error.status == 503) co_return QStringLiteral("Pinning is not available yet.");
            co_return error.message;
        }
        receiver_->applyPin(key, serverId, pinned, me());
    }
    notifyListeners();
    keep();
    co_return std::nullopt;
}

QCoro::Task<> VeltoChat::refreshPins(QString key) {
    const Conversation* found = book_.find(key);
    if (!found || found->isSelf() || found->isHere()) co_return;
    const bool group = found->groupId() >= 1;
    // Just one of the two is set: a group chat asks by its group id, a friend chat by the member's
    // id.
    const std::optional<qint64> with = group ? std::nullopt : std::optional<qint64>(found->userId());
    const std::optional<qint64> inGroup = group ? std::optional<qint64>(found->groupId()) : std::nullopt;
    try {
        const QList<MessagePin> pins = co_await calls_->pins(with, inGroup, token());
        std::set<qint64> pinnedIds;
        for (const MessagePin& entry : pins) {
            // Noted for each pin of the answer, also when this chat has no line for that message.
            receiver_->marks().pinned(entry.messageId, entry.pinnedBy);
            pinnedIds.insert(entry.messageId);
        }
        // Looked up again because the chat may have been changed or forgotten during the wait; the
        // earlier pointer must not be used here.
        const Conversation* conversation = book_.find(key);
        if (!conversation) co_return;
        // The service's list decides for lines with a positive server id; pins of local-only lines
        // stay. If it gives 5 and 9 while 5 and 7 are pinned here, 9 gets its pin, 7 loses it and
        // 5 is not touched.
        book_.changeLines(
            *conversation, [&](const ChatLine& line) { return line.serverId > 0 && line.pinned != pinnedIds.contains(line.serverId); },
            [](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine changed = line;
                // Only lines that differ from the service's list get here, so turning the pin over
                // makes them agree.
                changed.pinned = !line.pinned;
                return changed;
            });
        notifyListeners();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("pins: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<qint64> VeltoChat::deleteFromServer(qint64 userId) {
    // When this throws, the chat stays on this device.
    const qint64 requestId = co_await calls_->deleteFromServer(userId, token());
    forget(Conversation::keyFor(userId));
    co_return requestId;
}

QCoro::Task<> VeltoChat::answerDeleteRequest(qint64 userId, qint64 requestId, bool deleteToo) {
    co_await calls_->answerDeleteRequest(deleteToo, requestId, token());
    const QString key = Conversation::keyFor(userId);
    if (deleteToo) {
        // Reached only once the service has taken the answer, so a failed call leaves the chat and
        // the request as they were.
        forget(key);
    } else if (receiver_->markDeleteRequest(key, requestId)) {
        notifyListeners();
        keep();
    }
}

}  // namespace velto
