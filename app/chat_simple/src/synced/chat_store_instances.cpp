// The process-wide chat stores: each on the signed-in account, this device's preferences and
// a service client of its own (10 s), the drafts also on this device's keys.
#include "account/src/services/velto_account.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_simple/src/synced/chat_marks.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_simple/src/synced/chat_style.h"
#include "e2e/src/device_keys.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

std::pair<qint64, QString> signedIn() {
    const VeltoAccount& account = VeltoAccount::instance();
    if (!account.signedIn()) return {0, QString()};
    return {account.account()->userId, account.account()->deviceToken};
}

}  // namespace

ChatPins& ChatPins::instance() {
    static ChatPins pins(Preferences::instance());
    return pins;
}

ChatMarks& ChatMarks::instance() {
    // The signed-in account, and the mutes of the chat engine.
    struct AppHost final : MarksHost {
        MarksAccount account() override {
            const auto [userId, token] = signedIn();
            return MarksAccount{userId, token};
        }
        // Each muted chat with its end when it has one.
        QMap<QString, std::optional<Timestamp>> mutedChats() override {
            QMap<QString, std::optional<Timestamp>> muted;
            for (const QString& key : ChatNotifications::instance().mutedChats())
                muted.insert(key, VeltoChat::instance().chatSettings().muteEnd(key));
            return muted;
        }
        // The service's mute state, taken without sending a mark back.
        void setMuted(const QString& chatKey, bool muted, std::optional<Timestamp> until) override {
            ChatSettings::MuteOptions options;
            options.until = until;
            options.send = false;
            startTask(QStringLiteral("chat mute"), VeltoChat::instance().chatSettings().setMuted(chatKey, muted, options));
        }
    };
    static AppHost host;
    static ApiClient api;
    static ChatMarks marks(Preferences::instance(), api, ChatPins::instance(), host);
    return marks;
}

ChatStyle& ChatStyle::instance() {
    static ApiClient api;
    static ChatStyle style(Preferences::instance(), api, [] {
        const auto [userId, token] = signedIn();
        return StyleAccount{userId > 0, token};
    });
    return style;
}

ChatDrafts& ChatDrafts::instance() {
    static ApiClient api;
    static DeviceKeysSeal keys(DeviceKeys::instance());
    static ChatDrafts drafts(Preferences::instance(), api, keys, [] {
        const auto [userId, token] = signedIn();
        return DraftsAccount{userId, token};
    });
    return drafts;
}

}  // namespace velto
