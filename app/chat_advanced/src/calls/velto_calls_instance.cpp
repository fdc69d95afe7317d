// The call engine of the app, wired to the chat engine, the device keys and the account.
#include "chat_advanced/src/calls/calls_account.h"
#include "chat_advanced/src/calls/direct_links/call_probe.h"
#include "chat_advanced/src/calls/direct_links/call_relay.h"
#include "chat_advanced/src/calls/install_calls.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/engine/chat_files.h"
#include "chat_simple/src/engine/file_sender.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_simple/src/server/message_keys.h"
#include "e2e/src/device_keys.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace velto {

namespace {

QCoro::Task<> postByChat(qint64 to, QString body) {
    co_await VeltoChat::instance().messageService().send(MessageTarget(to), body, signedInDeviceToken());
}

QCoro::Task<> postCallLog(Json record) {
    ApiClient::PostOptions options;
    options.token = signedInDeviceToken();
    co_await VeltoChat::instance().messageService().api().post(QStringLiteral("/api/calls/log"), record, options);
}

void addCallLine(qint64 peerUserId, const ChatLine& line) {
    VeltoChat& chat = VeltoChat::instance();
    const QString key = chat.conversationWith(peerUserId).key();
    chat.addLine(key, line);  // a line with the same id is not added twice
}

QString callPeerName(qint64 userId) {
    VeltoChat& chat = VeltoChat::instance();
    if (const Conversation* conversation = chat.conversation(Conversation::keyFor(userId))) return chat.nameOf(*conversation);
    if (VeltoChat::hooks.friendLabel) {
        if (auto label = VeltoChat::hooks.friendLabel(userId)) return *label;
    }
    return VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(userId) : QString();
}

QCoro::Task<std::optional<qint64>> sendRecordingPart(qint64 peerUserId, QByteArray bytes, QString name, QString caption) {
    VeltoChat& chat = VeltoChat::instance();
    const QString key = chat.conversationWith(peerUserId).key();
    FileSendOptions options;
    options.caption = caption;
    const std::optional<ChatLine> line = co_await chat.files().sendAttachment(key, std::move(bytes), std::move(name), options);
    if (!line) throw std::runtime_error("the recording was not sent");
    co_return line->serverId;
}

VeltoCalls* made = nullptr;

std::vector<std::function<void(VeltoCalls&)>>& whenMade() {
    static std::vector<std::function<void(VeltoCalls&)>> waiting;
    return waiting;
}

}  // namespace

void stopChatInBackground() {
    VeltoChat& chat = VeltoChat::instance();
    if (AppLifecycle::instance().state() == AppLifecycleState::paused && chat.sync().running())
        startTask(QStringLiteral("chat stop"), chat.stop());
}

RtcDevice* VeltoCalls::hookedDevice() { return hooks.device ? &hooks.device() : nullptr; }

QStringList VeltoCalls::hookedStunServers() { return hooks.stunServers ? hooks.stunServers() : CallConnection::builtInStun; }

void VeltoCalls::onInstance(std::function<void(VeltoCalls&)> run) {
    if (made) {
        run(*made);
        return;
    }
    whenMade().push_back(std::move(run));
}

VeltoCalls& VeltoCalls::instance() {
    static VeltoCalls* calls = [] {
        static DeviceKeysSeal seal(DeviceKeys::instance());
        Setup setup;
        setup.keys = &seal;
        setup.prepare = [](Json value) { return DeviceKeys::instance().prepare(std::move(value)); };
        setup.me = [] { return VeltoChat::instance().me(); };
        setup.post = postByChat;
        setup.stunServers = hookedStunServers();
        setup.logCall = postCallLog;
        setup.addCallLine = addCallLine;
        setup.callEnded = stopChatInBackground;
        setup.nameOf = callPeerName;
        setup.hidesFrom = [](qint64 userId) { return VeltoChat::hooks.hidesFrom && VeltoChat::hooks.hidesFrom(userId); };
        setup.quickPoll = [](std::optional<std::chrono::milliseconds> every) { VeltoChat::instance().pollEvery = every; };
        setup.busyWithCall = [](std::function<bool()> busy) { VeltoChat::instance().keepRunningWhilePaused = std::move(busy); };
        setup.storedRoute = [](qint64 userId) { return CallProbe::instance().routeOf(userId); };
        setup.forgetRoute = [](qint64 userId) { CallProbe::instance().forget(userId); };
        setup.relayServers = [] { return CallRelay::instance().servers(); };
        setup.probe = [](qint64 userId) { return CallProbe::instance().probe(userId, true); };
        setup.sendRecording = sendRecordingPart;
        setup.transcribeRecording = [](qint64 peerUserId, qint64 serverId, QByteArray bytes, QString extension) {
            if (hooks.transcribeRecording)
                hooks.transcribeRecording(Conversation::keyFor(peerUserId), serverId, std::move(bytes), std::move(extension));
        };
        return new VeltoCalls(std::move(setup), hookedDevice());
    }();
    // Those waiting for the engine run once it is whole, outside its making.
    if (!made) {
        made = calls;
        for (const auto& run : std::exchange(whenMade(), {})) run(*made);
    }
    return *calls;
}

}  // namespace velto
