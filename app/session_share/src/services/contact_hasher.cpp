#include "session_share/src/services/contact_hasher.h"

#include "e2e/src/velto_e2e.h"
#include "session_share/src/models/base64url.h"

#include <QCryptographicHash>
#include <stdexcept>

namespace velto {

QByteArray ContactHasher::newSalt() { return VeltoE2e::randomBytes(saltSize); }

QString ContactHasher::encodeSalt(const QByteArray& salt) { return base64url::encodePadded(salt); }

QByteArray ContactHasher::decodeSalt(const QString& text) {
    auto bytes = base64url::decode(text);
    if (!bytes) throw std::invalid_argument("the salt is not base64url");
    return *bytes;
}

bool ContactHasher::looksLikeDigest(const QString& text) {
    if (text.size() != digestLength || !text.endsWith(QStringLiteral("=="))) return false;
    for (qsizetype i = 0; i < digestLength - 2; ++i) {
        const QChar c = text[i];
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                        c == u'-' || c == u'_';
        if (!ok) return false;
    }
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
