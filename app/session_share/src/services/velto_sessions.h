#pragma once
// The one session of this device, hosted here or joined as a guest: makes controllers, swaps the
// current one and closes the one it replaces, hands the session's notices to the banner and keeps
// the code a guest joined with so that it can be offered again. The session pages and chips read
// it and listen to it; everything that must reach the screens goes through its hook slots.
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session/session_controller.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class AppLifecycle;
class ConnectHistory;
class SessionInvites;
struct ServerMessage;

class VeltoSessions : public Listenable {
    Q_OBJECT
public:
    static inline const QString ownNameFallback = QStringLiteral("This phone");

    struct BannerAction {
        QString label;
        std::function<void()> run;
    };

    // A yes-or-no question with the QR-code icon.
    struct Question {
        QString title;
        QString words;
        QString confirmLabel;
        QString cancelLabel;
    };

    struct Hooks {
        // Switches the home screen to the Connect tab; set while the home screen is up.
        std::function<void()> openTab;
        // Joins the session a text stands for, as the session flows do.
        std::function<void(const QString& text)> joinFrom;
        // The in-app banner on the root page; false when no page is mounted (nothing shown).
        std::function<bool(const QString& text, std::optional<BannerAction> action)> showBanner;
        // Asks on the root page; false when no page is mounted.
        std::function<QCoro::Task<bool>(Question question)> confirm;
        // The session alerts follow a session from its take to its close.
        std::function<void(SessionController& session)> watchAlerts;
        std::function<void(SessionController& session)> forgetAlerts;
        // The contacts of the newest backup in the member's account, merged into a session's own.
        std::function<QCoro::Task<QList<ContactEntry>>()> accountContacts;
        VELTO_HOOK_FIELDS(openTab, joinFrom, showBanner, confirm, watchAlerts, forgetAlerts, accountContacts)
    };
    static inline Hooks hooks;

    // What make() builds a controller from; instance() fills it from the app's services.
    struct Setup {
        std::function<SessionControllerSetup()> controllerSetup{};
        std::function<QString()> hostPin{};
        std::function<ConnectHistory*()> history{};
        AppLifecycle* lifecycle = nullptr;
        // Sends a hosted session's code to the friends who joined it.
        SessionInvites* invites = nullptr;
        std::function<qint64()> ownUserId{};
        // The chat's name for a member.
        std::function<QString(qint64 userId)> chatName{};
    };

    explicit VeltoSessions(Setup setup, QObject* parent = nullptr);
    ~VeltoSessions() override;
    static VeltoSessions& instance();
    // The member's display name, or "This phone" without one.
    static QString myName();
    // The device id this device gives in a hello: the install's own, so that a host gives a
    // device that restarted its seat back and the people met keep one record for it.
    static QString deviceId();

    // Once: the relay comes back when the app returns to the front, ended friendships end for
    // the people met in sessions, and the chat's session lines find their takers.
    void install();
    // A friend scanned this member's profile code: true when the line was one of those.
    bool takeProfileScan(const ServerMessage& message);

    // A new controller, owned by the holder, not yet current.
    SessionController* make();
    // Makes the controller current (the holder owns it from now on) and closes the earlier one.
    void take(SessionController* controller, const QString& code = {});
    // Closes and forgets the current session and the held guest code.
    void end();
    // Forgets a guest session that has ended, keeping its code for a rejoin.
    void dropEnded();

    SessionController* current() const { return current_; }
    const QString& heldGuestCode() const { return heldGuestCode_; }
    bool isCurrent(const SessionPayload& payload) const;
    bool started() const;
    bool guestLive() const;
    bool hostingOpen() const;
    bool hosting() const;
    int showingCount() const { return showingCount_; }
    // A session page tells whether it is on screen.
    void screenShowing(const QObject* page, bool showing);

private:
    void close(SessionController* controller);
    void currentChanged();
    void inviteJoiners();
    QCoro::Task<> askToJoin(qint64 userId, QString code);

    Setup setup_;
    QPointer<SessionController> current_;
    QString heldGuestCode_;
    bool startedFlag_ = false;
    QSet<const QObject*> showing_;
    int showingCount_ = 0;
    bool installed_ = false;
};

}  // namespace velto
