// The file beam of the app, wired to the chat engine, the device keys and the call engine.
#include "account/src/services/velto_account.h"
#include "chat_advanced/src/calls/call_signal_codec.h"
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

// The codec and its seal are made on first use and shared by every beam signal sent from here. The
// seal stands first because the codec is constructed with it; function statics are destroyed in
// reverse order, so it also outlasts the codec.
CallSignalCodec& codec() {
    static DeviceKeysSeal seal(DeviceKeys::instance());
    static CallSignalCodec codec(seal, [](Json value) { return DeviceKeys::instance().prepare(std::move(value)); });
    return codec;
}

// The pieces are posted one at a time, each awaited before the next starts. If encoding or a post
// throws, the loop ends there and the exception reaches the awaiting caller; pieces posted before
// it stay posted.
QCoro::Task<> sendSealed(CallSignal signal, qint64 toUserId) {
    auto encoding = codec().encode(std::move(signal), toUserId);
    const QStringList pieces = co_await encoding;
    for (const QString& piece : pieces) {
        auto posting = VeltoChat::instance().messageService().send(MessageTarget(toUserId), piece, VeltoAccount::instance().deviceToken());
        co_await posting;
    }
}

// The chat engine, the call engine, the relays and the app's folders.
class AppFileBeamHost final : public FileBeamHost {
public:
    // The STUN list is read once, when the host is made, and stunServers() returns this copy from
    // then on.
    AppFileBeamHost() : stun_(VeltoCalls::hookedStunServers()) {}

    QCoro::Task<> send(CallSignal signal, qint64 toUserId) override { return sendSealed(std::move(signal), toUserId); }
    bool callUnderWay() const override { return VeltoCalls::instance().inProgress(); }
    void quickPoll(std::optional<std::chrono::milliseconds> every) override { VeltoChat::instance().pollEvery = every; }
    QCoro::Task<std::vector<RtcIceServer>> relayServers() override { return CallRelay::instance().servers(); }
    QStringList stunServers() const override { return stun_; }

    std::optional<FileBeams::Friend> friendOf(const QString& chatKey) const override {
        VeltoChat& chat = VeltoChat::instance();
        const Conversation* conversation = chat.conversation(chatKey);
        // A group id of 1 or more, or a user id of 0 or less, yields none: group 0 with user 42
        // gives a Friend with userId 42, group 7 gives none.
        if (!conversation || conversation->groupId() >= 1 || conversation->userId() <= 0) return std::nullopt;
        return FileBeams::Friend{conversation->userId(), chat.nameOf(*conversation)};
    }

    QString nameOf(qint64 userId) const override {
        VeltoChat& chat = VeltoChat::instance();
        // The chat's name wins. The label hook may be unset, and calling an empty std::function
        // would throw, so the last resort is an empty name.
        if (const Conversation* conversation = chat.conversation(Conversation::keyFor(userId))) return chat.nameOf(*conversation);
        return VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(userId) : QString();
    }

    void addLine(const QString& chatKey, const ChatLine& line) override { VeltoChat::instance().addLine(chatKey, line); }

    void markSent(const QString& chatKey, const QString& lineId) override {
        VeltoChat::instance().updateLine(chatKey, lineId, [](const ChatLine& line) -> std::optional<ChatLine> {
            // The line arrives const, so a copy is changed and returned. The held detail goes
            // together with the status, so a sent line keeps no remnant of it.
            ChatLine sent = line;
            sent.status = ChatStatus::sent;
            sent.editExtras().heldDetail.clear();
            return sent;
        });
    }

    void removeLine(const QString& chatKey, const QString& lineId) override { VeltoChat::instance().removeHere(chatKey, {lineId}); }

    void addReceived(qint64 fromUserId, ChatLine line) override {
        VeltoChat& chat = VeltoChat::instance();
        const QString key = chat.conversationWith(fromUserId).key();
        // The read time has to be set before addLine() gets the line: with the sender's chat open,
        // it goes in already read.
        if (chat.seenMarks().openKey() == key) line.readAt = Clock::nowUtc();
        chat.addLine(key, line);
    }

    QString temporaryFolder() const override { return AppFolders::temporaryChild(QStringLiteral("beams")); }
    QString supportFolder() const override { return AppFolders::support(); }
    bool moveFile(const QString& from, const QString& to) override { return BeamPart::rename(from, to); }

private:
    QStringList stun_;
};

}  // namespace

// The first call makes both host and engine. The host is static inside the lambda because the
// engine keeps a reference to it after the lambda has returned. The device is fetched at that
// moment too, so it must be hooked before anyone asks for the engine.
FileBeams& FileBeams::instance() {
    static FileBeams* beams = [] {
        static AppFileBeamHost host;
        return new FileBeams(host, VeltoCalls::hookedDevice());
    }();
    return *beams;
}

}  // namespace velto
