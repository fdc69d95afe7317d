/*
 * Hands what the call screens ask for to the app's singletons and settles which host answers them.
 * CallScreens::host() returns the host last given to use(), or else one app host that is built on
 * first use and shared from then on.
 */
#include "chat_advanced/src/calls/ui/call_screens.h"

#include "account/src/services/account_store.h"
#include "account/src/services/appear_offline.h"
#include "account/src/ui/appear_offline_pills.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"

namespace velto {

VeltoCalls& AppCallScreenHost::calls() { return VeltoCalls::instance(); }

QCoro::Task<bool> AppCallScreenHost::appearOnlineFirst(const QWidget* context, qint64 userId, QString action, QString name) {
    return velto::appearOnlineFirst(context, userId, std::move(action), std::move(name), AppearOffline::instance());
}

QCoro::Task<> AppCallScreenHost::sendText(qint64 userId, QString text) {
    auto sending = VeltoChat::instance().send(Conversation::keyFor(userId), std::move(text));
    co_await sending;
}

// An unknown key gives no value rather than an empty chat, so a caller can tell the two apart.
std::optional<CallChat> AppCallScreenHost::chat(const QString& key) const {
    VeltoChat& chat = VeltoChat::instance();
    const Conversation* conversation = chat.conversation(key);
    if (!conversation) return std::nullopt;
    return CallChat{conversation->userId(), conversation->groupId(), chat.nameOf(*conversation)};
}

void AppCallScreenHost::removeHere(const QString& key, const QString& lineId) { VeltoChat::instance().removeHere(key, {lineId}); }

// Reads through a store built for this one call, so nothing is kept here between calls.
std::optional<QString> AppCallScreenHost::nickname() const {
    return AccountStore(Preferences::instance(), secureStorage()).readNickname();
}

namespace {

// Borrowed, never deleted here; null means the app's own host answers.
CallScreenHost* given = nullptr;

}  // namespace

CallScreenHost& CallScreens::host() {
    static AppCallScreenHost app;
    return given ? *given : app;
}

void CallScreens::use(CallScreenHost* host) { given = host; }

}  // namespace velto
