/*
 * Keeps notifications of incoming calls in step with the call engine, pushes and taps. Engine
 * changes and pushes show or withdraw a notice whose id is computed from the call id, so one road
 * can cancel what another showed. Ends and declines go into a list in the preferences, which the
 * push and tap roads read before they act on a call. A tap is parsed at once, then acted on in a
 * task that may sign in, wait for the offer and accept it. The host must be given through use()
 * before follow(), which attaches to that host's engine.
 */
#include "chat_advanced/src/calls/call_alerts.h"

#include "chat_advanced/src/calls/velto_calls.h"
#include "notifications/src/push_message.h"
#include "notifications/src/velto_notifications.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QHash>
#include <QStringList>

namespace velto {

namespace {

// Built on first use, so a port can be added even from another file's static initialisation.
QHash<QString, std::function<void(const QString&)>>& ports() {
    static QHash<QString, std::function<void(const QString&)>> open;
    return open;
}

// The entry's state when it is of this call and younger than ten minutes.
std::optional<QString> stateOf(const QString& entry, const QString& callId, qint64 now) {
    const QStringList parts = entry.split(u' ');
    if (parts.size() != 3 || parts[0] != callId) return std::nullopt;
    bool number = false;
    const qint64 at = parts[1].toLongLong(&number);
    // An entry 599,999 ms old still counts and one of 600,000 ms does not; settle() drops entries
    // at that same age.
    if (!number || now - at >= VeltoCallAlerts::settledFor.count()) return std::nullopt;
    return parts[2];
}

// What the notification road remembers between the engine's changes.
struct Followed {
    QMetaObject::Connection engine;
    // Zero stands for no listener, so follow() removes nothing on its first run.
    AppLifecycle::ListenerHandle lifecycle = 0;
    QString shownId;    // the call whose notification was last shown or withheld
    QString settledId;  // the last incoming call settled on its end
};

Followed& followed() {
    static Followed state;
    return state;
}

// Does nothing without a host, so callers need not check first; the cancel runs as its own task
// and is not waited for.
void cancelNotice(const QString& callId) {
    if (CallAlertHost* host = VeltoCallAlerts::host())
        startTask(QStringLiteral("call notification"), host->cancelNotice(VeltoCallAlerts::notificationId(callId)));
}

// The three payloads differ in the action alone, so whichever part of the notice is tapped,
// parse() gives back the same caller and call.
IncomingCallNotice noticeOf(const QString& callId, qint64 callerId, const QString& name, bool video) {
    return IncomingCallNotice{VeltoCallAlerts::notificationId(callId), name, video,
                              VeltoCallAlerts::payload(QStringLiteral("open"), callerId, callId),
                              VeltoCallAlerts::payload(QStringLiteral("answer"), callerId, callId),
                              VeltoCallAlerts::payload(QStringLiteral("decline"), callerId, callId)};
}

// Runs on every change of the engine, possibly many times for one call, so both halves compare the
// call id with the remembered one before they act.
void engineChanged() {
    CallAlertHost* host = VeltoCallAlerts::host();
    if (!host) return;
    const CallState& call = host->calls().state();
    Followed& state = followed();
    const bool incoming = call.callId && !call.outgoing;
    if (incoming && call.phase == CallPhase::ringing) {
        if (state.shownId != *call.callId) {
            // Remembered even when the notice is withheld, so a call that began ringing in front
            // gets no notice later if the app goes to the back.
            state.shownId = *call.callId;
            // In front, the call page rings in the app.
            if (host->onScreen()) {
                cancelNotice(state.shownId);
            } else {
                startTask(QStringLiteral("call notification"),
                          host->showNotice(noticeOf(state.shownId, call.peerUserId, call.peerName, call.videoCall)));
            }
        }
    } else if (!state.shownId.isEmpty()) {
        cancelNotice(state.shownId);
        state.shownId.clear();
    }
    if (incoming && call.phase == CallPhase::ended && state.settledId != *call.callId) {
        state.settledId = *call.callId;
        // The word decides what a later tap does: actOnTap() stays silent on "declined" and tells
        // of a missed call on "done".
        VeltoCallAlerts::settle(host->prefs(), state.settledId,
                                call.outcome == QLatin1String("declined") ? QStringLiteral("declined") : QStringLiteral("done"));
        host->overLockScreen(false);
    }
}

void cameToFront() {
    // shownId is left as it is, so engineChanged() does not show the notice again while the same
    // call rings.
    if (!followed().shownId.isEmpty()) cancelNotice(followed().shownId);
}

QCoro::Task<> missed(qint64 callerId) {
    CallAlertHost* host = VeltoCallAlerts::host();
    if (!host) co_return;
    host->overLockScreen(false);
    auto labelling = host->labelOf(callerId);
    const QString label = co_await labelling;
    host->banner(QStringLiteral("Missed call from ") + label + u'.');
}

// True once the offer of `callId` reached the engine, false when the engine knows the call as
// over or 20 s passed.
QCoro::Task<bool> offerFor(VeltoCalls& calls, QString callId) {
    // Shared by the listener, the timer and this coroutine, so a callback that still holds it
    // after the wait does not touch a dead frame.
    auto decided = std::make_shared<Completion<bool>>();
    const auto check = [&calls, callId, decided] {
        if (calls.state().callId == callId && calls.state().phase != CallPhase::idle) {
            decided->complete(true);
        } else if (calls.known().isOver(callId)) {
            decided->complete(false);
        }
    };
    // The offer may be here already, and then no further change need come. Nothing suspends
    // between this check and the connect.
    check();
    const QMetaObject::Connection listening = QObject::connect(&calls, &VeltoCalls::changed, &calls, check);
    Timer timeout = Timer::singleShot(VeltoCallAlerts::offerWait, [decided] { decided->complete(false); }, &calls);
    auto waiting = decided->wait();
    const bool came = co_await waiting;
    QObject::disconnect(listening);
    co_return came;
}

// Takes its texts by value, since the task can go on after showFromPush() has returned.
QCoro::Task<> showPushed(QString callId, qint64 caller, qint64 recipient, QString event, bool video) {
    CallAlertHost* host = VeltoCallAlerts::host();
    if (!host) co_return;
    auto starting = host->startNotices();
    co_await starting;
    if (event == QLatin1String("end")) {
        // Settled as well as withdrawn: an offer push that arrives after its end then stops at the
        // settled check below.
        VeltoCallAlerts::settle(host->prefs(), callId, QStringLiteral("done"));
        cancelNotice(callId);
        co_return;
    }
    // A caller text that is no number became 0 in showFromPush() and stops here, as does a call
    // from the member's own account.
    if (event != QLatin1String("offer") || caller <= 0 || caller == recipient) co_return;
    if (VeltoCallAlerts::settled(host->prefs(), callId)) co_return;
    auto labelling = host->labelOf(caller);
    const QString label = co_await labelling;
    auto showing = host->showNotice(noticeOf(callId, caller, label, video));
    co_await showing;
}

QCoro::Task<> actOnTap(CallPayload tap) {
    CallAlertHost* host = VeltoCallAlerts::host();
    cancelNotice(tap.callId);
    if (!host) co_return;
    // Handled before the sign-in, so a decline is recorded and passed on without waiting for it.
    if (tap.action == QLatin1String("decline")) {
        VeltoCallAlerts::decline(host->calls(), host->prefs(), tap.callerId, tap.callId);
        co_return;
    }
    auto signing = host->signIn();
    if (!co_await signing) co_return;
    bool answers = tap.action == QLatin1String("answer");
    if (answers) {
        auto hiding = host->hidesFrom(tap.callerId);
        // A member who shows as offline to the caller does not answer by this tap; it is then
        // treated like "open".
        answers = !co_await hiding;
    }
    VeltoCalls& calls = host->calls();
    const CallState& call = calls.state();
    if (call.callId == tap.callId && call.phase != CallPhase::idle && call.phase != CallPhase::ended) {
        if (VeltoCalls::hooks.onRing) VeltoCalls::hooks.onRing();
        // The phase is read again after the hook; a call already past ringing is not accepted a
        // second time.
        if (answers && calls.state().phase == CallPhase::ringing) {
            auto accepting = calls.accept();
            co_await accepting;
        }
        co_return;
    }
    const std::optional<QString> settledAs = VeltoCallAlerts::settled(host->prefs(), tap.callId);
    if (settledAs == QLatin1String("declined")) co_return;
    // The list forgets a call after ten minutes, so the engine's own knowledge of finished calls
    // is asked too.
    if (settledAs || calls.known().isOver(tap.callId)) {
        auto telling = missed(tap.callerId);
        co_await telling;
        co_return;
    }
    if (calls.inProgress()) co_return;
    // Expected before the fetch: the offer may come as soon as fetching starts, and the engine
    // must know by then whether to answer it.
    calls.expect(tap.callId, answers);
    host->quickPoll(std::chrono::seconds(1));
    host->fetchNow();
    auto waiting = offerFor(calls, tap.callId);
    const bool came = co_await waiting;
    // A ringing offer is still being handled when the wait ends here: the engine itself takes
    // the expectation (and answers) as it finishes ringing.
    if (!came) calls.known().unexpect(tap.callId);
    if (!calls.inProgress()) host->quickPoll(std::nullopt);
    if (!came) {
        auto telling = missed(tap.callerId);
        co_await telling;
    }
}

}  // namespace

namespace {

CallAlertHost* given = nullptr;

}  // namespace

void VeltoCallAlerts::use(CallAlertHost* host) { given = host; }

CallAlertHost* VeltoCallAlerts::host() { return given; }

// Detaches from the previous engine and lifecycle before the early return, so calling it with no
// host leaves nothing attached.
void VeltoCallAlerts::follow() {
    Followed& state = followed();
    QObject::disconnect(state.engine);
    if (state.lifecycle) AppLifecycle::instance().removeListener(state.lifecycle);
    state = Followed();
    if (!given) return;
    VeltoCalls& calls = given->calls();
    state.engine = QObject::connect(&calls, &VeltoCalls::changed, &calls, engineChanged);
    state.lifecycle = AppLifecycle::instance().addListener(&calls, [](AppLifecycleState now) {
        if (now == AppLifecycleState::resumed) cameToFront();
    });
}

QString VeltoCallAlerts::remembered() { return followed().shownId; }

// True means the push was a call's, even when it has no call id and nothing is started.
bool VeltoCallAlerts::showFromPush(const PushData& data) {
    if (data.value(QStringLiteral("type")) != QLatin1String("call")) return false;
    const QString callId = data.value(QStringLiteral("callId"));
    const QString caller = data.contains(QStringLiteral("caller")) ? data.value(QStringLiteral("caller"))
                                                                   : data.value(QStringLiteral("from"));
    if (!callId.isEmpty()) {
        startTask(QStringLiteral("call push"),
                  showPushed(callId, caller.toLongLong(), data.value(QStringLiteral("userId")).toLongLong(),
                             data.value(QStringLiteral("event")), data.value(QStringLiteral("video")) == QLatin1String("true")));
    }
    return true;
}

bool VeltoCallAlerts::opened(const QString& payload) {
    const std::optional<CallPayload> tap = parse(payload);
    if (!tap) return false;
    startTask(QStringLiteral("call notification"), actOnTap(*tap));
    return true;
}

void messagePorts::add(const QString& name, std::function<void(const QString&)> take) { ports().insert(name, std::move(take)); }

void messagePorts::remove(const QString& name) { ports().remove(name); }

bool messagePorts::send(const QString& name, const QString& message) {
    // A copy is taken, so the callback may remove its own port while it runs. An unknown name
    // gives an empty function, which reads as false.
    const auto take = ports().value(name);
    if (!take) return false;
    take(message);
    return true;
}

// For example "call:answer:42:abc" loses its first 5 characters and splits into "answer", "42" and
// "abc". A call id holding a colon would give a fourth part and be refused.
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

// An FNV-1a hash over the UTF-16 units, cut to 31 bits at each step. Qt's qHash would not do, as
// its seed normally changes from run to run. For "a" the hash is 1,678,518,572; its remainder
// 518,572 gives the id 1,518,572. Two calls share an id when their remainders match.
int VeltoCallAlerts::notificationId(const QString& callId) {
    quint32 hash = 0x811C9DC5u;
    for (const QChar unit : callId) {
        hash ^= unit.unicode();
        hash = (hash * 16777619u) & 0x7FFFFFFFu;
    }
    return 1'000'000 + int(hash % 1'000'000u);
}

// Failures, a refused write among them, are caught and logged, so callers go on to withdraw the
// notice or decline the call regardless.
void VeltoCallAlerts::settle(Preferences& prefs, const QString& callId, const QString& state) {
    try {
        // Brings in what another process wrote since the last read, which the write below could
        // otherwise undo.
        prefs.reload();
        const qint64 now = Clock::nowUtc().millis();
        QStringList kept;
        for (const QString& entry : prefs.getTextList(settledKey).value_or(QStringList())) {
            const QStringList parts = entry.split(u' ');
            bool number = false;
            const qint64 at = parts.size() == 3 ? parts[1].toLongLong(&number) : 0;
            if (!number || now - at > settledFor.count() - 1 || parts[0] == callId) continue;
            kept.append(entry);
        }
        kept.append(QStringLiteral("%1 %2 %3").arg(callId).arg(now).arg(state));
        if (!prefs.setTextList(settledKey, kept)) throw std::runtime_error("the preferences could not be written");
    } catch (...) {
        debugLine(QStringLiteral("call settled: ") + errorText(std::current_exception()));
    }
}

// A storage failure answers as if the call were not settled, so showPushed() then shows it.
std::optional<QString> VeltoCallAlerts::settled(Preferences& prefs, const QString& callId) {
    try {
        prefs.reload();
        const qint64 now = Clock::nowUtc().millis();
        for (const QString& entry : prefs.getTextList(settledKey).value_or(QStringList())) {
            if (std::optional<QString> state = stateOf(entry, callId, now)) return state;
        }
    } catch (...) {
        debugLine(QStringLiteral("call settled: ") + errorText(std::current_exception()));
    }
    return std::nullopt;
}

void VeltoCallAlerts::install(std::function<VeltoCalls&()> calls, Preferences& prefs) {
    messagePorts::remove(declinePort);
    // Holds prefs by reference, so they must live as long as the port is open. A message reads "42
    // abc", caller then call id; one without two parts leaves number false and is dropped before
    // the engine is asked for.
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
    // Recorded first, because the send may find no port open; the decline then still stands in the
    // preferences.
    settle(prefs, payload->callId, QStringLiteral("declined"));
    messagePorts::send(declinePort, QStringLiteral("%1 %2").arg(payload->callerId).arg(payload->callId));
}

void VeltoCallAlerts::decline(VeltoCalls& calls, Preferences& prefs, qint64 callerId, const QString& callId) {
    // After tappedInBackground() this is the second record of the same decline; it replaces the
    // first, so the list holds one entry for the call.
    settle(prefs, callId, QStringLiteral("declined"));
    if (given) {
        cancelNotice(callId);
    } else {
        startTask(QStringLiteral("call notification"), VeltoNotifications::instance().cancel(notificationId(callId)));
    }
    // The engine can decline its current call only while that call rings; otherwise it is given
    // the caller and call id to decline by.
    if (calls.state().still(callId, CallPhase::ringing)) {
        calls.decline();
        return;
    }
    startTask(QStringLiteral("call decline"), calls.declineUnrung(callerId, callId));
}

}  // namespace velto
