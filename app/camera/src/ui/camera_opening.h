#pragma once
// Which of the computer's cameras the camera page shows and its opening: the list of cameras,
// the one chosen, its start with the microphone for videos (without it when the microphone
// fails), the camera that is open with the size of its picture, and why none is. An opening
// overtaken by a newer one, or by the page going away, releases the camera it started.
#include "camera/src/camera_port.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class CameraOpening : public QObject {
    Q_OBJECT
public:
    // `page` is where the notice of a missing microphone shows.
    explicit CameraOpening(QWidget* page);
    ~CameraOpening() override;

    const QList<CameraDevice>& cameras() const { return cameras_; }
    // The chosen camera, and the one a switch goes to; `cameras()` is not empty.
    const CameraDevice& chosen() const { return cameras_.at(index_ % cameras_.size()); }
    const CameraDevice& next() const { return cameras_.at((index_ + 1) % cameras_.size()); }
    std::optional<int> cameraId() const { return cameraId_; }
    std::optional<QSize> previewSize() const { return previewSize_; }
    const std::optional<QString>& openError() const { return openError_; }
    bool noCamera() const { return noCamera_; }

    // Closes the camera that is open and opens the chosen one, with sound when `video`; lists
    // the cameras again first when `lookAgain`.
    QCoro::Task<> open(bool video, bool lookAgain = false);
    void chooseNext();
    // A camera opened for photos has no microphone: the next video opening tries it again.
    void trySoundAgain() { withSound_ = true; }
    // Releases the camera, and whatever an opening under way starts.
    void stop();

signals:
    void changed();

private:
    struct Opened {
        int id;
        QSize previewSize;
    };

    static QCoro::Task<Opened> start(CameraDevice device, bool sound);
    void close();

    QWidget* page_;
    QList<CameraDevice> cameras_;
    int index_ = 0;
    std::optional<int> cameraId_;
    std::optional<QSize> previewSize_;
    int generation_ = 0;
    std::optional<QString> openError_;
    bool noCamera_ = false;
    bool withSound_ = true;
};

}  // namespace velto
