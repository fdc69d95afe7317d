#include "chat_advanced/src/calls/ui/call_screens.h"

#include "account/src/services/account_store.h"
#include "account/src/services/appear_offline.h"
#include "account/src/ui/appear_offline_pills.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"

namespace velto {

CallScreens::Sources CallScreens::Sources::app() {
    Sources sources;
    sources.calls = []() -> VeltoCalls& { return VeltoCalls::instance(); };
    sources.appearOnlineFirst = [](const QWidget* context, qint64 userId, QString action, QString name) {
        return velto::appearOnlineFirst(context, userId, std::move(action), std::move(name), AppearOffline::instance());
    };
    sources.sendText = [](qint64 userId, QString text) -> QCoro::Task<> {
        auto sending = VeltoChat::instance().send(Conversation::keyFor(userId), std::move(text));
        co_await sending;
    };
    sources.chat = [](const QString& key) -> std::optional<CallChat> {
        VeltoChat& chat = VeltoChat::instance();
        const Conversation* conversation = chat.conversation(key);
        if (!conversation) return std::nullopt;
        return CallChat{conversation->userId(), conversation->groupId(), chat.nameOf(*conversation)};
    };
    sources.removeHere = [](const QString& key, const QString& lineId) {
        VeltoChat::instance().removeHere(key, {lineId});
    };
    sources.nickname = [] { return AccountStore(Preferences::instance(), secureStorage()).readNickname(); };
    return sources;
}

CallScreens::Sources& CallScreens::sources() {
    static Sources sources = Sources::app();
    return sources;
}

}  // namespace velto
