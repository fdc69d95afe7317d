#include "session_share/src/services/session/relay_joiner.h"

#include "session_share/src/models/pairing_exception.h"

namespace velto {

QCoro::Task<std::unique_ptr<PeerLink>> UnavailableRelayJoiner::join(SessionPayload, std::function<void(QString)>,
                                                                    QString) {
    throw PairingException(notAnswering);
    co_return std::unique_ptr<PeerLink>();
}

}  // namespace velto
