/*
 * Each change signal of the watched controller runs check(), which shows a banner or starts a
 * coroutine that opens a dialog. The flags talkOpen_ and gameOpen_ are its two gates: check() sets
 * one before starting a dialog, and the coroutine clears it once the dialog has ended. Before a
 * coroutine of the watcher changes that state, it compares its controller with watched_, so a
 * dialog left over from an earlier session cannot open the gate of the current one. The person
 * actions at the end are static and leave the gates alone.
 */
#include "session_share/src/ui/session_alerts.h"

#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/ui/session_dialogs.h"
#include "session_share/src/ui/session_games.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/still_shown.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/nav_history.h"
#include "zavevid/src/velto_zavevid.h"

#include <QTimer>
#include <QWidget>

namespace velto {

namespace {

// The area name under which the tasks started here are run.
const QString alertsArea = QStringLiteral("session alerts");

// The participant as the controller knows them now, or as given when it no longer lists them.
Participant current(const SessionController& controller, const Participant& participant) {
    // Matched by id, because name and presence may have changed since the caller's copy was taken.
    for (const Participant& one : controller.participants())
        if (one.id == participant.id) return one;
    return participant;
}

}  // namespace

SessionAlerts& SessionAlerts::instance() {
    // Allocated once and never deleted, so no destructor of this QObject runs during static
    // cleanup, after the application object is gone.
    static SessionAlerts* alerts = new SessionAlerts;
    return *alerts;
}

void SessionAlerts::watch(SessionController* controller, QWidget* fallback) {
    // Stored before the early return, so a page can offer itself as fallback for a session that is
    // already watched.
    if (fallback) fallback_ = fallback;
    if (!controller || controller == watched_) return;
    if (listening_) disconnect(listening_);
    watched_ = controller;
    // Both gates are opened here because a dialog of the previous controller returns without
    // clearing them once watched_ differs. Left set, they would hold back the new session's
    // dialogs.
    talkOpen_ = false;
    gameOpen_ = false;
    // Without the reset, a first detail equal to the last one of the earlier session would count
    // as already seen.
    lastDetail_.reset();
    listening_ = connect(controller, &Listenable::changed, this, &SessionAlerts::check);
    QPointer<SessionController> started(controller);
    // Picks up what the controller held before the connection was made, on a later turn of the
    // event loop and not inside the caller. By then the controller may be destroyed or replaced,
    // hence both tests.
    QTimer::singleShot(0, this, [this, started] {
        if (started && started == watched_) check();
    });
}

// A late call for an earlier controller changes nothing. After a real one watched_ is null, so the
// same controller can be watched again from the start.
void SessionAlerts::forget(SessionController* controller) {
    if (!controller || controller != watched_) return;
    disconnect(listening_);
    watched_ = nullptr;
    talkOpen_ = false;
    gameOpen_ = false;
}

SessionController* SessionAlerts::watched() const { return watched_.data(); }

void SessionAlerts::dropFallback(QWidget* context) {
    // A page that goes away after another has become the fallback must not remove the newer one.
    if (context && fallback_ == context) fallback_ = nullptr;
}

QWidget* SessionAlerts::dialogsContext() const {
    if (Navigator* root = NavHistory::navigator()) return root;
    return fallback_.data();
}

QWidget* SessionAlerts::bannerContext() const {
    // A navigator that has no overlay yet is passed over for the fallback here, while
    // dialogsContext() accepts it.
    if (Navigator* root = NavHistory::navigator(); root && root->overlay()) return root;
    return fallback_.data();
}

void SessionAlerts::banner(const QString& text) {
    if (QWidget* context = bannerContext()) NotificationBar::show(context, text);
}

// Runs on every change, so each step must bear being repeated. Replies are handled first and need
// no dialog context; then at most one dialog is started in a pass, talk before game. While a talk
// dialog is open the three talk branches are skipped and control still reaches the game part.
void SessionAlerts::check() {
    SessionController* controller = watched_;
    if (!controller) return;
    const std::optional<QString> detail = controller->detailText();
    // The signal does not say what changed, so the text is compared with the last one seen. "Ann
    // passed on that one" gives one banner, however many other changes follow while it stands.
    if (detail != lastDetail_) {
        lastDetail_ = detail;
        // What the host hears back from its story questions.
        if (detail && controller->role() == SessionRole::hub &&
            (*detail == QLatin1String("Nobody took that one") || detail->endsWith(QLatin1String(" passed on that one"))))
            banner(*detail + u'.');
    }
    if (controller->friendships().friendReply()) {
        // Copied and cleared before it is shown, so a check() run in the meantime does not
        // announce the same reply twice.
        const SessionFriendReply reply = *controller->friendships().friendReply();
        controller->friendships().clearFriendReply();
        replied(*controller, reply);
    }
    // With nowhere to open a dialog, nothing below is taken or marked open; it waits in the
    // controller for a later check().
    if (!dialogsContext()) return;
    if (controller->pokes().message() && !talkOpen_) {
        // Set before the call, because the coroutine runs at once up to its first suspension, and
        // a change signalled in that time would open a second dialog.
        talkOpen_ = true;
        startTask(alertsArea, readPoke(controller, *controller->pokes().message()));
        return;
    }
    if (controller->friendships().friendRequest() && !talkOpen_) {
        talkOpen_ = true;
        startTask(alertsArea, answerRequest(controller, *controller->friendships().friendRequest()));
        return;
    }
    if (controller->pokes().queuedNotice() && !talkOpen_) {
        talkOpen_ = true;
        startTask(alertsArea, answerQueued(controller, *controller->pokes().queuedNotice()));
        return;
    }
    if (gameOpen_) return;
    if (controller->story().storyRequest()) {
        gameOpen_ = true;
        startTask(alertsArea, askStory(controller, *controller->story().storyRequest()));
    } else if (controller->story().announcement()) {
        gameOpen_ = true;
        // The announcement is taken out of the controller before its dialog opens, so the
        // coroutine works on its own copy. A story request is not cleared here.
        const StoryAnnouncement announcement = *controller->story().announcement();
        controller->story().clearAnnouncement();
        startTask(alertsArea, announce(controller, announcement));
    }
}

QCoro::Task<> SessionAlerts::readPoke(QPointer<SessionController> controller, ChatMessage poke) {
    // Held weakly, since it is used again after the first dialog has closed and the widget may be
    // gone by then.
    QPointer<QWidget> context = dialogsContext();
    auto showing = showIncomingSessionMessage(context, poke, *controller, [controller] {
        return controller ? controller->pokes().messageQueue().size() : qsizetype(0);
    });
    const SessionMessageChoice choice = co_await showing;
    if (choice == SessionMessageChoice::reply && context && controller && controller == watched_) {
        // The sender is looked up again among the present list of participants; if no id matches,
        // the reply is skipped and the poke is still cleared below.
        for (const Participant& sender : controller->participants()) {
            if (sender.id != poke.from) continue;
            auto replying = pingParticipant(context, *controller, sender);
            co_await replying;
            break;
        }
    }
    if (!controller || controller != watched_) co_return;
    // Opened before clearMessage(), so that a change signalled from inside that call finds the
    // gate open.
    talkOpen_ = false;
    controller->pokes().clearMessage();
    // With no further poke, a waiting friend request or queued notice gets its turn.
    if (!controller->pokes().message()) check();
}

QCoro::Task<> SessionAlerts::answerRequest(QPointer<SessionController> controller, SessionFriendRequest request) {
    auto asking = showIncomingFriendRequest(dialogsContext(), request);
    // A dialog closed without an answer counts as no.
    const bool yes = (co_await asking).value_or(false);
    if (!controller || controller != watched_) co_return;
    talkOpen_ = false;
    // Read before the answer is passed on, so it describes the state in which the member answered.
    const std::optional<QString> why = controller->friendships().whyNotOnServer(request);
    controller->friendships().answerFriendRequest(yes);
    // No contact is linked from the request: its number is whatever the other device claims.
    if (yes) nowFriends(*controller, request.name, request.userId, why);
    check();
}

void SessionAlerts::replied(const SessionController& controller, const SessionFriendReply& reply) {
    if (reply.accepted) nowFriends(controller, reply.name, reply.userId);
    else banner(reply.name + QStringLiteral(" said no thanks."));
}

void SessionAlerts::nowFriends(const SessionController& controller, const QString& name, qint64 userId,
                               const std::optional<QString>& why) {
    // The refresh is started before the context is looked up, so it happens even when no banner
    // can be shown.
    startTask(alertsArea, VeltoZavevid::instance().refresh(true));
    QWidget* context = bannerContext();
    if (!context) return;
    QString text = name + QStringLiteral(" is now your Velto One friend.");
    if (why) text += u' ' + *why;
    BannerOptions options;
    // The action is left out for an id below 1, for the member's own id, and when no chat route is
    // registered.
    if (userId >= 1 && userId != controller.ownUserId() && RouteRegistry::has(appRoutes::chat))
        options.action = BannerAction{QStringLiteral("Chat"), [this, userId] {
                                          // Looked up at the tap, as the navigator or fallback may
                                          // have changed since the banner appeared.
                                          if (QWidget* chatContext = dialogsContext())
                                              appRoutes::start(chatContext, appRoutes::chat, appRoutes::chatWith(userId));
                                      }};
    NotificationBar::show(context, text, std::move(options));
}

QCoro::Task<> SessionAlerts::answerQueued(QPointer<SessionController> controller, QueuedNotice notice) {
    auto asking = askToLeaveQueued(dialogsContext(), notice);
    const bool leave = co_await asking;
    if (!controller || controller != watched_) co_return;
    talkOpen_ = false;
    // Leaving the poke queued only clears the notice; the other answer drops the message itself.
    if (leave) controller->pokes().clearQueuedNotice();
    else controller->pokes().dropQueuedMessage();
    check();
}

QCoro::Task<> SessionAlerts::askStory(QPointer<SessionController> controller, StoryRequest request) {
    auto asking = showStoryRequest(dialogsContext(), request, *controller);
    co_await asking;
    // Only the gate is opened; the next change signal runs check() again.
    if (controller && controller == watched_) gameOpen_ = false;
}

QCoro::Task<> SessionAlerts::announce(QPointer<SessionController> controller, StoryAnnouncement announcement) {
    auto showing = showStoryAnnouncement(dialogsContext(), announcement);
    co_await showing;
    if (!controller || controller != watched_) co_return;
    gameOpen_ = false;
    check();
}

QCoro::Task<> SessionAlerts::pingParticipant(QWidget* context, SessionController& controller,
                                             std::optional<Participant> participant) {
    if (participant) {
        // Screens may hand over an old copy, so presence is judged from the controller's list.
        participant = current(controller, *participant);
        if (!participant->present) {
            NotificationBar::show(context, participant->name + QStringLiteral(" has left the session."));
            co_return;
        }
    }
    // The reference could dangle while the member is writing. This pointer and StillShown tell
    // after the wait whether controller and context are still there.
    QPointer<SessionController> watched(&controller);
    StillShown shown(context);
    auto asking =
        composeSessionMessage(context, participant ? participant->name : QStringLiteral("everyone"), !participant);
    const std::optional<QString> text = co_await asking;
    if (!text || !shown || !watched) co_return;
    // A null pointer addresses everyone. Otherwise it points into this coroutine's own optional,
    // which outlives the call.
    watched->pokes().sendMessage(*text, participant ? &*participant : nullptr);
    NotificationBar::show(context, participant ? QStringLiteral("Sent to ") + participant->name + u'.'
                                               : QStringLiteral("Sent to everyone."));
}

// With own id 7, a participant of id 12 gets the chat page, one of id 7 the thread of own devices,
// and one of id 0 a poke. A missing route or hook also ends in the poke.
QCoro::Task<> SessionAlerts::chatWithParticipant(QWidget* context, SessionController& controller,
                                                 Participant participant) {
    const qint64 userId = controller.friendships().userIdOf(participant);
    const qint64 own = controller.ownUserId();
    if (userId >= 1 && userId != own && RouteRegistry::has(appRoutes::chat)) {
        appRoutes::start(context, appRoutes::chat, appRoutes::chatWith(userId));
        co_return;
    }
    if (userId >= 1 && userId == own && hooks.openOwnDevices) {
        hooks.openOwnDevices(context);
        co_return;
    }
    auto poking = pingParticipant(context, controller, participant);
    co_await poking;
}

}  // namespace velto
