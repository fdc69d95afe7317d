// Even volume on real webrtcbin connections over 127.0.0.1: the far side's loudness of a quiet
// and of a loud test tone, and the leveler moving the playback volume toward its bounds.
#include "chat_advanced/src/services/calls/call_leveler.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QTest>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

constexpr int kToneWaitMs = 30000;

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

    std::unique_ptr<GstWebRtc> rtc;
    std::shared_ptr<RtcPeerConnection> ada;
    std::shared_ptr<RtcPeerConnection> bea;
    std::shared_ptr<MediaStreamTrack> heard;
};

TEST(EvenVolumeOnWebrtcbin, AQuietToneIsRaisedAndALoudOneLowered) {
    CallLeveler::set(true);
    // The level is the RMS of the decoded sound: a sine of amplitude A measures A / sqrt(2).
    const std::vector<std::tuple<double, double, bool>> tones = {{0.02, 0.0141, true}, {0.9, 0.636, false}};
    for (const auto& [amplitude, measured, raised] : tones) {
        TonePair pair(amplitude);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pair.heard && pair.level(); }, kToneWaitMs)) << amplitude;
        QTest::qWait(600);  // a full level interval of the tone
        const std::optional<double> level = pair.level();
        ASSERT_TRUE(level);
        EXPECT_NEAR(*level, measured, measured * 0.25) << amplitude;
        QObject owner;
        CallLeveler leveler(&owner);
        leveler.start(pair.bea, pair.heard);
        const double bound = raised ? CallLeveler::highest : CallLeveler::lowest;
        // Raising takes 8 percent of the way a step, lowering 25 percent.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(pair.heard->volume() - 1.0) > std::abs(bound - 1.0) * 0.25; },
                                    kToneWaitMs))
            << amplitude << " " << pair.heard->volume();
        EXPECT_EQ(pair.heard->volume() > 1.0, raised);
        leveler.stop();
        EXPECT_EQ(pair.heard->volume(), 1.0);
    }
    CallLeveler::set(false);
}

}  // namespace
}  // namespace velto::test
