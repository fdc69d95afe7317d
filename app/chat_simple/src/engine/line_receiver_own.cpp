// The member's own traffic: lines between their devices and the service's account notes in the
// self chat, chats read on another device, and chats cleared or deleted there.
#include "chat_simple/src/engine/line_receiver.h"

#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/models/chat_signals.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

const QString fromMark = QStringLiteral(" · from ");

}  // namespace

// Takes what follows the first mark: "Notes · from Laptop" gives "Laptop". No name or no mark
// gives an empty string, which never matches this device.
QString LineReceiver::deviceIn(const std::optional<QString>& threadName) {
    if (!threadName) return QString();
    const qsizetype at = threadName->indexOf(fromMark);
    return at < 0 ? QString() : threadName->mid(at + fromMark.size()).trimmed();
}

// Matches by content, because the line has no server id yet. For files and audio only their
// presence is compared, not what they hold.
bool LineReceiver::awaitingSame(const ChatLine& line, const ServerMessage& message) {
    return line.fromMe && line.serverId == 0 &&
           (line.status == ChatStatus::sending || line.status == ChatStatus::scheduled) && line.text == message.body &&
           bool(line.attachment) == message.attachment.has_value() && bool(line.audio) == message.audio.has_value();
}

// Empty means the message is not one for this method, false that it was dealt with without a new
// line, true that a line was added.
std::optional<bool> LineReceiver::receiveYourself(const ServerMessage& message, const ChatSignal& signal) {
    if (signal.as<ChatSignal::SystemNews>()) {
        startTask(QStringLiteral("system messages"), system_.fetch());
        return false;
    }
    const qint64 mine = account_.me();
    if (message.ping || message.groupId >= 1 || !message.threadId) return std::nullopt;
    const QString& thread = *message.threadId;
    const bool security = thread == ChatThread::accountSecurity;
    if (!security && !ChatThread::betweenDevices(thread)) return std::nullopt;
    if (message.toUserId >= 1 && message.toUserId != mine) return std::nullopt;
    if (signal.isControl()) return std::nullopt;
    const Conversation self = book_.yourself();
    const QString number = QString::number(message.id);
    // The message may already be here under its server id, under either local id, or as an own
    // line still waiting for the service's answer. Without this check it would show twice.
    for (const ChatLine& line : self.lines()) {
        if (line.serverId == message.id || line.id == QStringLiteral("r") + number || line.id == QStringLiteral("s") + number ||
            awaitingSame(line, message)) {
            return false;
        }
    }
    ChatLine line;
    if (security) {
        line = lineFrom(self, message, false, QStringLiteral("Velto One"));
        line.threads = {ChatThread::accountSecurity};
    } else {
        const QString device = deviceIn(message.threadName);
        const QString deviceName = system_.deviceName();
        // An id claimed earlier or an equal device name makes the line this device's own. Lines
        // from other devices appear as received, with the device as sender.
        const bool thisDevice = book_.claimedOwn(message.id) || (!deviceName.isEmpty() && device == deviceName);
        if (thisDevice) book_.claimOwn(message.id);
        line = lineFrom(self, message, thisDevice, thisDevice ? QString() : device);
        line.threads = {ChatThread::otherDevices};
    }
    book_.add(self, line);
    return true;
}

bool LineReceiver::seenElsewhere(qint64 userId, qint64 upTo) {
    const bool self = userId == account_.me();
    const QString key = self ? Conversation::keyForSelf() : Conversation::keyFor(userId);
    const Conversation* conversation = book_.find(key);
    if (!conversation) return false;
    const Timestamp now = Clock::nowUtc();
    const bool changed = book_.changeLines(
        *conversation,
        [&](const ChatLine& line) {
            // Hidden lines not yet revealed stay unseen, since opening the chat elsewhere did not
            // show their content.
            return Conversation::isUnseen(line) && line.serverId > 0 && line.serverId <= upTo &&
                   !(line.hidden && !line.extras().revealedAt);
        },
        [&](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine read = line;
            read.readAt = now;
            return read;
        });
    if (changed) events_.keep();
    if (self) return changed;
    // Looked up again, so that the unseen count is the one after the change. The notice goes only
    // once nothing unseen is left.
    const Conversation* after = book_.find(key);
    if (after && after->unseen() == 0 && notifications_) startTask(QStringLiteral("chat notice"), notifications_->clearFor(userId));
    return changed;
}

bool LineReceiver::clearUpTo(const QString& key, qint64 upTo, bool deleteChat) {
    if (deleteChat) {
        forget(key);
        return false;
    }
    const Conversation* found = book_.find(key);
    if (!found) return false;
    const Conversation conversation = *found;
    // With upTo 100, ids 99 and 100 go and 101 stays. Lines with id 0 or below were never numbered
    // by the service and stay too.
    auto cleared = [&](const ChatLine& line) { return line.serverId > 0 && line.serverId <= upTo; };
    for (const ChatLine& line : conversation.lines()) {
        // Ends the wait before the line goes, so no timer is left for it.
        if (cleared(line)) retries_.cancel(line.id);
    }
    return book_.changeLines(conversation, cleared, [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
}

}  // namespace velto
