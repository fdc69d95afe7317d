/*
 * Makes key pairs and turns them into text, back again, and into a JSON Web Key. encode() and
 * decode() share one base64 form, so a change to either has to be matched in the other.
 */
#include "e2e/src/device_key_pair.h"

#include "e2e/src/crypto.h"
#include "e2e/src/velto_e2e.h"

namespace velto {

DeviceKeyPair DeviceKeyPair::generate() {
    crypto::Key key = crypto::generate();
    DeviceKeyPair pair(crypto::publicBytes(key.get()), crypto::privateBytes(key.get()));
    if (pair.publicKey_.isEmpty() || pair.privateKey_.isEmpty()) throw E2eError(QStringLiteral("Cannot make a key pair."));
    return pair;
}

std::optional<DeviceKeyPair> DeviceKeyPair::decode(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char('.'));
    // Text without a dot gives one piece and "a.b.c" gives three; both read as none.
    if (pieces.size() != 2) return std::nullopt;
    auto publicKey = VeltoE2e::unb64(pieces[0]);
    auto privateKey = VeltoE2e::unb64(pieces[1]);
    if (!publicKey || !privateKey) return std::nullopt;
    return DeviceKeyPair(std::move(*publicKey), std::move(*privateKey));
}

std::optional<QByteArray> DeviceKeyPair::publicKeyFrom(const QString& text) { return VeltoE2e::unb64(text); }

QString DeviceKeyPair::encode() const {
    return VeltoE2e::b64(publicKey_) + QLatin1Char('.') + VeltoE2e::b64(privateKey_);
}

Json DeviceKeyPair::jwk() const {
    // Byte 0 of the public key is the marker 4, so x is bytes 1 to 32 and y is bytes 33 to 64.
    return Json{{"kty", "EC"},
                {"crv", "P-256"},
                {"x", VeltoE2e::b64(publicKey_.mid(1, 32)).toStdString()},
                {"y", VeltoE2e::b64(publicKey_.mid(33, 32)).toStdString()},
                {"d", VeltoE2e::b64(privateKey_).toStdString()}};
}

bool DeviceKeyPair::samePair(const DeviceKeyPair& other) const {
    // The public halves alone decide.
    return crypto::sameBytes(publicKey_, other.publicKey_);
}

}  // namespace velto
