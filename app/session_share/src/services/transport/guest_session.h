#pragma once
// The guest's side of the local transport: dials the host written in a session code.
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/transport/web_socket_peer_link.h"

#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class GuestSession {
public:
    static constexpr std::chrono::seconds defaultTimeout{12};

    // A plain link to the code's host, or PairingException "Could not reach …" carrying why.
    // Test runs dial loopback addresses only.
    static QCoro::Task<std::unique_ptr<WebSocketPeerLink>> connect(
        SessionPayload payload, std::chrono::milliseconds timeout = defaultTimeout);
};

}  // namespace velto
