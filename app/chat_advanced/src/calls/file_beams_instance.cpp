// The file beam of the app, wired to the chat engine, the device keys and the call engine.
#include "chat_advanced/src/calls/call_signal_codec.h"
#include "chat_advanced/src/calls/calls_account.h"
#include "chat_advanced/src/calls/direct_links/call_relay.h"
#include "chat_advanced/src/calls/file_beams.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "e2e/src/device_keys.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

CallSignalCodec& codec() {
    static DeviceKeysSeal seal(DeviceKeys::instance());
    static CallSignalCodec codec(seal, [](Json value) { return DeviceKeys::instance().prepare(std::move(value)); });
    return codec;
}

QCoro::Task<> sendSealed(CallSignal signal, qint64 toUserId) {
    auto encoding = codec().encode(std::move(signal), toUserId);
    const QStringList pieces = co_await encoding;
    for (const QString& piece : pieces) {
        auto posting = VeltoChat::instance().messageService().send(MessageTarget(toUserId), piece, signedInDeviceToken());
        co_await posting;
    }
}

std::optional<FileBeams::Friend> friendOf(const QString& chatKey) {
    VeltoChat& chat = VeltoChat::instance();
    const Conversation* conversation = chat.conversation(chatKey);
    if (!conversation || conversation->groupId() >= 1 || conversation->userId() <= 0) return std::nullopt;
    return FileBeams::Friend{conversation->userId(), chat.nameOf(*conversation)};
}

QString nameOfMember(qint64 userId) {
    VeltoChat& chat = VeltoChat::instance();
    if (const Conversation* conversation = chat.conversation(Conversation::keyFor(userId))) return chat.nameOf(*conversation);
    return VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(userId) : QString();
}

void addReceived(qint64 fromUserId, ChatLine line) {
    VeltoChat& chat = VeltoChat::instance();
    const QString key = chat.conversationWith(fromUserId).key();
    if (chat.seenMarks().openKey() == key) line.readAt = Clock::nowUtc();
    chat.addLine(key, line);
}

}  // namespace

FileBeams& FileBeams::instance() {
    static FileBeams* beams = [] {
        Setup setup;
        setup.send = sendSealed;
        setup.callUnderWay = [] { return VeltoCalls::instance().inProgress(); };
        setup.quickPoll = [](std::optional<std::chrono::milliseconds> every) { VeltoChat::instance().pollEvery = every; };
        setup.relayServers = [] { return CallRelay::instance().servers(); };
        setup.stunServers = VeltoCalls::hookedStunServers();
        setup.friendOf = friendOf;
        setup.nameOf = nameOfMember;
        setup.addLine = [](const QString& chatKey, const ChatLine& line) { VeltoChat::instance().addLine(chatKey, line); };
        setup.markSent = [](const QString& chatKey, const QString& lineId) {
            VeltoChat::instance().updateLine(chatKey, lineId, [](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine sent = line;
                sent.status = ChatStatus::sent;
                sent.editExtras().heldDetail.clear();
                return sent;
            });
        };
        setup.removeLine = [](const QString& chatKey, const QString& lineId) {
            VeltoChat::instance().removeHere(chatKey, {lineId});
        };
        setup.addReceived = addReceived;
        setup.temporaryFolder = [] { return AppFolders::temporaryChild(QStringLiteral("beams")); };
        setup.supportFolder = [] { return AppFolders::support(); };
        return new FileBeams(std::move(setup), VeltoCalls::hookedDevice());
    }();
    return *beams;
}

}  // namespace velto
