#pragma once
// The relay (TURN) servers the service hands out, shaped for a connection's ICE configuration
// and kept for a while, so that setting up a call does not wait for the service each time.
// Calls whose route is not known to be direct and relay-only restarts ask for them; placing a
// call warms them. The list belongs to the account that fetched it: another account's first
// call fetches its own.
#include "api_client/src/api_client.h"
#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timestamp.h"
#include "webrtc/src/rtc_types.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

// The account the relay servers are asked for.
class CallRelayHost {
public:
    // The signed-in account's device token (empty: none) and user id (0: none).
    virtual QString token() const = 0;
    virtual qint64 account() const = 0;

protected:
    ~CallRelayHost() = default;
};

class CallRelay {
public:
    static inline const QString path = QStringLiteral("/api/calls/relay");
    static constexpr qint64 ttlWhenMissing = 3600;

    // `host` outlives the relay; `api` reaches the service.
    CallRelay(CallRelayHost& host, std::shared_ptr<ApiClient> api);
    static CallRelay& instance();

    // The servers to add to a connection's ICE servers; empty when none are to be used. Never
    // fails; callers that arrive while a fetch runs share it.
    QCoro::Task<std::vector<RtcIceServer>> servers();
    // Starts servers() without waiting for it.
    void warm();

    // The list shaped from the service's "iceServers" value.
    static std::vector<RtcIceServer> parse(const Json& value);
    // How long an answer of `count` servers with time to live `ttl` seconds is kept.
    static std::chrono::seconds holdFor(size_t count, qint64 ttl);

private:
    // The servers fetched, or none after a debug line.
    QCoro::Task<std::vector<RtcIceServer>> fetch(QString token, qint64 account);
    // The service's answer read, and held when it is still for `account`.
    QCoro::Task<std::vector<RtcIceServer>> ask(QString token, qint64 account);

    CallRelayHost& host_;
    std::shared_ptr<ApiClient> api_;
    std::vector<RtcIceServer> servers_;
    Timestamp until_;
    qint64 heldFor_ = 0;  // the account the list was fetched for
    SharedRun<std::vector<RtcIceServer>> running_;
};

}  // namespace velto
