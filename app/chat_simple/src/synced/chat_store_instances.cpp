// The process-wide chat stores: each on the signed-in account, this device's preferences and
// a service client of its own (10 s), the drafts also on this device's keys.
#include "account/src/services/velto_account.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_simple/src/synced/chat_marks.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_simple/src/synced/chat_style.h"
#include "e2e/src/device_keys.h"
#include "platform/src/preferences.h"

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
    static ApiClient api;
    static ChatMarks marks(Preferences::instance(), api, ChatPins::instance(), [] {
        const auto [userId, token] = signedIn();
        return MarksAccount{userId, token};
    });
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
