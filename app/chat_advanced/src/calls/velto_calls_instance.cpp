// The call engine of the app, wired to the chat engine, the device keys and the account.
#include "account/src/services/velto_account.h"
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

// The rest of the app as the call engine sees it: the chat engine, the device keys, the call
// probe and relays of direct_links, and the start-up's hooks.
class AppCallHost final : public CallHost {
public:
    // The STUN list is read from the hook once, here, so the slot must be filled before the engine
    // is first made; a later change does not reach this host.
    AppCallHost() : seal_(DeviceKeys::instance()), stun_(VeltoCalls::hookedStunServers()) {}

    MessageKeys& keys() override { return seal_; }
    QCoro::Task<> prepare(Json value) override { return DeviceKeys::instance().prepare(std::move(value)); }
    qint64 me() const override { return VeltoChat::instance().me(); }

    // Completes when the chat server call does, so a failed send reaches whoever awaits this.
    QCoro::Task<> post(qint64 to, QString body) override {
        co_await VeltoChat::instance().messageService().send(MessageTarget(to), body, VeltoAccount::instance().deviceToken());
    }

    QStringList stunServers() const override { return stun_; }

    // The name comes from the first source that has one: an existing conversation, then the friend
    // label, then the general label. With none of them the result is an empty string, which
    // callers must expect.
    QString nameOf(qint64 userId) const override {
        VeltoChat& chat = VeltoChat::instance();
        if (const Conversation* conversation = chat.conversation(Conversation::keyFor(userId))) return chat.nameOf(*conversation);
        if (VeltoChat::hooks.friendLabel) {
            // An empty label is not an answer: it falls through to labelOf below.
            if (auto label = VeltoChat::hooks.friendLabel(userId)) return *label;
        }
        return VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(userId) : QString();
    }

    bool hidesFrom(qint64 userId) const override { return VeltoChat::hooks.hidesFrom && VeltoChat::hooks.hidesFrom(userId); }
    // Stored as given, so passing an empty value takes away the interval set before.
    void quickPoll(std::optional<std::chrono::milliseconds> every) override { VeltoChat::instance().pollEvery = every; }
    void busyWithCall(std::function<bool()> busy) override { VeltoChat::instance().keepRunningWhilePaused = std::move(busy); }
    std::optional<CallRoute> storedRoute(qint64 userId) const override { return CallProbe::instance().routeOf(userId); }
    void forgetRoute(qint64 userId) override { CallProbe::instance().forget(userId); }
    QCoro::Task<std::vector<RtcIceServer>> relayServers() override { return CallRelay::instance().servers(); }

    QCoro::Task<> logCall(Json record) override {
        ApiClient::PostOptions options;
        options.token = VeltoAccount::instance().deviceToken();
        co_await VeltoChat::instance().messageService().api().post(QStringLiteral("/api/calls/log"), record, options);
    }

    void addCallLine(qint64 peerUserId, const ChatLine& line) override {
        VeltoChat& chat = VeltoChat::instance();
        const QString key = chat.conversationWith(peerUserId).key();
        chat.addLine(key, line);  // a line with the same id is not added twice
    }

    void callEnded() override { stopChatInBackground(); }
    QCoro::Task<std::optional<CallRoute>> probe(qint64 userId) override { return CallProbe::instance().probe(userId, true); }

    QCoro::Task<std::optional<qint64>> sendRecording(qint64 peerUserId, QByteArray bytes, QString name,
                                                     QString caption) override {
        VeltoChat& chat = VeltoChat::instance();
        const QString key = chat.conversationWith(peerUserId).key();
        FileSendOptions options;
        options.caption = caption;
        const std::optional<ChatLine> line = co_await chat.files().sendAttachment(key, std::move(bytes), std::move(name), options);
        // Without a line there is no serverId to read, so a send that gave nothing becomes an
        // exception for the awaiting caller.
        if (!line) throw std::runtime_error("the recording was not sent");
        co_return line->serverId;
    }

    void transcribeRecording(qint64 peerUserId, qint64 serverId, QByteArray bytes, QString extension) override {
        // With the slot empty the bytes are simply dropped; the recording itself is already in the
        // chat.
        if (VeltoCalls::hooks.transcribeRecording)
            VeltoCalls::hooks.transcribeRecording(Conversation::keyFor(peerUserId), serverId, std::move(bytes), std::move(extension));
    }

private:
    DeviceKeysSeal seal_;
    QStringList stun_;
};

// Stays null until instance() has a complete engine. onInstance() reads this pointer instead of
// calling instance(), so that waiting for the engine does not create it.
VeltoCalls* made = nullptr;

// A static inside a function is built on first use, so callbacks can be registered during start-up
// whatever the order in which files are initialized.
std::vector<std::function<void(VeltoCalls&)>>& whenMade() {
    static std::vector<std::function<void(VeltoCalls&)>> waiting;
    return waiting;
}

}  // namespace

// Stops the chat only when the app is paused and sync still runs. A call that ends with the app in
// front changes nothing, while one that ends in the background stops the chat that had been kept
// running for it. The stop runs as its own task and is not awaited here.
void stopChatInBackground() {
    VeltoChat& chat = VeltoChat::instance();
    if (AppLifecycle::instance().state() == AppLifecycleState::paused && chat.sync().running())
        startTask(QStringLiteral("chat stop"), chat.stop());
}

// Keeps the address of what the hook returns, so that object has to live as long as the engine
// does.
RtcDevice* VeltoCalls::hookedDevice() { return hooks.device ? &hooks.device() : nullptr; }

// A filled slot that returns an empty list means no STUN at all; only an unfilled slot falls back
// to the built-in list.
QStringList VeltoCalls::hookedStunServers() { return hooks.stunServers ? hooks.stunServers() : CallConnection::builtInStun; }

void VeltoCalls::onInstance(std::function<void(VeltoCalls&)> run) {
    if (made) {
        run(*made);
        return;
    }
    whenMade().push_back(std::move(run));
}

VeltoCalls& VeltoCalls::instance() {
    // Built once, on the first call. The host is static too because the engine holds a reference
    // to it.
    static VeltoCalls* calls = [] {
        static AppCallHost host;
        return new VeltoCalls(host, hookedDevice());
    }();
    // Those waiting for the engine run once it is whole, outside its making.
    if (!made) {
        // Set before the callbacks run, so that one which calls instance() or onInstance() gets
        // the engine directly and does not enter this block again.
        made = calls;
        // The exchange empties the list first: each callback runs once, and the vector being
        // walked cannot change underneath the loop.
        for (const auto& run : std::exchange(whenMade(), {})) run(*made);
    }
    return *calls;
}

}  // namespace velto
