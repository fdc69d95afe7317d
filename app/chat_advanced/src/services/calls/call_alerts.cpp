/*
 * Turns a tap on an incoming-call notification into a decline of that call, whether or not the app
 * is running. A background tap is parsed from its payload, written to the stored list of settled
 * calls, then sent as text through an in-process port. The callback that `install` put on that
 * port unpacks the text and runs the same decline path as a tap in the foreground. Storage is
 * written before anything is sent, so the decline is on record even when no port is open.
 */
#include "chat_advanced/src/services/calls/call_alerts.h"

#include "chat_advanced/src/services/calls/velto_calls.h"
#include "notifications/src/push_message.h"
#include "notifications/src/velto_notifications.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QHash>
#include <QStringList>

namespace velto {

namespace {

// Built on first use, so a port can be added during start-up whatever the order in which other
// statics are set up.
QHash<QString, std::function<void(const QString&)>>& ports() {
    static QHash<QString, std::function<void(const QString&)>> open;
    return open;
}

// The entry's state when it is of this call and younger than ten minutes.
std::optional<QString> stateOf(const QString& entry, const QString& callId, qint64 now) {
    // An entry is "<call id> <millis> <state>". With any other number of parts it counts as
    // unreadable, so neither the id nor the state may hold a space.
    const QStringList parts = entry.split(u' ');
    if (parts.size() != 3 || parts[0] != callId) return std::nullopt;
    bool number = false;
    const qint64 at = parts[1].toLongLong(&number);
    if (!number || now - at >= VeltoCallAlerts::settledFor.count()) return std::nullopt;
    return parts[2];
}

}  // namespace

void messagePorts::add(const QString& name, std::function<void(const QString&)> take) { ports().insert(name, std::move(take)); }

void messagePorts::remove(const QString& name) { ports().remove(name); }

bool messagePorts::send(const QString& name, const QString& message) {
    // An unknown name yields an empty function, which is what the test below catches. The callback
    // is a copy, so it may remove or replace its own port while it runs.
    const auto take = ports().value(name);
    if (!take) return false;
    take(message);
    return true;
}

// "call:decline:42:abc" gives action "decline", caller 42 and call "abc". A call id with a colon
// in it makes four parts and is refused, as are a caller of zero or less and an unlisted action.
std::optional<CallPayload> VeltoCallAlerts::parse(const QString& payload) {
    if (!payload.startsWith(QLatin1String("call:"))) return std::nullopt;
    const QStringList parts = payload.mid(5).split(u':');
    if (parts.size() != 3) return std::nullopt;
    bool number = false;
    const qint64 caller = parts[1].toLongLong(&number);
    if (!number || caller <= 0 || parts[2].isEmpty()) return std::nullopt;
    static const QStringList actions{QStringLiteral("open"), QStringLiteral("answer"), QStringLiteral("decline")};
    if (!actions.contains(parts[0])) return std::nullopt;
    return CallPayload{parts[0], parts[2], caller};
}

QString VeltoCallAlerts::payload(const QString& action, qint64 callerId, const QString& callId) {
    return QStringLiteral("call:%1:%2:%3").arg(action).arg(callerId).arg(callId);
}

// The hash is worked out here because Qt's own is seeded per process and would change between
// runs, and then a later run could not cancel the notice. An empty id skips the loop:
// 2,166,136,261 leaves 136,261, so the id is 1,136,261. Two calls can share an id, as there are
// only a million.
int VeltoCallAlerts::notificationId(const QString& callId) {
    quint32 hash = 0x811C9DC5u;
    for (const QChar unit : callId) {
        hash ^= unit.unicode();
        hash = (hash * 16777619u) & 0x7FFFFFFFu;
    }
    return 1'000'000 + int(hash % 1'000'000u);
}

void VeltoCallAlerts::settle(Preferences& prefs, const QString& callId, const QString& state) {
    try {
        // Another handler may have written the list since this copy was loaded.
        prefs.reload();
        const qint64 now = Clock::nowUtc().millis();
        QStringList kept;
        for (const QString& entry : prefs.getTextList(settledKey).value_or(QStringList())) {
            const QStringList parts = entry.split(u' ');
            bool number = false;
            const qint64 at = parts.size() == 3 ? parts[1].toLongLong(&number) : 0;
            // The same limit as in `stateOf`: at 599,999 ms an entry stays, at 600,000 it goes.
            // Dropping the call's own entry lets a repeated decline replace it instead of adding a
            // second.
            if (!number || now - at > settledFor.count() - 1 || parts[0] == callId) continue;
            kept.append(entry);
        }
        kept.append(QStringLiteral("%1 %2 %3").arg(callId).arg(now).arg(state));
        if (!prefs.setTextList(settledKey, kept)) throw std::runtime_error("the preferences could not be written");
    } catch (...) {
        // A failed write is only logged, so a decline goes on to cancel the notification and
        // answer the caller.
        debugLine(QStringLiteral("call settled: ") + errorText(std::current_exception()));
    }
}

std::optional<QString> VeltoCallAlerts::settled(Preferences& prefs, const QString& callId) {
    try {
        prefs.reload();
        const qint64 now = Clock::nowUtc().millis();
        for (const QString& entry : prefs.getTextList(settledKey).value_or(QStringList())) {
            if (std::optional<QString> state = stateOf(entry, callId, now)) return state;
        }
    } catch (...) {
        // A list that cannot be read gives the same answer as a call that was not settled.
        debugLine(QStringLiteral("call settled: ") + errorText(std::current_exception()));
    }
    return std::nullopt;
}

void VeltoCallAlerts::install(std::function<VeltoCalls&()> calls, Preferences& prefs) {
    messagePorts::remove(declinePort);
    // The callback keeps a reference to `prefs`, so the preferences must outlive the port. `calls`
    // is asked only after the text has been checked, so a malformed message never reaches the
    // engine.
    messagePorts::add(declinePort, [calls, &prefs](const QString& message) {
        const QStringList parts = message.split(u' ');
        bool number = false;
        const qint64 caller = parts.size() == 2 ? parts[0].toLongLong(&number) : 0;
        if (!number) return;
        decline(calls(), prefs, caller, parts[1]);
    });
}

void VeltoCallAlerts::tappedInBackground(Preferences& prefs, const NoticeResponse& response) {
    const std::optional<CallPayload> payload = parse(VeltoNotifications::payloadOf(response));
    if (!payload || payload->action != QLatin1String("decline")) return;
    settle(prefs, payload->callId, QStringLiteral("declined"));
    messagePorts::send(declinePort, QStringLiteral("%1 %2").arg(payload->callerId).arg(payload->callId));
}

void VeltoCallAlerts::decline(VeltoCalls& calls, Preferences& prefs, qint64 callerId, const QString& callId) {
    // After a background tap the call is already on the list; settling again just renews its
    // entry.
    settle(prefs, callId, QStringLiteral("declined"));
    startTask(QStringLiteral("call notification"), VeltoNotifications::instance().cancel(notificationId(callId)));
    // The engine can decline by itself only the call it is ringing. Otherwise it holds no such
    // ringing call, so the caller and call id from the notification are passed along.
    if (calls.state().still(callId, CallPhase::ringing)) {
        calls.decline();
        return;
    }
    startTask(QStringLiteral("call decline"), calls.declineUnrung(callerId, callId));
}

}  // namespace velto
