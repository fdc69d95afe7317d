#include "api_client/src/multipart_body.h"

#include "api_client/src/device_id.h"

#include <cstring>

namespace velto {

namespace {

// Quotes and line breaks would end the header value early.
QByteArray quoted(const QString& value) {
    QByteArray text = value.toUtf8();
    text.replace("\r\n", "%0D%0A").replace('\r', "%0D").replace('\n', "%0A").replace('"', "%22");
    return '"' + text + '"';
}

}  // namespace

MultipartBody::MultipartBody() : boundary_(QStringLiteral("velto-") + DeviceId::generate() + DeviceId::generate()) {}

void MultipartBody::appendText(const QByteArray& text) {
    if (!parts_.empty() && !parts_.back().isFile) parts_.back().bytes += text;
    else parts_.push_back(Segment{text, false, {}, 0});
}

void MultipartBody::addField(const QString& name, const QString& value) {
    appendText("--" + boundary_.toLatin1() + "\r\nContent-Disposition: form-data; name=" + quoted(name) +
               "\r\n\r\n" + value.toUtf8() + "\r\n");
}

void MultipartBody::addFile(const QString& name, const QString& fileName, QByteArray bytes,
                            const QString& contentType, Progress onProgress) {
    appendText("--" + boundary_.toLatin1() + "\r\nContent-Disposition: form-data; name=" + quoted(name) +
               "; filename=" + quoted(fileName) + "\r\nContent-Type: " + contentType.toLatin1() +
               "\r\nContent-Length: " + QByteArray::number(bytes.size()) + "\r\n\r\n");
    parts_.push_back(Segment{std::move(bytes), true, std::move(onProgress), 0});
    appendText("\r\n");
}

QString MultipartBody::contentType() const { return QStringLiteral("multipart/form-data; boundary=") + boundary_; }

std::vector<MultipartBody::Segment> MultipartBody::segments() const {
    std::vector<Segment> all = parts_;
    all.push_back(Segment{"--" + boundary_.toLatin1() + "--\r\n", false, {}, 0});
    return all;
}

bool MultipartBody::open(OpenMode mode) {
    if (mode != ReadOnly) return false;
    ready_ = segments();
    return QIODevice::open(mode);
}

qint64 MultipartBody::size() const {
    qint64 total = 0;
    for (const Segment& segment : isOpen() ? ready_ : segments()) total += segment.bytes.size();
    return total;
}

qint64 MultipartBody::readData(char* data, qint64 maxSize) {
    qint64 start = 0;
    const qint64 at = pos();
    for (Segment& segment : ready_) {
        const qint64 length = segment.bytes.size();
        if (at >= start + length) {
            start += length;
            continue;
        }
        const qint64 offset = at - start;
        qint64 count = std::min(maxSize, length - offset);
        if (segment.isFile) {
            // Never past the end of the current slice, so each slice is taken on its own.
            const qint64 sliceEnd = std::min(length, (offset / kSliceSize + 1) * kSliceSize);
            count = std::min(count, sliceEnd - offset);
        }
        std::memcpy(data, segment.bytes.constData() + offset, size_t(count));
        const qint64 end = offset + count;
        if (segment.isFile && segment.onProgress && (end % kSliceSize == 0 || end == length) &&
            end > segment.reported) {
            segment.reported = end;
            segment.onProgress(end, length);
        }
        return count;
    }
    return 0;  // the end
}

qint64 MultipartBody::writeData(const char*, qint64) { return -1; }

}  // namespace velto
