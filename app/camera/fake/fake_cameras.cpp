/*
 * Plays a camera from a script: the owner object installs itself as the port's backend, and each
 * unit it makes reads the owner's fields at the moment of a call. A test can thus change a delay
 * or failure between two calls on the same unit. Units also write back to the owner, counting
 * themselves and listing their files. They hold it by reference, so the owner must outlive them.
 */
#include "camera/fake/fake_cameras.h"

#include "toolkit_core/src/timers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QUuid>
#include <algorithm>
#include <stdexcept>

namespace velto::testing_support {

namespace {

// The random UUID keeps names apart when tests run side by side. The QFile closes as it leaves
// scope, so the bytes are flushed before the caller uses the path.
QString writeFile(const QByteArray& bytes, const QString& extension) {
    const QString path = QDir::temp().filePath(
        QStringLiteral("fake_camera_%1.%2").arg(QUuid::createUuid().toString(QUuid::Id128), extension));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("the fake camera could not write its file");
    file.write(bytes);
    return path;
}

class FakeUnit : public CameraUnit {
public:
    FakeUnit(FakeCameras& owner, MediaSettings settings) : owner_(owner), settings_(std::move(settings)) {
        ++owner_.made;
        ++owner_.live;
        // Keeps the peak, so a test can see whether two cameras were ever held at once: if the
        // first is disposed before the second is made it stays at 1, otherwise it reaches 2.
        owner_.mostLive = std::max(owner_.mostLive, owner_.live);
    }
    ~FakeUnit() override {
        // Disposal and destruction share the disposed_ flag, so a unit lowers the live count once
        // however it ends.
        if (!disposed_) --owner_.live;
    }

    // The delay comes before the failures, so a failing open can be late too. The picture is shown
    // before the size is returned, and bytes that do not decode show nothing. The size is the
    // scripted one, 1280 × 720 by default, not that of the still.
    QCoro::Task<QSize> initialise() override {
        if (owner_.openDelay.count() > 0) co_await delay(owner_.openDelay);
        if (owner_.openFailure) throw std::runtime_error(owner_.openFailure->toStdString());
        if (settings_.audio && owner_.microphoneFails) throw std::runtime_error("No microphone is connected.");
        const QImage shown = QImage::fromData(owner_.still);
        if (!shown.isNull()) show(shown);
        co_return owner_.pictureSize;
    }

    QCoro::Task<QString> takePicture() override {
        if (owner_.pictureFailure) throw std::runtime_error(owner_.pictureFailure->toStdString());
        const QString path = writeFile(owner_.still, QStringLiteral("jpg"));
        owner_.files << path;
        co_return path;
    }

    QCoro::Task<> startRecording() override {
        if (owner_.startFailure) throw std::runtime_error(owner_.startFailure->toStdString());
        recording_ = true;
        co_return;
    }

    QCoro::Task<QString> stopRecording() override {
        if (!recording_) throw std::runtime_error("not recording");
        if (owner_.stopDelay.count() > 0) co_await delay(owner_.stopDelay);
        recording_ = false;
        if (owner_.stopFailure) throw std::runtime_error(owner_.stopFailure->toStdString());
        const QString path = writeFile(owner_.video, QStringLiteral("mp4"));
        owner_.files << path;
        // Thrown after the file is written and listed, so the exception carries the path of a real
        // file.
        if (owner_.cutShort) throw RecordingCutShort(path, *owner_.cutShort);
        co_return path;
    }

    QCoro::Task<> dispose() override {
        if (!disposed_) {
            disposed_ = true;
            --owner_.live;
        }
        co_return;
    }

private:
    FakeCameras& owner_;
    MediaSettings settings_;
    bool recording_ = false;
    bool disposed_ = false;
};

}  // namespace

FakeCameras::FakeCameras() {
    still = jpegWithOrientation(QSize(64, 48), 1);
    CameraPort::setBackend(this);
}

FakeCameras::~FakeCameras() { CameraPort::setBackend(nullptr); }

std::unique_ptr<CameraUnit> FakeCameras::make(const CameraDevice& device, const MediaSettings& settings) {
    settingsMade.push_back(settings);
    devicesMade << device.id;
    return std::make_unique<FakeUnit>(*this, settings);
}

QByteArray FakeCameras::jpegWithOrientation(QSize size, int orientation) {
    // Left half red, right half blue, so a turn shows in the pixels.
    QImage picture(size, QImage::Format_RGB32);
    // With a width of 64, columns 0 to 31 are red and 32 to 63 blue.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) picture.setPixel(x, y, x < size.width() / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(95);
    writer.write(picture);
    // An APP1 segment after SOI: "Exif\0\0", a big-endian TIFF header and one IFD entry, 0x0112.
    QByteArray tiff;
    auto put16 = [&tiff](int v) { tiff.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF)); };
    auto put32 = [&tiff](int v) { tiff.append(char((v >> 24) & 0xFF)).append(char((v >> 16) & 0xFF)).append(char((v >> 8) & 0xFF)).append(char(v & 0xFF)); };
    tiff.append("MM", 2);
    put16(42);
    // The offset of the directory: it follows directly on the 8 header bytes (2 + 2 + 4).
    put32(8);
    put16(1);
    put16(0x0112);
    put16(3);
    put32(1);
    put16(orientation);
    // Pads the two-byte orientation to the entry's four-byte value field; in big-endian order the
    // value comes first.
    put16(0);
    put32(0);
    // The explicit length keeps the two zero bytes, at which a plain C string would end.
    QByteArray app1("Exif\0\0", 6);
    app1.append(tiff);
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1));
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    const int length = int(app1.size()) + 2;
    segment.append(char((length >> 8) & 0xFF)).append(char(length & 0xFF));
    segment.append(app1);
    return plain.left(2) + segment + plain.mid(2);
}

}  // namespace velto::testing_support
