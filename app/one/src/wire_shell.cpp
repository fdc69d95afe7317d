// The app shell's slots: which app of the suite this is, the forced chat interface, the notice
// channel, push messages, tapped notices and push-token registration, opening links and locate
// announcements.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "chat_simple/src/synced/chat_style.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/push_handlers.h"
#include "one/src/service_wiring.h"
#include "sms_request/src/velto_sms.h"
#include "toolkit_core/src/tasks.h"

#include <QDesktopServices>

namespace velto {

namespace {

// Asks the account at each call rather than once at wiring, so a later sign-in or sign-out shows
// in the next answer.
QString signedInDeviceToken() { return VeltoAccount::instance().deviceToken(); }

// Both tokens are taken by value: the slot's lambda receives references, and the coroutine needs
// its own copies until the request ends.
QCoro::Task<> sendPushToken(QString pushToken, QString deviceToken) {
    // Made on the first call and reused by later ones, so the client outlives each request it
    // sends.
    static ApiClient client;
    ApiClient::SendEmptyOptions options;
    // A push token `abc` gives the body `{"token":"abc"}`. The device token is not part of the
    // body; it goes to the client as a separate argument.
    options.body = Json{{"token", pushToken.toStdString()}};
    auto sending = client.sendEmpty(QStringLiteral("POST"), QStringLiteral("/api/device/push-token"), deviceToken, options);
    co_await sending;
}

}  // namespace

SubsystemWiring shellWiring() {
    using wiring::set;
    // The push row and the open-chat row capture this same pointer, so both work on one
    // `PushHandlers`. Copying the lambdas into the slots copies the pointer, not the handlers, and
    // keeps them alive after this function returns.
    const auto handlers = std::make_shared<PushHandlers>(PushHandlers::appSteps());
    return {
        QStringLiteral("app shell"),
        {
            set(VELTO_SLOT(DeviceId::hooks.appTag), QStringLiteral(":friends")),
            set(VELTO_SLOT(DeviceId::hooks.platform), QStringLiteral("windows")),
            set(VELTO_SLOT(ChatStyle::hooks.forced), std::optional<ChatInterface>(ChatInterface::advanced)),
            set(VELTO_SLOT(VeltoNotifications::hooks.deviceToken), signedInDeviceToken),
            set(VELTO_SLOT(VeltoNotifications::hooks.channelId), QStringLiteral("chat")),
            set(VELTO_SLOT(VeltoNotifications::hooks.channelName), QStringLiteral("Messages")),
            set(VELTO_SLOT(VeltoNotifications::hooks.onPush),
                [handlers](const QString& kind, const PushData& data) { handlers->pushed(kind, data); }),
            set(VELTO_SLOT(VeltoNotifications::hooks.onOpenChat),
                [handlers](const QString& payload) {
                    // The slot does not wait for the chat to open: the work is handed over as a
                    // named task.
                    startTask(QStringLiteral("open chat"), handlers->openChatFrom(payload));
                }),
            set(VELTO_SLOT(VeltoNotifications::hooks.sendPushToken),
                [](const QString& push, const QString& device) { return sendPushToken(push, device); }),
            set(VELTO_SLOT(VeltoSms::hooks.openUrl), [](const QUrl& url) { return QDesktopServices::openUrl(url); }),
        }};
}

}  // namespace velto
