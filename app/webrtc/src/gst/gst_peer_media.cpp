// The media side of the GStreamer peer connection: capture branches of local tracks (speech
// processing, then Opus; a scale-down, then VP8, and the camera's own pictures for its track),
// their encoders set from the senders' parameters, receive-only transceivers, the decoding of
// received media with the far side's playback volume and loudness, and statistics.
#include "webrtc/src/gst/gst_peer_connection.h"

#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "webrtc/src/gst/gst_frame_slot.h"
#include "webrtc/src/gst/gst_stats.h"
#include "webrtc/src/gst/gst_translation.h"

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velto {

namespace {

const char* const audioCaps = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";
const char* const videoCaps = "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";

GstElement* branchOf(const QString& description) {
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin) {
        const std::string why = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("media branch: " + why);
    }
    return bin;
}

struct MediaLink {
    GstMailboxRef mailbox;
    QPointer<GstPeerConnection> connection;
    GstElement* pipeline;
    QString audioSink;
    GstElement* echoProbe = nullptr;  // owned by the pipeline
    std::shared_ptr<GstFrameSlot> pictures;  // of the far video's sink
};

void destroyMediaLink(gpointer data, GClosure*) { delete static_cast<MediaLink*>(data); }

// A sound card's sink plays the far side with a short buffer: the canceller follows an echo only
// a little longer than its own filter, and a sound server's usual 200 ms is more than that.
void shortenPlayback(GstElement* element) {
    if (!GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK)) return;
    GObjectClass* kind = G_OBJECT_GET_CLASS(element);
    if (!g_object_class_find_property(kind, "buffer-time") || !g_object_class_find_property(kind, "latency-time")) return;
    g_object_set(element, "buffer-time", gint64(40000), "latency-time", gint64(10000), nullptr);
}

void onPlaybackElement(GstBin*, GstBin*, GstElement* element, gpointer) { shortenPlayback(element); }

// A picture of a video sink (the far side's, or the camera's own), carried to the UI loop as the newest one.
GstFlowReturn onPicture(GstElement* sink, gpointer data) {
    auto* link = static_cast<MediaLink*>(data);
    GstSample* sample = nullptr;
    g_signal_emit_by_name(sink, "pull-sample", &sample);
    if (!sample) return GST_FLOW_OK;
    VideoFrame frame = GstFrameSlot::pictureOf(sample);
    gst_sample_unref(sample);
    if (frame.valid()) link->pictures->put(std::move(frame));
    return GST_FLOW_OK;
}

// The sink that hands a branch's pictures to the views: converted once, on the branch's own
// thread, to the format they paint, and only the newest kept.
QString pictureSink(const char* name) {
    return QStringLiteral("videoconvert ! capsfilter caps=\"video/x-raw,format=%1\" ! "
                          "appsink name=%2 emit-signals=true max-buffers=1 drop=true sync=false")
        .arg(QLatin1String(GstFrameSlot::paintFormat), QLatin1String(name));
}

void deliverPictures(GstElement* bin, const char* name, GstMailboxRef mailbox, GstFrameSlot::Deliver deliver) {
    GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), name);
    if (!sink) return;
    auto slot = std::make_shared<GstFrameSlot>(mailbox, std::move(deliver));
    g_signal_connect_data(sink, "new-sample", G_CALLBACK(onPicture),
                          new MediaLink{std::move(mailbox), nullptr, nullptr, {}, nullptr, std::move(slot)}, destroyMediaLink,
                          GConnectFlags(0));
    gst_object_unref(sink);
}

// A pad of received media: decoded, and played (sound) or handed to the views (pictures).
void onPadAdded(GstElement*, GstPad* pad, gpointer data) {
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    auto* link = static_cast<MediaLink*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* shape = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const char* media = shape ? gst_structure_get_string(shape, "media") : nullptr;
    const QString kind = QString::fromUtf8(media ? media : "");
    if (caps) gst_caps_unref(caps);
    // The loudness is read before the playback volume, so even volume sees the friend's own
    // level and not its own gain; the played sound passes the echo probe on its way out.
    const QString farSound = QStringLiteral(
        "rtpopusdepay ! opusdec ! audioconvert ! audioresample ! level name=far-level interval=250000000 "
        "post-messages=true ! volume name=far-gain ! audioconvert");
    const bool audio = kind == QLatin1String("audio");
    GstPad* probeIn = audio && link->echoProbe ? gst_element_get_static_pad(link->echoProbe, "sink") : nullptr;
    const bool throughProbe = probeIn && !gst_pad_is_linked(probeIn);
    QString description;
    if (audio && throughProbe)
        description = farSound + QStringLiteral(" ! audioresample");
    else if (audio)
        description = farSound + QStringLiteral(" ! ") + link->audioSink;
    else if (kind == QLatin1String("video"))
        // The pictures come to the UI loop for the views, the newest only; none waits for the one before.
        description = QStringLiteral("rtpvp8depay ! vp8dec ! ") + pictureSink("far-video");
    else
        description = QStringLiteral("fakesink");
    GstElement* branch = nullptr;
    GstElement* playback = nullptr;
    try {
        branch = branchOf(description);
        if (throughProbe) {
            playback = branchOf(QStringLiteral("audioconvert ! ") + link->audioSink);
            // Sinks named in the description, and those an automatic sink picks when it starts.
            GstIterator* walk = gst_bin_iterate_recurse(GST_BIN(playback));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(walk, &item) == GST_ITERATOR_OK) {
                shortenPlayback(GST_ELEMENT(g_value_get_object(&item)));
                g_value_reset(&item);
            }
            g_value_unset(&item);
            gst_iterator_free(walk);
            g_signal_connect(playback, "deep-element-added", G_CALLBACK(onPlaybackElement), nullptr);
        }
    } catch (const std::exception& error) {
        if (branch) gst_object_unref(gst_object_ref_sink(branch));
        if (probeIn) gst_object_unref(probeIn);
        const QString why = QString::fromUtf8(error.what());
        link->mailbox->post([why] { debugLine(QStringLiteral("webrtc: ") + why); });
        return;
    }
    gst_bin_add(GST_BIN(link->pipeline), branch);
    if (playback) {
        gst_bin_add(GST_BIN(link->pipeline), playback);
        GstPad* out = gst_element_get_static_pad(branch, "src");
        gst_pad_link(out, probeIn);
        gst_object_unref(out);
        gst_element_link(link->echoProbe, playback);
        gst_element_sync_state_with_parent(playback);
    }
    if (probeIn) gst_object_unref(probeIn);
    QPointer<GstPeerConnection> receiver = link->connection;
    deliverPictures(branch, "far-video", link->mailbox, [receiver](const VideoFrame& frame) {
        if (receiver) receiver->remoteFrame(frame);
    });
    gst_element_sync_state_with_parent(branch);
    GstPad* sink = gst_element_get_static_pad(branch, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
    QPointer<GstPeerConnection> connection = link->connection;
    link->mailbox->post([connection, kind] {
        if (connection) connection->remoteTrack(kind);
    });
}

}  // namespace

void GstPeerConnection::listenForRemoteMedia() {
    g_signal_connect_data(webrtc_, "pad-added", G_CALLBACK(onPadAdded),
                          new MediaLink{mailbox_, this, pipeline_, output_.audioSink, echoProbe_, nullptr}, destroyMediaLink,
                          GConnectFlags(0));
}

std::shared_ptr<RtcRtpSender> GstPeerConnection::addTrack(std::shared_ptr<MediaStreamTrack> track,
                                                          std::shared_ptr<MediaStream> stream) {
    if (closed_) throw std::runtime_error("the connection is closed");
    auto sender = std::make_shared<RtcRtpSender>(track);
    tracks_.push_back(LocalTrack{track, std::move(stream), sender, nullptr, nullptr, {}});
    addBranch(tracks_.back());
    watchTrack(track);
    tapRecorders(RtcRecordedSound::sent);
    QPointer<GstPeerConnection> self = this;
    std::weak_ptr<RtcRtpSender> weak = sender;
    sender->listen([self, weak] {
        auto changed = weak.lock();
        if (!self || !changed) return;
        for (LocalTrack& local : self->tracks_) {
            if (local.sender != changed) continue;
            if (local.track != changed->track()) {
                local.track = changed->track();
                self->watchTrack(local.track);
                self->replaceSource(local);
            }
            self->applyParameters(local);
        }
    });
    return sender;
}

void GstPeerConnection::watchTrack(const std::shared_ptr<MediaStreamTrack>& track) {
    QPointer<GstPeerConnection> self = this;
    std::weak_ptr<MediaStreamTrack> weak = track;
    track->listen([self, weak] {
        auto changed = weak.lock();
        if (!self || !changed) return;
        for (LocalTrack& local : self->tracks_) {
            if (local.track != changed) continue;
            if (local.source && local.opened != changed->source()) self->replaceSource(local);
            else self->applyEnabled(local);
        }
    });
}

GstElement* GstPeerConnection::sourceOf(const std::shared_ptr<MediaStreamTrack>& filmed) {
    const MediaStreamTrack& track = *filmed;
    QString description;
    if (track.kind() == QLatin1String("audio")) {
        // Speech is cleaned of echo and noise and levelled; the canceller takes what this
        // connection plays from its echo probe. Music mode sends the sound as it is, in the
        // channels the microphone gives.
        description = track.source() + QStringLiteral(" ! audioconvert ! audioresample ! ");
        if (track.voiceProcessing() && echoProbe_)
            // Finding the echo's delay itself, since sound servers buffer differently; the
            // high suppression keeps what the canceller leaves below the gain control's boost.
            description += QStringLiteral("webrtcdsp probe=%1 echo-cancel=true delay-agnostic=true echo-suppression-level=high "
                                          "noise-suppression=true gain-control=true ! audioconvert ! ")
                               .arg(QString::fromUtf8(GST_OBJECT_NAME(echoProbe_)));
        else if (track.voiceProcessing())
            description += QStringLiteral("webrtcdsp echo-cancel=false noise-suppression=true gain-control=true ! audioconvert ! ");
        description += QStringLiteral("capsfilter caps=\"audio/x-raw,channels=%1\"").arg(std::clamp(track.channelCount(), 1, 2));
    } else {
        // The camera's own picture goes to the track for the member's self view, whole and
        // before the scale-down for sending. Each way has a queue that keeps only the newest
        // pictures, so neither holds the other back: not the view the sending, nor a connection
        // that cannot send yet (webrtcbin holds its input until it is negotiated) the view.
        const QString newest = QStringLiteral("queue leaky=downstream max-size-buffers=%1 max-size-bytes=0 max-size-time=0 ! ");
        description = track.source() + QStringLiteral(" ! tee name=filmed ! ") + newest.arg(2) +
                      QStringLiteral("videoconvert name=size ! videoscale ! capsfilter name=scale filmed. ! ") + newest.arg(1) +
                      pictureSink("own-video");
    }
    GstElement* source = branchOf(description);
    std::weak_ptr<MediaStreamTrack> shown = filmed;
    deliverPictures(source, "own-video", mailbox_, [shown](const VideoFrame& frame) {
        if (auto track = shown.lock()) track->deliverFrame(frame);
    });
    gst_bin_add(GST_BIN(pipeline_), source);
    return source;
}

void GstPeerConnection::addBranch(LocalTrack& local) {
    const bool audio = local.track->kind() == QLatin1String("audio");
    const QString description =
        audio ? QStringLiteral("volume name=gain ! opusenc name=encoder ! rtpopuspay pt=111 ! capsfilter caps=\"") +
                    QString::fromLatin1(audioCaps) + QLatin1Char('"')
              : QStringLiteral("videorate ! videobalance name=blind ! vp8enc name=encoder deadline=1 keyframe-max-dist=60 ! "
                               "rtpvp8pay pt=96 ! "
                               "capsfilter caps=\"") +
                    QString::fromLatin1(videoCaps) + QLatin1Char('"');
    GstElement* branch = branchOf(description);
    gst_bin_add(GST_BIN(pipeline_), branch);
    GstPad* out = gst_element_get_static_pad(branch, "src");
    GstPad* in = gst_element_request_pad_simple(webrtc_, "sink_%u");
    const GstPadLinkReturn linked = gst_pad_link(out, in);
    gst_object_unref(out);
    gst_object_unref(in);
    if (linked != GST_PAD_LINK_OK) throw std::runtime_error("the media branch could not be linked");
    GstElement* source = sourceOf(local.track);
    if (!gst_element_link(source, branch)) throw std::runtime_error("the capture could not be linked");
    gst_element_sync_state_with_parent(branch);
    gst_element_sync_state_with_parent(source);
    local.source = source;
    local.opened = local.track->source();
    local.branch = branch;
    applyEnabled(local);
    applyParameters(local);
}

void GstPeerConnection::replaceSource(LocalTrack& local) {
    if (!local.branch || !local.source || !pipeline_) return;
    // The old capture stops before it is unlinked, so it never pushes into nothing.
    gst_element_set_state(local.source, GST_STATE_NULL);
    gst_element_unlink(local.source, local.branch);
    gst_bin_remove(GST_BIN(pipeline_), local.source);
    local.source = nullptr;
    try {
        GstElement* source = sourceOf(local.track);
        if (!gst_element_link(source, local.branch)) throw std::runtime_error("the capture could not be linked");
        gst_element_sync_state_with_parent(source);
        local.source = source;
        local.opened = local.track->source();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("webrtc: ") + QString::fromUtf8(error.what()));
    }
    applyEnabled(local);
}

void GstPeerConnection::applyEnabled(const LocalTrack& local) {
    if (!local.branch) return;
    // A track turned off sends silence or black, so the far side still knows the call is alive
    // and nothing of the microphone or camera goes out.
    const bool on = local.track->enabled() && !local.track->stopped();
    if (GstElement* gain = gst_bin_get_by_name(GST_BIN(local.branch), "gain")) {
        g_object_set(gain, "volume", on ? 1.0 : 0.0, nullptr);
        gst_object_unref(gain);
    }
    if (GstElement* blind = gst_bin_get_by_name(GST_BIN(local.branch), "blind")) {
        g_object_set(blind, "brightness", on ? 0.0 : -1.0, "contrast", on ? 1.0 : 0.0, "saturation", on ? 1.0 : 0.0, nullptr);
        gst_object_unref(blind);
    }
}

void GstPeerConnection::applyParameters(const LocalTrack& local) {
    if (!local.branch) return;
    const RtcRtpParameters& parameters = local.sender->parameters();
    if (parameters.encodings.empty()) return;
    const RtcRtpEncoding& encoding = parameters.encodings.front();
    const bool audio = local.track->kind() == QLatin1String("audio");
    if (GstElement* encoder = gst_bin_get_by_name(GST_BIN(local.branch), "encoder")) {
        if (encoding.maxBitrate)
            g_object_set(encoder, audio ? "bitrate" : "target-bitrate",
                         std::clamp(*encoding.maxBitrate, audio ? 6000 : 50000, audio ? 510000 : 8000000), nullptr);
        gst_object_unref(encoder);
    }
    if (audio || !local.source) return;
    // The scale-down needs the picture's size, known once the capture runs.
    GstElement* size = gst_bin_get_by_name(GST_BIN(local.source), "size");
    GstElement* scale = gst_bin_get_by_name(GST_BIN(local.source), "scale");
    GstPad* pad = size ? gst_element_get_static_pad(size, "src") : nullptr;
    GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
    int width = 0;
    int height = 0;
    if (caps && gst_caps_get_size(caps) > 0) {
        const GstStructure* shape = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(shape, "width", &width);
        gst_structure_get_int(shape, "height", &height);
    }
    if (scale && width > 0 && height > 0) {
        const double by = std::max(1.0, encoding.scaleResolutionDownBy);
        const int scaledWidth = std::max(2, int(width / by) & ~1);
        const int scaledHeight = std::max(2, int(height / by) & ~1);
        GstCaps* scaled = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, scaledWidth, "height", G_TYPE_INT, scaledHeight, nullptr);
        g_object_set(scale, "caps", scaled, nullptr);
        gst_caps_unref(scaled);
    }
    if (caps) gst_caps_unref(caps);
    if (pad) gst_object_unref(pad);
    if (scale) gst_object_unref(scale);
    if (size) gst_object_unref(size);
}

std::pair<GstElement*, GstElement*> GstPeerConnection::branchesOf(const MediaStreamTrack& track) const {
    for (const LocalTrack& local : tracks_)
        if (local.track.get() == &track) return {local.source, local.branch};
    return {nullptr, nullptr};
}

void GstPeerConnection::remoteFrame(const VideoFrame& frame) {
    if (auto track = farVideo_.lock()) track->deliverFrame(frame);
}

void GstPeerConnection::setFarVolume(double volume) {
    if (!pipeline_) return;
    if (GstElement* gain = gst_bin_get_by_name(GST_BIN(pipeline_), "far-gain")) {
        g_object_set(gain, "volume", std::clamp(volume, 0.0, 10.0), nullptr);
        gst_object_unref(gain);
    }
}

std::unique_ptr<RtcRecorder> GstPeerConnection::record(const QString& path, RtcRecordedSound sound,
                                                       std::shared_ptr<MediaStreamTrack> video) {
    if (closed_) throw std::runtime_error("the connection is closed");
    auto recorder = std::make_unique<GstRecorder>(path, sound, std::move(video));
    recordings_.push_back(Recording{sound, recorder->feed()});
    tapRecorders(sound);
    return recorder;
}

GstPad* GstPeerConnection::soundPad(RtcRecordedSound sound) const {
    if (!pipeline_) return nullptr;
    GstElement* element = nullptr;
    if (sound == RtcRecordedSound::sent) {
        // After the gain: a muted microphone is recorded as the silence it sends.
        for (const LocalTrack& local : tracks_) {
            if (local.track->kind() != QLatin1String("audio") || !local.branch) continue;
            element = gst_bin_get_by_name(GST_BIN(local.branch), "gain");
            break;
        }
    } else {
        // What is played: after the far side's playback volume.
        element = gst_bin_get_by_name(GST_BIN(pipeline_), "far-gain");
    }
    if (!element) return nullptr;
    GstPad* pad = gst_element_get_static_pad(element, "src");
    gst_object_unref(element);
    return pad;
}

void GstPeerConnection::tapRecorders(RtcRecordedSound sound) {
    std::erase_if(recordings_, [](const Recording& recording) { return recording.feed.expired(); });
    GstPad* pad = soundPad(sound);
    for (const Recording& recording : recordings_)
        if (recording.sound == sound) GstRecorder::tap(recording.feed, pad);
    if (pad) gst_object_unref(pad);
}

void GstPeerConnection::addReceiveOnly(const QString& kind) {
    for (const LocalTrack& local : tracks_)
        if (local.track->kind() == kind) return;  // its sender's transceiver receives too
    GstCaps* caps = gst_caps_from_string(kind == QLatin1String("audio") ? audioCaps : videoCaps);
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_signal_emit_by_name(webrtc_, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps, &transceiver);
    gst_caps_unref(caps);
    if (transceiver) gst_object_unref(transceiver);
}

void GstPeerConnection::remoteTrack(const QString& kind) {
    if (kind == QLatin1String("audio")) tapRecorders(RtcRecordedSound::played);
    if (!onTrack || kind.isEmpty()) return;
    RtcTrackEvent event;
    event.track = std::make_shared<MediaStreamTrack>(kind, QStringLiteral("remote"));
    GstWebRTCSessionDescription* remote = nullptr;
    g_object_get(webrtc_, "remote-description", &remote, nullptr);
    QString sdp;
    if (remote && remote->sdp) {
        gchar* text = gst_sdp_message_as_text(remote->sdp);
        sdp = QString::fromUtf8(text);
        g_free(text);
    }
    if (remote) gst_webrtc_session_description_free(remote);
    const std::optional<QString> streamId = gst::streamIdOf(sdp, kind);
    // "a=msid:-" says the track belongs to no stream.
    if (kind == QLatin1String("video")) farVideo_ = event.track;
    if (kind == QLatin1String("audio")) {
        QPointer<GstPeerConnection> self = this;
        std::weak_ptr<MediaStreamTrack> weak = event.track;
        event.track->listen([self, weak] {
            if (auto track = weak.lock(); track && self) self->setFarVolume(track->volume());
        });
    }
    if (streamId != QStringLiteral("-")) {
        auto stream = std::make_shared<MediaStream>(streamId.value_or(QString()));
        stream->addTrack(event.track);
        event.streams.push_back(stream);
    }
    onTrack(event);
}

QCoro::Task<RtcStatsReport> GstPeerConnection::getStats() {
    Reply reply;
    // A restart rebuilds the element under a read in flight; the read is asked again of the new
    // build, since the connection itself goes on. Only a closed connection fails it.
    for (bool answered = false; !answered;) {
        const int build = builds_;
        std::exception_ptr failure;
        try {
            GstElement* webrtc = webrtc_;
            reply = co_await ask(
                "get-stats", [webrtc](GstPromise* promise) { g_signal_emit_by_name(webrtc, "get-stats", nullptr, promise); },
                [](const GstStructure* answer) {
                    Reply stats;
                    stats.stats = gst::statsReport(answer);
                    return stats;
                });
            answered = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && (closed_ || builds_ == build)) std::rethrow_exception(failure);
    }
    RtcStatsReport report = reply.stats;
    // webrtcbin leaves the ICE state of a connection without media at "new".
    const bool up = ice_ == RtcIceConnectionState::connected || ice_ == RtcIceConnectionState::completed ||
                    connection_ == RtcPeerConnectionState::connected;
    if (up) gst::completeSelectedPair(report, webrtc_);
    gst::markRelayTransports(report, builtRelays_);
    if (farLevel_) gst::setFarAudioLevel(report, *farLevel_);
    co_return report;
}

}  // namespace velto
