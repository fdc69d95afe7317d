#pragma once
// One P-256 key pair: a device's key (for key agreement and signing alike), the account's
// identity, or a throwaway pair of one sealed text or one session link. The device key manager
// stores pairs in their 131-character text form.
#include "platform/src/json.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace velto {

class DeviceKeyPair {
public:
    DeviceKeyPair() = default;
    DeviceKeyPair(QByteArray publicKey, QByteArray privateKey)
        : publicKey_(std::move(publicKey)), privateKey_(std::move(privateKey)) {}

    // Throws E2eError when the platform's primitives fail.
    static DeviceKeyPair generate();
    // None unless the text is two base64 halves joined by one "."; lengths are checked only
    // when a primitive imports the pair.
    static std::optional<DeviceKeyPair> decode(const QString& text);
    static std::optional<QByteArray> publicKeyFrom(const QString& text);

    // 65 bytes: 4, x, y.
    const QByteArray& publicKey() const { return publicKey_; }
    // The 32-byte scalar.
    const QByteArray& privateKey() const { return privateKey_; }

    QString encode() const;
    // The JSON Web Key form {"kty","crv","x","y","d"}.
    Json jwk() const;
    bool samePair(const DeviceKeyPair& other) const;

private:
    QByteArray publicKey_;
    QByteArray privateKey_;
};

}  // namespace velto
