#pragma once
// The one service for notices outside the app window: local notices for new chat lines,
// incoming calls, find-device requests and pushed notices; the ledger that keeps a notice from
// being shown twice; and the push-token registration where push messaging exists. The chat
// engine, find-device and the call alerts ask it for notices; start-up starts it.
//
// On this platform the notification facility is never set up, so every show and cancel ends
// in its debug line, and push messaging is not available.
#include "notifications/src/notice_channel.h"
#include "notifications/src/push_message.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <qcoro/qcorotask.h>
#include <functional>
#include <optional>

namespace velto {

struct NoticeOptions {
    std::optional<int> id;  // from the notice counter when none
    bool silent = false;
    std::optional<QString> soundUri;  // a platform sound instead of the default; ignored when silent
};

struct IncomingCallNotice {
    int id = 0;
    QString callerName;
    bool video = false;
    QString openPayload;
    QString answerPayload;   // the id of the "answer" action
    QString declinePayload;  // the id of the "decline" action
};

class VeltoNotifications {
public:
    using BackgroundHandler = std::function<QCoro::Task<>(PushMessage)>;

    explicit VeltoNotifications(Preferences& prefs);
    static VeltoNotifications& instance();

    struct Hooks {
        // Whether push messaging is available; nothing makes it true on this platform.
        bool available;
        // The channel of ordinary notices; start-up sets "chat" and "Messages".
        QString channelId;
        QString channelName;
        // The signed-in device token, or the empty text; set by start-up.
        std::function<QString()> deviceToken;
        // Handlers of a received push, a tapped chat notice and a notice tapped in the background.
        // Nothing calls them on this platform.
        std::function<void(const QString& kind, const PushData& data)> onPush;
        std::function<void(const QString& payload)> onOpenChat;
        std::function<void(const NoticeResponse& response)> onTappedInBackground;
        // The push service's token, where one exists; empty on this platform.
        std::function<QCoro::Task<std::optional<QString>>()> pushToken;
        // Sends POST "/api/device/push-token" {"token"} with the device token; filled at start-up.
        std::function<QCoro::Task<>(const QString& pushToken, const QString& deviceToken)> sendPushToken;
        VELTO_HOOK_FIELDS(available, channelId, channelName, deviceToken, onPush, onOpenChat, onTappedInBackground,
                          pushToken, sendPushToken)
    };
    static inline Hooks hooks;

    static inline const QString noticedKey = QStringLiteral("velto_notifications.noticed");
    static inline const QString tokenSentKey = QStringLiteral("velto_notifications.token_sent");

    // Starts once; later calls get the same start. Sets nothing up here, `background` included.
    QCoro::Task<> start(BackgroundHandler background = {});
    QCoro::Task<> askPermission();
    QCoro::Task<std::optional<QString>> token();
    QCoro::Task<> registerToken();

    QCoro::Task<> show(QString title, QString body, QString payload, NoticeOptions options = {});
    QCoro::Task<> showIncomingCall(IncomingCallNotice notice);
    QCoro::Task<> cancel(int id);

    // True the first time `key` is seen on this device within 14 days.
    bool firstNotice(const QString& key);
    bool shownNatively(const QString& key) const;

    static QString payloadOf(const NoticeResponse& response);
    static bool opened(const PushData& data);
    // Shows the notice a push carries unless the push came from tapping it.
    QCoro::Task<> showCarried(QString kind, PushData data, QString key);

    int noticeCounter() const { return counter_; }

private:
    struct PendingNotice {
        int id = 0;
        QString title;
        QString body;
        QString payload;
        NoticeChannel channel;
    };
    // The notification facility's calls. They throw while it is not set up, which on this
    // platform is always.
    void handToFacility(const PendingNotice& notice) const;
    void handToFacility(const IncomingCallNotice& notice) const;
    void cancelInFacility(int id) const;

    Preferences& prefs_;
    bool started_ = false;
    bool facilityReady_ = false;
    int counter_ = 0;
};

}  // namespace velto
