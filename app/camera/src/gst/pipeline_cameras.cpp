// The test camera: GStreamer source descriptions stand for the computer's cameras. The first
// (VELTO_CAMERA_PIPELINE) faces the member, the second (VELTO_CAMERA_PIPELINE_2) faces away.
// Its pictures come through an appsink whose thread hands the newest to the UI loop, which takes
// it as a picture over the buffer's own bytes; stills are JPEG files of the newest picture,
// recordings MP4 files (H.264, and AAC from the computer's microphone when sound is asked) fed
// the same buffers.
#include "camera/src/gst/pipeline_cameras.h"

#include "platform/src/app_folders.h"
#include "platform/src/gst/gst_picture.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <memory>
#include <qcoro/qcorotimer.h>
#include <mutex>
#include <stdexcept>

namespace velto {

namespace {

constexpr int drainEveryMs = 15;
constexpr int watchEveryMs = 50;
// A recording keeps its index at the start of the file, room made for this long and written
// again every second, so a recording cut off on the way (a full disk) still plays up to the
// last second. A longer one goes on, its index at the end as usual. The room a second and a
// stream is what 30 pictures or 48 kHz AAC take with some to spare (about 130 and 180 bytes);
// the muxer's own default, more than twice that, left over a megabyte unused in every file.
constexpr guint64 indexRoomNs = 10ull * 60 * GST_SECOND;
constexpr guint64 indexEveryNs = GST_SECOND;
constexpr guint indexBytesASecond = 200;

void startPipelines() {
    static std::once_flag started;
    std::call_once(started, [] { gst_init(nullptr, nullptr); });
}

std::runtime_error cameraFailure(const QString& reason) {
    return std::runtime_error((QStringLiteral("The camera did not open: ") + reason).toStdString());
}

QString pipelineScratch(const QString& extension) {
    return QDir(AppFolders::temporary())
        .filePath(QStringLiteral("camera_%1.%2").arg(QUuid::createUuid().toString(QUuid::Id128), extension));
}

// The first error waiting on the bus, or the empty text.
QString busError(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    QString said;
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        if (said.isEmpty() && error) said = QString::fromUtf8(error->message);
        if (error) g_error_free(error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return said;
}

GstElement* parsed(const QString& description) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        const QString reason = QString::fromUtf8(error->message);
        g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        throw cameraFailure(reason);
    }
    if (!pipeline) throw cameraFailure(QStringLiteral("the pipeline is empty"));
    return pipeline;
}

void release(GstElement*& pipeline) {
    if (!pipeline) return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    pipeline = nullptr;
}

// A recording: the camera's pictures go in through an appsrc as they are shown.
class PipelineRecording {
public:
    PipelineRecording(QSize size, bool sound) : path_(pipelineScratch(QStringLiteral("mp4"))) {
        QString description =
            QStringLiteral("appsrc name=pictures is-live=true format=time do-timestamp=true "
                           "caps=video/x-raw,format=BGRx,width=%1,height=%2,framerate=0/1 ! videoconvert ! "
                           "videorate ! video/x-raw,framerate=30/1 ! openh264enc ! h264parse ! mp4mux name=mux ! "
                           "filesink name=file")
                .arg(size.width())
                .arg(size.height());
        if (sound) description += QStringLiteral(" pulsesrc name=sound ! audioconvert ! audioresample ! voaacenc ! aacparse ! mux.");
        pipeline_ = parsed(description);
        GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline_), "file");
        g_object_set(file, "location", path_.toUtf8().constData(), nullptr);
        gst_object_unref(file);
        GstElement* mux = gst_bin_get_by_name(GST_BIN(pipeline_), "mux");
        g_object_set(mux, "reserved-max-duration", indexRoomNs, "reserved-moov-update-period", indexEveryNs,
                     "reserved-bytes-per-sec", indexBytesASecond, nullptr);
        gst_object_unref(mux);
        source_ = gst_bin_get_by_name(GST_BIN(pipeline_), "pictures");
        if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            const QString reason = busError(pipeline_);
            close();
            throw std::runtime_error(("The recording did not start: " + reason).toStdString());
        }
    }
    ~PipelineRecording() { close(); }

    // The camera's own buffer goes in as it is: the picture's bytes are not copied.
    void push(GstBuffer* picture) {
        if (!source_) return;
        gst_app_src_push_buffer(GST_APP_SRC(source_), gst_buffer_ref(picture));
    }

    // Ends the file and waits (on the UI loop) until it is written; what was written stays
    // when writing failed, and the failure says so.
    QCoro::Task<QString> finish() {
        // The pictures end first, without waiting. The sound's source takes its end only between
        // two of its pushes, and a push can wait in the muxer for pictures that only this loop
        // hands over: its end is sent from GStreamer's own thread, never from here.
        gst_app_src_end_of_stream(GST_APP_SRC(source_));
        if (GstElement* sound = gst_bin_get_by_name(GST_BIN(pipeline_), "sound")) {
            gst_element_call_async(
                sound, [](GstElement* source, gpointer) { gst_element_send_event(source, gst_event_new_eos()); }, nullptr,
                nullptr);
            gst_object_unref(sound);
        }
        GstBus* bus = gst_element_get_bus(pipeline_);
        QString failed;
        for (;;) {
            GstMessage* message = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
            if (!message) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(drainEveryMs));
                continue;
            }
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                failed = error ? QString::fromUtf8(error->message) : QStringLiteral("writing failed");
                if (error) g_error_free(error);
            }
            gst_message_unref(message);
            break;
        }
        gst_object_unref(bus);
        if (!failed.isEmpty()) {
            // The file's sink goes first: stopping the whole recording would hold it waiting for
            // a picture it can no longer write, with the muxer and the sound's thread behind it.
            GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline_), "file");
            gst_element_set_state(file, GST_STATE_NULL);
            gst_object_unref(file);
        }
        close();
        if (!failed.isEmpty()) throw RecordingCutShort(path_, failed);
        co_return path_;
    }

private:
    void close() {
        if (source_) gst_object_unref(source_);
        source_ = nullptr;
        release(pipeline_);
    }

    QString path_;
    GstElement* pipeline_ = nullptr;
    GstElement* source_ = nullptr;
};

class PipelineCamera : public CameraUnit {
public:
    PipelineCamera(QString description, MediaSettings settings)
        : description_(std::move(description)), settings_(settings) {
        watch_.setInterval(watchEveryMs);
        connect(&watch_, &QTimer::timeout, this, [this] { watchBus(); });
    }
    ~PipelineCamera() override {
        recording_.reset();
        stopPictures();
    }

    QCoro::Task<QSize> initialise() override {
        pipeline_ = parsed(description_ +
                           QStringLiteral(" ! videoconvert ! video/x-raw,format=BGRx ! appsink name=pictures max-buffers=2 drop=true sync=false"));
        sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "pictures");
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink* sink, gpointer camera) {
            static_cast<PipelineCamera*>(camera)->pictureCame(sink);
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink_), &callbacks, this, nullptr);
        if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            const QString reason = busError(pipeline_);
            throw cameraFailure(reason.isEmpty() ? QStringLiteral("the pipeline did not start") : reason);
        }
        firstPicture_ = std::make_shared<Completion<QSize>>();
        const std::shared_ptr<Completion<QSize>> first = firstPicture_;
        watch_.start();
        auto waiting = first->wait();
        co_return co_await waiting;
    }

    QCoro::Task<QString> takePicture() override {
        if (lastFrame().isNull()) throw std::runtime_error("The camera is not ready.");
        const QString path = pipelineScratch(QStringLiteral("jpg"));
        if (!lastFrame().save(path, "JPG", 90)) throw std::runtime_error("The picture could not be saved.");
        co_return path;
    }

    QCoro::Task<> startRecording() override {
        if (lastFrame().isNull()) throw std::runtime_error("The camera is not ready.");
        recording_ = std::make_unique<PipelineRecording>(lastFrame().size(), settings_.audio);
        co_return;
    }

    QCoro::Task<QString> stopRecording() override {
        if (!recording_) throw std::runtime_error("Nothing is being recorded.");
        std::shared_ptr<PipelineRecording> ending(std::move(recording_));
        auto finishing = ending->finish();
        co_return co_await finishing;
    }

    QCoro::Task<> dispose() override {
        watch_.stop();
        recording_.reset();
        stopPictures();
        co_return;
    }

private:
    // Stopping the pipeline ends its streaming thread, so no picture comes after this.
    void stopPictures() {
        release(pipeline_);
        if (sink_) gst_object_unref(sink_);
        sink_ = nullptr;
        std::lock_guard lock(newestMutex_);
        if (newest_) gst_sample_unref(newest_);
        newest_ = nullptr;
    }

    // On the appsink's thread: the picture replaces one still waiting, and the UI loop is told
    // only when none was waiting, so a busy loop finds one picture, the newest.
    void pictureCame(GstAppSink* sink) {
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) return;
        {
            std::lock_guard lock(newestMutex_);
            if (newest_) gst_sample_unref(newest_);
            newest_ = sample;
            if (std::exchange(posted_, true)) return;
        }
        QMetaObject::invokeMethod(this, [this] { takeNewest(); }, Qt::QueuedConnection);
    }

    void takeNewest() {
        GstSample* newest = nullptr;
        {
            std::lock_guard lock(newestMutex_);
            newest = std::exchange(newest_, nullptr);
            posted_ = false;
        }
        if (!newest) return;
        const QImage picture = gstSamplePicture(newest);
        if (!picture.isNull()) {
            show(picture);
            if (recording_) recording_->push(gst_sample_get_buffer(newest));
            if (firstPicture_) firstPicture_->complete(picture.size());
        }
        gst_sample_unref(newest);
    }

    void watchBus() {
        if (!pipeline_) return;
        if (const QString failed = busError(pipeline_); !failed.isEmpty()) {
            watch_.stop();
            if (firstPicture_) firstPicture_->fail(std::make_exception_ptr(cameraFailure(failed)));
        }
    }

    QString description_;
    MediaSettings settings_;
    GstElement* pipeline_ = nullptr;
    GstElement* sink_ = nullptr;
    QTimer watch_;
    std::mutex newestMutex_;
    GstSample* newest_ = nullptr;
    bool posted_ = false;
    std::shared_ptr<Completion<QSize>> firstPicture_;
    std::unique_ptr<PipelineRecording> recording_;
};

class PipelineCameras : public CameraBackend {
public:
    PipelineCameras(QString front, QString back) : front_(std::move(front)), back_(std::move(back)) { startPipelines(); }

    QList<CameraDevice> list() override {
        QList<CameraDevice> devices{{QStringLiteral("pipeline-front"), QStringLiteral("Test camera"), CameraLens::front}};
        if (!back_.isEmpty())
            devices.append({QStringLiteral("pipeline-back"), QStringLiteral("Second test camera"), CameraLens::back});
        return devices;
    }

    std::unique_ptr<CameraUnit> make(const CameraDevice& device, const MediaSettings& settings) override {
        if (device.id == QLatin1String("pipeline-front")) return std::make_unique<PipelineCamera>(front_, settings);
        if (device.id == QLatin1String("pipeline-back") && !back_.isEmpty())
            return std::make_unique<PipelineCamera>(back_, settings);
        throw std::runtime_error("The camera is no longer connected.");
    }

private:
    QString front_;
    QString back_;
};

}  // namespace

CameraBackend* makeGstPipelineCameras(const QString& front, const QString& back) { return new PipelineCameras(front, back); }

}  // namespace velto
