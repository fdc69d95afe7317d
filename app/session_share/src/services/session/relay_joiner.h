#pragma once
// How a guest joins a session through the service's relay. ServiceRelayJoiner joins the real
// relay; tests dial elsewhere with joiners of their own.
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/transport/peer_link.h"

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class RelayJoiner {
public:
    virtual ~RelayJoiner() = default;
    // A plain link to the host registered under the code's token. Fails with RelayRefusal (or
    // a PairingException carrying one) when the service turns the join down; `notice` tells
    // the member of events along the way.
    virtual QCoro::Task<std::unique_ptr<PeerLink>> join(SessionPayload code, std::function<void(QString)> notice,
                                                        QString ownRelayToken) = 0;
};

class ServiceRelayJoiner : public RelayJoiner {
public:
    QCoro::Task<std::unique_ptr<PeerLink>> join(SessionPayload code, std::function<void(QString)> notice,
                                                QString ownRelayToken) override;
};

}  // namespace velto
