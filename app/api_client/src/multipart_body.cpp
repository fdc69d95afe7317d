#include "api_client/src/multipart_body.h"

#include "api_client/src/device_id.h"

#include <QFile>
#include <QFileInfo>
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
    else parts_.push_back(Segment{text, false, {}, 0, {}, 0, {}, {}, {}});
}

void MultipartBody::addField(const QString& name, const QString& value) {
    appendText("--" + boundary_.toLatin1() + "\r\nContent-Disposition: form-data; name=" + quoted(name) +
               "\r\n\r\n" + value.toUtf8() + "\r\n");
}

void MultipartBody::addFile(const QString& name, const QString& fileName, UploadFile file,
                            const QString& contentType, Progress onProgress) {
    appendText("--" + boundary_.toLatin1() + "\r\nContent-Disposition: form-data; name=" + quoted(name) +
               "; filename=" + quoted(fileName) + "\r\nContent-Type: " + contentType.toLatin1() +
               "\r\nContent-Length: " + QByteArray::number(file.length) + "\r\n\r\n");
    parts_.push_back(
        Segment{std::move(file.bytes), true, std::move(onProgress), 0, {}, file.length, {}, std::move(file.open), {}});
    appendText("\r\n");
}

bool MultipartBody::addFileFrom(const QString& name, const QString& fileName, const QString& path,
                                const QString& contentType) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return false;
    const qint64 length = info.size();
    appendText("--" + boundary_.toLatin1() + "\r\nContent-Disposition: form-data; name=" + quoted(name) +
               "; filename=" + quoted(fileName) + "\r\nContent-Type: " + contentType.toLatin1() +
               "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n");
    parts_.push_back(Segment{{}, true, {}, 0, path, length, {}, {}, {}});
    appendText("\r\n");
    return true;
}

qint64 MultipartBody::readFile(Segment& segment, qint64 offset, char* data, qint64 count) {
    if (!segment.file) {
        segment.file = std::make_shared<QFile>(segment.path);
        if (!segment.file->open(QIODevice::ReadOnly)) return -1;
    }
    if (segment.file->pos() != offset && !segment.file->seek(offset)) return -1;
    const qint64 read = segment.file->read(data, count);
    return read == count ? read : -1;
}

qint64 MultipartBody::lengthOf(const Segment& segment) {
    return segment.path.isEmpty() && !segment.opener ? segment.bytes.size() : segment.length;
}

qint64 MultipartBody::readDevice(Segment& segment, qint64 offset, char* data, qint64 count) {
    if (!segment.device) segment.device = segment.opener();
    if (!segment.device || !segment.device->isOpen()) return -1;
    if (segment.device->pos() != offset && !segment.device->seek(offset)) return -1;
    const qint64 read = segment.device->read(data, count);
    return read == count ? read : -1;
}

QString MultipartBody::contentType() const { return QStringLiteral("multipart/form-data; boundary=") + boundary_; }

std::vector<MultipartBody::Segment> MultipartBody::segments() const {
    std::vector<Segment> all = parts_;
    all.push_back(Segment{"--" + boundary_.toLatin1() + "--\r\n", false, {}, 0, {}, 0, {}, {}, {}});
    return all;
}

bool MultipartBody::open(OpenMode mode) {
    if (mode != ReadOnly) return false;
    ready_ = segments();
    return QIODevice::open(mode);
}

qint64 MultipartBody::size() const {
    qint64 total = 0;
    for (const Segment& segment : isOpen() ? ready_ : segments())
        total += lengthOf(segment);
    return total;
}

qint64 MultipartBody::readData(char* data, qint64 maxSize) {
    qint64 start = 0;
    const qint64 at = pos();
    for (Segment& segment : ready_) {
        const qint64 length = lengthOf(segment);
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
        if (!segment.path.isEmpty()) {
            if (readFile(segment, offset, data, count) < 0) {
                setErrorString(QStringLiteral("The file %1 could not be read.").arg(segment.path));
                return -1;
            }
        } else if (segment.opener) {
            if (readDevice(segment, offset, data, count) < 0) {
                setErrorString(segment.device ? segment.device->errorString() : QStringLiteral("A file part could not be made."));
                return -1;
            }
        } else {
            std::memcpy(data, segment.bytes.constData() + offset, size_t(count));
        }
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
