// The call engine of the app, wired to the chat engine, the device keys and the account.
#include "account/src/services/velto_account.h"
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "e2e/src/device_keys.h"

#include <stdexcept>

namespace velto {

namespace {

// The account is read at each send, so the token is the one held at that moment; with no account
// it is an empty string and the message is still handed over.
QCoro::Task<> postByChat(qint64 to, QString body) {
    const auto& account = VeltoAccount::instance().account();
    const QString token = account ? account->deviceToken : QString();
    co_await VeltoChat::instance().messageService().send(MessageTarget(to), body, token);
}

// This is a coroutine, so a missing hook reaches the caller as an exception at its co_await, not
// at the call.
QCoro::Task<std::unique_ptr<PeerConnection>> openByHook(bool video) {
    if (!VeltoCalls::hooks.openConnection) throw std::runtime_error("calls are not available on this device");
    co_return co_await VeltoCalls::hooks.openConnection(video);
}

// A stored conversation names the member first, then friendLabel if it has an answer, then
// labelOf; with none of them the name is empty.
QString nameOfMember(qint64 userId) {
    VeltoChat& chat = VeltoChat::instance();
    if (const Conversation* conversation = chat.conversation(Conversation::keyFor(userId))) return chat.nameOf(*conversation);
    if (VeltoChat::friendLabel) {
        if (auto label = VeltoChat::friendLabel(userId)) return *label;
    }
    return VeltoChat::labelOf ? VeltoChat::labelOf(userId) : QString();
}

}  // namespace

VeltoCalls& VeltoCalls::instance() {
    // The engine is built on first use and is not deleted. The seal is static because setup keeps
    // its address, which must stay good after this lambda returns.
    static VeltoCalls* calls = [] {
        static DeviceKeysSeal seal(DeviceKeys::instance());
        Setup setup;
        setup.keys = &seal;
        setup.prepare = [](Json value) { return DeviceKeys::instance().prepare(std::move(value)); };
        setup.me = [] { return VeltoChat::instance().me(); };
        setup.post = postByChat;
        setup.openConnection = openByHook;
        setup.nameOf = nameOfMember;
        // An unset hook counts as hiding from nobody.
        setup.hidesFrom = [](qint64 userId) { return VeltoChat::hidesFrom && VeltoChat::hidesFrom(userId); };
        setup.quickPoll = [](std::optional<std::chrono::milliseconds> every) { VeltoChat::instance().pollEvery = every; };
        setup.busyWithCall = [](std::function<bool()> busy) { VeltoChat::instance().keepRunningWhilePaused = std::move(busy); };
        return new VeltoCalls(std::move(setup));
    }();
    return *calls;
}

}  // namespace velto
