// Two GStreamer peer connections in one process, talking over 127.0.0.1: descriptions and
// candidates handed across by the test, a negotiated data channel on both sides, Opus audio
// from a test source, a restart that rebuilds both elements, and the echo of a speaker cancelled.
#include "platform/src/json.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_translation.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gst/gst.h>
#include <gmock/gmock.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace velto {
namespace {

qint64 audioBytesReceived(const RtcStatsReport& report) {
    qint64 total = 0;
    for (const Json& entry : report.ofType(QStringLiteral("inbound-rtp"))) total += json::integerOr(entry, "bytesReceived");
    return total;
}

bool endsWith(const QStringList& texts, const QString& last) { return !texts.isEmpty() && texts.last() == last; }

// What passes one pad of a pipeline, counted on its streaming thread: the buffers and the
// length of media they carry. The count outlives the test's hold on it, for a probe that
// GStreamer lets go of later.
class PadFlow {
public:
    explicit PadFlow(GstPad* pad) : pad_(pad), count_(std::make_shared<Count>()) {
        gst_object_ref(pad_);
        probe_ = gst_pad_add_probe(pad_, GST_PAD_PROBE_TYPE_BUFFER, &PadFlow::passed, new std::shared_ptr<Count>(count_),
                                   [](gpointer held) { delete static_cast<std::shared_ptr<Count>*>(held); });
    }
    ~PadFlow() {
        gst_pad_remove_probe(pad_, probe_);
        gst_object_unref(pad_);
    }
    PadFlow(const PadFlow&) = delete;
    PadFlow& operator=(const PadFlow&) = delete;

    // Holds this thread, the UI loop not running, until `more` buffers have passed; false when
    // they do not within `limit`.
    bool holdUntil(int more, std::chrono::milliseconds limit) {
        std::unique_lock lock(count_->mutex);
        const int until = count_->buffers + more;
        return count_->grew.wait_for(lock, limit, [&] { return count_->buffers >= until; });
    }
    std::chrono::milliseconds length() const {
        std::lock_guard lock(count_->mutex);
        return std::chrono::milliseconds(count_->length / GST_MSECOND);
    }

private:
    struct Count {
        std::mutex mutex;
        std::condition_variable grew;
        int buffers = 0;
        GstClockTime length = 0;
    };
    static GstPadProbeReturn passed(GstPad*, GstPadProbeInfo* info, gpointer held) {
        Count& count = **static_cast<std::shared_ptr<Count>*>(held);
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        {
            std::lock_guard lock(count.mutex);
            ++count.buffers;
            if (buffer && GST_BUFFER_DURATION_IS_VALID(buffer)) count.length += GST_BUFFER_DURATION(buffer);
        }
        count.grew.notify_all();
        return GST_PAD_PROBE_OK;
    }

    GstPad* pad_;
    std::shared_ptr<Count> count_;
    gulong probe_ = 0;
};

// The source pad of the element named `name` in the pipeline that holds `inside`; null when
// there is none.
GstPad* sourcePadOf(GstElement* inside, const char* name) {
    GstObject* top = GST_OBJECT(gst_object_ref(inside));
    while (GstObject* parent = gst_object_get_parent(top)) {
        gst_object_unref(top);
        top = parent;
    }
    GstElement* named = GST_IS_BIN(top) ? gst_bin_get_by_name(GST_BIN(top), name) : nullptr;
    gst_object_unref(top);
    if (!named) return nullptr;
    GstPad* pad = gst_element_get_static_pad(named, "src");
    gst_object_unref(named);
    return pad;
}

// One side: a connection with a microphone track and the negotiated channel "ctl" (id 7).
struct Side {
    explicit Side(GstWebRtc& rtc, MediaConstraints asked = {}) {
        connection = rtc.createPeerConnection(RtcConfiguration{});
        media = waitForTask(rtc.getUserMedia(asked));
        for (const auto& track : media->getTracks()) senders.push_back(connection->addTrack(track, media));
        RtcDataChannelInit init;
        init.negotiated = true;
        init.id = 7;
        ctl = connection->createDataChannel(QStringLiteral("ctl"), init);
        ctl->onOpen = [this] { ++opened; };
        ctl->onMessage = [this](const QString& text) { heard.append(text); };
        connection->onIceCandidate = [this](const std::optional<RtcIceCandidate>& candidate) {
            if (candidate && other) startTask(QStringLiteral("candidate"), other->connection->addIceCandidate(*candidate));
        };
        connection->onConnectionStateChange = [this](RtcPeerConnectionState state) { states.append(int(state)); };
    }
    bool connected() const { return connection->connectionState() == RtcPeerConnectionState::connected; }

    std::shared_ptr<RtcPeerConnection> connection;
    std::shared_ptr<MediaStream> media;
    std::vector<std::shared_ptr<RtcRtpSender>> senders;
    std::shared_ptr<RtcDataChannel> ctl;
    Side* other = nullptr;
    int opened = 0;
    QStringList heard;
    QList<int> states;
};

void negotiate(Side& offerer, Side& answerer, RtcOfferOptions options) {
    const RtcSessionDescription offer = waitForTask(offerer.connection->createOffer(options));
    waitForTask(offerer.connection->setLocalDescription(offer));
    waitForTask(answerer.connection->setRemoteDescription(offer));
    const RtcSessionDescription answer = waitForTask(answerer.connection->createAnswer());
    waitForTask(answerer.connection->setLocalDescription(answer));
    waitForTask(offerer.connection->setRemoteDescription(answer));
}

// What a recorded file holds, as a player reads it.
struct Played {
    bool opened = false;
    int soundStreams = 0;
    double seconds = 0;
};

Played played(const QString& path) {
    Played read;
    GstElement* player = gst_element_factory_make("playbin", nullptr);
    if (!player) return read;
    gchar* uri = gst_filename_to_uri(path.toUtf8().constData(), nullptr);
    g_object_set(player, "uri", uri, "audio-sink",
                 gst_element_factory_make("fakesink", nullptr), "video-sink", gst_element_factory_make("fakesink", nullptr),
                 nullptr);
    g_free(uri);
    gst_element_set_state(player, GST_STATE_PAUSED);
    read.opened = gst_element_get_state(player, nullptr, nullptr, 10 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS;
    if (read.opened) {
        g_object_get(player, "n-audio", &read.soundStreams, nullptr);
        gint64 duration = 0;
        if (gst_element_query_duration(player, GST_FORMAT_TIME, &duration)) read.seconds = double(duration) / GST_SECOND;
    }
    gst_element_set_state(player, GST_STATE_NULL);
    gst_object_unref(player);
    return read;
}

// The pipelines run in real time and start slowly on a loaded machine; a passing test ends
// each wait as soon as what it waits for has happened.
constexpr int kMediaWaitMs = 30000;

// The app makes its device at start-up; GStreamer starts at the device's first use, and a
// connection made then works as before (the tests below talk over such connections).
TEST(GstWebRtc, StartsGStreamerAtItsFirstUseNotWhenMade) {
    if (gst_is_initialized()) GTEST_SKIP() << "an earlier test in this process started GStreamer";
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    EXPECT_FALSE(gst_is_initialized());
    const auto connection = rtc.createPeerConnection(RtcConfiguration{});
    EXPECT_TRUE(gst_is_initialized());
    EXPECT_EQ(connection->connectionState(), RtcPeerConnectionState::newState);
}

TEST(GstPeerConnection, TwoConnectionsTalkAndARestartRebuildsBoth) {
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Side a(rtc), b(rtc);
    a.other = &b;
    b.other = &a;
    RtcOfferOptions options;
    options.offerToReceiveAudio = true;
    negotiate(a, b, options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.connected() && b.connected(); }, kMediaWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.opened == 1 && b.opened == 1; }, kMediaWaitMs));

    // Only loopback candidates were offered.
    const QString local = a.connection->localDescription()->sdp;
    EXPECT_TRUE(local.contains(QLatin1String("127.0.0.1")));
    EXPECT_FALSE(local.contains(QLatin1String("192.0.2."))) << local.toStdString();

    a.ctl->send(QStringLiteral("hello"));
    b.ctl->send(QStringLiteral("back"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.heard.contains("hello") && a.heard.contains("back"); }, kMediaWaitMs));

    // Audio flows both ways, and the selected pair is reported as one.
    qint64 first = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (first = audioBytesReceived(waitForTask(b.connection->getStats()))) > 0; }, kMediaWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return audioBytesReceived(waitForTask(b.connection->getStats())) > first; }, kMediaWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return audioBytesReceived(waitForTask(a.connection->getStats())) > 0; }, kMediaWaitMs));
    // A muted microphone sends silence: the far side keeps receiving.
    a.media->getAudioTracks().front()->setEnabled(false);
    const qint64 muted = audioBytesReceived(waitForTask(b.connection->getStats()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return audioBytesReceived(waitForTask(b.connection->getStats())) > muted; }, kMediaWaitMs));
    const RtcStatsReport stats = waitForTask(a.connection->getStats());
    const auto pairs = stats.ofType(QStringLiteral("candidate-pair"));
    ASSERT_FALSE(pairs.empty());
    EXPECT_TRUE(json::flag(pairs.front(), "selected"));
    const Json* localCandidate = stats.get(json::text(pairs.front(), "localCandidateId"));
    ASSERT_TRUE(localCandidate);
    EXPECT_EQ(json::text(*localCandidate, "candidateType"), "host");

    // A restart: fresh credentials, both elements rebuilt, the channel open again on both sides.
    const QString oldUfrag = gst::iceUfrag(local).value_or(QString());
    a.connection->restartIce();
    RtcOfferOptions restart;
    restart.iceRestart = true;
    const RtcSessionDescription offer = waitForTask(a.connection->createOffer(restart));
    waitForTask(a.connection->setLocalDescription(offer));
    // A read of the statistics still out when the restart rebuilds b answers from the new build.
    auto reading = b.connection->getStats();
    waitForTask(b.connection->setRemoteDescription(offer));
    EXPECT_NO_THROW(waitForTask(std::move(reading)));
    const RtcSessionDescription answer = waitForTask(b.connection->createAnswer());
    waitForTask(b.connection->setLocalDescription(answer));
    waitForTask(a.connection->setRemoteDescription(answer));
    EXPECT_NE(gst::iceUfrag(a.connection->localDescription()->sdp), oldUfrag);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.opened == 2 && b.opened == 2 && a.connected() && b.connected(); }, kMediaWaitMs))
        << a.opened << " " << b.opened;
    EXPECT_EQ(static_cast<GstPeerConnection&>(*a.connection).builds(), 2);
    EXPECT_EQ(static_cast<GstPeerConnection&>(*b.connection).builds(), 2);
    a.ctl->send(QStringLiteral("again"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.heard.contains("again"); }, kMediaWaitMs));

    a.connection->close();
    b.connection->close();
    EXPECT_EQ(a.connection->connectionState(), RtcPeerConnectionState::closed);
}

// Both sides send as fast as the channel takes texts, with the audio running: every text
// arrives once and in order. The last text of each side marks its end, so whatever came
// twice shows before it.
TEST(GstPeerConnection, TenThousandTextsArriveOnceAndInOrder) {
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Side a(rtc), b(rtc);
    a.other = &b;
    b.other = &a;
    RtcOfferOptions options;
    options.offerToReceiveAudio = true;
    negotiate(a, b, options);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return a.opened == 1 && b.opened == 1; },
                                              std::chrono::milliseconds(kMediaWaitMs)));

    constexpr int kTexts = 10000;
    QStringList fromA, fromB;
    for (int i = 0; i < kTexts; ++i) {
        // Sizes from a few bytes to a few hundred, some beyond ASCII.
        fromA.append(QStringLiteral("a%1 ").arg(i) + QString(i % 300, QChar(u'x')));
        fromB.append(QStringLiteral("b%1 \u00e9\u263a ").arg(i) + QString(i % 7, QChar(u'\u00fc')));
    }
    fromA.append(QStringLiteral("a end"));
    fromB.append(QStringLiteral("b end"));
    for (int i = 0; i <= kTexts; ++i) {
        a.ctl->send(fromA[i]);
        b.ctl->send(fromB[i]);
    }
    ASSERT_TRUE(testing_support::waitOnEvents(
        [&] { return endsWith(b.heard, fromA.last()) && endsWith(a.heard, fromB.last()); }, std::chrono::seconds(60)))
        << b.heard.size() << " " << a.heard.size();
    EXPECT_EQ(b.heard, fromA);
    EXPECT_EQ(a.heard, fromB);
}

// Binary messages next to texts: 8 MiB in chunks of 16 KiB, sent while the channel holds at most
// 1 MiB unsent (waiting for the low-threshold event), arrive whole and in order, and the texts
// around them keep their places.
TEST(GstPeerConnection, BytesArriveWholeInOrderAndTheBufferDrains) {
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Side a(rtc), b(rtc);
    a.other = &b;
    b.other = &a;
    QByteArray received;
    int chunks = 0;
    b.ctl->onBinary = [&](const QByteArray& bytes) {
        received.append(bytes);
        ++chunks;
    };
    negotiate(a, b, RtcOfferOptions{});
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return a.opened == 1 && b.opened == 1; },
                                              std::chrono::milliseconds(kMediaWaitMs)));

    constexpr qsizetype kChunk = 16384;
    constexpr qint64 kHigh = 1048576;
    QByteArray file(8 * 1024 * 1024 + 1234, Qt::Uninitialized);
    for (qsizetype i = 0; i < file.size(); ++i) file[i] = char((i * 131 + i / 7919) & 0xff);
    int lows = 0;
    qint64 mostBuffered = 0;
    a.ctl->onBufferedAmountLow = [&] { ++lows; };
    a.ctl->setBufferedAmountLowThreshold(kHigh / 2);
    a.ctl->send(QStringLiteral("start"));
    for (qsizetype at = 0; at < file.size(); at += kChunk) {
        while (a.ctl->bufferedAmount() > kHigh) {
            const int before = lows;
            ASSERT_TRUE(testing_support::waitOnEvents([&] { return lows > before; }, std::chrono::seconds(30)));
        }
        a.ctl->sendBytes(file.mid(at, kChunk));
        mostBuffered = std::max(mostBuffered, a.ctl->bufferedAmount());
    }
    a.ctl->send(QStringLiteral("done"));
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return b.heard.contains(QStringLiteral("done")); },
                                              std::chrono::seconds(60)))
        << received.size();
    EXPECT_EQ(b.heard, QStringList({QStringLiteral("start"), QStringLiteral("done")}));
    EXPECT_EQ(chunks, (file.size() + kChunk - 1) / kChunk);
    EXPECT_TRUE(received == file) << received.size() << " of " << file.size();
    EXPECT_LE(mostBuffered, kHigh + kChunk);
    EXPECT_GT(lows, 0);

    // Closed: nothing more is sent.
    a.ctl->close();
    EXPECT_THROW(a.ctl->sendBytes(QByteArray("x")), std::runtime_error);
    a.connection->close();
    b.connection->close();
}

// A channel the far side announces: whatever it sends the moment the channel opens, in the
// same turn of the loop, reaches the side that takes the channel from its announcement, all of
// it and in order, even though webrtcbin announces it on its own thread well before the loop
// gets to hand it over.
TEST(GstPeerConnection, TextsSentTheMomentAnAnnouncedChannelOpensAllArrive) {
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Side a(rtc), b(rtc);
    a.other = &b;
    b.other = &a;
    constexpr int kTexts = 2000;
    QStringList sent;
    for (int i = 0; i < kTexts; ++i) sent.append(QStringLiteral("early %1 ").arg(i) + QString(i % 50, QChar(u'x')));
    auto early = a.connection->createDataChannel(QStringLiteral("early"), RtcDataChannelInit{});
    early->onOpen = [&] {
        for (const QString& text : sent) early->send(text);
    };
    QStringList answered;
    early->onMessage = [&](const QString& text) { answered.append(text); };
    std::shared_ptr<RtcDataChannel> taken;
    QStringList heard;
    b.connection->onDataChannel = [&](std::shared_ptr<RtcDataChannel> channel) {
        taken = channel;
        taken->onMessage = [&](const QString& text) { heard.append(text); };
    };
    negotiate(a, b, RtcOfferOptions{});
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return taken && endsWith(heard, sent.last()); },
                                              std::chrono::seconds(60)))
        << bool(taken) << " " << heard.size();
    EXPECT_EQ(taken->label(), QStringLiteral("early"));
    EXPECT_EQ(taken->readyState(), RtcDataChannelState::open);
    // Whole and in order (the first text says where what was lost began).
    EXPECT_EQ(heard.size(), sent.size()) << heard.value(0).toStdString();
    EXPECT_TRUE(heard == sent);
    // And the taken channel talks back.
    taken->send(QStringLiteral("back"));
    EXPECT_TRUE(testing_support::waitOnEvents([&] { return answered == QStringList{QStringLiteral("back")}; },
                                              std::chrono::milliseconds(kMediaWaitMs)));
    a.connection->close();
    b.connection->close();
}

// The factory names of a bin's elements.
QStringList elementsOf(GstElement* bin) {
    QStringList names;
    GstIterator* walk = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(walk, &item) == GST_ITERATOR_OK) {
        GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
        if (factory) names.append(QString::fromUtf8(GST_OBJECT_NAME(factory)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(walk);
    return names;
}

// The first element of a bin made by the factory, with a reference; none if it has none.
GstElement* madeBy(GstElement* bin, const char* factoryName) {
    GstElement* found = nullptr;
    GstIterator* walk = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(walk, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && qstrcmp(GST_OBJECT_NAME(factory), factoryName) == 0) found = GST_ELEMENT(gst_object_ref(element));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(walk);
    return found;
}

int encoderBitRate(GstElement* encoder, const char* property) {
    GstElement* named = gst_bin_get_by_name(GST_BIN(encoder), "encoder");
    int rate = 0;
    g_object_get(named, property, &rate, nullptr);
    gst_object_unref(named);
    return rate;
}

TEST(GstPeerConnection, AReplacedMicrophoneBringsItsSettingsAndTheSenderSetsTheEncoder) {
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Side a(rtc), b(rtc);
    a.other = &b;
    b.other = &a;
    RtcOfferOptions options;
    options.offerToReceiveAudio = true;
    negotiate(a, b, options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.connected() && b.connected(); }, kMediaWaitMs));
    auto& connection = static_cast<GstPeerConnection&>(*a.connection);
    const auto speech = a.media->getAudioTracks().front();
    EXPECT_TRUE(elementsOf(connection.branchesOf(*speech).first).contains("webrtcdsp"));
    // Speech is echo-cancelled against what this connection plays: its processor names the
    // probe of the same pipeline.
    GstElement* processor = madeBy(connection.branchesOf(*speech).first, "webrtcdsp");
    ASSERT_TRUE(processor);
    gboolean cancels = false;
    gchar* probeName = nullptr;
    g_object_get(processor, "echo-cancel", &cancels, "probe", &probeName, nullptr);
    EXPECT_TRUE(cancels);
    GstElement* pipeline = GST_ELEMENT(gst_object_get_parent(GST_OBJECT(connection.branchesOf(*speech).first)));
    GstElement* probe = madeBy(pipeline, "webrtcechoprobe");
    ASSERT_TRUE(probe);
    EXPECT_STREQ(probeName, GST_OBJECT_NAME(probe));
    g_free(probeName);
    gst_object_unref(probe);
    gst_object_unref(pipeline);
    gst_object_unref(processor);

    // Music mode: no speech processing, two channels, on the same sender without renegotiating.
    MediaConstraints music;
    music.voiceProcessing = false;
    music.channelCount = 2;
    const auto musical = waitForTask(rtc.getUserMedia(music))->getAudioTracks().front();
    EXPECT_EQ(musical->channelCount(), 2);
    a.senders.front()->replaceTrack(musical);
    GstElement* capture = connection.branchesOf(*musical).first;
    ASSERT_TRUE(capture);
    EXPECT_FALSE(elementsOf(capture).contains("webrtcdsp"));
    EXPECT_EQ(connection.branchesOf(*speech).first, nullptr);
    qint64 before = audioBytesReceived(waitForTask(b.connection->getStats()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return audioBytesReceived(waitForTask(b.connection->getStats())) > before + 2000; }, kMediaWaitMs));
    GstPad* out = gst_element_get_static_pad(capture, "src");
    GstCaps* caps = gst_pad_get_current_caps(out);
    ASSERT_TRUE(caps);
    int channels = 0;
    gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &channels);
    EXPECT_EQ(channels, 2);
    gst_caps_unref(caps);
    gst_object_unref(out);

    RtcRtpParameters parameters;
    parameters.encodings.push_back(RtcRtpEncoding{});
    parameters.encodings.front().maxBitrate = 64000;
    a.senders.front()->setParameters(parameters);
    EXPECT_EQ(encoderBitRate(connection.branchesOf(*musical).second, "bitrate"), 64000);
    a.connection->close();
    b.connection->close();
}

// The camera's pictures reach both ends as the views paint them: the far side's track shows
// what came over the connection, the camera's own track what it films (the member's self view).
TEST(GstPeerConnection, TheCamerasPicturesReachTheFarTrackAndItsOwnAsFrames) {
    GstWebRtc::Options red = GstWebRtc::loopbackTest();
    red.camera = QStringLiteral("videotestsrc is-live=true pattern=red ! video/x-raw,width=320,height=240,framerate=15/1");
    GstWebRtc rtc(red);
    auto a = rtc.createPeerConnection(RtcConfiguration{});
    auto b = rtc.createPeerConnection(RtcConfiguration{});
    MediaConstraints camera;
    camera.audio = false;
    camera.video = true;
    const auto media = waitForTask(rtc.getUserMedia(camera));
    for (const auto& track : media->getTracks()) a->addTrack(track, media);
    const std::shared_ptr<MediaStreamTrack> mine = media->getVideoTracks().front();
    VideoFrame own;
    mine->listenFrames([&](const VideoFrame& frame) { own = frame; });
    a->onIceCandidate = [&](const std::optional<RtcIceCandidate>& candidate) {
        if (candidate) startTask(QStringLiteral("candidate"), b->addIceCandidate(*candidate));
    };
    b->onIceCandidate = [&](const std::optional<RtcIceCandidate>& candidate) {
        if (candidate) startTask(QStringLiteral("candidate"), a->addIceCandidate(*candidate));
    };
    std::shared_ptr<MediaStreamTrack> far;
    VideoFrame last;
    b->onTrack = [&](const RtcTrackEvent& event) {
        if (event.track->kind() != QLatin1String("video")) return;
        far = event.track;
        far->listenFrames([&](const VideoFrame& frame) { last = frame; });
    };
    // The member sees their camera before anything can be sent: a connection not yet negotiated
    // holds the sending back, not the self view.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mine->framesDelivered() >= 5; }, kMediaWaitMs)) << mine->framesDelivered();
    RtcOfferOptions options;
    options.offerToReceiveVideo = true;
    const RtcSessionDescription offer = waitForTask(a->createOffer(options));
    waitForTask(a->setLocalDescription(offer));
    waitForTask(b->setRemoteDescription(offer));
    const RtcSessionDescription answer = waitForTask(b->createAnswer());
    waitForTask(b->setLocalDescription(answer));
    waitForTask(a->setRemoteDescription(answer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return far && far->framesDelivered() >= 5 && mine->framesDelivered() >= 5; }, kMediaWaitMs))
        << (far ? far->framesDelivered() : -1) << " far, " << mine->framesDelivered() << " own";
    for (const VideoFrame* frame : {&last, &own}) {
        ASSERT_TRUE(frame->valid());
        EXPECT_EQ(frame->picture.size(), QSize(320, 240));  // the test pattern's size
        EXPECT_EQ(frame->picture.format(), QImage::Format_RGB32);
        // Red as the views paint it, so its bytes came in the paint format.
        const QRgb middle = frame->picture.pixel(160, 120);
        EXPECT_GT(qRed(middle), 200) << qRed(middle) << "," << qGreen(middle) << "," << qBlue(middle);
        EXPECT_LT(qBlue(middle), 60);
    }
    // A held UI loop finds one picture of each waiting, not every picture filmed or decoded meanwhile.
    GstPad* filmed = gst_element_get_static_pad(static_cast<GstPeerConnection&>(*a).branchesOf(*mine).first, "src");
    ASSERT_TRUE(filmed);
    PadFlow sent(filmed);
    gst_object_unref(filmed);
    const int before = far->framesDelivered();
    const int ownBefore = mine->framesDelivered();
    ASSERT_TRUE(sent.holdUntil(20, std::chrono::milliseconds(kMediaWaitMs))) << "the camera sent no 20 pictures";
    QCoreApplication::processEvents();
    EXPECT_GE(far->framesDelivered() - before, 1);
    EXPECT_LE(far->framesDelivered() - before, 2);
    EXPECT_GE(mine->framesDelivered() - ownBefore, 1);
    EXPECT_LE(mine->framesDelivered() - ownBefore, 2);
    a->close();
    b->close();
}

// The middle pixel's red, green and blue, averaged.
int brightness(const VideoFrame& frame) {
    const QRgb middle = frame.picture.pixel(frame.picture.width() / 2, frame.picture.height() / 2);
    return (qRed(middle) + qGreen(middle) + qBlue(middle)) / 3;
}

TEST(GstPeerConnection, AFlippedCameraSendsAndShowsTheOtherCamerasPictureAndOneTurnedOffSendsBlack) {
    GstWebRtc::Options options = GstWebRtc::loopbackTest();
    const QString size = QStringLiteral(" ! video/x-raw,width=320,height=240,framerate=15/1");
    options.camera = QStringLiteral("videotestsrc is-live=true pattern=white") + size;
    options.backCamera = QStringLiteral("videotestsrc is-live=true pattern=black animation-mode=running-time") + size;
    GstWebRtc rtc(options);
    auto a = rtc.createPeerConnection(RtcConfiguration{});
    auto b = rtc.createPeerConnection(RtcConfiguration{});
    MediaConstraints camera;
    camera.audio = false;
    camera.video = true;
    const auto media = waitForTask(rtc.getUserMedia(camera));
    const std::shared_ptr<MediaStreamTrack> mine = media->getVideoTracks().front();
    a->addTrack(mine, media);
    a->onIceCandidate = [&](const std::optional<RtcIceCandidate>& candidate) {
        if (candidate) startTask(QStringLiteral("candidate"), b->addIceCandidate(*candidate));
    };
    b->onIceCandidate = [&](const std::optional<RtcIceCandidate>& candidate) {
        if (candidate) startTask(QStringLiteral("candidate"), a->addIceCandidate(*candidate));
    };
    int shade = -1;
    int ownShade = -1;  // what the member's self view shows
    mine->listenFrames([&](const VideoFrame& frame) {
        if (frame.valid()) ownShade = brightness(frame);
    });
    std::shared_ptr<MediaStreamTrack> far;  // the view that shows it keeps it
    b->onTrack = [&](const RtcTrackEvent& event) {
        if (event.track->kind() != QLatin1String("video")) return;
        far = event.track;
        far->listenFrames([&](const VideoFrame& frame) {
            if (frame.valid()) shade = brightness(frame);
        });
    };
    RtcOfferOptions offerOptions;
    offerOptions.offerToReceiveVideo = true;
    const RtcSessionDescription offer = waitForTask(a->createOffer(offerOptions));
    waitForTask(a->setLocalDescription(offer));
    waitForTask(b->setRemoteDescription(offer));
    const RtcSessionDescription answer = waitForTask(b->createAnswer());
    waitForTask(b->setLocalDescription(answer));
    waitForTask(a->setRemoteDescription(answer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shade > 200 && ownShade > 200; }, kMediaWaitMs)) << shade << " " << ownShade;

    // The back camera films away from the member; the next flip comes back to the front one.
    // Both the far side and the member's own view follow.
    EXPECT_EQ(rtc.switchCamera(*mine), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shade >= 0 && shade < 50 && ownShade >= 0 && ownShade < 50; }, kMediaWaitMs))
        << shade << " " << ownShade;
    EXPECT_EQ(rtc.switchCamera(*mine), true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shade > 200 && ownShade > 200; }, kMediaWaitMs)) << shade << " " << ownShade;

    // A camera turned off sends black, and its picture again once it is on.
    mine->setEnabled(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shade < 30; }, kMediaWaitMs)) << shade;
    mine->setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shade > 200; }, kMediaWaitMs)) << shade;
    a->close();
    b->close();

    // One camera: there is nothing to switch to.
    GstWebRtc single(GstWebRtc::loopbackTest());
    MediaStreamTrack alone(QStringLiteral("video"), GstWebRtc::loopbackTest().camera);
    EXPECT_EQ(single.switchCamera(alone), std::nullopt);
    EXPECT_EQ(alone.source(), GstWebRtc::loopbackTest().camera);
}

TEST(GstPeerConnection, VideoAddedMidCallRenegotiatesAndItsPicturesArrive) {
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Side a(rtc), b(rtc);
    a.other = &b;
    b.other = &a;
    std::shared_ptr<MediaStreamTrack> far;
    b.connection->onTrack = [&](const RtcTrackEvent& event) {
        if (event.track->kind() == QLatin1String("video")) far = event.track;
    };
    RtcOfferOptions options;
    options.offerToReceiveAudio = true;
    negotiate(a, b, options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.connected() && b.connected(); }, kMediaWaitMs));
    MediaConstraints camera;
    camera.audio = false;
    camera.video = true;
    const auto video = waitForTask(rtc.getUserMedia(camera))->getVideoTracks().front();
    a.connection->addTrack(video, a.media);
    negotiate(a, b, RtcOfferOptions{});
    EXPECT_TRUE(a.connection->localDescription()->sdp.contains(QLatin1String("m=video")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return far && far->framesDelivered() >= 3; }, kMediaWaitMs));
    EXPECT_EQ(static_cast<GstPeerConnection&>(*a.connection).builds(), 1);  // the same element, renegotiated
    EXPECT_TRUE(a.connected() && b.connected());
    a.connection->close();
    b.connection->close();
}

// Each side keeps one sound of the call: A what it sends, B what it plays of A. A restart in
// between builds both pipelines again; the recordings go on and end as files a player opens.
TEST(GstPeerConnection, RecordingsOfBothSoundsOutliveARestartAndEndAsPlayableFiles) {
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    Side a(rtc), b(rtc);
    a.other = &b;
    b.other = &a;
    RtcOfferOptions options;
    options.offerToReceiveAudio = true;
    negotiate(a, b, options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.connected() && b.connected(); }, kMediaWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return audioBytesReceived(waitForTask(b.connection->getStats())) > 0; }, kMediaWaitMs));

    QTemporaryDir folder;
    const QString sent = folder.filePath("it's sent.mp4");  // a quote in the name is only a name
    const QString heard = folder.filePath("heard.mp4");
    const auto picture = std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("remote"));
    EXPECT_THROW(b.connection->record(heard, RtcRecordedSound::played, picture), std::runtime_error);
    auto ours = a.connection->record(sent, RtcRecordedSound::sent, nullptr);
    auto theirs = b.connection->record(heard, RtcRecordedSound::played, nullptr);
    {
        // The pads the recordings take their sound from carry a second and a half of it first.
        GstElement* aSends = static_cast<GstPeerConnection&>(*a.connection).branchesOf(*a.media->getAudioTracks().front()).second;
        GstElement* bSends = static_cast<GstPeerConnection&>(*b.connection).branchesOf(*b.media->getAudioTracks().front()).second;
        ASSERT_TRUE(aSends && bSends);
        GstPad* sentPad = sourcePadOf(aSends, "gain");
        // The far sound's branch comes with its first decoded sound, after its first bytes.
        GstPad* playedPad = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (playedPad = sourcePadOf(bSends, "far-gain")) != nullptr; }, kMediaWaitMs));
        ASSERT_TRUE(sentPad);
        PadFlow sentFlow(sentPad), playedFlow(playedPad);
        gst_object_unref(sentPad);
        gst_object_unref(playedPad);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::min(sentFlow.length(), playedFlow.length()) >= std::chrono::milliseconds(1500); }, kMediaWaitMs))
            << sentFlow.length().count() << " ms sent, " << playedFlow.length().count() << " ms played";
    }
    a.connection->restartIce();
    RtcOfferOptions restart;
    restart.iceRestart = true;
    const RtcSessionDescription offer = waitForTask(a.connection->createOffer(restart));
    waitForTask(a.connection->setLocalDescription(offer));
    // A read of the statistics still out when the restart rebuilds b answers from the new build.
    auto reading = b.connection->getStats();
    waitForTask(b.connection->setRemoteDescription(offer));
    EXPECT_NO_THROW(waitForTask(std::move(reading)));
    const RtcSessionDescription answer = waitForTask(b.connection->createAnswer());
    waitForTask(b.connection->setLocalDescription(answer));
    waitForTask(a.connection->setRemoteDescription(answer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.opened == 2 && b.opened == 2 && a.connected() && b.connected(); }, kMediaWaitMs));
    const qint64 before = audioBytesReceived(waitForTask(b.connection->getStats()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return audioBytesReceived(waitForTask(b.connection->getStats())) > before + 4000; }, kMediaWaitMs));
    // The call ends first; the files are still finished.
    a.connection->close();
    b.connection->close();
    waitForTask(ours->stop());
    waitForTask(theirs->stop());
    for (const QString& path : {sent, heard}) {
        const Played file = played(path);
        EXPECT_TRUE(file.opened) << path.toStdString();
        EXPECT_EQ(file.soundStreams, 1) << path.toStdString();
            EXPECT_GT(file.seconds, 1.5) << path.toStdString();  // before and after the restart
    }
    EXPECT_THROW(waitForTask(ours->stop()), std::runtime_error);  // once
    EXPECT_THROW(a.connection->record(folder.filePath("late.mp4"), RtcRecordedSound::sent, nullptr), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("late.mp4")));
}

// The far side's level as this side's statistics read it, 0 to 1.
std::optional<double> farLevel(RtcPeerConnection& connection) {
    for (const Json& entry : waitForTask(connection.getStats()).ofType(QStringLiteral("inbound-rtp")))
        if (json::text(entry, "kind") == QLatin1String("audio")) return json::number(entry, "audioLevel");
    return std::nullopt;
}

double median(std::vector<double> readings) {
    std::nth_element(readings.begin(), readings.begin() + qsizetype(readings.size() / 2), readings.end());
    return readings[readings.size() / 2];
}

// The median far level of the last readings `side` takes, once `holds` is true of it and of the
// median of the readings just before them; none if that never comes within `waitMs`. Medians,
// since a loaded machine delays some of the sound, and the canceller lets a moment of it through
// while it finds the way again.
std::optional<double> levelOnce(RtcPeerConnection& side, const std::function<bool(double latest, double before)>& holds,
                                int waitMs) {
    constexpr size_t window = 25;
    std::deque<double> readings;
    std::optional<double> found;
    const bool came = QTest::qWaitFor(
        [&] {
            const std::optional<double> level = farLevel(side);
            if (!level) return false;
            readings.push_back(*level);
            if (readings.size() > 2 * window) readings.pop_front();
            if (readings.size() < 2 * window) return false;
            const double before = median({readings.begin(), readings.begin() + window});
            const double latest = median({readings.begin() + window, readings.end()});
            if (holds(latest, before)) found = latest;
            return found.has_value();
        },
        waitMs);
    return came ? found : std::nullopt;
}

// Under a private PulseAudio daemon: Bea plays what she hears into its null sink, whose monitor is
// her microphone, as a laptop's speakers are heard by its microphone. Ada sends a tone and hears
// what comes back. Both runs clean Bea's sound of noise and level it; the cancelling one takes at
// least 10 dB off the tone that comes back. Each run waits on what it hears, not on a time: the
// first until the echo is heard and the levelling has settled, the second, once Bea hears the tone,
// until what comes back stays 10 dB below that.
TEST(GstPeerConnectionUnderPulseAudio, TheSpeakersEchoIsCancelled) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    constexpr double tenDecibels = 0.316;  // 10^(-10/20)
    constexpr double heard = 0.02;
    const auto comingBack = [&](std::optional<double> plain) {
        const bool cancelling = plain.has_value();
        GstWebRtc::Options saying = GstWebRtc::loopbackTest();
        saying.microphone = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.3");
        GstWebRtc::Options echoing = GstWebRtc::loopbackTest();
        echoing.output.audioSink = QStringLiteral("pulsesink device=null");
        echoing.microphone = QStringLiteral("pulsesrc device=null.monitor");
        MediaConstraints beaHas;
        if (!cancelling) {
            // The same processing without the canceller, as the microphone's own description.
            echoing.microphone += QStringLiteral(
                " ! audioconvert ! audioresample ! webrtcdsp echo-cancel=false noise-suppression=true gain-control=true");
            beaHas.voiceProcessing = false;
        }
        MediaConstraints unprocessed;
        unprocessed.voiceProcessing = false;
        GstWebRtc adaRtc(saying), beaRtc(echoing);
        Side ada(adaRtc, unprocessed), bea(beaRtc, beaHas);
        ada.other = &bea;
        bea.other = &ada;
        RtcOfferOptions options;
        options.offerToReceiveAudio = true;
        negotiate(ada, bea, options);
        std::optional<double> level;
        // Bea plays the tone: from here on her microphone hears it as well.
        const bool playing = levelOnce(*bea.connection, [&](double latest, double before) {
                                 return latest > heard && before > heard;
                             }, 60000).has_value();
        if (playing && !cancelling) {
            level = levelOnce(*ada.connection, [&](double latest, double before) {
                return latest > heard && std::abs(latest - before) <= 0.15 * before;
            }, 60000);
        } else if (playing) {
            const double aim = *plain * tenDecibels;
            level = levelOnce(*ada.connection, [&](double latest, double before) {
                return latest <= aim && before <= aim;
            }, 90000);
        }
        ada.connection->close();
        bea.connection->close();
        return level;
    };
    const std::optional<double> plain = comingBack(std::nullopt);
    ASSERT_TRUE(plain) << "the echo itself is heard and its level settles";
    const std::optional<double> cancelled = comingBack(plain);
    EXPECT_TRUE(cancelled) << "the echo never stayed 10 dB below " << *plain;
}

TEST(GstPeerConnection, ADeviceWithoutMicrophoneSaysSo) {
    if (GstWebRtc::hasDevice("Audio/Source")) GTEST_SKIP() << "this machine has a microphone";
    GstWebRtc rtc;
    EXPECT_THROW(waitForTask(rtc.getUserMedia(MediaConstraints{})), MediaUnavailable);
}

TEST(GstTranslation, IceServersAsWebrtcbinTakesThem) {
    RtcConfiguration configuration;
    configuration.iceServers.push_back(RtcIceServer{{"stun:stun.example.org:19302", "stun:second.example.org:3478"}, {}, {}});
    configuration.iceServers.push_back(
        RtcIceServer{{"turn:relay.example.org:3478?transport=udp", "turns:relay.example.org:5349"}, "ada:1700000000", "p@ss/w:rd"});
    EXPECT_EQ(gst::stunServer(configuration), QStringLiteral("stun://stun.example.org:19302"));
    EXPECT_EQ(gst::turnServers(configuration),
              QStringList({"turn://ada%3A1700000000:p%40ss%2Fw%3Ard@relay.example.org:3478?transport=udp",
                           "turns://ada%3A1700000000:p%40ss%2Fw%3Ard@relay.example.org:5349"}));
    EXPECT_EQ(gst::stunServer(RtcConfiguration{}), std::nullopt);
    const std::vector<std::pair<QString, QString>> transports{{"turn:r.example.org:3478?transport=udp", "udp"},
                                                              {"turn:r.example.org:3478?transport=TCP", "tcp"},
                                                              {"turns:r.example.org:443?transport=tcp", "tls"},
                                                              {"turn:r.example.org:3478", ""},
                                                              {"stun:r.example.org:3478", ""}};
    for (const auto& [url, transport] : transports) EXPECT_EQ(gst::relayTransport(url), transport) << url.toStdString();
    EXPECT_EQ(gst::relayHost("turn:10.0.0.2:3478?transport=tcp"), "10.0.0.2");
    EXPECT_EQ(gst::relayHost("turn:[::1]:3478"), "::1");
}

TEST(GstTranslation, NamesAndDescriptionFields) {
    EXPECT_EQ(gst::camelCase("bytes-received"), "bytesReceived");
    EXPECT_EQ(gst::camelCase("local-candidate-id"), "localCandidateId");
    const QString sdp = "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=ice-ufrag:AbCd\r\na=msid:bw-bubble track1\r\n"
                        "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=msid:cam track2\r\n";
    EXPECT_EQ(gst::iceUfrag(sdp), QStringLiteral("AbCd"));
    EXPECT_EQ(gst::streamIdOf(sdp, "audio"), QStringLiteral("bw-bubble"));
    EXPECT_EQ(gst::streamIdOf(sdp, "video"), QStringLiteral("cam"));
    EXPECT_EQ(gst::streamIdOf("v=0\r\n", "audio"), std::nullopt);
}

}  // namespace
}  // namespace velto
