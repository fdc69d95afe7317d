#include "session_share/src/services/session/relay_joiner.h"

#include "session_share/src/services/transport/relay_guest_session.h"

namespace velto {

QCoro::Task<std::unique_ptr<PeerLink>> ServiceRelayJoiner::join(SessionPayload code,
                                                                std::function<void(QString)> notice,
                                                                QString ownRelayToken) {
    auto joining = RelayGuestSession::connect(code.token, std::move(notice), std::move(ownRelayToken));
    std::unique_ptr<PeerLink> link = co_await joining;
    co_return link;
}

}  // namespace velto
