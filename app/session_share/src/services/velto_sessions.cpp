/*
 * Keeps at most one sharing session current and ties it to the rest of the app. A controller comes
 * from make, becomes current through take, and goes through end, dropEnded or the next take, which
 * all hand it to close. While it is current, each of its changes runs currentChanged, which
 * invites joiners, may open the sessions tab and passes the change on to this object's listeners.
 * Setup supplies the services and hooks supplies the interface; either may leave entries empty, so
 * they are tested before use. install connects the app-wide events and messages.
 */
#include "session_share/src/services/velto_sessions.h"

#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/device_id.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/server_message.h"
#include "device/src/contacts_cache.h"
#include "device/src/trusted_contacts.h"
#include "profile/src/velto_profile.h"
#include "session_share/src/services/connect_history.h"
#include "session_share/src/services/session_befriend.h"
#include "session_share/src/services/session_invites.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/owned_task.h"
#include "zavevid/src/velto_zavevid.h"


namespace velto {

namespace {

// A friendship that ended on the service ends for the people met in sessions too.
QCoro::Task<> unfriendMet(qint64 userId) {
    // The store may be destroyed during any of the waits, so the pointer is tested after each one.
    // The loop covers every record of the user id, not just the first.
    QPointer<TrustedContacts> trusted = TrustedContacts::hooks.shared;
    if (!trusted) co_return;
    auto loading = trusted->load();
    co_await loading;
    if (!trusted) co_return;
    for (const TrustedContact& record : trusted->zavevidWithUserId(userId)) {
        auto unfriending = trusted->unfriend(record.number);
        co_await unfriending;
        if (!trusted) co_return;
    }
}

VeltoSessions::Setup appSetup() {
    VeltoSessions::Setup setup;
    // Runs for each new controller, so name and device id are those of that moment, while
    // accountIds is itself a function and looks up the account whenever it is called.
    setup.controllerSetup = [] {
        SessionControllerSetup controller;
        controller.name = VeltoSessions::myName();
        controller.deviceId = VeltoSessions::deviceId();
        controller.accountIds = [] {
            const auto& account = VeltoAccount::instance().account();
            if (!account) return SessionAccountIds{};
            return SessionAccountIds{account->userId, account->deviceId};
        };
        controller.contactsCache = ContactsCache::hooks.shared;
        controller.accountContacts = VeltoSessions::hooks.accountContacts;
        controller.trusted = TrustedContacts::hooks.shared;
        return controller;
    };
    setup.hostPin = [] { return VeltoPins::instance().first().value_or(QString()); };
    setup.history = [] { return &ConnectHistory::instance(); };
    setup.lifecycle = &AppLifecycle::instance();
    setup.invites = &SessionInvites::instance();
    setup.ownUserId = [] {
        const auto& account = VeltoAccount::instance().account();
        return account ? account->userId : qint64(0);
    };
    setup.chatName = [](qint64 userId) {
        VeltoChat& chat = VeltoChat::instance();
        return chat.nameOf(chat.conversationWith(userId));
    };
    return setup;
}

}  // namespace

VeltoSessions::VeltoSessions(Setup setup, QObject* parent) : Listenable(parent), setup_(std::move(setup)) {}

VeltoSessions::~VeltoSessions() = default;

VeltoSessions& VeltoSessions::instance() {
    // Held by a plain pointer, so no static destructor runs for it at exit, when other singletons
    // it uses might already be gone.
    static VeltoSessions* holder = new VeltoSessions(appSetup());
    return *holder;
}

QString VeltoSessions::deviceId() { return DeviceId::current(); }

QString VeltoSessions::myName() {
    const QString name = VeltoProfile::instance().displayName().trimmed();
    // A name of nothing but spaces is trimmed to empty and gives the fallback too.
    return name.isEmpty() ? ownNameFallback : name;
}

void VeltoSessions::install() {
    // A second run would register every handler again, and each event would be handled twice.
    if (installed_) return;
    installed_ = true;
    if (setup_.lifecycle)
        setup_.lifecycle->addListener(this, [this](AppLifecycleState state) {
            // hosting() is true only when there is a current session, so current_ needs no test of
            // its own.
            if (state == AppLifecycleState::resumed && hosting()) current_->reconnectRelay();
        });
    VeltoZavevid::hooks.removedHandlers.push_back(unfriendMet);
    // Members who meet in the session may become friends while it runs: they get the code then.
    connect(&VeltoZavevid::instance(), &VeltoZavevid::changed, this, &VeltoSessions::inviteJoiners);
    SessionZaveviDcan::instance().install();
    VeltoChat::instance().otherTakers.push_back([this](const ServerMessage& message) { return takeProfileScan(message); });
}

bool VeltoSessions::takeProfileScan(const ServerMessage& message) {
    // The result says whether the message was taken. It is false only for a message that is no
    // scan signal, and true even when nothing is shown, as for a signal from the account itself.
    if (!ProfileScanSignal::isSignal(message.body)) return false;
    if (setup_.ownUserId && message.fromUserId == setup_.ownUserId()) return true;
    if (const std::optional<QString> code = SessionInvites::codeIn(message.body)) {
        // Sender and code are copied into the task, because the message is only borrowed for this
        // call and the question may stay open longer.
        const qint64 from = message.fromUserId;
        startOwnedTask(this, QStringLiteral("session join question"),
                       [this, from, code = *code] { return askToJoin(from, code); });
        return true;
    }
    if (hooks.showBanner) {
        std::optional<BannerAction> action;
        // The button is offered only if the tab can be opened now; the hook is tested again on the
        // press, which may come much later.
        if (hooks.openTab) action = BannerAction{QStringLiteral("Start a session"), [] {
                                                     if (hooks.openTab) hooks.openTab();
                                                 }};
        hooks.showBanner(ProfileScanSignal::sentence, action);
    }
    return true;
}

QCoro::Task<> VeltoSessions::askToJoin(qint64 userId, QString code) {
    if (!hooks.confirm) co_return;
    const QString name = setup_.chatName ? setup_.chatName(userId) : QString();
    auto asking = guarded(this, hooks.confirm(Question{
                                    QStringLiteral("Join their sharing session?"),
                                    name + QStringLiteral(" scanned your QR code and invites you to their sharing "
                                                          "session, to see the contacts you have ve vudari."),
                                    QStringLiteral("Join"),
                                    QStringLiteral("Not now"),
                                }));
    // The hook is read after the answer, since it may have changed while the question was open.
    if (co_await asking && hooks.joinFrom) hooks.joinFrom(code);
}

SessionController* VeltoSessions::make() {
    SessionControllerSetup controllerSetup = setup_.controllerSetup ? setup_.controllerSetup() : SessionControllerSetup{};
    // A child of this object from the start, but not current: nothing here listens to it until
    // take.
    auto* controller = new SessionController(std::move(controllerSetup), this);
    if (setup_.hostPin) controller->setHostPin(setup_.hostPin());
    if (setup_.history) controller->setHistory(setup_.history());
    return controller;
}

void VeltoSessions::take(SessionController* controller, const QString& code) {
    // Taking the current controller again must do nothing, or the code below would close the very
    // session it is to keep.
    if (!controller || controller == current_) return;
    if (SessionController* previous = current_) {
        // Cleared before closing, so whatever the closing sets off finds no current session
        // instead of one being disposed.
        current_ = nullptr;
        close(previous);
    }
    controller->setParent(this);
    current_ = controller;
    // Recorded before listening, so only a later start opens the tab. A member counts as started
    // at once and its changes do not open it; a host with neither contacts nor participants begins
    // at false, and its first participant does.
    startedFlag_ = started();
    connect(controller, &Listenable::changed, this, &VeltoSessions::currentChanged);
    connect(controller, &SessionController::noticed, this, [](const QString& text) {
        if (hooks.showBanner) hooks.showBanner(text, std::nullopt);
    });
    if (hooks.watchAlerts) hooks.watchAlerts(*controller);
    // A guest's code can outlive its controller: dropEnded leaves it in place, while end, the host
    // ending the session, or taking a hub's controller clears it.
    heldGuestCode_ = controller->role() == SessionRole::hub ? QString() : code;
    emit changed();
}

void VeltoSessions::end() {
    SessionController* previous = current_;
    current_ = nullptr;
    heldGuestCode_.clear();
    if (previous) close(previous);
    emit changed();
}

void VeltoSessions::dropEnded() {
    // Only the role is tested, not whether the session is over: that is for the caller to know. A
    // hub's session is left alone.
    if (!current_ || current_->role() != SessionRole::member) return;
    SessionController* previous = current_;
    current_ = nullptr;
    close(previous);
    emit changed();
}

void VeltoSessions::close(SessionController* controller) {
    // Disconnected first, so changes the controller reports while it is disposed do not come back
    // into currentChanged.
    disconnect(controller, nullptr, this, nullptr);
    if (hooks.forgetAlerts) hooks.forgetAlerts(*controller);
    if (setup_.invites) setup_.invites->forgetInviting();
    // Disposing says bye on every link and stops the servers in the background; what that
    // still runs holds nothing of the controller, so it can go with the next turn of the loop.
    controller->dispose();
    controller->deleteLater();
}

void VeltoSessions::currentChanged() {
    SessionController* session = current_;
    if (!session) return;
    // Depends on the opening words of endText: reword that sentence and the code stays held after
    // the host has ended. A session that ended with any other text keeps its code on purpose of
    // this test.
    if (session->role() == SessionRole::member && session->isEnded() &&
        session->endText().startsWith(QLatin1String("The host ended")))
        heldGuestCode_.clear();
    inviteJoiners();
    const bool now = started();
    // Opens the tab only on the step from not started to started, and not while a session screen
    // is showing. The flag can fall back, so a host whose participants all left before any
    // contacts result opens it again for the next one.
    if (now && !startedFlag_ && showingCount_ < 1 && hooks.openTab) hooks.openTab();
    startedFlag_ = now;
    emit changed();
}

void VeltoSessions::inviteJoiners() {
    if (!setup_.invites || !hosting()) return;
    // Either way in is enough. Since every change of the session comes through here, inviting
    // begins with the first change after a host is up.
    if ((current_->hasLanHost() || current_->hasRelayHost()) && !current_->isClosed())
        setup_.invites->inviteJoiners(*current_);
}

bool VeltoSessions::isCurrent(const SessionPayload& payload) const {
    if (!current_ || !current_->code()) return false;
    // The token alone decides, so a payload that differs in other fields still counts as the same
    // session.
    return current_->code()->token == payload.token;
}

bool VeltoSessions::started() const {
    if (!current_) return false;
    return current_->role() == SessionRole::member || current_->contacts().hasResult() || !current_->participants().isEmpty();
}

bool VeltoSessions::guestLive() const {
    return current_ && current_->role() == SessionRole::member && !current_->isEnded() &&
           current_->phase() != SessionPhase::failed;
}

bool VeltoSessions::hostingOpen() const {
    return hosting() && (current_->hasLanHost() || current_->hasRelayHost()) && !current_->isClosed() &&
           !current_->isEnded();
}

bool VeltoSessions::hosting() const { return current_ && current_->role() == SessionRole::hub; }

void VeltoSessions::screenShowing(const QObject* page, bool showing) {
    // Pages are kept as a set, so a repeated report changes nothing: showing A twice leaves the
    // size at 1 and returns early, adding B makes 2, and hiding A makes 1.
    const qsizetype before = showing_.size();
    if (showing) showing_.insert(page);
    else showing_.remove(page);
    if (showing_.size() == before) return;
    showingCount_ = int(showing_.size());
    // The count is right at once, but listeners hear of it only after the frame, when this object
    // may already be gone.
    Deferred::afterThisFrame([holder = QPointer<VeltoSessions>(this)] {
        if (holder) emit holder->changed();
    });
}

}  // namespace velto
