/*
 * Runs one side of a session's key agreement: it holds a fresh key pair, gives out the public half
 * as text, and turns the peer's public key into a SessionCipher with one key per direction. Both
 * ends derive matching keys only if they call finish with the same session key and opposite values
 * of isHub.
 */
#include "e2e/src/session_handshake.h"

#include "e2e/src/integrity_labels.h"
#include "e2e/src/velto_e2e.h"

namespace velto {

SessionHandshake SessionHandshake::start() { return SessionHandshake(DeviceKeyPair::generate()); }

QString SessionHandshake::newSessionKey() { return VeltoE2e::b64(VeltoE2e::randomBytes(32)); }

QString SessionHandshake::publicKey() const { return VeltoE2e::b64(pair_.publicKey()); }

SessionCipher SessionHandshake::finish(bool isHub, const QString& sessionKey, const QString& peerKeyText) const {
    auto peer = VeltoE2e::unb64(peerKeyText);
    if (!peer) throw E2eError(QStringLiteral("Not a public key."));
    const QByteArray& memberKey = isHub ? *peer : pair_.publicKey();
    const QByteArray& hubKey = isHub ? pair_.publicKey() : *peer;
    // Both sides name the keys by role, so they build the same text.
    const QByteArray keys = (VeltoE2e::b64(memberKey) + QLatin1Char(' ') + VeltoE2e::b64(hubKey)).toUtf8();
    QByteArray salt = labels::bytes(labels::session);
    // Only an empty session key keeps the label as salt; one that does not decode throws, so a
    // damaged code never falls back to the label.
    if (!sessionKey.isEmpty()) {
        auto decoded = VeltoE2e::unb64(sessionKey);
        if (!decoded) throw E2eError(QStringLiteral("Not a session key."));
        salt = *decoded;
    }
    const QByteArray session = labels::bytes(labels::session);
    QByteArray toHub = VeltoE2e::agree(pair_, *peer, session + labels::bytes(labels::toHub) + keys, salt);
    QByteArray toMember = VeltoE2e::agree(pair_, *peer, session + labels::bytes(labels::toMember) + keys, salt);
    // The outgoing direction's key goes first, so the hub's first key is the member's second and
    // the other way round.
    return isHub ? SessionCipher(std::move(toMember), std::move(toHub))
                 : SessionCipher(std::move(toHub), std::move(toMember));
}

}  // namespace velto
