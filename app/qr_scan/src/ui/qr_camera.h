#pragma once
// The small camera interface the QR scanner needs: list the cameras, open one, take a still
// picture into a temporary file, show its preview. The system's cameras come through Qt
// Multimedia; tests put a camera of their own in its place.
#include <QList>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

struct CameraDevice {
    QString id;
    QString name;
    bool facesUser = false;
};

class QrCamera {
public:
    virtual ~QrCamera() = default;
    // Starts the camera; a failure throws.
    virtual QCoro::Task<> open() = 0;
    // The path of a temporary picture file; a failure throws.
    virtual QCoro::Task<QString> takePicture() = 0;
    // A widget that shows what the camera sees.
    virtual QWidget* preview(QWidget* parent) = 0;
};

class QrCameras {
public:
    virtual ~QrCameras() = default;
    virtual QList<CameraDevice> list() = 0;
    // A camera at a medium picture size, without sound.
    virtual std::unique_ptr<QrCamera> create(const CameraDevice& device) = 0;

    // The cameras the scanners use: the system's unless a test set others.
    static QrCameras& current();
    static void setCurrent(QrCameras* cameras);  // null: the system's again
};

}  // namespace velto
