#pragma once
// A guest's side of the service's relay: joins the session of a token and gives a plain link to
// its host. The relay's refusals become the sentences a guest is shown.
#include "session_share/src/services/transport/peer_link.h"
#include "session_share/src/services/transport/relay_channel.h"

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class RelayHostLink;

class RelayGuestSession {
public:
    // The link to the host registered under `token`, or PairingException carrying the relay's
    // refusal or the network's failure. `own` is the token of this device's own relay session,
    // if any; onCrossed hears the relay's word when both devices host.
    static QCoro::Task<std::unique_ptr<RelayHostLink>> connect(QString token, std::function<void(QString)> onCrossed,
                                                               QString own);
    // The guest's sentence for a close code the relay gives, or none.
    static std::optional<QString> sentenceFor(std::optional<int> closeCode);
};

class RelayHostLink : public PeerLink {
    Q_OBJECT
public:
    explicit RelayHostLink(std::shared_ptr<RelayChannel> channel);
    ~RelayHostLink() override;

    bool isOpen() const override { return channel_->isOpen(); }
    void sendText(const QString& text) override;
    QCoro::Task<> close() override;

private:
    void onFrames(const std::vector<Json>& frames);
    void closedBy(std::optional<int> closeCode, std::exception_ptr error = nullptr);

    std::shared_ptr<RelayChannel> channel_;
};

}  // namespace velto
