#pragma once
// base64url as the session code and its salts write it: with or without the "=" padding, and
// a strict reader for which any character outside the alphabet is a failure.
#include <QByteArray>
#include <QString>
#include <optional>

namespace velto::base64url {

QString encodePadded(const QByteArray& bytes);
QString encodeUnpadded(const QByteArray& bytes);
// None for a character outside the URL alphabet or a length no encoding has.
std::optional<QByteArray> decode(const QString& text);

}  // namespace velto::base64url
