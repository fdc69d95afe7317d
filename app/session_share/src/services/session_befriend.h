#pragma once
// Becoming the friend of a session's host by its code. The guest asks the service; when the
// service cannot make the friendship yet, the guest sends the host a proof that it saw the code
// (a "BWSFR1 " control line), and the host's taker checks the proof against its open session and
// confirms. The profile-scan line ("BWPQR1 ") tells a friend that their profile code, not a
// session's, was scanned.
#include "account/src/services/device_account.h"
#include "platform/src/json.h"
#include "session_share/src/models/session_payload.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class SessionController;
struct ServerMessage;

namespace ProfileScanSignal {

inline const QString prefix = QStringLiteral("BWPQR1 ");
inline const QString sentence = QStringLiteral(
    "Your friend scanned your profile QR code to start a sharing session with you. Open Velto One's Ve Vudari tab at "
    "the bottom and start a session, then let them scan that code.");

// The line, with the scanning member's session code on a line of its own when there is one.
QString encode(const std::optional<QString>& code);
bool isSignal(const QString& text);

}  // namespace ProfileScanSignal

struct BefriendOutcome {
    bool own = false;  // the code is this member's own session
    QString said;      // the sentence to show; empty when own

    bool operator==(const BefriendOutcome&) const = default;
};

class SessionZaveviDcan : public QObject {
    Q_OBJECT
public:
    static inline const QString linePrefix = QStringLiteral("BWSFR1 ");
    // The guest looks for the host's confirmation after each of these pauses.
    static constexpr std::chrono::milliseconds checks[] = {std::chrono::milliseconds(1500),
                                                           std::chrono::milliseconds(2000),
                                                           std::chrono::milliseconds(2500)};

    // What both sides reach; instance() fills it from the account, the friends list, the chat
    // and the session holder.
    struct Services {
        std::function<std::optional<DeviceAccount>()> account{};
        std::function<bool(const QString& pin)> isMine{};
        std::function<QCoro::Task<Json>(QString pin)> profileByHandle{};
        std::function<QCoro::Task<bool>(QString pin)> confirmMutualByPin{};
        std::function<QCoro::Task<bool>(qint64 userId)> confirmMutual{};
        // Refreshes the friends list and waits for it.
        std::function<QCoro::Task<>()> refreshFriends{};
        // Posts a control line to a public PIN.
        std::function<QCoro::Task<>(QString pin, QString body)> sendLine{};
        std::function<QString(qint64 userId)> labelOf{};
        // Whether the member unfriended that person earlier in a session.
        std::function<bool(qint64 userId)> wasUnfriended{};
        // The session hosted here that is open, or none.
        std::function<const SessionController*()> hostedSession{};
        std::function<bool(const QString& text)> showBanner{};
    };

    explicit SessionZaveviDcan(Services services, QObject* parent = nullptr);
    static SessionZaveviDcan& instance();

    // Once: the host's taker joins the chat engine's takers of lines from other members.
    void install();

    // Never fails: every outcome is a sentence.
    QCoro::Task<BefriendOutcome> befriendHost(SessionPayload payload);
    static QString proof(const QString& token, qint64 userId);
    // The host's taker: true when the line is a host-befriending line (taken, acted on or not).
    bool take(const ServerMessage& message);

private:
    QCoro::Task<BefriendOutcome> askService(SessionPayload payload, DeviceAccount account);
    QCoro::Task<> confirm(qint64 userId, QString answered);

    Services services_;
    QSet<QString> answered_;  // token ":" guest user id
    bool installed_ = false;
};

}  // namespace velto
