// Calls on real webrtcbin connections over 127.0.0.1: even volume (the far side's loudness of
// test tones, read before the playback volume, and the leveler moving the playback volume toward
// its bounds or to where the tone reaches the aimed level),
// and both parties turning video on at once between two engines.
#include "call_test_support.h"
#include "chat_advanced/src/calls/call_leveler.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_peer_connection.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

constexpr int kToneWaitMs = 30000;

// Turns a side's video on and keeps its answer. A coroutine of its own, not a lambda made on
// the spot: such a lambda is gone before the call answers, and with it what it captured.
QCoro::Task<> turnVideoOn(VeltoCalls& calls, std::optional<QString>& answer) {
    auto turning = calls.media().setVideo(true);
    answer = co_await turning;
}

// Ada sends a sine tone of `amplitude` as Music mode does (unprocessed); Bea hears it.
struct TonePair {
    explicit TonePair(double amplitude) {
        GstWebRtc::Options options = GstWebRtc::loopbackTest();
        options.microphone = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=%1").arg(amplitude);
        rtc = std::make_unique<GstWebRtc>(options);
        ada = rtc->createPeerConnection(RtcConfiguration{});
        bea = rtc->createPeerConnection(RtcConfiguration{});
        MediaConstraints music;
        music.voiceProcessing = false;
        const auto tone = waitForTask(rtc->getUserMedia(music));
        for (const auto& track : tone->getTracks()) ada->addTrack(track, tone);
        ada->onIceCandidate = [this](const std::optional<RtcIceCandidate>& candidate) {
            if (candidate) startTask(QStringLiteral("candidate"), bea->addIceCandidate(*candidate));
        };
        bea->onIceCandidate = [this](const std::optional<RtcIceCandidate>& candidate) {
            if (candidate) startTask(QStringLiteral("candidate"), ada->addIceCandidate(*candidate));
        };
        bea->onTrack = [this](const RtcTrackEvent& event) {
            if (event.track->kind() == QLatin1String("audio")) heard = event.track;
        };
        RtcOfferOptions receive;
        receive.offerToReceiveAudio = true;
        const RtcSessionDescription offer = waitForTask(ada->createOffer(receive));
        waitForTask(ada->setLocalDescription(offer));
        waitForTask(bea->setRemoteDescription(offer));
        const RtcSessionDescription answer = waitForTask(bea->createAnswer());
        waitForTask(bea->setLocalDescription(answer));
        waitForTask(ada->setRemoteDescription(answer));
    }
    ~TonePair() {
        ada->close();
        bea->close();
    }
    std::optional<double> level() { return CallLeveler::levelIn(waitForTask(bea->getStats())); }
    // The level once its readings, taken a tenth of a second or more apart over three of the
    // level's intervals, agree within 5 %; none if they never do.
    std::optional<double> steadyLevel() {
        std::vector<double> readings;
        QElapsedTimer since;
        const bool steady = QTest::qWaitFor(
            [&] {
                if (since.isValid() && since.elapsed() < 100) return false;
                since.start();
                const std::optional<double> now = level();
                if (!now) return false;
                readings.push_back(*now);
                if (readings.size() < 8) return false;
                const auto [low, high] = std::minmax_element(readings.end() - 8, readings.end());
                return *high - *low <= *high * 0.05;
            },
            kToneWaitMs);
        if (!steady) return std::nullopt;
        return readings.back();
    }

    std::unique_ptr<GstWebRtc> rtc;
    std::shared_ptr<RtcPeerConnection> ada;
    std::shared_ptr<RtcPeerConnection> bea;
    std::shared_ptr<MediaStreamTrack> heard;
};

TEST(EvenVolumeOnWebrtcbin, TheLevelIsReadBeforeThePlaybackVolume) {
    // The level is the RMS of the decoded sound: a sine of amplitude A measures A / sqrt(2).
    TonePair pair(0.09 * std::sqrt(2.0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pair.heard && pair.level(); }, kToneWaitMs));
    const std::optional<double> own = pair.steadyLevel();
    ASSERT_TRUE(own);
    EXPECT_NEAR(*own, 0.09, 0.09 * 0.1);
    pair.heard->setVolume(3.0);
    const std::optional<double> louder = pair.steadyLevel();
    ASSERT_TRUE(louder);
    EXPECT_NEAR(*louder, *own, *own * 0.1);
}

TEST(EvenVolumeOnWebrtcbin, TheGainSettlesAtTheAimOverTheFriendsOwnLevel) {
    CallLeveler::set(true);
    // amplitude, its level, and where the gain ends: at a bound, or at 0.18 over the level.
    const std::vector<std::tuple<double, double, double>> tones = {
        {0.02, 0.0141, CallLeveler::highest}, {0.9, 0.636, CallLeveler::lowest}, {0.09 * std::sqrt(2.0), 0.09, 2.0}};
    for (const auto& [amplitude, measured, settles] : tones) {
        TonePair pair(amplitude);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pair.heard && pair.level(); }, kToneWaitMs)) << amplitude;
        const std::optional<double> level = pair.steadyLevel();
        ASSERT_TRUE(level) << amplitude;
        EXPECT_NEAR(*level, measured, measured * 0.25) << amplitude;
        QObject owner;
        CallLeveler leveler(&owner);
        leveler.start(pair.bea, pair.heard);
        if (settles == CallLeveler::highest || settles == CallLeveler::lowest) {
            // Raising takes 8 percent of the way a step, lowering 25 percent.
            EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(pair.heard->volume() - 1.0) > std::abs(settles - 1.0) * 0.25; },
                                        kToneWaitMs))
                << amplitude << " " << pair.heard->volume();
            EXPECT_EQ(pair.heard->volume() > 1.0, settles > 1.0);
        } else {
            // Within a tenth of the gain, and staying there for a further two seconds of steps.
            EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(pair.heard->volume() - settles) < settles * 0.1; }, kToneWaitMs))
                << amplitude << " " << pair.heard->volume();
            EXPECT_FALSE(QTest::qWaitFor([&] { return std::abs(pair.heard->volume() - settles) >= settles * 0.1; }, 2000))
                << amplitude << " " << pair.heard->volume();
        }
        leveler.stop();
        EXPECT_EQ(pair.heard->volume(), 1.0);
    }
    CallLeveler::set(false);
}

// Both turn video on in the same moment, so their offers cross. The caller's offer wins. Taking
// the callee's own back would build its element again under the caller's session, so the callee
// restarts the connection instead, and the restart carries both pictures. The call stays up with
// its clock, and each side gets the other's test pattern.
TEST(VideoOnWebrtcbin, BothTurningVideoOnAtOnceSettleIntoOneCallThatKeepsItsClock) {
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    const auto noStun = [](CallNetwork::Host& host) { host.stun = {}; };
    CallNetwork network;
    network.names = {{ada, "Ada"}, {bea, "Bea"}};
    VeltoCalls& a = network.add(ada, noStun, &rtc);
    VeltoCalls& b = network.add(bea, noStun, &rtc);
    startTask("test call", a.call(bea, QString(), false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.state().phase == CallPhase::ringing; }, kToneWaitMs));
    startTask("test accept", b.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.state().phase == CallPhase::connected && b.state().phase == CallPhase::connected &&
                                             a.control().open() && b.control().open(); },
                                kToneWaitMs));
    const std::optional<Timestamp> since = a.state().connectedAt;
    const std::optional<Timestamp> sinceThere = b.state().connectedAt;
    const auto builds = [](VeltoCalls& calls) { return static_cast<GstPeerConnection&>(*calls.connection().peerConnection()).builds(); };
    const int calleeBuilds = builds(b);

    std::optional<QString> adaAnswer = QStringLiteral("not yet"), beaAnswer = QStringLiteral("not yet");
    startTask("ada video", turnVideoOn(a, adaAnswer));
    startTask("bea video", turnVideoOn(b, beaAnswer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adaAnswer && !beaAnswer; }, kToneWaitMs)) << adaAnswer.value_or("").toStdString() << beaAnswer.value_or("").toStdString();
    const auto framesFrom = [](VeltoCalls& calls) {
        const std::shared_ptr<MediaStream> far = calls.connection().theirStream();
        if (!far) return 0;
        int frames = 0;
        for (const auto& track : far->getVideoTracks()) frames += track->framesDelivered();
        return frames;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesFrom(a) >= 3 && framesFrom(b) >= 3; }, kToneWaitMs))
        << framesFrom(a) << " " << framesFrom(b);
    EXPECT_GT(builds(b), calleeBuilds);
    EXPECT_GE(a.connection().restarts(), 1);
    EXPECT_GE(b.connection().restarts(), 1);
    const auto settled = [](VeltoCalls& calls) {
        return calls.connection().peerConnection()->signalingState() == RtcSignalingState::stable;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled(a) && settled(b); }, kToneWaitMs));
    EXPECT_TRUE(a.connection().videoOn() && b.connection().videoOn());
    EXPECT_TRUE(a.state().theirVideoOn && b.state().theirVideoOn);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
    EXPECT_EQ(b.state().phase, CallPhase::connected);
    EXPECT_EQ(a.state().connectedAt, since);
    EXPECT_EQ(b.state().connectedAt, sinceThere);
    a.hangUp();
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.state().phase == CallPhase::ended; }, kToneWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return network.inFlight == 0; }, kToneWaitMs));
}

}  // namespace
}  // namespace velto::test
