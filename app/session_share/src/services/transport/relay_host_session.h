#pragma once
// The host's registration on the service's relay under the session token. The relay tells of
// guests joining and leaving; each joining guest is handed over as a plain link (taken with
// takeGuest once guestArrived says one is there), and the frames of each guest go to its link.
// When the relay ends the registration, `lost` says so once with the relay's close code.
#include "session_share/src/services/transport/peer_link.h"
#include "session_share/src/services/transport/relay_channel.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class RelayGuestLink;

class RelayHostSession : public QObject {
    Q_OBJECT
public:
    // Registers the token as host, or PairingException "Could not reach … to host this session
    // over the internet." carrying why.
    static QCoro::Task<std::unique_ptr<RelayHostSession>> start(QString token);
    // Guest links that have not sent their first sealed frame (their hello) yet; more opens
    // are ignored until one of them says it or ends.
    static constexpr qsizetype maxBeforeHello = 32;
    ~RelayHostSession() override;

    bool isOpen() const { return open_; }
    const QString& token() const { return channel_->token(); }
    const QString& key() const { return channel_->key(); }

    // The oldest guest link not taken yet, or null.
    std::unique_ptr<PeerLink> takeGuest();
    bool hasGuest() const { return !arrived_.empty(); }

    void pollNow() { channel_->pollNow(); }
    // Leaves the relay and ends every guest link; `lost` is not said.
    QCoro::Task<> dispose();

signals:
    void guestArrived();
    void lost(std::optional<int> closeCode);

private:
    friend class RelayGuestLink;

    explicit RelayHostSession(std::shared_ptr<RelayChannel> channel);

    void onFrames(const std::vector<Json>& frames);
    void closedBy(std::optional<int> closeCode);
    void shutDown();
    // A frame in its text form, to one guest.
    void sendTo(const QString& peer, const QString& text);
    void forget(const QString& peer, const RelayGuestLink* link);

    std::shared_ptr<RelayChannel> channel_;
    bool open_ = true;
    QMap<QString, QPointer<RelayGuestLink>> links_;
    std::deque<std::unique_ptr<PeerLink>> arrived_;
    QList<QPointer<RelayGuestLink>> beforeHello_;
};

// The host's link to one guest through the relay. Closing it sends nothing to the relay.
class RelayGuestLink : public PeerLink {
    Q_OBJECT
public:
    ~RelayGuestLink() override;

    bool isOpen() const override { return open_ && session_ && session_->isOpen(); }
    void sendText(const QString& text) override;
    QCoro::Task<> close() override;

private:
    friend class RelayHostSession;

    RelayGuestLink(QString peer, RelayHostSession* session);
    // The relay's end of this guest: nothing more arrives.
    void end(std::exception_ptr error = nullptr);

    QString peer_;
    QPointer<RelayHostSession> session_;
    bool open_ = true;
};

}  // namespace velto
