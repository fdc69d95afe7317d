/*
 * Seals texts for a set of devices or under a group key, opens them again, and supplies the
 * base64, signing and safety number helpers around that. A sealed text is the magic prefix
 * followed by the base64 of a JSON object, which signedBody signs and writes last and
 * SealedBody::read takes apart first. Opening does not check who sent a text: senderOf gives the
 * claim and verifySender tests it against a public key. Labels, salts and associated data must be
 * the same in the sealing and the opening method, or nothing opens.
 */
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
#include <type_traits>
#include <utility>

namespace velto {

const QString VeltoE2e::magic = QStringLiteral("BWE2E1 ");

namespace {

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Has its top bit set, which no six-bit value (0 to 63) has, so several looked-up values can be
// ORed together and tested at once.
constexpr quint8 notBase64 = 0xFF;

// Each Latin-1 character's six bits, in both alphabets; notBase64 for any other.
constexpr std::array<quint8, 256> base64Values = [] {
    std::array<quint8, 256> values{};
    values.fill(notBase64);
    // The alphabet written out above is the URL one, with "-" as 62 and "_" as 63; the two lines
    // below add "+" and "/" for the same values.
    for (int i = 0; i < 64; ++i) values[std::size_t(quint8(base64Alphabet[i]))] = quint8(i);
    values['+'] = 62;
    values['/'] = 63;
    return values;
}();

template <typename Char>
quint32 base64Value(Char c) {
    // A UTF-16 unit can lie beyond the table's 256 entries, so the range is checked before the
    // lookup.
    return std::size_t(c) < base64Values.size() ? base64Values[std::size_t(c)] : notBase64;
}

template <typename Char>
std::optional<QByteArray> fromBase64(const Char* from, qsizetype size) {
    qsizetype length = size;
    while (length > 0 && size - length < 2 && from[length - 1] == Char('=')) --length;
    // At most two "=" were stripped above. Padding may be absent, but where it is present the full
    // length must be a multiple of four: "TWE=" is taken and "TWE==" is not.
    if (length < size && size % 4 != 0) return std::nullopt;
    // A single left-over character holds six bits, too few for a byte.
    if (length % 4 == 1) return std::nullopt;
    // The bits of a last group that fill no whole byte are dropped, as they always were.
    QByteArray out(length * 3 / 4, Qt::Uninitialized);
    // The size above is exact: 43 characters give 43 * 3 / 4 = 32 bytes, 30 from ten whole groups
    // and 2 from the last three characters. The buffer starts uninitialized, so each byte has to
    // be written below.
    char* to = out.data();
    const qsizetype whole = length / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4, to += 3) {
        const quint32 a = base64Value(from[i]), b = base64Value(from[i + 1]), c = base64Value(from[i + 2]),
                      d = base64Value(from[i + 3]);
        // Six-bit values never have the top bit that notBase64 has.
        if ((a | b | c | d) & 0x80) return std::nullopt;
        // "TWFu" has the values 19, 22, 5 and 46, which join to 0x4D616E, the bytes of "Man".
        const quint32 bits = a << 18 | b << 12 | c << 6 | d;
        to[0] = char(bits >> 16);
        to[1] = char((bits >> 8) & 0xff);
        to[2] = char(bits & 0xff);
    }
    if (const qsizetype left = length - whole) {
        // Two or three characters are left here, never one, so reading the second is within
        // bounds. A missing third counts as zero bits.
        const quint32 a = base64Value(from[whole]), b = base64Value(from[whole + 1]),
                      c = left == 3 ? base64Value(from[whole + 2]) : 0;
        if ((a | b | c) & 0x80) return std::nullopt;
        const quint32 bits = a << 18 | b << 12 | c << 6;
        *to++ = char(bits >> 16);
        if (left == 3) *to = char((bits >> 8) & 0xff);
    }
    return out;
}

// Turns a pair that cannot be imported into the E2eError that sealing and signing promise. The
// caller must hold on to the returned handle for as long as it uses the raw pointer from get().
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
    // The raw shared secret is wiped as soon as the wrapping key is derived from it.
    crypto::wipe(*secret);
    return key;
}

std::optional<QByteArray> bytesMember(const Json& object, std::string_view key) {
    auto text = json::optionalText(object, key);
    if (!text) return std::nullopt;
    return VeltoE2e::unb64(*text);
}

// Used both as HKDF info and as associated data of the wrapped key. With the device id in it, an
// entry moved under another device's id does not open.
QByteArray keyWrapInfo(const QString& deviceId) { return labels::bytes(labels::keyWrap) + deviceId.toUtf8(); }

std::optional<QByteArray> unlockBody(const Json& body, const QString& deviceId, const DeviceKeyPair& pair,
                                     QString* whyNot) {
    // A missing or mistyped "v" gives no value, which also differs from 1 and ends here.
    if (json::integer(body, "v") != 1) return e2eGivesNothing("unlock", "not the direct form", whyNot);
    const Json* wrapped = json::member(body, "k");
    const std::string id = deviceId.toStdString();
    // The lookup is by device id alone; whether the pair really belongs to that id shows only when
    // the message key opens.
    auto entry = wrapped && wrapped->is_object() ? bytesMember(*wrapped, id) : std::nullopt;
    if (!entry) return e2eGivesNothing("unlock", "not sealed for this device", whyNot);
    auto ephemeral = bytesMember(body, "e");
    auto nonce = bytesMember(body, "n");
    auto sealed = bytesMember(body, "c");
    ImportedKeys::Shared own = ImportedKeys::shared().pair(pair.publicKey(), pair.privateKey());
    // The throwaway point is new with every text, so it is imported here and not kept.
    crypto::Key peer = ephemeral ? crypto::importPublic(*ephemeral) : nullptr;
    // The entry is a nonce followed by the sealed message key. The length check comes before the
    // split below, so that left() always yields a full nonce.
    if (!nonce || !sealed || !own || !peer || entry->size() < crypto::nonceSize)
        return e2eGivesNothing("unlock", "members do not fit", whyNot);
    auto secret = crypto::ecdh(own.get(), peer.get());
    if (!secret) return e2eGivesNothing("unlock", "key agreement failed", whyNot);
    const QByteArray info = keyWrapInfo(deviceId);
    // The salt is the throwaway public key as sent in "e", the same bytes that lock passes as
    // salt.
    QByteArray wrapKey = crypto::hkdf(*secret, *ephemeral, info);
    crypto::wipe(*secret);
    // Two layers are opened in turn: the wrapping key opens this device's copy of the message key,
    // and that key opens the text shared by all devices.
    auto messageKey = crypto::gcmOpen(wrapKey, entry->left(crypto::nonceSize), entry->mid(crypto::nonceSize), info);
    crypto::wipe(wrapKey);
    if (!messageKey) return e2eGivesNothing("unlock", "the message key does not open", whyNot);
    auto plaintext = crypto::gcmOpen(*messageKey, *nonce, *sealed, labels::bytes(labels::message));
    // Wiped before the result is looked at, so the key is cleared on failure too.
    crypto::wipe(*messageKey);
    if (!plaintext) return e2eGivesNothing("unlock", "the message does not open", whyNot);
    return plaintext;
}

// Both ways work a group of three bytes, four characters, at a time: sealed session frames of
// some hundred kilobytes pass through them many times a second.
template <typename Text>
Text toBase64(const QByteArray& bytes) {
    using Char = std::remove_reference_t<decltype(*std::declval<Text&>().data())>;
    const auto* from = reinterpret_cast<const quint8*>(bytes.constData());
    const qsizetype size = bytes.size();
    const qsizetype whole = size / 3 * 3;
    // Unpadded length: 32 bytes give 10 * 4 + 3 = 43 characters, and a 65-byte public key gives 21
    // * 4 + 3 = 87.
    Text text(size / 3 * 4 + (size % 3 ? size % 3 + 1 : 0), Qt::Uninitialized);
    Char* to = text.data();
    for (qsizetype i = 0; i < whole; i += 3, to += 4) {
        const quint32 bits = quint32(from[i]) << 16 | quint32(from[i + 1]) << 8 | from[i + 2];
        to[0] = Char(base64Alphabet[bits >> 18]);
        to[1] = Char(base64Alphabet[(bits >> 12) & 63]);
        to[2] = Char(base64Alphabet[(bits >> 6) & 63]);
        to[3] = Char(base64Alphabet[bits & 63]);
    }
    // One byte left gives two characters, two bytes give three; the bits that no byte fills are
    // zero.
    if (const qsizetype left = size - whole) {
        const quint32 bits = quint32(from[whole]) << 16 | (left == 2 ? quint32(from[whole + 1]) << 8 : 0);
        *to++ = Char(base64Alphabet[bits >> 18]);
        *to++ = Char(base64Alphabet[(bits >> 12) & 63]);
        if (left == 2) *to = Char(base64Alphabet[(bits >> 6) & 63]);
    }
    return text;
}

}  // namespace

QString VeltoE2e::b64(const QByteArray& bytes) { return toBase64<QString>(bytes); }

QByteArray VeltoE2e::b64Bytes(const QByteArray& bytes) { return toBase64<QByteArray>(bytes); }

std::optional<QByteArray> VeltoE2e::unb64(QStringView text) { return fromBase64(text.utf16(), text.size()); }

std::optional<QByteArray> VeltoE2e::unb64(QByteArrayView text) {
    // Reading the bytes as quint8 lets both overloads share one decoder and keeps values from 128
    // up positive.
    return fromBase64(reinterpret_cast<const quint8*>(text.data()), text.size());
}

QByteArray VeltoE2e::randomBytes(int count) { return crypto::randomBytes(count); }

QByteArray VeltoE2e::agree(const DeviceKeyPair& pair, const QByteArray& peerPublic, const QByteArray& info,
                           const QByteArray& salt) {
    // Held in a local, so the imported key stays alive while the agreement works with its raw
    // pointer.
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

// The plaintext is sealed once under a random message key, and only that key is sealed again for
// each device, so another device adds one short entry in "k" and not another copy of the text. A
// device key that is not a valid point throws, and then no text is made for any device.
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
        // The info differs per device, so even two devices with the same public key get different
        // wrapping keys.
        const QByteArray info = keyWrapInfo(deviceId);
        QByteArray wrapKey = agreeWith(agreement, publicKey, info, ephemeralPublic);
        const QByteArray wrapNonce = randomBytes(crypto::nonceSize);
        // The nonce goes in front of the sealed key, where unlockBody cuts it off again.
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
    // Exceptions from reading or opening end here as none, which keeps the promise that opening
    // never raises.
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
    // unlock has already given its reason, so none is reported a second time.
    if (!bytes) return std::nullopt;
    auto decoded = strictUtf8(*bytes);
    if (!decoded) return e2eGivesNothing("unlockText", "not UTF-8", whyNot);
    return decoded;
}

QString VeltoE2e::lockGroup(const QString& text, qint64 groupId, const QString& groupKey, const QString& keyId,
                            const LockSender& sender) {
    // Both checks come before anything is sealed, so that a malformed key gets a message of its
    // own and not the general one from seal.
    auto key = unb64(groupKey);
    if (!key) throw E2eError(QStringLiteral("The group key is not base64."));
    if (key->size() != crypto::aesKeySize) throw E2eError(QStringLiteral("The group key is not an AES-256 key."));
    const QByteArray nonce = randomBytes(crypto::nonceSize);
    const QByteArray sealed = seal(*key, nonce, text.toUtf8(), labels::bytes(labels::group));
    crypto::wipe(*key);
    // "g", "s" and "i" name the key and not the key's value, so a reader can find the right one
    // through groupKeyOf before calling unlockGroup.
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
        // Done before the outcome is checked, so the decoded key is cleared whether or not the
        // text opened.
        crypto::wipe(*key);
        if (!plaintext) return e2eGivesNothing("unlockGroup", "the text does not open");
        auto decoded = strictUtf8(*plaintext);
        if (!decoded) return e2eGivesNothing("unlockGroup", "not UTF-8");
        return decoded;
    } catch (const std::exception& error) {
        return e2eGivesNothing("unlockGroup", error.what());
    }
}

// The id's 9 bytes make exactly 12 characters with no partial group.
NewGroupKey VeltoE2e::newGroupKey() { return {b64(randomBytes(9)), b64(randomBytes(crypto::aesKeySize))}; }

// Looks at the prefix only; a text that passes may still be damaged and fail to open.
bool VeltoE2e::isLocked(const QString& text) { return text.startsWith(magic); }

std::set<QString> VeltoE2e::lockedFor(const QString& text) {
    std::set<QString> devices;
    auto body = SealedBody::read(text);
    const Json* wrapped = body ? json::member(*body, "k") : nullptr;
    // The group form has no "k" member, so it gives an empty set, as does a text that is not
    // sealed.
    if (!wrapped || !wrapped->is_object()) return devices;
    for (auto it = wrapped->begin(); it != wrapped->end(); ++it) devices.insert(QString::fromStdString(it.key()));
    return devices;
}

std::optional<ClaimedSender> VeltoE2e::senderOf(const QString& text) {
    auto body = SealedBody::read(text);
    // Without a signature there is nothing verifySender could test, so the claim in "u" and "f" is
    // not passed on.
    if (!body || !json::optionalText(*body, "sg")) return std::nullopt;
    auto userId = json::integer(*body, "u");
    auto deviceId = json::optionalText(*body, "f");
    if (!userId || !deviceId) return std::nullopt;
    return ClaimedSender{*userId, *deviceId};
}

std::optional<GroupKeyRef> VeltoE2e::groupKeyOf(const QString& text) {
    auto body = SealedBody::read(text);
    // Only the form written by lockGroup has "v" equal to 2; the direct form gives none here.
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
        // The signature was made before "sg" was added, so it has to come out again before the
        // signed form is rebuilt. All other members stay in, so a change to the claimed user or
        // device fails the check as well.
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
    // A wrong length is turned away before the key is imported. A public key that cannot be
    // imported gives false too, not an exception.
    if (signature.size() != crypto::signatureSize) return false;
    crypto::Key key = crypto::importPublic(publicKey);
    return key && crypto::verify(key.get(), data, signature);
}

QString VeltoE2e::safetyNumber(const QByteArray& a, const QByteArray& b) {
    // The two keys are put in the order of their base64 text, so both sides hash the same bytes
    // whichever key they pass first.
    const bool swap = b64(b) < b64(a);
    const QByteArray digest =
        crypto::sha512(labels::bytes(labels::safety) + (swap ? b : a) + (swap ? a : b));
    QStringList groups;
    // Twelve groups of four bytes use the first 48 of the digest's 64 bytes.
    for (int i = 0; i < 12; ++i) {
        const auto* at = reinterpret_cast<const uchar*>(digest.constData()) + 4 * i;
        const quint32 value = quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | quint32(at[3]);
        // Keeps the last five decimal digits and fills up with zeros: 100042 becomes "00042", so
        // all groups have the same width.
        groups.append(QStringLiteral("%1").arg(value % 100000, 5, 10, QLatin1Char('0')));
    }
    return groups.join(QLatin1Char(' '));
}

// The order matters: "u" and "f" go in before signing so that the signature covers the claimed
// sender, and "sg" after it because a signature cannot cover itself. The signature is over
// json::signedForm, not the dumped text, and verifySender rebuilds that same form.
QString VeltoE2e::signedBody(Json object, const LockSender& sender) {
    object["u"] = sender.userId;
    object["f"] = sender.deviceId.toStdString();
    const QByteArray signature = sign(labels::bytes(labels::sender) + json::signedForm(object), sender.pair);
    object["sg"] = b64(signature).toStdString();
    return magic + b64(json::dump(object));
}

}  // namespace velto
