#pragma once
// Key agreement of one session link between a hub and a member device: a fresh pair that
// lives only in memory, and the two directional keys both sides derive from each other's public
// keys and the session key carried in the session code. The session share core uses it.
#include "e2e/src/device_key_pair.h"
#include "e2e/src/session_cipher.h"

#include <QString>

namespace velto {

class SessionHandshake {
public:
    // Throws E2eError when the platform's primitives fail.
    static SessionHandshake start();
    // 32 random bytes, base64url (43 characters).
    static QString newSessionKey();

    // The value the key exchange frame carries (87 characters).
    QString publicKey() const;
    // Throws E2eError "Not a public key." for a peer key that is not base64 or not a P-256 point.
    // An empty session key salts with the session label instead.
    SessionCipher finish(bool isHub, const QString& sessionKey, const QString& peerKeyText) const;

    const DeviceKeyPair& pair() const { return pair_; }

private:
    explicit SessionHandshake(DeviceKeyPair pair) : pair_(std::move(pair)) {}

    DeviceKeyPair pair_;
};

}  // namespace velto
