#pragma once
// What a push message from the service turns into, in the foreground and while the app is not
// running. Only a platform with push messaging calls them; on this one nothing does, but they
// behave the same where it does. Each step is a function, so a test can follow the road.
// Tapped notices come here too.
#include "notifications/src/push_message.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class PushHandlers {
public:
    struct Steps {
        // Background: each answers true when it has handled the push.
        std::function<QCoro::Task<bool>(PushData data)> answerFindDevice;
        std::function<QCoro::Task<bool>(PushData data)> showCall;
        std::function<QCoro::Task<bool>(PushData data)> answerSilentPing;
        std::function<QCoro::Task<>(PushData data)> showChatNotice;
        // Foreground.
        std::function<void(const PushData& data)> findDevicePushed;
        std::function<void()> refreshRecovery;
        std::function<void()> locatePushed;
        std::function<void(const QString& kind, const PushData& data, const QString& key)> showCarried;
        std::function<void(const PushData& data)> chatPushed;
        std::function<void()> refreshFriends;
        std::function<void(const QString& kind, const PushData& data)> friendRequestsPushed;
        // A tapped notice: answers true when it was a call notice and has been handled.
        std::function<bool(const QString& payload)> callNoticeOpened;
        std::function<bool()> signedIn;
        std::function<QCoro::Task<>()> loadAccount;
        // Completes once the account gate shows the signed-in app.
        std::function<QCoro::Task<>()> whenAppOpen;
        std::function<QCoro::Task<>(qint64 userId)> openChat;
    };

    explicit PushHandlers(Steps steps) : steps_(std::move(steps)) {}
    // The steps of the app's own services.
    static Steps appSteps();

    // One push that arrived while the app was not running.
    QCoro::Task<> pushedInBackground(PushMessage message) const;
    // One push that arrived while the app runs.
    void pushed(const QString& kind, const PushData& data) const;
    // A tapped notice: a call notice goes to the calls; a chat notice ("chat:<friend>") opens
    // that conversation once the signed-in app is on screen.
    QCoro::Task<> openChatFrom(QString payload) const;

private:
    Steps steps_;
};

}  // namespace velto
