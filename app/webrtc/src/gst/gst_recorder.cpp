#include "webrtc/src/gst/gst_recorder.h"

#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_mailbox.h"

#include <QFile>
#include <gst/gst.h>
#include <atomic>
#include <mutex>
#include <stdexcept>

namespace velto {

namespace {

// The longest wait for the file to be finished once the recording stops.
constexpr std::chrono::seconds kFinishLimit(10);

// Two channels always: the call's sound changes its channels with Music mode, and the file's
// encoder takes one shape.
const char* const soundBranch =
    "appsrc name=sound format=time is-live=true ! queue ! audioconvert ! audioresample ! "
    "capsfilter caps=\"audio/x-raw,rate=48000,channels=2\" ! avenc_aac ! mp4mux name=mux ! filesink name=file";

// A gap longer than this in the call's sound (a rebuild) is kept in the file as a gap.
constexpr GstClockTime kSoundGap = 200 * GST_MSECOND;

// How long a buffer of raw audio lasts, from its caps when it does not say.
GstClockTime durationOf(GstBuffer* buffer, const GstCaps* caps) {
    if (GST_BUFFER_DURATION_IS_VALID(buffer)) return GST_BUFFER_DURATION(buffer);
    const GstStructure* shape = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    int rate = 0;
    int channels = 0;
    if (!shape || !gst_structure_get_int(shape, "rate", &rate) || !gst_structure_get_int(shape, "channels", &channels) ||
        rate <= 0 || channels <= 0)
        return 0;
    const char* format = gst_structure_get_string(shape, "format");
    const QByteArray name(format ? format : "");
    const int width = name.startsWith("F64") ? 8 : name.startsWith("S16") || name.startsWith("U16") ? 2
                      : name.startsWith("S8") || name.startsWith("U8")                               ? 1
                                                                                                      : 4;
    const guint64 frames = gst_buffer_get_size(buffer) / guint64(width * channels);
    return gst_util_uint64_scale(frames, GST_SECOND, guint64(rate));
}

}  // namespace

struct GstRecorder::Feed {
    GstElement* sound = nullptr;  // the file pipeline's source (held)
    std::atomic<bool> open{true};
    // Where the sound is stamped: the time since the recording started.
    const gint64 startedAt = g_get_monotonic_time();
    std::mutex mutex;  // from streaming threads: the caps last given to `sound`, and the next stamp
    GstCaps* soundCaps = nullptr;
    GstClockTime nextSound = GST_CLOCK_TIME_NONE;
    GstPad* tapped = nullptr;  // on the UI loop only (held)
    gulong probe = 0;

    ~Feed() {
        untap();
        if (soundCaps) gst_caps_unref(soundCaps);
        if (sound) gst_object_unref(sound);
    }

    void untap() {
        if (!tapped) return;
        gst_pad_remove_probe(tapped, probe);
        gst_object_unref(std::exchange(tapped, nullptr));
        probe = 0;
    }

    GstClockTime now() const { return GstClockTime(g_get_monotonic_time() - startedAt) * GST_USECOND; }

    // On a streaming thread of the call's pipeline.
    void pushSound(GstPad* pad, GstBuffer* buffer) {
        if (!open) return;
        std::lock_guard lock(mutex);
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            if (!soundCaps || !gst_caps_is_equal(soundCaps, caps)) {
                g_object_set(sound, "caps", caps, nullptr);
                gst_caps_replace(&soundCaps, caps);
            }
            gst_caps_unref(caps);
        }
        // The copy shares the memory. It is stamped on the file's own timeline, sample after
        // sample (the call's timeline starts again at a rebuild, and its buffers come in
        // bursts); a gap in the call's sound moves the timeline on to the clock.
        const GstClockTime clock = now();
        if (nextSound == GST_CLOCK_TIME_NONE || clock > nextSound + kSoundGap) nextSound = clock;
        GstBuffer* copy = gst_buffer_copy(buffer);
        const GstClockTime duration = durationOf(buffer, soundCaps);
        GST_BUFFER_PTS(copy) = nextSound;
        GST_BUFFER_DTS(copy) = nextSound;
        GST_BUFFER_DURATION(copy) = duration;
        nextSound += duration;
        GstFlowReturn pushed = GST_FLOW_OK;
        g_signal_emit_by_name(sound, "push-buffer", copy, &pushed);
        gst_buffer_unref(copy);
    }
};

struct GstRecorder::Ending {
    Completion<void> done;
    QString error;
};

namespace {

using FeedRef = std::weak_ptr<GstRecorder::Feed>;

GstPadProbeReturn onSoundBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    if (auto feed = static_cast<FeedRef*>(data)->lock()) feed->pushSound(pad, GST_PAD_PROBE_INFO_BUFFER(info));
    return GST_PAD_PROBE_OK;
}

void destroyFeedRef(gpointer data) { delete static_cast<FeedRef*>(data); }

struct EndingLink {
    GstMailboxRef mailbox;
    std::weak_ptr<void> ending;  // GstRecorder::Ending, while the recorder waits
};

}  // namespace

GstRecorder::GstRecorder(const QString& path, RtcRecordedSound sound, std::shared_ptr<MediaStreamTrack> video)
    : sound_(sound),
      path_(path),
      feed_(std::make_shared<Feed>()),
      mailbox_(std::make_shared<GstMailbox>(&anchor_)),
      ending_(std::make_shared<Ending>()) {
    // The pictures of a video call are not kept by this recorder.
    if (video) throw std::runtime_error("pictures cannot be recorded on this device");
    GError* error = nullptr;
    pipeline_ = gst_parse_launch(soundBranch, &error);
    if (!pipeline_) {
        const std::string why = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("the recorder could not be made: " + why);
    }
    g_clear_error(&error);
    // The path is set as a property, never read as part of a description.
    GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline_), "file");
    feed_->sound = gst_bin_get_by_name(GST_BIN(pipeline_), "sound");
    if (!file || !feed_->sound) {
        if (file) gst_object_unref(file);
        gst_object_unref(std::exchange(pipeline_, nullptr));
        throw std::runtime_error("the recorder could not be made");
    }
    g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(file);

    // The end of the file (or its failure) is carried to the UI loop.
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) {
            const GstMessageType type = GST_MESSAGE_TYPE(message);
            if (type != GST_MESSAGE_EOS && type != GST_MESSAGE_ERROR) return GST_BUS_DROP;
            QString why;
            if (type == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                why = QString::fromUtf8(error ? error->message : "unknown error");
                g_clear_error(&error);
            }
            auto* link = static_cast<EndingLink*>(data);
            const std::weak_ptr<void> weak = link->ending;
            link->mailbox->post([weak, why] {
                auto ending = std::static_pointer_cast<Ending>(weak.lock());
                if (!ending || ending->done.isCompleted()) return;
                ending->error = why;
                ending->done.complete();
            });
            return GST_BUS_DROP;
        },
        new EndingLink{mailbox_, ending_},
        [](gpointer data) { delete static_cast<EndingLink*>(data); });
    gst_object_unref(bus);

    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        finish();
        QFile::remove(path_);
        throw std::runtime_error("the recorder could not start");
    }
}

GstRecorder::~GstRecorder() { finish(); }

void GstRecorder::tap(const std::weak_ptr<Feed>& weak, GstPad* pad) {
    const std::shared_ptr<Feed> feed = weak.lock();
    if (!feed) return;
    feed->untap();
    if (!pad || !feed->open) return;
    feed->tapped = GST_PAD(gst_object_ref(pad));
    feed->probe = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onSoundBuffer, new FeedRef(feed), destroyFeedRef);
}

void GstRecorder::finish() {
    if (!feed_) return;
    mailbox_->shut();
    feed_->open = false;
    feed_->untap();
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(std::exchange(pipeline_, nullptr));
    }
    feed_.reset();
}

QCoro::Task<> GstRecorder::stop() {
    if (!feed_ || !pipeline_) throw std::runtime_error("the recording has stopped");
    feed_->open = false;
    feed_->untap();
    // The end of the stream goes through the muxer, which then writes the file's index.
    GstFlowReturn ended = GST_FLOW_OK;
    g_signal_emit_by_name(feed_->sound, "end-of-stream", &ended);
    const std::shared_ptr<Ending> ending = ending_;
    QString error;
    try {
        auto waiting = ending->done.wait(std::chrono::duration_cast<std::chrono::milliseconds>(kFinishLimit));
        co_await waiting;
        error = ending->error;
    } catch (...) {
        error = QStringLiteral("the file was not finished in time");
    }
    finish();
    if (!error.isEmpty()) {
        // A file its muxer did not finish cannot be played: none is left.
        QFile::remove(path_);
        throw std::runtime_error("the recording failed: " + error.toStdString());
    }
}

}  // namespace velto
