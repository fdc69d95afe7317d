// The computer's cameras through Qt Multimedia: stills are captured to a temporary file and the
// preview paints the frames of a video sink.
#include "qr_scan/src/ui/qr_camera.h"
#include "platform/src/app_folders.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit_core/src/tasks.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDir>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPointer>
#include <QUuid>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

namespace velto {

namespace {

// Keeps only the newest frame, converted to a QImage, and repaints from that copy. The connection
// has the widget as its context object, so Qt drops it when the widget is destroyed, even if the
// sink goes on delivering frames.
class FramePreview : public QWidget {
public:
    FramePreview(QVideoSink* sink, QWidget* parent) : QWidget(parent) {
        // With this attribute Qt no longer clears the widget before paintEvent, so paintEvent has
        // to cover the whole rectangle itself. Without its fill, old pixels would stay in the bars
        // beside the picture.
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            frame_ = frame.toImage();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), FixedRoles::media.background);
        // Before the first frame arrives, the plain background is all there is to see.
        if (frame_.isNull()) return;
        // The whole frame fits inside the widget, with bars on two sides if the shapes differ: a
        // 1280x720 frame in a 400x400 widget becomes 400x225 and is drawn at x 0, y 87.
        const QImage shown = frame_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown);
    }

private:
    QImage frame_;
};

class SystemCamera : public QrCamera {
public:
    explicit SystemCamera(const QCameraDevice& device) : camera_(device) {
        session_.setCamera(&camera_);
        session_.setImageCapture(&capture_);
        session_.setVideoSink(&sink_);
        capture_.setQuality(QImageCapture::NormalQuality);
    }

    // Turns the camera's signals into something to await: the first activeChanged(true) completes
    // it, and an error makes the co_await throw with Qt's text. Both connections are made before
    // start(), so a signal sent during that call is not missed. The lambdas share ownership of the
    // completion, which therefore outlives this coroutine's frame.
    QCoro::Task<> open() override {
        auto started = std::make_shared<Completion<>>();
        QObject::connect(&camera_, &QCamera::activeChanged, [started](bool active) {
            if (active) started->complete();
        });
        QObject::connect(&camera_, &QCamera::errorOccurred, [started](QCamera::Error, const QString& text) {
            started->fail(std::make_exception_ptr(std::runtime_error(text.toStdString())));
        });
        camera_.start();
        auto waiting = started->wait();
        co_await waiting;
    }

    // Takes one still at a time: the handlers ignore the capture id, so any save or error of
    // capture_ ends the wait. The file is left on disk, and the caller gets its path.
    QCoro::Task<QString> takePicture() override {
        auto saved = std::make_shared<Completion<QString>>();
        // The still may show a member's screen: into the private folder, under a name of our own.
        const QString path = QDir(AppFolders::temporary()).filePath(QStringLiteral("velto_qr_%1.jpg").arg(QUuid::createUuid().toString(QUuid::Id128)));
        auto done = QObject::connect(&capture_, &QImageCapture::imageSaved,
                                     [saved](int, const QString& fileName) { saved->complete(fileName); });
        auto failed = QObject::connect(&capture_, &QImageCapture::errorOccurred,
                                       [saved](int, QImageCapture::Error, const QString& text) {
                                           saved->fail(std::make_exception_ptr(std::runtime_error(text.toStdString())));
                                       });
        capture_.captureToFile(path);
        auto waiting = saved->wait();
        // The failure is held back rather than thrown at once, so that both handlers are
        // disconnected on either outcome. Left connected, they would fire again for the next still
        // with this one's completion.
        std::exception_ptr failure;
        QString fileName;
        try {
            fileName = co_await waiting;
        } catch (...) {
            failure = std::current_exception();
        }
        QObject::disconnect(done);
        QObject::disconnect(failed);
        if (failure) std::rethrow_exception(failure);
        co_return fileName;
    }

    QWidget* preview(QWidget* parent) override { return new FramePreview(&sink_, parent); }

private:
    // Members are destroyed in reverse order, so the session, declared last, goes first, while the
    // camera, capture and sink it points to still exist.
    QCamera camera_;
    QImageCapture capture_;
    QVideoSink sink_;
    QMediaCaptureSession session_;
};

class SystemCameras : public QrCameras {
public:
    QList<CameraDevice> list() override {
        QList<CameraDevice> devices;
        for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
            // The id becomes text here, and create() converts ids in the same way before
            // comparing. The two conversions must stay alike or no camera would be found.
            devices.append(CameraDevice{QString::fromLatin1(device.id()), device.description(),
                                        device.position() == QCameraDevice::FrontFace});
        }
        return devices;
    }

    std::unique_ptr<QrCamera> create(const CameraDevice& wanted) override {
        // Asks for the devices afresh, because a camera may have been unplugged since list() was
        // called.
        for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
            if (QString::fromLatin1(device.id()) == wanted.id) return std::make_unique<SystemCamera>(device);
        }
        throw std::runtime_error("the camera is gone");
    }
};

// Not owned: whoever sets it must set null again before destroying the object. Null brings back
// the system's cameras.
QrCameras* given = nullptr;

}  // namespace

QrCameras& QrCameras::current() {
    static SystemCameras system;
    return given ? *given : system;
}

void QrCameras::setCurrent(QrCameras* cameras) { given = cameras; }

}  // namespace velto
