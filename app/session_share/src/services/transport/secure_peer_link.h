#pragma once
// Seals a plain link. Each side sends one key exchange frame in the clear (the member first,
// the hub answers), both derive the link's pair of keys, and from then on every frame travels
// sealed inside a "sealed" frame. Frames are opened strictly in arrival order, so the receive
// counter matches the sender's; a frame that does not open ends the link. The link runs of a
// session only ever talk to the sealed link.
#include "e2e/src/session_cipher.h"
#include "e2e/src/session_handshake.h"
#include "session_share/src/services/transport/peer_link.h"
#include "toolkit_core/src/tasks.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

class SecurePeerLink : public PeerLink {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds firstFrameWait{30};
    static inline const QString encryptedReason = QStringLiteral("this session is encrypted: update Velto to join it");

    // The hub's side of a link a guest opened; the session key is the code's "e", or "".
    // Fails with PairingException; the plain link is then closed.
    static QCoro::Task<std::unique_ptr<SecurePeerLink>> asHub(std::unique_ptr<PeerLink> link, QString sessionKey);
    // The member's side: it speaks first.
    static QCoro::Task<std::unique_ptr<SecurePeerLink>> asMember(std::unique_ptr<PeerLink> link, QString sessionKey);

    ~SecurePeerLink() override;

    bool isOpen() const override;
    // Sealed at once, so the send counter follows the order of the calls. Dropped before the
    // handshake finished and after close.
    void send(const WireMessage& frame) override;
    // The same for a frame already in its text, sealed as it is.
    void sendText(const QString& text) override;
    // The same for a frame already in its UTF-8 text (WireMessage::encodeUtf8), as a frame that
    // goes to many links is written once and sealed for each.
    void sendEncoded(const QByteArray& text);
    // Every frame sent before it has been handed to the plain link; then the plain link closes.
    QCoro::Task<> close() override;

private:
    explicit SecurePeerLink(std::unique_ptr<PeerLink> plain);

    void arrive(WireMessage& frame);
    void plainFailed(std::exception_ptr error);
    void plainEnded();
    void failFirst(std::exception_ptr error);
    QCoro::Task<WireMessage> firstFrame(QString timeoutText);
    static SessionCipher finish(const SessionHandshake& handshake, const WireMessage& frame, bool isHub,
                                const QString& sessionKey);
    void start(SessionCipher cipher);
    void open(const WireMessage& frame);
    void abandon();

    std::unique_ptr<PeerLink> plain_;
    Completion<WireMessage> first_;
    std::vector<WireMessage> pending_;  // arrived after the first frame, before the cipher
    std::optional<SessionCipher> cipher_;
    bool failed_ = false;
    bool closed_ = false;
    bool destroying_ = false;
};

}  // namespace velto
