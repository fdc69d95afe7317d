#pragma once
// The steps by which a member starts, joins, leaves and ends a session, invites a chat partner,
// befriends a host from a scanned code and answers a friend's scanned profile code, with the
// questions asked on the way. Each takes the page that started it and stops quietly once that
// page is gone; every outcome reaches the member as a banner or a dialog. They act through the
// session holder: a new controller becomes current only after every question was answered.
#include "account/src/services/device_account.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session_befriend.h"
#include "session_share/src/ui/session_questions.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class VeltoSessions;

// The two answers to the question before a session starts.
struct SessionChoices {
    bool remember = false;
    bool shareNames = false;

    bool operator==(const SessionChoices&) const = default;
};

// What the flows reach besides the dialogs; sessionFlowServices() starts with the app's
// services, and a test puts its own in place.
struct SessionFlowServices {
    std::function<VeltoSessions&()> sessions;
    // The whole code a text stands for (a ShortLinkException when the service says no).
    std::function<QCoro::Task<std::optional<QString>>(QString text)> codeFor;
    // The relay's answer to a host that opens another host's code: the sentence when this
    // device is to stay host.
    std::function<QCoro::Task<std::optional<QString>>(QString ownKey, QString ownToken, QString theirToken)> meet;
    // Sends the invitation with the default lead and refreshes the chats.
    std::function<QCoro::Task<>(qint64 userId, QString code)> invite;
    std::function<QCoro::Task<BefriendOutcome>(SessionPayload payload)> befriendHost;
    std::function<std::optional<DeviceAccount>()> account;
    // The member's public PINs: whether any is known, a reload, and whether a PIN is one of them.
    std::function<bool()> pinsKnown;
    std::function<QCoro::Task<>()> refreshPins;
    std::function<bool(const QString& pin)> isOwnPin;
    // The loaded profile's public nickname ("" for none), or none while it is not loaded.
    std::function<std::optional<QString>()> nickname;
    std::function<QCoro::Task<>()> refreshProfile;
    std::function<QCoro::Task<>(QString name)> setNickname;
    // Posts a control line to a public PIN through the chat service.
    std::function<QCoro::Task<>(QString pin, QString body)> sendLine;
    // The user id of the friend whose public PIN this is, 0 for none.
    std::function<qint64(const QString& pin)> friendWithPin;
    // Seals a control line for a member's devices and posts it to their user id; false, with
    // nothing sent, when their devices cannot be sealed for.
    std::function<QCoro::Task<bool>(qint64 userId, QString body)> sendSealedLine;
};
SessionFlowServices& sessionFlowServices();

namespace session_flows {
inline const QString notACode = QStringLiteral("That is not a sharing session's code or link.");
inline const QString notOpened = QStringLiteral("Your sharing session did not open. Try again.");
inline const QString invited =
    QStringLiteral("Invited to Ve Vudari. When they join, you both see the contacts you have ve vudari.");
inline const QString inviteFailed = QStringLiteral("The invitation did not go. ");
inline const QString ended = QStringLiteral("The sharing session has ended.");
inline const QString cardLabel = QStringLiteral("Click to join sharing session");
inline const QString left = QStringLiteral(
    "You left the sharing session. You can always rejoin: go to your chats and tap its \"Click to join sharing "
    "session\".");
inline const QString ownSession = QStringLiteral("That is your own sharing session.");
inline const QString profileScannedSignedOut = QStringLiteral(
    "That is their profile's QR code, not a session's. We have told them to open Velto One's Ve Vudari tab and start "
    "a session: show them how, then scan that code.");
inline const QString profileScanned =
    QStringLiteral("That is their profile's QR code: their phone is asking them to join your sharing session.");
inline const QString nameNotSaved = QStringLiteral("Your name was not saved. ");
// A new session is waited for in these steps until it has a code.
inline constexpr std::chrono::milliseconds codeStep{250};
inline constexpr int codeSteps = 20;
}  // namespace session_flows

QCoro::Task<> joinSessionFrom(QWidget* context, QString text);
// `open` switches to the Connect tab.
QCoro::Task<> startHostingSession(QWidget* context, bool open = true);
QCoro::Task<> inviteChatToSession(QWidget* context, qint64 userId);
// None when cancelled or dismissed; the answers are kept for next time.
QCoro::Task<std::optional<SessionChoices>> askRememberConnections(QWidget* context, bool hosting);
// False when the member has no public name and gave none (or it was not saved).
QCoro::Task<bool> ensureSessionName(QWidget* context);
// True when nothing hosted is in the way any more.
QCoro::Task<bool> askAboutHostedSession(QWidget* context);
QCoro::Task<bool> confirmEndHosting(QWidget* context);
QCoro::Task<> exitSession(QWidget* context);
QCoro::Task<bool> confirmLeaveSession(QWidget* context);
QCoro::Task<> befriendFromSessionCode(QWidget* context, QString text);
QCoro::Task<> profileCodeScanned(QWidget* context, QString pin);

}  // namespace velto
