#pragma once
// The one camera layer of the app: lists the computer's cameras and opens them by id, and it
// alone decides who holds the camera. Opening a camera while another is open closes the other
// (its owner hears `taken`), so the QR scanner, the capture page and the selfie camera never
// hold it at once. The system's cameras come through Qt Multimedia; with the setting
// VELTO_CAMERA_PIPELINE (and VELTO_CAMERA_PIPELINE_2) GStreamer pipelines stand for them as the
// test camera; tests put scripted ones in their place (setBackend).
#include "toolkit_core/src/listenable.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

enum class CameraLens { front, back, external };

struct CameraDevice {
    QString id;
    QString name;
    CameraLens lens = CameraLens::external;
};

// The picture lines asked for: 240, 480, 720 and 1080.
enum class ResolutionPreset { low, medium, high, veryHigh };
int linesOf(ResolutionPreset preset);

struct MediaSettings {
    ResolutionPreset preset = ResolutionPreset::high;
    bool audio = false;
    std::optional<int> frameRate{};
    std::optional<int> videoBitRate{};  // bits per second
    std::optional<int> audioBitRate{};
};

// One opened camera as its source gives it. Stills are JPEG files and recordings MP4 files,
// both written to temporary files that the caller then owns.
class CameraUnit : public QObject {
    Q_OBJECT
public:
    // Starts the camera; the size of its picture, or a failure.
    virtual QCoro::Task<QSize> initialise() = 0;
    virtual QCoro::Task<QString> takePicture() = 0;
    virtual QCoro::Task<> startRecording() = 0;
    // The recording's file; a recording cut short throws RecordingCutShort with what it kept.
    virtual QCoro::Task<QString> stopRecording() = 0;
    // Stops the camera; the unit is deleted afterwards.
    virtual QCoro::Task<> dispose() = 0;

    // The newest picture, for a preview made after it came.
    const QImage& lastFrame() const { return lastFrame_; }

signals:
    // Each picture the camera shows, for the preview.
    void frame(const QImage& picture);

protected:
    void show(const QImage& picture) {
        lastFrame_ = picture;
        emit frame(picture);
    }

private:
    QImage lastFrame_;
};

// A recording stopped early, by a full disk for one: the file at `path` holds what was written
// up to then and plays; the message says so. The caller owns the file as after a stop.
class RecordingCutShort : public std::runtime_error {
public:
    RecordingCutShort(QString path, const QString& reason)
        : std::runtime_error(QStringLiteral("The recording stopped early and kept what was written: %1").arg(reason).toStdString()),
          path_(std::move(path)) {}
    const QString& path() const { return path_; }

private:
    QString path_;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual QList<CameraDevice> list() = 0;
    // Throws when the camera cannot be made.
    virtual std::unique_ptr<CameraUnit> make(const CameraDevice& device, const MediaSettings& settings) = 0;
};

// The test camera over these GStreamer source descriptions; an empty `back` gives one camera.
// It comes from its module, loaded at the first call; throws when that cannot be loaded.
std::unique_ptr<CameraBackend> makePipelineCameras(QString front, QString back);

class CameraPort : public QObject {
    Q_OBJECT
public:
    static CameraPort& instance();
    // The cameras the port opens: the system's unless a test set others (null: the system's).
    static void setBackend(CameraBackend* backend);

    QCoro::Task<QList<CameraDevice>> availableCameras();
    // A camera for `device`, closing any other that is open; its id. Throws when it cannot be made.
    int createCamera(const CameraDevice& device, const MediaSettings& settings);
    // Starts the camera; tells `initialised` with the picture's size. Throws on failure.
    QCoro::Task<> initialize(int id);
    QCoro::Task<QString> takePicture(int id);
    QCoro::Task<> startVideoRecording(int id);
    QCoro::Task<QString> stopVideoRecording(int id);
    // Stops and forgets the camera; an unknown id does nothing.
    QCoro::Task<> dispose(int id);

    bool isOpen(int id) const { return units_.count(id) > 0; }
    // The camera's pictures come through its unit's `frame`; null for an unknown id.
    CameraUnit* unit(int id) const;
    // How many cameras are open now (at most one).
    ValueNotifier<int>& openCount() { return openCount_; }

signals:
    void initialised(int id, QSize previewSize);
    // The camera was closed because another use opened one.
    void taken(int id);

private:
    std::shared_ptr<CameraUnit> require(int id) const;
    CameraBackend& backend() const;

    // Shared so that a camera closed while a still or a stop is under way lives until that ends.
    std::map<int, std::shared_ptr<CameraUnit>> units_;
    int nextId_ = 1;
    ValueNotifier<int> openCount_{0};
};

// The camera as the selfie camera holds it: made for one device with its settings, then
// initialised, used and disposed, all through the port.
class CameraController {
public:
    CameraController(CameraDevice device, MediaSettings settings);
    ~CameraController();

    const CameraDevice& device() const { return device_; }
    const MediaSettings& settings() const { return settings_; }

    QCoro::Task<> initialize();
    // False before initialising, after disposing and once another use took the camera.
    bool isInitialized() const;
    bool isRecording() const { return recording_ && isInitialized(); }
    QCoro::Task<QString> takePicture();
    QCoro::Task<> startVideoRecording();
    QCoro::Task<QString> stopVideoRecording();
    QCoro::Task<> dispose();

private:
    CameraDevice device_;
    MediaSettings settings_;
    std::optional<int> id_;
    bool initialised_ = false;
    bool recording_ = false;
};

}  // namespace velto
