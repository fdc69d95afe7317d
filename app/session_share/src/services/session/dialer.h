#pragma once
// A guest's way to the host: the routes of one dial (the host's public address, the relay when
// the host is on another network, the local network, the internet address, the relay as the
// last resort), and patient redialing while the host is out of reach.
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session/relay_joiner.h"
#include "session_share/src/services/transport/peer_link.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Dialer {
public:
    static constexpr std::chrono::seconds addressWait{3};
    static constexpr std::chrono::seconds lanWaitBesidePublic{4};
    static constexpr std::chrono::seconds lanWait{12};
    static constexpr std::chrono::seconds patience{120};
    static constexpr std::chrono::seconds redialPause{5};

    using LanAddress = std::function<QCoro::Task<std::optional<QString>>()>;
    using LanConnect =
        std::function<QCoro::Task<std::unique_ptr<PeerLink>>(SessionPayload code, std::chrono::milliseconds timeout)>;

    struct Setup {
        LanAddress lanAddress;
        LanConnect lanConnect;  // GuestSession::connect unless a test dials elsewhere
        std::shared_ptr<RelayJoiner> relay;
        std::function<QString()> ownRelayToken;
        // What the controller shows and tells while dialing.
        std::function<void(QString detail)> showStep;
        std::function<void(QString text)> notice;
        std::function<bool()> isClosed;
    };

    explicit Dialer(Setup setup);

    // Whether this device's LAN address shares the first three octets with `host`; a host that
    // is no dotted IPv4 address counts as the same network.
    QCoro::Task<bool> sameNetworkAs(QString host);
    // A raw link by the first route that works.
    QCoro::Task<std::unique_ptr<PeerLink>> dial(SessionPayload code);
    // Redials for up to two minutes while the host is out of reach.
    QCoro::Task<std::unique_ptr<PeerLink>> dialPatiently(SessionPayload code);

    bool isReconnecting() const { return reconnecting_; }

private:
    void connecting(const SessionPayload& code, const QString& text);
    QCoro::Task<std::unique_ptr<PeerLink>> joinRelay(SessionPayload code);
    bool worthRetry(std::exception_ptr error) const;

    Setup setup_;
    bool reconnecting_ = false;
};

}  // namespace velto
