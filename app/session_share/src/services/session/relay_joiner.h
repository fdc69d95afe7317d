#pragma once
// How a guest joins a session through the service's relay. The relay transport supplies the
// real one; until the service offers it, UnavailableRelayJoiner says the service isn't answering.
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

class UnavailableRelayJoiner : public RelayJoiner {
public:
    static inline const QString notAnswering = QStringLiteral("The service isn't answering.");

    QCoro::Task<std::unique_ptr<PeerLink>> join(SessionPayload code, std::function<void(QString)> notice,
                                                QString ownRelayToken) override;
};

}  // namespace velto
