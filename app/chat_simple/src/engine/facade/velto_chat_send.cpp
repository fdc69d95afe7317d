// Sending text lines as the engine's callers reach it; the line sender (line_sender.h) makes the
// line, delivers it and tries it again.
#include "chat_simple/src/engine/velto_chat.h"

namespace velto {

void VeltoChat::updateLine(const QString& key, const QString& lineId,
                           const std::function<std::optional<ChatLine>(const ChatLine&)>& change, bool keepIt) {
    book_.putLine(key, lineId, change);
    notifyListeners();
    if (keepIt) keep();
}

QCoro::Task<std::optional<ChatLine>> VeltoChat::sendTo(qint64 userId, QString text) {
    const QString key = conversationWith(userId).key();
    co_return co_await send(key, text);
}

QCoro::Task<std::optional<ChatLine>> VeltoChat::sendToOtherDevices(QString text) {
    yourself();
    ChatSendOptions options;
    options.thread = ChatThread{ChatThread::otherDevices, QStringLiteral("To Your Other Devices")};
    co_return co_await send(Conversation::keyForSelf(), text, options);
}

QCoro::Task<std::optional<ChatLine>> VeltoChat::send(QString key, QString text, ChatSendOptions options) {
    return sender_->send(std::move(key), std::move(text), std::move(options));
}

QCoro::Task<> VeltoChat::retry(QString key, QString lineId) { return sender_->retry(std::move(key), std::move(lineId)); }

}  // namespace velto
