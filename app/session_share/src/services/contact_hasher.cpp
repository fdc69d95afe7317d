/*
 * Turns normalised numbers into salted digests and checks the form of digests that others send.
 * The salt crosses between devices as text through encodeSalt and decodeSalt; a hasher built from
 * its bytes then gives the same text for the same number wherever that salt is used. The form
 * check does not tell whether a digest belongs to a number.
 */
#include "session_share/src/services/contact_hasher.h"

#include "e2e/src/velto_e2e.h"
#include "session_share/src/models/base64url.h"

#include <QCryptographicHash>
#include <array>
#include <string_view>
#include <stdexcept>

namespace velto {

QByteArray ContactHasher::newSalt() { return VeltoE2e::randomBytes(saltSize); }

QString ContactHasher::encodeSalt(const QByteArray& salt) { return base64url::encodePadded(salt); }

QByteArray ContactHasher::decodeSalt(const QString& text) {
    auto bytes = base64url::decode(text);
    if (!bytes) throw std::invalid_argument("the salt is not base64url");
    return *bytes;
}

namespace {

// The characters of base64url, by their ASCII code.
constexpr std::array<bool, 128> urlCharacters = [] {
    std::array<bool, 128> is{};
    for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_")) is[std::size_t(c)] = true;
    return is;
}();

}  // namespace

// Every digest of every frame passes here, so it looks at each character once, by table.
bool ContactHasher::looksLikeDigest(const QString& text) {
    if (text.size() != digestLength) return false;
    const char16_t* at = reinterpret_cast<const char16_t*>(text.utf16());
    if (at[digestLength - 2] != u'=' || at[digestLength - 1] != u'=') return false;
    // The size test has to come first: a character such as 'é' (code 233) would index past the 128
    // entries of the table. 16 bytes fill 22 characters of 6 bits, and the two after them are the
    // padding tested above.
    for (qsizetype i = 0; i < digestLength - 2; ++i)
        if (at[i] >= urlCharacters.size() || !urlCharacters[at[i]]) return false;
    return true;
}

QString ContactHasher::digest(const QString& number) const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt_);
    hash.addData(number.toUtf8());
    return base64url::encodePadded(hash.result().first(16));
}

OwnDigests ContactHasher::digestAll(const QStringList& numbers) const {
    OwnDigests digests;
    digests.reserve(numbers.size());
    for (const QString& number : numbers) digests.append({digest(number), number});
    return digests;
}

}  // namespace velto
