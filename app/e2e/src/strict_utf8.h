#pragma once
// Bytes to text for opened plaintexts: malformed UTF-8 is a failure, never replaced, and a
// leading byte-order mark stays part of the text.
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <optional>

namespace velto {

inline std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace velto
