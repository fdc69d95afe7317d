#include "one/src/push_handlers.h"

#include "account/src/services/friend_recovery.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/velto_account_gate.h"
#include "api_client/src/device_id.h"
#include "chat_advanced/src/calls/call_alerts.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "find_device/src/locate_zavevid.h"
#include "find_device/src/velto_find_device.h"
#include "notifications/src/velto_notifications.h"
#include "platform/src/preferences.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/nav_history.h"
#include "zavevid/src/velto_zavevid.h"

#include <QVariantMap>

namespace velto {

namespace {

Json jsonOf(const PushData& data) {
    Json out = Json::object();
    for (auto it = data.begin(); it != data.end(); ++it) out[it.key().toStdString()] = it.value().toStdString();
    return out;
}

// The app's own services, reached through their instances.
class AppPushSteps final : public PushSteps {
public:
    QCoro::Task<bool> answerFindDevice(PushData data) override {
        return VeltoFindDevice::instance().answerFromPush(jsonOf(data));
    }
    QCoro::Task<bool> showCall(PushData data) override { co_return VeltoCallAlerts::showFromPush(data); }
    QCoro::Task<bool> answerSilentPing(PushData data) override {
        return VeltoSecretPings::instance().answerFromPush(jsonOf(data));
    }
    QCoro::Task<> showChatNotice(PushData data) override { return ChatNotifications::instance().showFromPush(jsonOf(data)); }
    void findDevicePushed(const PushData& data) override { VeltoFindDevice::instance().pushed(jsonOf(data)); }
    // A failed read is only logged; the carried notice shows either way.
    void refreshRecovery() override { startTask(QStringLiteral("recovery asks"), FriendRecovery::instance().refresh()); }
    void locatePushed() override { LocateZavevid::instance().pushed(); }
    void showCarried(const QString& kind, const PushData& data, const QString& key) override {
        startTask(QStringLiteral("carried notice"), VeltoNotifications::instance().showCarried(kind, data, key));
    }
    void chatPushed(const PushData& data) override { VeltoChat::instance().sync().pushed(jsonOf(data)); }
    void refreshFriends() override { startTask(QStringLiteral("friends"), VeltoZavevid::instance().refresh()); }
    void friendRequestsPushed(const QString& kind, const PushData& data) override {
        QVariantMap map;
        for (auto it = data.begin(); it != data.end(); ++it) map.insert(it.key(), it.value());
        FriendRequests::instance().pushed(kind, map);
    }
    bool callNoticeOpened(const QString& payload) override { return VeltoCallAlerts::opened(payload); }
    bool signedIn() override { return VeltoAccount::instance().signedIn(); }
    QCoro::Task<> loadAccount() override { return VeltoAccount::instance().load(); }
    QCoro::Task<> whenAppOpen() override { return VeltoAccountGate::whenOpen(); }
    QCoro::Task<> openChat(qint64 userId) override {
        Navigator* root = NavHistory::navigator();
        if (!root) co_return;
        co_await appRoutes::open(root, appRoutes::chat, appRoutes::chatWith(userId));
    }
};

}  // namespace

PushSteps& PushHandlers::appSteps() {
    static AppPushSteps steps;
    return steps;
}

QCoro::Task<> PushHandlers::pushedInBackground(PushMessage message) const {
    // The app's start-up has not run for a background push, so the slots it would fill are set here.
    VeltoNotifications::hooks.onTappedInBackground = [](const NoticeResponse& response) {
        VeltoCallAlerts::tappedInBackground(Preferences::instance(), response);
    };
    DeviceId::hooks.appTag = QStringLiteral(":friends");
    DeviceId::hooks.platform = QStringLiteral("windows");
    const PushData data = message.data;
    auto findingDevice = steps_.answerFindDevice(data);
    if (co_await findingDevice) co_return;
    auto showingCall = steps_.showCall(data);
    if (co_await showingCall) co_return;
    // A call push whose kind says otherwise is still no message to show.
    if (!data.value(QStringLiteral("call")).isEmpty()) co_return;
    auto answering = steps_.answerSilentPing(data);
    if (co_await answering) co_return;
    auto showing = steps_.showChatNotice(data);
    co_await showing;
}

void PushHandlers::pushed(const QString& kind, const PushData& data) const {
    if (kind == QLatin1String("find")) {
        steps_.findDevicePushed(data);
    } else if (kind == QLatin1String("recovery")) {
        steps_.refreshRecovery();
        steps_.showCarried(kind, data, QStringLiteral("recovery"));
    } else if (kind == QLatin1String("locate")) {
        steps_.locatePushed();
        steps_.showCarried(kind, data, QStringLiteral("request"));
    } else {
        if (kind == QLatin1String("sync")) steps_.chatPushed(data);
        steps_.refreshFriends();
        steps_.friendRequestsPushed(kind, data);
    }
}

}  // namespace velto

namespace velto {

QCoro::Task<> PushHandlers::openChatFrom(QString payload) const {
    if (steps_.callNoticeOpened(payload)) co_return;
    const std::optional<qint64> friendId = ChatNotifications::peerOf(payload);
    if (!friendId) co_return;
    if (!steps_.signedIn()) {
        auto loading = steps_.loadAccount();
        co_await loading;
        if (!steps_.signedIn()) co_return;
    }
    auto opening = steps_.whenAppOpen();
    co_await opening;
    // The member may have signed out while the app opened.
    if (!steps_.signedIn()) co_return;
    auto showing = steps_.openChat(*friendId);
    co_await showing;
}

}  // namespace velto
