#include "session_share/src/models/base64url.h"

namespace velto::base64url {

QString encodePadded(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString encodeUnpadded(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> decode(const QString& text) {
    // Latin-1 would map a character above U+00FF onto one inside the alphabet.
    for (QChar c : text)
        if (c.unicode() > 0x7f) return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

}  // namespace velto::base64url
