#pragma once
// The host controller's side of the relay: the registration under the session's token, the
// guests it hands over (who wait for the host's contacts), and registering again with growing
// pauses when the registration is lost. A token the relay no longer accepts gives the session
// a new code. The controller owns one and reads the registration's ids from it.
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/transport/relay_host_session.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct RelayHostingIds {
    QString token;
    QString key;
};

// What the relay registration asks of the session it hosts.
class RelayHostingHost {
public:
    virtual bool isClosed() const = 0;
    virtual bool isHub() const = 0;
    virtual std::optional<SessionPayload> sessionCode() const = 0;
    // The current code becomes this one, and the screens are told.
    virtual void showCode(SessionPayload code) = 0;
    virtual void takeNewCode() = 0;
    // Runs a guest link the registration handed over.
    virtual void acceptGuest(std::unique_ptr<PeerLink> link) = 0;

protected:
    ~RelayHostingHost() = default;
};

class RelayHosting : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds shortPause{5};
    static constexpr std::chrono::seconds longPause{15};
    // How long an outage is retried at the short pause.
    static constexpr std::chrono::seconds shortPauseFor{60};
    // How long a token held by another registration is tried again before the code changes.
    static constexpr std::chrono::seconds heldTokenPatience{45};

    using Register = std::function<QCoro::Task<std::unique_ptr<RelayHostSession>>(QString token)>;

    // `host` outlives this.
    RelayHosting(RelayHostingHost& host, Register registerToken, QObject* parent = nullptr);
    ~RelayHosting() override;

    // The first registration; ends when its attempt has.
    QCoro::Task<> start(std::shared_ptr<Completion<>> contactsLoaded);
    // Polls the live registration at once, or registers again at once when there is none.
    void reconnect();
    // The registration's ids while it is alive.
    std::optional<RelayHostingIds> ids() const;
    bool hasSession() const { return session_ != nullptr; }
    bool isRetrying() const { return retry_.isActive(); }
    // Cancels the retry plan and forgets the outage and refusal times.
    void reset();
    // Cancels the retry plan and gives up the registration, for the caller to leave.
    std::unique_ptr<RelayHostSession> takeSession();

private:
    void attach(std::unique_ptr<RelayHostSession> session);
    void takeGuests(RelayHostSession* session);
    QCoro::Task<> admit(std::unique_ptr<PeerLink> link);
    void lost(RelayHostSession* session, std::optional<int> closeCode);
    void scheduleRetry(bool now = false);
    QCoro::Task<> registerAgain();
    void refused(int closeCode);
    bool hosting() const { return !host_.isClosed() && host_.isHub(); }

    RelayHostingHost& host_;
    Register registerToken_;
    std::unique_ptr<RelayHostSession> session_;
    Timer retry_;
    bool registering_ = false;
    std::optional<Timestamp> firstLoss_;
    std::optional<Timestamp> firstRefusal_;
    std::shared_ptr<Completion<>> contactsLoaded_;
};

}  // namespace velto
