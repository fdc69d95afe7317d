/*
 * Takes the member through starting, joining, leaving and sharing a session as coroutines that ask
 * one question at a time, then act on the session VeltoSessions holds. Services are reached
 * through the function table of sessionFlowServices(), filled by default from the app functions
 * defined here. A hosting or joining flow first clears the session in its way, runs the shared
 * questions, and makes its new controller current after the last answer. The holder is shared and
 * can change while a flow is suspended, so codeSoon reads it afresh at each step. StillShown is
 * set up before a wait and tested after it, before the page is used again.
 */
#include "session_share/src/ui/session_flows.h"

#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_exception.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "e2e/src/device_keys.h"
#include "profile/src/velto_profile.h"
#include "session_share/src/models/short_link_exception.h"
#include "session_share/src/services/session_invites.h"
#include "session_share/src/services/session_short_links.h"
#include "session_share/src/services/transport/relay_endpoints.h"
#include "session_share/src/services/velto_sessions.h"
#include "session_share/src/ui/session_texts.h"
#include "session_share/src/ui/session_widgets.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"
#include "words/src/public_pin_text.h"
#include "zavevid/src/velto_zavevid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

namespace velto {

namespace {

const QString historyIcon = QStringLiteral("history");
const QString badgeIcon = QStringLiteral("badge");
const QString peopleIcon = QStringLiteral("people");

// A flow run without a screen has nowhere to show its banner.
void bannerOn(QWidget* context, const QString& text) {
    if (context) NotificationBar::show(context, text);
}

// Without a current session the list is empty, so callers can take its size or names without
// checking for a session first. Participants whose present flag is off are left out, which keeps
// them out of the counts and names in the questions.
QList<Participant> presentPeople(const VeltoSessions& sessions) {
    QList<Participant> present;
    if (!sessions.current()) return present;
    for (const Participant& one : sessions.current()->participants())
        if (one.present) present.append(one);
    return present;
}

// A hosted session with its local server or relay registration, not closed.
bool hostedAndReachable(const VeltoSessions& sessions) {
    const SessionController* session = sessions.current();
    // The pointer is not checked for null here: it is read after hosting() has answered true, so
    // this relies on hosting() being true only while there is a current session.
    return sessions.hosting() && (session->hasLanHost() || session->hasRelayHost()) && !session->isClosed();
}

// A session that can be handed on: not ended, with a code, live as a guest or reachable as host.
bool usableSession(const VeltoSessions& sessions) {
    const SessionController* session = sessions.current();
    // The null test has to come first, as the two after it read through the pointer. Passing here
    // means callers may use code() without another test.
    if (!session || session->isEnded() || !session->code()) return false;
    return sessions.guestLive() || hostedAndReachable(sessions);
}

// Looser than usableSession: it does not ask whether the session is live or reachable, just that
// it has not ended and has a code to read.
bool hasCode(const VeltoSessions& sessions) {
    return sessions.current() && !sessions.current()->isEnded() && sessions.current()->code();
}

// Waits on the project clock, step by step, until the session has a code; its code, or none.
QCoro::Task<std::optional<QString>> codeSoon(VeltoSessions& sessions) {
    // The test comes before each wait, so a session that already has its code costs no delay. With
    // 20 steps of 250 ms the wait is about five seconds at most. The holder is asked again at
    // every step because the session may be created, replaced or ended meanwhile.
    for (int step = 0; step < session_flows::codeSteps && !hasCode(sessions); ++step) {
        auto waiting = delay(session_flows::codeStep);
        co_await waiting;
    }
    // The loop also stops when its steps run out, so the code is tested once more before current()
    // and code() are dereferenced.
    if (!hasCode(sessions)) co_return std::nullopt;
    co_return sessions.current()->code()->encode();
}

// The code a text stands for, decoded; none after the banner that says why.
QCoro::Task<std::optional<std::pair<QString, SessionPayload>>> decodedCode(QWidget* context, QString text) {
    StillShown shown(context);
    std::optional<QString> code;
    try {
        auto getting = sessionFlowServices().codeFor(std::move(text));
        code = co_await getting;
    } catch (const ShortLinkException& refused) {
        // Just a refusal by the short link service is turned into a banner here; an exception of
        // another type passes on to the flow that awaited this.
        if (shown) bannerOn(context, refused.sentence());
        co_return std::nullopt;
    }
    if (!shown) co_return std::nullopt;
    // A text that stands for no code and a code that does not decode end the same way, with the
    // notACode banner.
    const std::optional<SessionPayload> payload = code ? SessionPayload::tryDecode(*code) : std::nullopt;
    if (!payload) {
        bannerOn(context, session_flows::notACode);
        co_return std::nullopt;
    }
    // Both forms are returned because callers need both: the payload to compare, join or befriend
    // with, and the encoded text to keep with the session or to start a join from.
    co_return std::make_pair(*code, *payload);
}

// A switch with its title and explanation; the switch is named by the title and reads the line.
QWidget* switchRow(const QString& title, const QString& explain, bool on, std::shared_ptr<bool> value,
                   QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = flushRow(row, theme.metrics.spacing.m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xxs);
    texts->addWidget(sessionText(title, theme.text.bodyLarge.withColour(theme.scheme.onSurface), row));
    texts->addWidget(sessionText(explain, theme.text.bodySmall.withColour(theme.mutedText()), row));
    layout->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(on, row);
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(explain);
    // The lambda holds its own share of the bool, so a toggle can write to it for as long as the
    // row exists, and the caller can still read the answer after the dialog and its widgets are
    // gone. The switch's starting position comes from the separate `on` argument; the bool is
    // written on a toggle alone.
    QObject::connect(toggle, &ToggleSwitch::toggled, row, [value](bool now) { *value = now; });
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Leaves the live guest session, when the member agrees; true when nothing is in the way.
QCoro::Task<bool> leaveGuestSession(QWidget* context) {
    VeltoSessions& sessions = sessionFlowServices().sessions();
    if (!sessions.guestLive()) co_return true;
    const SessionController* session = sessions.current();
    StillShown shown(context);
    // The session's code may be absent, in which case the question is asked with an empty host
    // name.
    auto asking = session_questions::leaveGuest(context, session->code() ? session->code()->hostName : QString());
    const bool leave = co_await asking;
    // A page that went away during the question counts as a refusal, so the guest session is kept
    // even if the answer was yes.
    if (!shown || !leave) co_return false;
    sessions.end();
    co_return true;
}

// Ends the hosted session for another host's, asking first when people are in it.
QCoro::Task<bool> leaveHostedForTheirs(QWidget* context, QString hostName) {
    VeltoSessions& sessions = sessionFlowServices().sessions();
    if (!sessions.hostingOpen()) co_return true;
    const qsizetype present = presentPeople(sessions).size();
    // With nobody present the hosted session is ended without a question. With two people present,
    // the count 2 goes into the question, and the session ends after a yes with the page still
    // there.
    if (present > 0) {
        StillShown shown(context);
        auto asking = session_questions::leaveHostedFor(context, present, hostName);
        const bool leave = co_await asking;
        if (!shown || !leave) co_return false;
    }
    sessions.end();
    co_return true;
}

QCoro::Task<std::optional<QString>> appCodeFor(QString text) {
    auto getting = SessionShortLinks::instance().codeFor(std::move(text));
    co_return co_await getting;
}

QCoro::Task<> appInvite(qint64 userId, QString code) {
    SessionInvites& invites = SessionInvites::instance();
    auto sending = invites.send(userId, std::move(code));
    co_await sending;
    // Reached after the invitation was sent; when sending throws, the chats are not refreshed and
    // the exception goes to the caller.
    invites.refreshChats();
}

QCoro::Task<> appSendLine(QString pin, QString body) {
    auto sending = VeltoChat::instance().messageService().send(pin, body, VeltoAccount::instance().deviceToken());
    co_await sending;
}

qint64 appFriendWithPin(const QString& pin) {
    // Both PINs are normalised before they are compared, so two spellings that normalise alike
    // match. The first matching friend is taken, and friends without a public PIN are passed over.
    const QString wanted = PublicPinText::normalize(pin);
    for (const VeltoFriend& friendRecord : VeltoZavevid::instance().zavevid())
        if (friendRecord.publicPin && PublicPinText::normalize(*friendRecord.publicPin) == wanted)
            return friendRecord.userId;
    return 0;
}

QCoro::Task<bool> appSendSealedLine(qint64 userId, QString body) {
    DeviceKeys& keys = DeviceKeys::instance();
    auto checking = keys.canLockFor(userId);
    // The check comes before sealing and sending, so false means that nothing left the device. A
    // failure in a later step is an exception, not false.
    if (!co_await checking) co_return false;
    auto locking = keys.lockFor(userId, std::move(body));
    const QString sealed = co_await locking;
    auto sending = VeltoChat::instance().messageService().send(userId, sealed, VeltoAccount::instance().deviceToken());
    co_await sending;
    co_return true;
}

SessionFlowServices appServices() {
    // The entries look up their singletons when they are called, not while the table is being
    // built, so building it does not itself create those services.
    return SessionFlowServices{
        .sessions = []() -> VeltoSessions& { return VeltoSessions::instance(); },
        .codeFor = appCodeFor,
        .meet = &RelayEndpoints::meet,
        .invite = appInvite,
        .befriendHost = [](SessionPayload payload) { return SessionZaveviDcan::instance().befriendHost(std::move(payload)); },
        .account = [] { return VeltoAccount::instance().account(); },
        .pinsKnown = [] { return !VeltoPins::instance().pins().isEmpty(); },
        .refreshPins = [] { return VeltoPins::instance().refresh(); },
        .isOwnPin = [](const QString& pin) { return VeltoPins::instance().isMine(pin); },
        .nickname = []() -> std::optional<QString> {
            // Two kinds of missing name must stay apart: none means the profile is not loaded,
            // while an empty string means it is loaded without a nickname. ensureSessionName
            // reloads for the first and asks the member for the second.
            const auto& profile = VeltoProfile::instance().profile();
            if (!profile) return std::nullopt;
            return profile->publicNickname.value_or(QString());
        },
        .refreshProfile = [] { return VeltoProfile::instance().refresh(); },
        .setNickname = [](QString name) { return VeltoProfile::instance().setNickname(std::move(name)); },
        .sendLine = appSendLine,
        .friendWithPin = appFriendWithPin,
        .sendSealedLine = appSendSealedLine,
    };
}

// An unset account function, a missing account and an empty device token all count as signed out.
bool signedIn() {
    const auto& account = sessionFlowServices().account;
    const std::optional<DeviceAccount> member = account ? account() : std::nullopt;
    return member && !member->deviceToken.isEmpty();
}

// The questions every new session asks first, hosted or joined: leaving a guest session, a
// public name, and what to remember. None when one was cancelled or the page has gone.
QCoro::Task<std::optional<SessionChoices>> questionsBeforeASession(QWidget* context, bool hosting) {
    StillShown shown(context);
    auto leavingGuest = leaveGuestSession(context);
    // The await stands left of the page test, so the test sees the page as it is after the dialog.
    // Leaving the guest session takes effect here at once: cancelling a later question does not
    // bring it back.
    if (!co_await leavingGuest || !shown) co_return std::nullopt;
    auto naming = ensureSessionName(context);
    if (!co_await naming || !shown) co_return std::nullopt;
    auto choosing = askRememberConnections(context, hosting);
    co_return co_await choosing;
}

// The choices are set while the controller is still outside the holder, before the caller passes
// it to take() and starts hosting or joining, so the session does not begin without them.
SessionController* controllerWith(VeltoSessions& sessions, const SessionChoices& choices) {
    SessionController* controller = sessions.make();
    controller->setRemember(choices.remember);
    controller->setShareNames(choices.shareNames);
    return controller;
}

}  // namespace

SessionFlowServices& sessionFlowServices() {
    // Built on the first call and kept for the life of the program. The reference is to the one
    // shared table, so an entry replaced through it changes what later calls use.
    static SessionFlowServices services = appServices();
    return services;
}

QCoro::Task<> joinSessionFrom(QWidget* context, QString text) {
    StillShown shown(context);
    SessionFlowServices& services = sessionFlowServices();
    auto decoding = decodedCode(context, std::move(text));
    const auto decoded = co_await decoding;
    if (!decoded || !shown) co_return;
    // These names refer into the local `decoded`, which stays in the coroutine's frame, so they
    // remain valid over the waits below but must not be handed to something that outlives this
    // flow.
    const auto& [code, payload] = *decoded;
    VeltoSessions& sessions = services.sessions();
    // A code for the session the member is already in, as host or as live guest, leads to that
    // session. Without this the flow would go on to end it and join it again.
    if (sessions.isCurrent(payload) && (sessions.hostingOpen() || sessions.guestLive())) {
        openSessionsTab();
        co_return;
    }
    QString ownRelayToken;
    if (sessions.hostingOpen()) {
        const std::optional<RelayHostingIds> relay = sessions.current()->relayHosting();
        // The relay is asked only for a hosted session that is registered there and has not
        // started, and only when a meet function is set. A returned sentence means this device
        // stays host: it is shown and the join stops. No sentence means the join goes on.
        if (relay && !sessions.started() && services.meet) {
            auto meeting = services.meet(relay->key, relay->token, payload.token);
            const std::optional<QString> stay = co_await meeting;
            if (!shown) co_return;
            if (stay) {
                bannerOn(context, *stay);
                openSessionsTab();
                co_return;
            }
            // Copied to a local because the hosted session may be ended just below, while the
            // token is still needed for the new controller. It stays empty when the relay was not
            // asked.
            ownRelayToken = relay->token;
        }
        // This ends the hosted session before the joining questions are asked, so a member who
        // cancels one of those is left without the old session and without a new one.
        auto leaving = leaveHostedForTheirs(context, payload.hostName);
        if (!co_await leaving || !shown) co_return;
    }
    auto asking = questionsBeforeASession(context, false);
    const std::optional<SessionChoices> choices = co_await asking;
    if (!choices || !shown) co_return;

    SessionController* controller = controllerWith(sessions, *choices);
    controller->setOwnRelayToken(ownRelayToken);
    // From here on the controller is the current session, held together with the code text it was
    // joined from. The join itself starts after this, and the page is not used again, so no
    // further page test is needed.
    sessions.take(controller, code);
    openSessionsTab();
    auto joining = guarded(controller, controller->joinSession(payload));
    co_await joining;
}

QCoro::Task<> startHostingSession(QWidget* context, bool open) {
    StillShown shown(context);
    SessionFlowServices& services = sessionFlowServices();
    VeltoSessions& sessions = services.sessions();
    // This must come before the general questions: a false answer means the member keeps the old
    // hosted session or the page has gone, and then nothing new is made.
    if (sessions.hostingOpen()) {
        auto asking = askAboutHostedSession(context);
        if (!co_await asking || !shown) co_return;
    }
    auto asking = questionsBeforeASession(context, true);
    const std::optional<SessionChoices> choices = co_await asking;
    if (!choices || !shown) co_return;
    // The PINs are reloaded only for a signed-in member with none known yet. The two functions are
    // tested before use because the table may leave them unset; without them hosting goes ahead
    // with no reload.
    if (signedIn() && services.pinsKnown && !services.pinsKnown() && services.refreshPins) {
        auto reloading = services.refreshPins();
        co_await reloading;
        if (!shown) co_return;
    }
    SessionController* controller = controllerWith(sessions, *choices);
    // A host's controller is taken without a code, unlike a guest's. The code shows up on the
    // controller later, which is what codeSoon waits for.
    sessions.take(controller);
    if (open) openSessionsTab();
    auto hosting = guarded(controller, controller->startHosting());
    co_await hosting;
}

QCoro::Task<> inviteChatToSession(QWidget* context, qint64 userId) {
    StillShown shown(context);
    SessionFlowServices& services = sessionFlowServices();
    VeltoSessions& sessions = services.sessions();
    std::optional<QString> code;
    if (usableSession(sessions)) {
        code = sessions.current()->code()->encode();
    } else {
        // Hosting runs as a task of its own, owned by the page, and asks its own questions while
        // this flow waits for a code. Passing false keeps the member on the current page instead
        // of switching to the sessions tab.
        startOwnedTask(context, QStringLiteral("session hosting"), [context] { return startHostingSession(context, false); });
        auto waiting = codeSoon(sessions);
        code = co_await waiting;
    }
    if (!shown) co_return;
    // No code came in time, for example because the member cancelled a hosting question, so there
    // is nothing to invite to.
    if (!code) {
        bannerOn(context, session_flows::notOpened);
        co_return;
    }
    try {
        auto sending = services.invite(userId, *code);
        co_await sending;
    } catch (...) {
        // std::current_exception() gives the failure only inside the handler, so the text is put
        // together here. The failure ends in this banner and is not passed on.
        if (shown) bannerOn(context, session_flows::inviteFailed + friendlyError(std::current_exception()));
        co_return;
    }
    if (shown) bannerOn(context, session_flows::invited);
}

QCoro::Task<std::optional<SessionChoices>> askRememberConnections(QWidget* context, bool hosting) {
    // Both answers start from what was chosen last time. They are shared pointers because the
    // dialog's content and this coroutine both use them, and the content is built later by the
    // dialog.
    auto remember = std::make_shared<bool>(ConnectHistory::lastChoice());
    auto shareNames = std::make_shared<bool>(ConnectHistory::lastShareNames());
    VeltoConfirmParts parts;
    parts.icon = historyIcon;
    parts.confirmLabel = hosting ? QStringLiteral("Start") : QStringLiteral("Join");
    parts.content = [remember, shareNames](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        auto* body = new QWidget(parent);
        QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.l);
        column->addWidget(VeltoDialogFrame::words(
            QStringLiteral("Your contacts here are your newest Velto Rorid Cloud backup and any contacts file you choose. "
                           "They are read on this device to find the contacts you have ve vudari; only scrambled (salted, "
                           "hashed) numbers go to the others' devices, sealed end to end. Nothing else leaves this device."),
            body));
        // The value is passed twice on purpose: once as the switch's starting position and once as
        // the place its changes are written to.
        column->addWidget(switchRow(QStringLiteral("Let others here remember we have contacts ve vudari"),
                                    QStringLiteral("Their devices keep your name with the numbers you both have, in Past "
                                                   "mutual connections, on their device only."),
                                    *remember, remember, body));
        column->addWidget(switchRow(QStringLiteral("Show the others my names for contacts we share"),
                                    QStringLiteral("Off: they see only their own names for the contacts you both have."),
                                    *shareNames, shareNames, body));
        return body;
    };
    auto asking = veltoConfirm(context,
                               hosting ? QStringLiteral("Start a sharing session") : QStringLiteral("Join the sharing session"),
                               std::move(parts));
    if (!co_await asking) co_return std::nullopt;
    // Saved after a confirmed dialog only, so toggling a switch and then cancelling leaves the
    // remembered choices as they were.
    ConnectHistory::saveChoice(*remember);
    ConnectHistory::saveShareNames(*shareNames);
    co_return SessionChoices{*remember, *shareNames};
}

QCoro::Task<bool> ensureSessionName(QWidget* context) {
    // A signed-out member has no profile to keep a name in, so the session goes on without the
    // question.
    if (!signedIn()) co_return true;
    SessionFlowServices& services = sessionFlowServices();
    StillShown shown(context);
    std::optional<QString> nickname = services.nickname();
    // An unloaded profile gets one reload and a second look. After that, none or "Ann" lets the
    // session go on, while "" or "  " leads to the question, since the name is trimmed before the
    // test.
    if (!nickname) {
        auto loading = services.refreshProfile();
        co_await loading;
        if (!shown) co_return false;
        nickname = services.nickname();
    }
    // A profile that could not be loaded does not hold the session up.
    if (!nickname || !nickname->trimmed().isEmpty()) co_return true;
    auto asking = askText(context, QStringLiteral("Your name"),
                          {.label = QStringLiteral("Your name"),
                           .explain = QStringLiteral("What would you like your friends to see as your name when you join a "
                                                     "session? It is kept in your profile."),
                           .okLabel = QStringLiteral("Save"),
                           .kind = VeltoTextKind::name,
                           .icon = badgeIcon});
    const std::optional<QString> name = co_await asking;
    // Cancelling returns false, which stops the hosting or joining flow that asked.
    if (!name || !shown) co_return false;
    try {
        auto saving = services.setNickname(*name);
        co_await saving;
    } catch (const ApiException& refused) {
        // A refusal by the service is shown in its own words, while other failures get the general
        // sentence in front. Both return false, so no session starts under an unsaved name.
        if (shown) bannerOn(context, refused.message);
        co_return false;
    } catch (...) {
        if (shown) bannerOn(context, session_flows::nameNotSaved + friendlyError(std::current_exception()));
        co_return false;
    }
    // The name is saved by now, but false still stops the calling flow if the page went away
    // during the save.
    co_return bool(shown);
}

QCoro::Task<bool> askAboutHostedSession(QWidget* context) {
    VeltoSessions& sessions = sessionFlowServices().sessions();
    if (!sessions.hostingOpen()) co_return true;
    // A hosted session that has not started is ended without asking.
    if (!sessions.started()) {
        sessions.end();
        co_return true;
    }
    StillShown shown(context);
    auto asking = session_questions::stillHosting(context, presentPeople(sessions).size());
    const session_questions::HostedChoice choice = co_await asking;
    if (!shown) co_return false;
    if (choice == session_questions::HostedChoice::resume) {
        openSessionsTab();
        co_return false;
    }
    // Resuming was handled above, so an answer other than `end` leaves the session running and
    // tells the caller not to go on. Ending takes a second yes, in a dialog that gets the names of
    // those present.
    if (choice != session_questions::HostedChoice::end) co_return false;
    auto confirming = confirmEndHosting(context);
    if (!co_await confirming || !shown) co_return false;
    sessions.end();
    co_return true;
}

QCoro::Task<bool> confirmEndHosting(QWidget* context) {
    QStringList names;
    for (const Participant& one : presentPeople(sessionFlowServices().sessions())) names.append(one.name);
    auto asking = session_questions::endForGood(context, names);
    co_return co_await asking;
}

QCoro::Task<bool> confirmLeaveSession(QWidget* context) {
    auto asking = session_questions::confirmExit(context, QStringLiteral("OK, leave"), QStringLiteral("Leave the sharing session?"),
                              QStringLiteral("You stop seeing the mutual contacts and the people here. You can rejoin "
                                             "from your chats' \"") +
                                  session_flows::cardLabel + QStringLiteral("\"."));
    co_return co_await asking;
}

QCoro::Task<> exitSession(QWidget* context) {
    VeltoSessions& sessions = sessionFlowServices().sessions();
    if (!sessions.current()) co_return;
    StillShown shown(context);
    // Three ways out. A reachable host confirms, ends the session and sees the ended banner. A
    // live guest confirms and sees the left banner. In the remaining cases, such as a closed
    // hosted session, the session is ended with no question and no banner.
    if (hostedAndReachable(sessions)) {
        auto confirming = confirmEndHosting(context);
        if (!co_await confirming || !shown) co_return;
        sessions.end();
        bannerOn(context, session_flows::ended);
        co_return;
    }
    // Read before end(), because the banner afterwards depends on how things stood while the
    // session was still current.
    const bool wasLive = sessions.guestLive();
    if (wasLive) {
        auto confirming = confirmLeaveSession(context);
        if (!co_await confirming || !shown) co_return;
    }
    sessions.end();
    if (wasLive) bannerOn(context, session_flows::left);
}

QCoro::Task<> befriendFromSessionCode(QWidget* context, QString text) {
    StillShown shown(context);
    SessionFlowServices& services = sessionFlowServices();
    auto decoding = decodedCode(context, std::move(text));
    const auto decoded = co_await decoding;
    if (!decoded || !shown) co_return;
    const auto& [code, payload] = *decoded;
    VeltoSessions& sessions = services.sessions();
    // Catches the member's own running session before a request is made. The `own` flag in the
    // outcome covers a code of theirs that does not match what this device is hosting now.
    if (sessions.hosting() && sessions.isCurrent(payload)) {
        bannerOn(context, session_flows::ownSession);
        co_return;
    }
    auto befriending = services.befriendHost(payload);
    const BefriendOutcome outcome = co_await befriending;
    if (!shown) co_return;
    if (outcome.own) {
        bannerOn(context, session_flows::ownSession);
        co_return;
    }
    const QString host = payload.hostName;
    const bool inIt = sessions.guestLive() && sessions.isCurrent(payload);
    // With host "Ann" the second paragraph begins "Join Ann's sharing session to see the contacts"
    // or, for a guest already in it, "You are in Ann's sharing session: open it to see the
    // contacts". The result of the friend request stands above it in both cases.
    const QString words = outcome.said + QStringLiteral("\n\n") +
                          (inIt ? QStringLiteral("You are in ") + host + QStringLiteral("'s sharing session: open it")
                                : QStringLiteral("Join ") + host + QStringLiteral("'s sharing session")) +
                          QStringLiteral(" to see the contacts you have ve vudari. Neither of you sees the rest of the "
                                         "other's contacts.");
    auto asking = veltoConfirm(context, QStringLiteral("See the contacts you both have?"),
                               {.words = words,
                                .icon = peopleIcon,
                                .cancelLabel = QStringLiteral("Not now"),
                                .confirmLabel = QStringLiteral("View mutual contacts")});
    const bool view = co_await asking;
    if (!shown) co_return;
    if (!view) {
        // The result was part of the dialog that has just closed, so it is repeated as a banner
        // for a member who does not go on to the session.
        bannerOn(context, outcome.said);
        co_return;
    }
    Navigator* root = Navigator::root();
    if (!root) co_return;
    // Popping the pages may remove the one this flow started from, so the join is given the root
    // navigator as its page and owner.
    root->popUntilFirst();
    // The code is copied into the lambda because `code` refers into this coroutine's frame, which
    // ends on return. joinSessionFrom decodes the text again, and for a session the member is
    // already in it just opens the tab.
    startOwnedTask(root, QStringLiteral("session join"), [root, join = code] { return joinSessionFrom(root, join); });
}

QCoro::Task<> profileCodeScanned(QWidget* context, QString pin) {
    StillShown shown(context);
    SessionFlowServices& services = sessionFlowServices();
    if (!signedIn()) {
        bannerOn(context, session_flows::profileScannedSignedOut);
        co_return;
    }
    VeltoSessions& sessions = services.sessions();
    if (!hasCode(sessions)) {
        startOwnedTask(context, QStringLiteral("session hosting"), [context] { return startHostingSession(context, true); });
        auto waiting = codeSoon(sessions);
        // The result is dropped because the code is read from the holder again just below; running
        // out of time leads to the path without a code. A page that has gone does not stop this
        // flow: the signal is still sent, and only the banners are left out.
        co_await waiting;
    }
    const std::optional<QString> code =
        hasCode(sessions) ? std::optional<QString>(sessions.current()->code()->encode()) : std::nullopt;
    // The member's own PIN gets a banner and no signal.
    if (services.isOwnPin && services.isOwnPin(pin)) {
        if (shown) bannerOn(context, code ? session_flows::profileScanned : session_flows::profileScannedSignedOut);
        co_return;
    }
    // The code carries the session key, which the service must not read: it goes only sealed
    // for a friend's devices; anyone else is only told to start a session.
    bool codeSent = false;
    // The friend is looked up only when there is a code to send. 0 stands for no code, no lookup
    // function or no friend with this PIN, and each of these skips the sealed line.
    const qint64 friendId = code && services.friendWithPin ? services.friendWithPin(pin) : 0;
    if (friendId > 0 && services.sendSealedLine) {
        try {
            auto sealing = services.sendSealedLine(friendId, ProfileScanSignal::encode(code));
            codeSent = co_await sealing;
        } catch (...) {
            // A failure is only logged and codeSent stays false, so the flow falls through to the
            // plain line, as it does when the friend's devices cannot be sealed for.
            debugLine(QStringLiteral("profile scan signal: ") + errorText(std::current_exception()));
        }
    }
    if (shown) bannerOn(context, codeSent ? session_flows::profileScanned : session_flows::profileScannedSignedOut);
    if (codeSent) co_return;
    try {
        // This line is not sealed by this flow, so it must be encoded with no code even when one
        // is at hand.
        auto sending = services.sendLine(pin, ProfileScanSignal::encode(std::nullopt));
        co_await sending;
    } catch (...) {
        debugLine(QStringLiteral("profile scan signal: ") + errorText(std::current_exception()));
    }
}

}  // namespace velto
