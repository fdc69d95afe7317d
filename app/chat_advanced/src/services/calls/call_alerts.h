#pragma once
// Answers to the incoming-call notification: its payloads ("call:<action>:<caller>:<call id>")
// and the stable notification id of a call; the ten-minute list of calls already settled from a
// notification, which the engine asks before it rings an offer; and the named message port
// "velto_calls.decline", through which a decline made in the background handler reaches the
// running app. The background handler shares nothing with the app but the preferences and the
// port, so the list is read afresh from storage each time.
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace velto {

class Preferences;
class VeltoCalls;
struct NoticeResponse;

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

class VeltoCallAlerts {
public:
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
};

}  // namespace velto
