#include "chat_advanced/src/calls/call_tries.h"

#include "platform/src/json.h"

#include <QByteArray>
#include <QStringDecoder>
#include <zlib.h>

namespace velto {

namespace {

constexpr int gzipWindow = 15 + 16;  // a 15-bit window with the gzip header
constexpr int memoryLevel = 8;
constexpr int level = 6;
// The most a record may unpack to; a description is a few kilobytes.
constexpr qsizetype maxUnpacked = 4 * 1024 * 1024;

std::optional<QByteArray> gzip(const QByteArray& bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, gzipWindow, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

std::optional<QByteArray> gunzip(const QByteArray& bytes) {
    z_stream stream{};
    if (inflateInit2(&stream, gzipWindow) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) break;
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (out.size() > maxUnpacked) result = Z_MEM_ERROR;
        else if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) result = Z_DATA_ERROR;  // cut short
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

QString CallTries::encode(const Record& record) {
    Json object = Json::object();
    for (const auto& [kind, description] : record) object[kind.toStdString()] = description.toStdString();
    const QByteArray text = json::dump(object);
    if (const auto packed = gzip(text)) return zippedPrefix + QString::fromLatin1(packed->toBase64());
    return plainPrefix + QString::fromUtf8(text);
}

std::optional<CallTries::Record> CallTries::decode(const QString& text) {
    std::optional<QString> jsonText;
    if (text.startsWith(zippedPrefix)) {
        const auto decoded = QByteArray::fromBase64Encoding(text.mid(zippedPrefix.size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        const auto unpacked = gunzip(*decoded);
        if (!unpacked) return std::nullopt;
        jsonText = strictUtf8(*unpacked);
    } else if (text.startsWith(plainPrefix)) {
        jsonText = text.mid(plainPrefix.size());
    }
    if (!jsonText) return std::nullopt;
    const auto value = json::parse(jsonText->toUtf8());
    if (!value || !value->is_object()) return std::nullopt;
    Record record;
    for (const auto& [kind, description] : value->items()) {
        if (description.is_string()) record.emplace_back(QString::fromStdString(kind), json::toText(description));
    }
    return record;
}

QString CallTries::pick(const QString& text, std::optional<QString>& held) {
    const auto record = decode(text);
    if (!record) return text;
    const auto find = [&](const QString& kind) -> const QString* {
        for (const auto& [k, description] : *record)
            if (k == kind) return &description;
        return nullptr;
    };
    const QString* picked = held ? find(*held) : nullptr;
    for (const char* kind : {"all", "stun", "relay"}) {
        if (!picked) picked = find(QString::fromLatin1(kind));
    }
    if (!picked && !record->empty()) picked = &record->front().second;
    if (!picked) return QString();
    if (!held) {
        for (const auto& [kind, description] : *record) {
            if (description == *picked) {
                held = kind;
                break;
            }
        }
    }
    return *picked;
}

QString CallTries::wrap(const QString& description, const std::optional<QString>& held) {
    if (!held) return description;
    return encode(Record{{*held, description}});
}

}  // namespace velto
