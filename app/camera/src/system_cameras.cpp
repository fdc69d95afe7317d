// The computer's cameras through Qt Multimedia: a QCamera in a capture session, stills through
// QImageCapture, MP4 recordings (H.264 and AAC) through QMediaRecorder with the default
// microphone, and the pictures of a video sink for the preview and the first frame's size.
#include "camera/src/camera_port.h"

#include "platform/src/app_folders.h"
#include "toolkit_core/src/tasks.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QDir>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <QUuid>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace velto {

namespace {

// Qt's error signals carry only text; this makes it an exception that a waiting coroutine can
// rethrow.
std::exception_ptr failure(const QString& text) {
    return std::make_exception_ptr(std::runtime_error(text.toStdString()));
}

// A new file in the private temporary folder, under a name of our own.
QString scratchFile(const QString& extension) {
    return QDir(AppFolders::temporary())
        .filePath(QStringLiteral("camera_%1.%2").arg(QUuid::createUuid().toString(QUuid::Id128), extension));
}

// The camera's format closest to the preset's lines, at the frame rate asked when it has one.
std::optional<QCameraFormat> formatFor(const QCameraDevice& device, const MediaSettings& settings) {
    // Stays empty when the device lists no formats, and the constructor then leaves the camera's
    // own choice alone.
    std::optional<QCameraFormat> best;
    double bestScore = std::numeric_limits<double>::max();
    for (const QCameraFormat& format : device.videoFormats()) {
        // The score is the distance in lines, and a format that cannot run at the asked rate gets
        // 10000 more. With 720 lines and 30 pictures a second asked, 1080 lines at 30 scores 360
        // and beats 720 lines at 15, which scores 10000. Such a format therefore wins only when no
        // format near the size has the rate.
        double score = std::abs(format.resolution().height() - linesOf(settings.preset));
        if (settings.frameRate && (format.maxFrameRate() < *settings.frameRate || format.minFrameRate() > *settings.frameRate))
            score += 10000;
        // Strictly less, so of two equal scores the one listed first stays.
        if (score < bestScore) {
            bestScore = score;
            best = format;
        }
    }
    return best;
}

// One webcam behind one capture session. The constructor only wires the parts together; initialise
// starts the camera, and stills and recordings then work on the same session. Qt answers through
// signals, so each operation connects its handlers to a Completion of its own, starts the work,
// awaits the Completion and disconnects again.
class SystemCamera : public CameraUnit {
public:
    SystemCamera(const QCameraDevice& device, MediaSettings settings) : camera_(device), settings_(std::move(settings)) {
        if (const auto format = formatFor(device, settings_)) camera_.setCameraFormat(*format);
        session_.setCamera(&camera_);
        session_.setImageCapture(&capture_);
        session_.setVideoSink(&sink_);
        session_.setRecorder(&recorder_);
        capture_.setFileFormat(QImageCapture::JPEG);
        capture_.setQuality(QImageCapture::HighQuality);
        // Runs for every frame. While initialise waits, a valid frame gives it the size; once
        // firstFrame_ is null again, frames only feed the preview.
        connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& shown) {
            if (firstFrame_ && shown.isValid()) firstFrame_->complete(shown.size());
            show(shown.toImage());
        });
    }

    QCoro::Task<QSize> initialise() override {
        if (settings_.audio) {
            const QAudioDevice microphone = QMediaDevices::defaultAudioInput();
            // With sound asked, a missing microphone fails the opening here, before the camera has
            // started, and not at the first recording.
            if (microphone.isNull()) throw std::runtime_error("No microphone is connected.");
            audio_ = std::make_unique<QAudioInput>(microphone);
            session_.setAudioInput(audio_.get());
        }
        // In place before the camera starts, so a frame or an error that arrives during start() is
        // not lost. The error handler holds its own share of the Completion and does not depend on
        // the field.
        firstFrame_ = std::make_shared<Completion<QSize>>();
        auto shown = firstFrame_;
        auto errors = connect(&camera_, &QCamera::errorOccurred, this,
                              [shown](QCamera::Error, const QString& text) { shown->fail(failure(text)); });
        camera_.start();
        auto waiting = shown->wait();
        std::exception_ptr failed;
        QSize size;
        // The exception is kept and rethrown later, so the handler is disconnected and firstFrame_
        // cleared whichever way the wait ends.
        try {
            size = co_await waiting;
        } catch (...) {
            failed = std::current_exception();
        }
        disconnect(errors);
        firstFrame_.reset();
        if (failed) std::rethrow_exception(failed);
        co_return size;
    }

    QCoro::Task<QString> takePicture() override {
        auto saved = std::make_shared<Completion<QString>>();
        // Both handlers are connected before the capture begins. The path handed back is the one
        // Qt reports once the image is saved, so the caller does not get a name whose file is
        // still being written.
        auto done = connect(&capture_, &QImageCapture::imageSaved, this,
                            [saved](int, const QString& fileName) { saved->complete(fileName); });
        auto failed = connect(&capture_, &QImageCapture::errorOccurred, this,
                              [saved](int, QImageCapture::Error, const QString& text) { saved->fail(failure(text)); });
        capture_.captureToFile(scratchFile(QStringLiteral("jpg")));
        auto waiting = saved->wait();
        std::exception_ptr problem;
        QString fileName;
        try {
            fileName = co_await waiting;
        } catch (...) {
            problem = std::current_exception();
        }
        disconnect(done);
        disconnect(failed);
        if (problem) std::rethrow_exception(problem);
        co_return fileName;
    }

    QCoro::Task<> startRecording() override {
        QMediaFormat format(QMediaFormat::MPEG4);
        format.setVideoCodec(QMediaFormat::VideoCodec::H264);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        recorder_.setMediaFormat(format);
        // A rate that was not given leaves the recorder's own setting untouched.
        if (settings_.videoBitRate) recorder_.setVideoBitRate(*settings_.videoBitRate);
        if (settings_.audioBitRate) recorder_.setAudioBitRate(*settings_.audioBitRate);
        if (settings_.frameRate) recorder_.setVideoFrameRate(*settings_.frameRate);
        recorder_.setOutputLocation(QUrl::fromLocalFile(scratchFile(QStringLiteral("mp4"))));
        // Returns only when the recorder says it is recording; an error on the way is thrown to
        // the caller instead.
        auto waiting = stateReached(QMediaRecorder::RecordingState, [this] { recorder_.record(); });
        co_await waiting;
    }

    // The location is read only after the recorder has stopped, and it is the recorder's own
    // answer, not the name asked for in startRecording. A recorder that is already stopped passes
    // straight through the wait.
    QCoro::Task<QString> stopRecording() override {
        auto waiting = stateReached(QMediaRecorder::StoppedState, [this] { recorder_.stop(); });
        co_await waiting;
        co_return recorder_.actualLocation().toLocalFile();
    }

    QCoro::Task<> dispose() override {
        // A recording still running is stopped before the camera that feeds it. Nothing waits for
        // it here, and its path goes to nobody.
        if (recorder_.recorderState() != QMediaRecorder::StoppedState) recorder_.stop();
        camera_.stop();
        co_return;
    }

private:
    // Runs act and waits until the recorder is in the wanted state or reports an error. The
    // handlers are connected first because act may change the state before it returns.
    QCoro::Task<> stateReached(QMediaRecorder::RecorderState wanted, std::function<void()> act) {
        auto reached = std::make_shared<Completion<>>();
        auto changes = connect(&recorder_, &QMediaRecorder::recorderStateChanged, this,
                               [reached, wanted](QMediaRecorder::RecorderState state) {
                                   if (state == wanted) reached->complete();
                               });
        auto errors = connect(&recorder_, &QMediaRecorder::errorOccurred, this,
                              [reached](QMediaRecorder::Error, const QString& text) { reached->fail(failure(text)); });
        act();
        // No change is signalled when the recorder was in the wanted state all along, as when
        // stop() meets a stopped recorder. Without this check the wait would not end.
        if (recorder_.recorderState() == wanted) reached->complete();
        auto waiting = reached->wait();
        std::exception_ptr problem;
        try {
            co_await waiting;
        } catch (...) {
            problem = std::current_exception();
        }
        // Reached after success and failure alike, so handlers from one start or stop do not pile
        // up for the next.
        disconnect(changes);
        disconnect(errors);
        if (problem) std::rethrow_exception(problem);
    }

    QCamera camera_;
    MediaSettings settings_;
    QMediaCaptureSession session_;
    QImageCapture capture_;
    QMediaRecorder recorder_;
    QVideoSink sink_;
    // Owned here because the session is given only a pointer; null when no sound was asked.
    std::unique_ptr<QAudioInput> audio_;
    // Set only while initialise waits for its first frame.
    std::shared_ptr<Completion<QSize>> firstFrame_;
};

// A position that Qt leaves unspecified counts as external too.
CameraLens lensOf(const QCameraDevice& device) {
    switch (device.position()) {
    case QCameraDevice::FrontFace: return CameraLens::front;
    case QCameraDevice::BackFace: return CameraLens::back;
    default: return CameraLens::external;
    }
}

class SystemCameras : public CameraBackend {
public:
    QList<CameraDevice> list() override {
        QList<CameraDevice> devices;
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            devices.append(CameraDevice{QString::fromLatin1(device.id()), device.description(), lensOf(device)});
        return devices;
    }

    std::unique_ptr<CameraUnit> make(const CameraDevice& wanted, const MediaSettings& settings) override {
        // The devices are read afresh, since one may have been unplugged after list() named it.
        // The id is compared in the same text form that list() gave out.
        for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
            if (QString::fromLatin1(device.id()) == wanted.id) return std::make_unique<SystemCamera>(device, settings);
        }
        throw std::runtime_error("The camera is no longer connected.");
    }
};

}  // namespace

CameraBackend& systemCameras() {
    // Made at the first call and shared by all callers until the program ends; they get a
    // reference and do not own it.
    static SystemCameras system;
    return system;
}

}  // namespace velto
