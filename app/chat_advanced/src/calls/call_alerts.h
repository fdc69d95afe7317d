#pragma once
// Answers to the incoming-call notification: its payloads ("call:<action>:<caller>:<call id>")
// and the stable notification id of a call; the ten-minute list of calls already settled from a
// notification, which the engine asks before it rings an offer; and the named message port
// "velto_calls.decline", through which a decline made in the background handler reaches the
// running app. The background handler shares nothing with the app but the preferences and the
// port, so the list is read afresh from storage each time.
#include "notifications/src/push_message.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class VeltoCalls;
struct IncomingCallNotice;

struct CallPayload {
    QString action;  // "open", "answer" or "decline"
    QString callId;
    qint64 callerId = 0;

    bool operator==(const CallPayload&) const = default;
};

// Named ports of this process: a name and the callback that takes the texts sent to it.
namespace messagePorts {
void add(const QString& name, std::function<void(const QString& message)> take);
void remove(const QString& name);
// False when no port of that name is open (the app is not running).
bool send(const QString& name, const QString& message);
}  // namespace messagePorts

// What the notification road of incoming calls reaches of the rest of the app.
class CallAlertHost {
public:
    virtual VeltoCalls& calls() = 0;
    virtual Preferences& prefs() = 0;
    // Whether the app is in front (its lifecycle state is resumed).
    virtual bool onScreen() const = 0;
    virtual QCoro::Task<> startNotices() = 0;
    virtual QCoro::Task<> showNotice(IncomingCallNotice notice) = 0;
    virtual QCoro::Task<> cancelNotice(int id) = 0;
    // Signs in from the stored account when needed; answers whether the member is signed in.
    virtual QCoro::Task<bool> signIn() = 0;
    // Loads the appear-offline state and answers whether the member shows as offline to them.
    virtual QCoro::Task<bool> hidesFrom(qint64 userId) = 0;
    // The caller's friends-list label, once the kept list is read.
    virtual QCoro::Task<QString> labelOf(qint64 userId) = 0;
    // The chat engine's quick poll, and fetching at once (or starting the engine).
    virtual void quickPoll(std::optional<std::chrono::milliseconds> every) = 0;
    virtual void fetchNow() = 0;
    // The in-app banner; it shows nothing while the app has no overlay.
    virtual void banner(const QString& text) = 0;
    // Shows the app over the lock screen, or stops doing so.
    virtual void overLockScreen(bool over) = 0;

protected:
    ~CallAlertHost() = default;
};

class VeltoCallAlerts {
public:
    // What the notification road reaches of the rest of the app (start-up gives the app's, tests
    // their own; it outlives its use); none leaves the road off.
    static void use(CallAlertHost* host);
    static CallAlertHost* host();

    static constexpr std::chrono::milliseconds offerWait{20'000};
    static constexpr std::chrono::milliseconds settledFor{600'000};
    static inline const QString settledKey = QStringLiteral("velto_calls.settled");
    static inline const QString declinePort = QStringLiteral("velto_calls.decline");

    static std::optional<CallPayload> parse(const QString& payload);
    static QString payload(const QString& action, qint64 callerId, const QString& callId);
    // Between 1,000,000 and 1,999,999, the same for a call id on every run.
    static int notificationId(const QString& callId);

    // Records the call as settled here ("declined" or "done"), dropping entries that are older
    // than ten minutes, unreadable, or of the same call.
    static void settle(Preferences& prefs, const QString& callId, const QString& state);
    static std::optional<QString> settled(Preferences& prefs, const QString& callId);

    // Opens the decline port for the engine `calls` gives (asked only when a decline comes).
    static void install(std::function<VeltoCalls&()> calls, Preferences& prefs);
    // The background handler of a notification's actions: a decline is settled and told to the
    // running app through the port.
    static void tappedInBackground(Preferences& prefs, const NoticeResponse& response);
    // The member declined the call from its notification.
    static void decline(VeltoCalls& calls, Preferences& prefs, qint64 callerId, const QString& callId);

    // Follows the engine of `host()` and the app's lifecycle from now on, once per process
    // (tests call it again for a new engine): a ringing incoming call gets its notification
    // while the app is not in front, and an incoming call that ended is settled.
    static void follow();
    // A push of the push service: answers whether it was a call push; shows or withdraws the
    // call's notification.
    static bool showFromPush(const PushData& data);
    // A tapped call notification: answers whether the payload was a call's; the tap is acted on
    // from the event loop.
    static bool opened(const QString& payload);
    // The call id whose notification was last shown or withheld, empty when none.
    static QString remembered();
};

}  // namespace velto
