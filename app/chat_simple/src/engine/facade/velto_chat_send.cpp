// Sending text lines: the local line, handed to the line sender (line_sender.h) for its
// delivery and retries.
#include "chat_simple/src/engine/velto_chat.h"

#include "api_client/src/device_id.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

QString VeltoChat::localId() { return sender_->localId(); }

qint64 VeltoChat::localServerId() { return sender_->localServerId(); }

LineSender::Engine VeltoChat::senderEngine() {
    LineSender::Engine engine;
    engine.signedIn = [this] { return signedIn(); };
    engine.token = [this] { return token(); };
    engine.me = [this] { return me(); };
    engine.syncing = [this] { return syncing(); };
    engine.otherDevicesName = [this] { return otherDevicesName(); };
    engine.refused = [](const ApiException& refusal, qint64 userId) {
        if (hooks.isAppearOfflineRefusal && hooks.isAppearOfflineRefusal(refusal) && hooks.appearOfflineRefusedBy) {
            startTask(QStringLiteral("appear offline"), hooks.appearOfflineRefusedBy(userId));
        }
    };
    engine.notify = [this] { notifyListeners(); };
    engine.keep = [this] { keep(); };
    return engine;
}

LineSender::Parts VeltoChat::senderParts() {
    return LineSender::Parts{*setup_.messageService, *setup_.calls, fileSenderEngine(), scheduledEngine(), voiceEngine()};
}

void VeltoChat::updateLine(const QString& key, const QString& lineId,
                           const std::function<std::optional<ChatLine>(const ChatLine&)>& change, bool keepIt) {
    book_.putLine(key, lineId, change);
    notifyListeners();
    if (keepIt) keep();
}

ChatLine VeltoChat::keepHere(const Conversation& conversation, const ChatLine& line) {
    const Conversation* stored = book_.find(conversation.key());
    book_.add(stored ? *stored : conversation, line);
    notifyListeners();
    keep();
    return line;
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
    const QString body = MessageService::fitBody(text.trimmed());
    const Conversation* found = book_.find(key);
    if (body.isEmpty() || !found) co_return std::nullopt;
    const Conversation conversation = *found;
    const bool privateAnswer = conversation.groupId() >= 1 &&
                               (options.audience == QLatin1String("pair") || options.audience == QLatin1String("private"));
    if (privateAnswer) {
        options.now = true;
        options.delay.reset();
    }
    ChatLine line;
    line.id = localId();
    line.text = body;
    line.at = Clock::nowUtc();
    line.fromMe = true;
    if (options.replyTo) line.replyTo = ChatReply::of(*options.replyTo);
    line.editExtras().addTo = options.addTo;
    if (conversation.isHere()) {
        line.status = ChatStatus::sent;
        line.serverId = localServerId();
        co_return keepHere(conversation, line);
    }
    std::optional<std::chrono::milliseconds> delay = options.delay;
    if (!options.now && !delay && hooks.autoDelayFor) delay = hooks.autoDelayFor(conversation);
    if (conversation.isSelf()) options.thread = ChatThread{ChatThread::otherDevices, QStringLiteral("To Your Other Devices")};
    line.status = ChatStatus::sending;
    if (delay) line.editExtras().sendAt = line.at.plusMillis(delay->count());
    if (options.thread) line.threads = {options.thread->id};
    if (options.thread && options.thread->id == ChatThread::disappearing) {
        line.editExtras().expiresAt = line.at.plusSeconds(conversation.fields().disappearHours * 3600);
    }
    line.hidden = options.hidden;
    line.editExtras().clientId = DeviceId::generate();
    if (privateAnswer) line.editExtras().audience = options.audience;
    book_.add(conversation, line);
    emit changed();  // shown at once, also while a backlog holds other notices
    co_await sender_->deliver(key, line.id);
    co_return line;
}

QCoro::Task<> VeltoChat::retry(QString key, QString lineId) {
    const Conversation* conversation = book_.find(key);
    const ChatLine* line = book_.findLine(key, lineId);
    if (!conversation || !line || (line->attachment && line->attachment->direct)) co_return;
    book_.changeLines(
        *conversation, [&](const ChatLine& held) { return held.id == lineId && held.fromMe && held.status == ChatStatus::failed; },
        [](const ChatLine& held) -> std::optional<ChatLine> {
            ChatLine again = held;
            again.status = ChatStatus::sending;
            again.editExtras().heldDetail.clear();
            if (again.extras().clientId.isEmpty()) again.editExtras().clientId = DeviceId::generate();
            return again;
        });
    notifyListeners();
    co_await sender_->deliver(key, lineId);
}

}  // namespace velto
