#pragma once
// The links of one session to the other devices: the host's LAN server and relay registration
// with the guests they hand over, the guest's dialer, the sealed link to each seat and the
// pinger that watches them. The controller runs the session over them.
#include "session_share/src/models/session_frame.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session/dialer.h"
#include "session_share/src/services/session/pinger.h"
#include "session_share/src/services/session/relay_hosting.h"
#include "session_share/src/services/session/relay_joiner.h"
#include "session_share/src/services/transport/host_session.h"
#include "session_share/src/services/transport/secure_peer_link.h"

#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

// What the links ask of the session that runs over them: what the relay registration asks,
// for the LAN server's guests too, and more.
class SessionLinksHost : public RelayHostingHost {
public:
    // A guest that failed on its way in.
    virtual void guestFailed(std::exception_ptr error) = 0;
    // A seat stopped answering pings.
    virtual void seatWentQuiet(const QString& seat) = 0;
    virtual void showStep(const QString& detail) = 0;
    virtual void notice(const QString& text) = 0;

protected:
    ~SessionLinksHost() = default;
};

class SessionLinks : private PingedLinks {
public:
    struct Setup {
        Dialer::LanAddress lanAddress;  // must be set
        Dialer::LanConnect lanConnect;
        std::shared_ptr<RelayJoiner> relay;
        RelayHosting::Register relayHost;
    };

    // Work that outlives a call ends quietly when `owner` is gone; `host` outlives this.
    SessionLinks(QObject* owner, SessionLinksHost& host, Setup setup);

    void setOwnRelayToken(const QString& token) { ownRelayToken_ = token; }
    // A code replaced while links to it may still be in progress.
    void retireToken(const QString& token) { retiredTokens_.insert(token); }
    bool isRetired(const QString& token) const { return retiredTokens_.contains(token); }
    bool hasLanHost() const { return lanHost_ != nullptr; }
    bool hasRelayHost() const { return relay_.hasSession(); }
    // The relay registration's token and key while it is alive.
    std::optional<RelayHostingIds> relayHosting() const { return relay_.ids(); }
    bool isReconnecting() const { return dialer_->isReconnecting(); }
    Pinger& pinger() { return pinger_; }

    // Opens the LAN server; its code.
    QCoro::Task<SessionPayload> openLan(QString countryCode, QString name, QString address, QHostAddress bind);
    // Registers on the relay; its guests wait for `contactsLoaded`.
    QCoro::Task<> startRelay(std::shared_ptr<Completion<>> contactsLoaded);
    // Hands over the LAN server's guests, now and as they come.
    void listenForGuests();
    // Closes the servers that opened after the session was left.
    QCoro::Task<> closeLateServers();
    // The app came back to the front: the host makes sure it is still reachable through the relay.
    void reconnectRelay();
    QCoro::Task<std::unique_ptr<PeerLink>> dial(SessionPayload code);

    void add(const QString& seat, std::shared_ptr<SecurePeerLink> link) { links_.insert(seat, std::move(link)); }
    bool holds(const QString& seat, const std::shared_ptr<SecurePeerLink>& link) const {
        return links_.value(seat) == link;
    }
    void remove(const QString& seat) { links_.remove(seat); }
    // Closes a seat's link and stops watching it.
    void drop(const QString& seat);
    // To one seat; a guest reaches every seat through the host.
    void tell(const QString& seat, const SessionFrame& frame);
    void broadcast(const SessionFrame& frame, const QString& except);
    // The host passes on what a guest addressed to others, stamped with the guest's seat; true
    // when it was for another guest alone.
    bool passOn(const SessionFrame& frame, const QString& sender);
    // Closes every link and forgets the relay, for a new session.
    void reset();
    // Says bye on every link, closes them and the servers; may be called again.
    QCoro::Task<> leave();

private:
    QStringList linkedSeats() const override { return links_.keys(); }
    void ping(const QString& seat) override { tell(seat, SessionFrame::Ping{}); }
    void seatWentQuiet(const QString& seat) override { host_.seatWentQuiet(seat); }
    bool isClosed() const override { return host_.isClosed(); }

    QObject* owner_;
    SessionLinksHost& host_;
    Setup setup_;
    std::shared_ptr<Dialer> dialer_;
    Pinger pinger_;
    QString ownRelayToken_;
    std::unique_ptr<HostSession> lanHost_;
    QSet<QString> retiredTokens_;
    QMap<QString, std::shared_ptr<SecurePeerLink>> links_;
    RelayHosting relay_;
};

}  // namespace velto
