/*
 * Lets a guest who scanned a session's code become the host's friend. On the guest's side,
 * befriendHost() checks what can be decided locally, then askService() tries the service directly,
 * and failing that sends the host a proof line and looks for the result a few times. On the host's
 * side, install() registers take(), which checks the line against the hosted session and starts
 * confirm(). Both sides compute the proof from the same token and guest id, so any change to
 * proof() must reach both.
 */
#include "session_share/src/services/session_befriend.h"

#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_exception.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/src/server/server_message.h"
#include "device/src/trusted_contacts.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/services/velto_sessions.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "zavevid/src/velto_zavevid.h"

#include <QCryptographicHash>

namespace velto {

namespace ProfileScanSignal {

QString encode(const std::optional<QString>& code) {
    QString line = prefix + sentence;
    // Without a code the text is a single line; an empty code counts as none, so no blank line is
    // left at the end.
    if (code && !code->isEmpty()) line += u'\n' + *code;
    return line;
}

bool isSignal(const QString& text) { return text.startsWith(prefix); }

}  // namespace ProfileScanSignal

namespace {

bool mutualIn(const Json& profile) {
    // A missing field or one that is not a boolean counts as not mutual.
    const Json* value = json::member(profile, "mutualZavevid");
    return value && value->is_boolean() && value->get<bool>();
}

// The strings are taken by value because the coroutine needs them after its caller may have moved
// on.
QCoro::Task<> sendToPin(QString pin, QString body) {
    auto sending = VeltoChat::instance().messageService().send(pin, body, VeltoAccount::instance().deviceToken());
    co_await sending;
}

const SessionController* hostedHere() {
    const VeltoSessions& sessions = VeltoSessions::instance();
    return sessions.hosting() ? sessions.current() : nullptr;
}

}  // namespace

SessionZaveviDcan::SessionZaveviDcan(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

SessionZaveviDcan& SessionZaveviDcan::instance() {
    // Created on first use and never deleted, so the pointer that install() hands to the chat
    // engine stays valid.
    static SessionZaveviDcan* dcan = new SessionZaveviDcan(Services{
        .account = [] { return VeltoAccount::instance().account(); },
        .isMine = [](const QString& pin) { return VeltoPins::instance().isMine(pin); },
        .profileByHandle = [](QString pin) { return VeltoZavevid::instance().profileByHandle(std::move(pin)); },
        .confirmMutualByPin = [](QString pin) { return VeltoZavevid::instance().confirmMutualByPin(std::move(pin)); },
        .confirmMutual = [](qint64 userId) { return VeltoZavevid::instance().confirmMutual(userId); },
        .refreshFriends = [] { return VeltoZavevid::instance().refresh(true); },
        .sendLine = sendToPin,
        .labelOf = [](qint64 userId) { return VeltoZavevid::instance().labelOf(userId); },
        .wasUnfriended =
            [](qint64 userId) {
                TrustedContacts* trusted = TrustedContacts::hooks.shared;
                return trusted && trusted->wasUnfriended(userId);
            },
        .hostedSession = hostedHere,
        .showBanner =
            [](const QString& text) {
                return VeltoSessions::hooks.showBanner && VeltoSessions::hooks.showBanner(text, std::nullopt);
            },
    });
    return *dcan;
}

void SessionZaveviDcan::install() {
    // A second call would register the taker twice, so it returns early.
    if (installed_) return;
    installed_ = true;
    VeltoChat::instance().otherTakers.push_back([this](const ServerMessage& message) { return take(message); });
}

QString SessionZaveviDcan::proof(const QString& token, qint64 userId) {
    // Token "T" and user 42 give the SHA-256 of "T", a line break and "42", cut to its first 32
    // hex digits, which is 16 bytes. The user id ties the proof to one guest: sent on by someone
    // else, it does not match. The token itself does not appear in the line.
    const QByteArray digest = QCryptographicHash::hash((token + u'\n' + QString::number(userId)).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(32));
}

QCoro::Task<BefriendOutcome> SessionZaveviDcan::befriendHost(SessionPayload payload) {
    const QString name = payload.hostName;
    const std::optional<DeviceAccount> account = services_.account ? services_.account() : std::nullopt;
    if (!account || account->deviceToken.isEmpty())
        co_return BefriendOutcome{false, QStringLiteral("Log in to make ") + name + QStringLiteral(" your friend.")};
    if (payload.hostPin.isEmpty())
        co_return BefriendOutcome{false, QStringLiteral("This code does not say who ") + name +
                                             QStringLiteral(" is, so they become your friend when you join the session.")};
    // The member's own code gives no sentence, only the own flag, which the caller has to check.
    if (services_.isMine && services_.isMine(payload.hostPin)) co_return BefriendOutcome{true, {}};
    try {
        auto asking = askService(payload, *account);
        // Awaited inside the try block, so that failures of askService() are turned into sentences
        // here.
        co_return co_await asking;
    } catch (const ApiException& failure) {
        if (failure.status == 404) co_return BefriendOutcome{false, QStringLiteral("The host of this session was not found.")};
        co_return BefriendOutcome{false, failure.message};
    } catch (...) {
        debugLine(QStringLiteral("session friend scan: ") + errorText(std::current_exception()));
    }
    // Reached only after a failure that was not an ApiException; the details went to the debug
    // line, and the member gets a general sentence.
    co_return BefriendOutcome{false, QStringLiteral("Could not reach the service to make ") + name +
                                         QStringLiteral(" your friend.")};
}

QCoro::Task<BefriendOutcome> SessionZaveviDcan::askService(SessionPayload payload, DeviceAccount account) {
    const QString name = payload.hostName;
    const QString pin = payload.hostPin;
    const QString nowFriends = name + QStringLiteral(" is your friend now.");
    auto looking = services_.profileByHandle(pin);
    // Looked up first, so existing friends get their own sentence and no request is made.
    if (mutualIn(co_await looking))
        co_return BefriendOutcome{false, QStringLiteral("You and ") + name + QStringLiteral(" are already friends.")};
    auto confirming = services_.confirmMutualByPin(pin);
    if (co_await confirming) co_return BefriendOutcome{false, nowFriends};
    // The service did not report a mutual friendship, so the host's device has to say yes. The
    // proof is made with this account's user id, the one the host should see as the sender.
    auto sending = services_.sendLine(pin, linePrefix + proof(payload.token, account.userId));
    co_await sending;
    // The profile is read again about 1.5, 3.5 and 6 seconds after the line was sent, plus the
    // time the requests take. The first mutual answer ends the wait.
    for (const std::chrono::milliseconds pause : checks) {
        auto waiting = delay(pause);
        co_await waiting;
        auto again = services_.profileByHandle(pin);
        if (mutualIn(co_await again)) {
            // Started without waiting, so the good news is not held back by the list refresh.
            if (services_.refreshFriends) startTask(QStringLiteral("session friend scan"), services_.refreshFriends());
            co_return BefriendOutcome{false, nowFriends};
        }
    }
    co_return BefriendOutcome{false, QStringLiteral("Friend request sent to ") + name +
                                         QStringLiteral(". You are friends as soon as they say yes.")};
}

bool SessionZaveviDcan::take(const ServerMessage& message) {
    // False leaves the message to the other takers. From here on the answer is true, even when the
    // line is ignored, so that a control line is not treated as ordinary chat.
    if (!message.body.startsWith(linePrefix)) return false;
    const QString received = message.body.mid(linePrefix.size()).trimmed();
    const std::optional<DeviceAccount> account = services_.account ? services_.account() : std::nullopt;
    if (!account || account->deviceToken.isEmpty()) return true;
    // The guest is the message's sender, not an id read from its text; the proof is checked
    // against this id.
    const qint64 guest = message.fromUserId;
    if (guest <= 0 || guest == account->userId) return true;
    const SessionController* session = services_.hostedSession ? services_.hostedSession() : nullptr;
    // Only an open session hosted here that has a code can be joined this way; a guest's own
    // session does not count.
    if (!session || session->role() != SessionRole::hub || session->isEnded() || !session->code()) return true;
    const QString token = session->code()->token;
    // The expected proof is computed from the current session's token, so a line made from another
    // session's code does not match.
    if (received != proof(token, guest)) return true;
    const QString answered = token + u':' + QString::number(guest);
    if (answered_.contains(answered)) return true;
    // Noted before the task starts, so a repeated line does not start a second confirmation while
    // the first is running. The key holds the token, so the same guest can be answered again in a
    // session with a new one.
    answered_.insert(answered);
    // Someone the member unfriended earlier does not come back as a friend just by scanning the
    // code.
    if (services_.wasUnfriended && services_.wasUnfriended(guest)) return true;
    startOwnedTask(this, QStringLiteral("session friend scan yes"), [this, guest, answered] { return confirm(guest, answered); });
    return true;
}

QCoro::Task<> SessionZaveviDcan::confirm(qint64 userId, QString answered) {
    // attempt() holds a failure as a value, so the clean-up below can run after it.
    auto confirming = attempt([&]() -> QCoro::Task<> {
        auto asking = guarded(this, services_.confirmMutual(userId));
        co_await asking;
        if (services_.refreshFriends) {
            auto refreshing = guarded(this, services_.refreshFriends());
            co_await refreshing;
        }
        // The label is read after the refresh, when the friends list can already include the new
        // friend.
        const QString label = services_.labelOf ? services_.labelOf(userId) : QString();
        if (services_.showBanner)
            services_.showBanner(label + QStringLiteral(" scanned your session's code and is your friend now."));
    });
    if (const Attempt<> confirmed = co_await confirming; !confirmed) {
        // Forgetting the answer lets a later line from the same guest try again.
        answered_.remove(answered);
        debugLine(QStringLiteral("session friend scan yes: ") + errorText(confirmed.failure()));
    }
}

}  // namespace velto
