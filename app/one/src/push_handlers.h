#pragma once
// What a push message from the service turns into, in the foreground and while the app is not
// running. Only a platform with push messaging calls them; on this one nothing does, but they
// behave the same where it does. The steps are one interface, so a test can follow the road.
// Tapped notices come here too.
#include "notifications/src/push_message.h"

#include <qcoro/qcorotask.h>

namespace velto {

// The features a push message and a tapped notice reach.
class PushSteps {
public:
    // Background: each answers true when it has handled the push.
    virtual QCoro::Task<bool> answerFindDevice(PushData data) = 0;
    virtual QCoro::Task<bool> showCall(PushData data) = 0;
    virtual QCoro::Task<bool> answerSilentPing(PushData data) = 0;
    virtual QCoro::Task<> showChatNotice(PushData data) = 0;
    // Foreground.
    virtual void findDevicePushed(const PushData& data) = 0;
    virtual void refreshRecovery() = 0;
    virtual void locatePushed() = 0;
    virtual void showCarried(const QString& kind, const PushData& data, const QString& key) = 0;
    virtual void chatPushed(const PushData& data) = 0;
    virtual void refreshFriends() = 0;
    virtual void friendRequestsPushed(const QString& kind, const PushData& data) = 0;
    // A tapped notice: answers true when it was a call notice and has been handled.
    virtual bool callNoticeOpened(const QString& payload) = 0;
    virtual bool signedIn() = 0;
    virtual QCoro::Task<> loadAccount() = 0;
    // Completes once the account gate shows the signed-in app.
    virtual QCoro::Task<> whenAppOpen() = 0;
    virtual QCoro::Task<> openChat(qint64 userId) = 0;

protected:
    ~PushSteps() = default;
};

class PushHandlers {
public:
    // `steps` outlives the handlers.
    explicit PushHandlers(PushSteps& steps) : steps_(steps) {}
    // The steps of the app's own services.
    static PushSteps& appSteps();

    // One push that arrived while the app was not running.
    QCoro::Task<> pushedInBackground(PushMessage message) const;
    // One push that arrived while the app runs.
    void pushed(const QString& kind, const PushData& data) const;
    // A tapped notice: a call notice goes to the calls; a chat notice ("chat:<friend>") opens
    // that conversation once the signed-in app is on screen.
    QCoro::Task<> openChatFrom(QString payload) const;

private:
    PushSteps& steps_;
};

}  // namespace velto
