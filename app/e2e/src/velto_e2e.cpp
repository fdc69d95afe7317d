#include "e2e/src/velto_e2e.h"

#include "e2e/src/crypto.h"
#include "e2e/src/gives_nothing.h"
#include "e2e/src/imported_keys.h"
#include "e2e/src/integrity_labels.h"
#include "e2e/src/sealed_body.h"
#include "e2e/src/strict_utf8.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"

#include <array>

namespace velto {

const QString VeltoE2e::magic = QStringLiteral("BWE2E1 ");

namespace {

int base64Value(char16_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-' || c == '+') return 62;
    if (c == '_' || c == '/') return 63;
    return -1;
}

ImportedKeys::Shared importSender(const DeviceKeyPair& pair) {
    ImportedKeys::Shared key = ImportedKeys::shared().pair(pair.publicKey(), pair.privateKey());
    if (!key) throw E2eError(QStringLiteral("Not a key pair."));
    return key;
}

// The wrapping key for one device: ECDH of our key with the peer's point, then HKDF.
QByteArray agreeWith(crypto::Agreement& own, const QByteArray& peerPublic, const QByteArray& info,
                     const QByteArray& salt) {
    ImportedKeys::Shared peer = ImportedKeys::shared().publicKey(peerPublic);
    if (!peer) throw E2eError(QStringLiteral("Not a public key."));
    auto secret = own.with(peer.get());
    if (!secret) throw E2eError(QStringLiteral("Not a public key."));
    QByteArray key = crypto::hkdf(*secret, salt, info);
    crypto::wipe(*secret);
    return key;
}

std::optional<QByteArray> bytesMember(const Json& object, std::string_view key) {
    auto text = json::optionalText(object, key);
    if (!text) return std::nullopt;
    return VeltoE2e::unb64(*text);
}

QByteArray keyWrapInfo(const QString& deviceId) { return labels::bytes(labels::keyWrap) + deviceId.toUtf8(); }

std::optional<QByteArray> unlockBody(const Json& body, const QString& deviceId, const DeviceKeyPair& pair,
                                     QString* whyNot) {
    if (json::integer(body, "v") != 1) return e2eGivesNothing("unlock", "not the direct form", whyNot);
    const Json* wrapped = json::member(body, "k");
    const std::string id = deviceId.toStdString();
    auto entry = wrapped && wrapped->is_object() ? bytesMember(*wrapped, id) : std::nullopt;
    if (!entry) return e2eGivesNothing("unlock", "not sealed for this device", whyNot);
    auto ephemeral = bytesMember(body, "e");
    auto nonce = bytesMember(body, "n");
    auto sealed = bytesMember(body, "c");
    ImportedKeys::Shared own = ImportedKeys::shared().pair(pair.publicKey(), pair.privateKey());
    // The throwaway point is new with every text, so it is imported here and not kept.
    crypto::Key peer = ephemeral ? crypto::importPublic(*ephemeral) : nullptr;
    if (!nonce || !sealed || !own || !peer || entry->size() < crypto::nonceSize)
        return e2eGivesNothing("unlock", "members do not fit", whyNot);
    auto secret = crypto::ecdh(own.get(), peer.get());
    if (!secret) return e2eGivesNothing("unlock", "key agreement failed", whyNot);
    const QByteArray info = keyWrapInfo(deviceId);
    QByteArray wrapKey = crypto::hkdf(*secret, *ephemeral, info);
    crypto::wipe(*secret);
    auto messageKey = crypto::gcmOpen(wrapKey, entry->left(crypto::nonceSize), entry->mid(crypto::nonceSize), info);
    crypto::wipe(wrapKey);
    if (!messageKey) return e2eGivesNothing("unlock", "the message key does not open", whyNot);
    auto plaintext = crypto::gcmOpen(*messageKey, *nonce, *sealed, labels::bytes(labels::message));
    crypto::wipe(*messageKey);
    if (!plaintext) return e2eGivesNothing("unlock", "the message does not open", whyNot);
    return plaintext;
}

}  // namespace

QString VeltoE2e::b64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> VeltoE2e::unb64(QStringView text) {
    qsizetype length = text.size();
    while (length > 0 && text.size() - length < 2 && text[length - 1] == u'=') --length;
    if (length < text.size() && text.size() % 4 != 0) return std::nullopt;
    if (length % 4 == 1) return std::nullopt;
    // Written in place: a sealed body can be megabytes, and appending byte by byte is slow.
    QByteArray out(length * 3 / 4, Qt::Uninitialized);
    char* to = out.data();
    quint32 bits = 0;
    int held = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const int value = base64Value(text[i].unicode());
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | quint32(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            *to++ = char((bits >> held) & 0xff);
        }
    }
    out.truncate(to - out.constData());
    return out;
}

QByteArray VeltoE2e::randomBytes(int count) { return crypto::randomBytes(count); }

QByteArray VeltoE2e::agree(const DeviceKeyPair& pair, const QByteArray& peerPublic, const QByteArray& info,
                           const QByteArray& salt) {
    ImportedKeys::Shared own = importSender(pair);
    crypto::Agreement agreement(own.get());
    return agreeWith(agreement, peerPublic, info, salt);
}

QByteArray VeltoE2e::seal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext,
                          const QByteArray& aad) {
    auto sealed = crypto::gcmSeal(key, nonce, plaintext, aad);
    if (!sealed) throw E2eError(QStringLiteral("Not an AES-256 key."));
    return *sealed;
}

std::optional<QByteArray> VeltoE2e::open(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
                                         const QByteArray& aad) {
    return crypto::gcmOpen(key, nonce, sealed, aad);
}

QString VeltoE2e::lock(const QByteArray& plaintext, const PublicKeyMap& devices, const LockSender& sender) {
    if (devices.empty()) throw E2eError(QStringLiteral("No device to lock it for."));
    QByteArray messageKey = randomBytes(crypto::aesKeySize);
    const QByteArray nonce = randomBytes(crypto::nonceSize);
    const QByteArray sealed = seal(messageKey, nonce, plaintext, labels::bytes(labels::message));
    // One throwaway pair per text, whatever the number of devices.
    crypto::Key ephemeral = crypto::generate();
    const QByteArray ephemeralPublic = crypto::publicBytes(ephemeral.get());
    crypto::Agreement agreement(ephemeral.get());
    Json wrapped = Json::object();
    for (const auto& [deviceId, publicKey] : devices) {
        const QByteArray info = keyWrapInfo(deviceId);
        QByteArray wrapKey = agreeWith(agreement, publicKey, info, ephemeralPublic);
        const QByteArray wrapNonce = randomBytes(crypto::nonceSize);
        wrapped[deviceId.toStdString()] = b64(wrapNonce + seal(wrapKey, wrapNonce, messageKey, info)).toStdString();
        crypto::wipe(wrapKey);
    }
    crypto::wipe(messageKey);
    Json object = {{"v", 1}, {"e", b64(ephemeralPublic).toStdString()}, {"n", b64(nonce).toStdString()},
                   {"c", b64(sealed).toStdString()}};
    object["k"] = std::move(wrapped);
    return signedBody(std::move(object), sender);
}

QString VeltoE2e::lockText(const QString& text, const PublicKeyMap& devices, const LockSender& sender) {
    return lock(text.toUtf8(), devices, sender);
}

std::optional<QByteArray> VeltoE2e::unlock(const QString& text, const QString& deviceId, const DeviceKeyPair& pair,
                                           QString* whyNot) {
    try {
        auto body = SealedBody::read(text);
        if (!body) return e2eGivesNothing("unlock", "not a sealed text", whyNot);
        return unlockBody(*body, deviceId, pair, whyNot);
    } catch (const std::exception& error) {
        return e2eGivesNothing("unlock", error.what(), whyNot);
    }
}

std::optional<QString> VeltoE2e::unlockText(const QString& text, const QString& deviceId, const DeviceKeyPair& pair,
                                            QString* whyNot) {
    auto bytes = unlock(text, deviceId, pair, whyNot);
    if (!bytes) return std::nullopt;
    auto decoded = strictUtf8(*bytes);
    if (!decoded) return e2eGivesNothing("unlockText", "not UTF-8", whyNot);
    return decoded;
}

QString VeltoE2e::lockGroup(const QString& text, qint64 groupId, const QString& groupKey, const QString& keyId,
                            const LockSender& sender) {
    auto key = unb64(groupKey);
    if (!key) throw E2eError(QStringLiteral("The group key is not base64."));
    if (key->size() != crypto::aesKeySize) throw E2eError(QStringLiteral("The group key is not an AES-256 key."));
    const QByteArray nonce = randomBytes(crypto::nonceSize);
    const QByteArray sealed = seal(*key, nonce, text.toUtf8(), labels::bytes(labels::group));
    crypto::wipe(*key);
    Json object = {{"v", 2},
                   {"g", groupId},
                   {"s", sender.deviceId.toStdString()},
                   {"i", keyId.toStdString()},
                   {"n", b64(nonce).toStdString()},
                   {"c", b64(sealed).toStdString()}};
    return signedBody(std::move(object), sender);
}

std::optional<QString> VeltoE2e::unlockGroup(const QString& text, const QString& groupKey) {
    try {
        auto body = SealedBody::read(text);
        if (!body) return e2eGivesNothing("unlockGroup", "not a sealed text");
        auto key = unb64(groupKey);
        auto nonce = bytesMember(*body, "n");
        auto sealed = bytesMember(*body, "c");
        if (!key || !nonce || !sealed) return e2eGivesNothing("unlockGroup", "members do not fit");
        auto plaintext = crypto::gcmOpen(*key, *nonce, *sealed, labels::bytes(labels::group));
        crypto::wipe(*key);
        if (!plaintext) return e2eGivesNothing("unlockGroup", "the text does not open");
        auto decoded = strictUtf8(*plaintext);
        if (!decoded) return e2eGivesNothing("unlockGroup", "not UTF-8");
        return decoded;
    } catch (const std::exception& error) {
        return e2eGivesNothing("unlockGroup", error.what());
    }
}

NewGroupKey VeltoE2e::newGroupKey() { return {b64(randomBytes(9)), b64(randomBytes(crypto::aesKeySize))}; }

bool VeltoE2e::isLocked(const QString& text) { return text.startsWith(magic); }

std::set<QString> VeltoE2e::lockedFor(const QString& text) {
    std::set<QString> devices;
    auto body = SealedBody::read(text);
    const Json* wrapped = body ? json::member(*body, "k") : nullptr;
    if (!wrapped || !wrapped->is_object()) return devices;
    for (auto it = wrapped->begin(); it != wrapped->end(); ++it) devices.insert(QString::fromStdString(it.key()));
    return devices;
}

std::optional<ClaimedSender> VeltoE2e::senderOf(const QString& text) {
    auto body = SealedBody::read(text);
    if (!body || !json::optionalText(*body, "sg")) return std::nullopt;
    auto userId = json::integer(*body, "u");
    auto deviceId = json::optionalText(*body, "f");
    if (!userId || !deviceId) return std::nullopt;
    return ClaimedSender{*userId, *deviceId};
}

std::optional<GroupKeyRef> VeltoE2e::groupKeyOf(const QString& text) {
    auto body = SealedBody::read(text);
    if (!body || json::integer(*body, "v") != 2) return std::nullopt;
    auto device = json::optionalText(*body, "s");
    auto groupId = json::integer(*body, "g");
    auto keyId = json::optionalText(*body, "i");
    if (!device || !groupId || !keyId) return std::nullopt;
    return GroupKeyRef{*device, *groupId, *keyId};
}

bool VeltoE2e::verifySender(const QString& text, const QByteArray& publicKey) {
    try {
        auto body = SealedBody::read(text);
        auto signature = body ? bytesMember(*body, "sg") : std::nullopt;
        if (!signature) return false;
        body->erase("sg");
        return verify(labels::bytes(labels::sender) + json::signedForm(*body), *signature, publicKey);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("e2e: verifySender: %1").arg(QLatin1String(error.what())));
        return false;
    }
}

QByteArray VeltoE2e::sign(const QByteArray& data, const DeviceKeyPair& pair) {
    ImportedKeys::Shared key = importSender(pair);
    auto signature = crypto::sign(key.get(), data);
    if (!signature) throw E2eError(QStringLiteral("Cannot sign."));
    return *signature;
}

bool VeltoE2e::verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey) {
    if (signature.size() != crypto::signatureSize) return false;
    crypto::Key key = crypto::importPublic(publicKey);
    return key && crypto::verify(key.get(), data, signature);
}

QString VeltoE2e::safetyNumber(const QByteArray& a, const QByteArray& b) {
    const bool swap = b64(b) < b64(a);
    const QByteArray digest =
        crypto::sha512(labels::bytes(labels::safety) + (swap ? b : a) + (swap ? a : b));
    QStringList groups;
    for (int i = 0; i < 12; ++i) {
        const auto* at = reinterpret_cast<const uchar*>(digest.constData()) + 4 * i;
        const quint32 value = quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | quint32(at[3]);
        groups.append(QStringLiteral("%1").arg(value % 100000, 5, 10, QLatin1Char('0')));
    }
    return groups.join(QLatin1Char(' '));
}

QString VeltoE2e::signedBody(Json object, const LockSender& sender) {
    object["u"] = sender.userId;
    object["f"] = sender.deviceId.toStdString();
    const QByteArray signature = sign(labels::bytes(labels::sender) + json::signedForm(object), sender.pair);
    object["sg"] = b64(signature).toStdString();
    return magic + b64(json::dump(object));
}

}  // namespace velto
