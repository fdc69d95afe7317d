// What a call sends and hears, between two engines on the scriptable connections: muting, the
// presets both parties agree on (and how a server route limits them), Music mode's microphone,
// video turned on in a voice call, the stereo edit of descriptions and even volume.
#include "call_test_support.h"
#include "chat_advanced/src/calls/call_leveler.h"
#include "chat_advanced/src/calls/call_option.h"

#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// A coroutine of its own, so the call and the answer's place live in its frame: a lambda made on the
// spot would be gone before the call answers.
QCoro::Task<> turnVideo(VeltoCalls& call, bool on, std::optional<QString>* answer = nullptr) {
    // The place for the answer is written only once setVideo has finished, so a value put there
    // beforehand shows whether the switch is still under way. No text means it worked.
    const std::optional<QString> said = co_await call.media().setVideo(on);
    if (answer) *answer = said;
}

// A nominated, succeeded pair whose localCandidateId leads to candidate L1. The type of that
// candidate decides the route the engine sees: "relay" is through the server, "host" is direct.
// The two ids must match for the pair to lead to its candidate.
RtcStatsReport pairStats(bool relay) {
    RtcStatsReport report;
    report.add(Json{{"id", "L1"}, {"type", "local-candidate"}, {"candidateType", relay ? "relay" : "host"}});
    report.add(Json{{"id", "P1"}, {"type", "candidate-pair"}, {"nominated", true}, {"state", "succeeded"}, {"localCandidateId", "L1"}});
    return report;
}

// Two engines joined by a fake network under virtual time: nothing in a call moves on until a test
// advances the clock, so each check sits at a known moment.
class CallMedia : public ::testing::Test {
protected:
    CallMedia() : a(network.add(ada)), b(network.add(bea)) {
        network.names = {{ada, "Ada"}, {bea, "Bea"}};
        // The stereo choice is static and outlives a test, and the Music mode test turns it on, so
        // each test starts by putting it back.
        CallStereo::set(false);
    }

    // Connection 0 is the one the call runs on; the tests ask for it once connect() has set the
    // call up.
    FakeRtcConnection& connectionOf(VeltoCalls& calls) { return *network.device(calls).rtc.connections.at(0); }
    // A voice call; Ada's side runs directly, Bea's through the server when `beaOnServer`.
    void connect(bool beaOnServer, bool video = false) {
        // The ASSERT macros need a function returning void, so this helper reports through them
        // and hands nothing back.
        startTask("test call", a.call(bea, QString(), video));
        time.advance(2s);
        ASSERT_EQ(b.state().phase, CallPhase::ringing);
        startTask("test accept", b.accept());
        time.advance(1s);
        ASSERT_EQ(a.state().phase, CallPhase::connected);
        // The stats go in after both sides are connected, and one interval of the route watch must
        // then pass before state().direct follows them.
        connectionOf(a).stats = pairStats(false);
        connectionOf(b).stats = pairStats(beaOnServer);
        time.advance(CallRouteWatch::checkEvery);
        ASSERT_TRUE(a.state().direct);
        ASSERT_EQ(b.state().direct, !beaOnServer);
    }
    // A sender without a limit reads as 0, which no expected rate equals. Sender 0 carries the
    // microphone.
    int audioBitRate(VeltoCalls& calls) {
        return connectionOf(calls).senders.at(0)->parameters().encodings.at(0).maxBitrate.value_or(0);
    }

    // Members are built from top to bottom and destroyed in reverse, so the clock is there before
    // the engines and outlasts them, and the hooks are restored only after the network is gone.
    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    CallNetwork network;
    // These refer to engines made by the network, so they have to be declared after it.
    VeltoCalls& a;
    VeltoCalls& b;
};

TEST_F(CallMedia, MutingSilencesTheMicrophoneAndTellsTheOtherSide) {
    connect(false);
    a.media().setMuted(true);
    // Muting disables the track and leaves it in place, which lets unmuting enable the same one
    // again.
    EXPECT_FALSE(network.device(a).rtc.streams.at(0)->getAudioTracks().at(0)->enabled());
    // The far side learns of it by a signal, which needs time to arrive.
    time.advance(1s);
    EXPECT_TRUE(b.state().theyMuted);
    a.media().setMuted(false);
    time.advance(1s);
    EXPECT_FALSE(b.state().theyMuted);
    EXPECT_TRUE(network.device(a).rtc.streams.at(0)->getAudioTracks().at(0)->enabled());
}

TEST_F(CallMedia, AQualityChosenDirectlyIsAgreedAndAServerRouteHoldsItsOwnLimit) {
    connect(true);
    EXPECT_EQ(audioBitRate(a), 12000);
    a.qualities().setAudioQuality(AudioQuality::veryHigh);
    // No time has passed since the choice: Ada's own state, notice and bit rate change at once,
    // and Bea follows when the signal reaches her.
    EXPECT_EQ(a.state().audioQuality, AudioQuality::veryHigh);
    EXPECT_EQ(a.state().qualityNotice, QString("Audio quality set to Very high for both of you."));
    EXPECT_EQ(audioBitRate(a), 92000);
    time.advance(1s);
    // Through the server Bea takes the last choice allowed there.
    EXPECT_EQ(b.state().audioQuality, AudioQuality::standard);
    EXPECT_EQ(b.state().qualityNotice, QString("Ada chose Very high sound; through the server it stays at Standard."));
    // One choice gives two rates: 92000 on Ada's direct side, and Standard's 32000 on Bea's side
    // through the server.
    EXPECT_EQ(audioBitRate(b), 32000);

    // Bea cannot choose beyond her route's presets.
    b.qualities().setAudioQuality(AudioQuality::best);
    EXPECT_EQ(b.state().audioQuality, AudioQuality::standard);

    a.qualities().setVideoQuality(CallVideoQuality::high);
    time.advance(1s);
    EXPECT_EQ(b.state().videoQuality, CallVideoQuality::superSaver);  // held by the server saver
    EXPECT_EQ(b.state().qualityNotice, QString("Ada chose High video; through the server it stays at Super data saver."));

    // Data saver lies within the server route's limit, so Bea's choice is taken and passed on to
    // Ada.
    b.qualities().setAudioQuality(AudioQuality::saver);
    time.advance(1s);
    EXPECT_EQ(a.state().audioQuality, AudioQuality::saver);
    EXPECT_EQ(a.state().qualityNotice, QString("Bea set the audio quality to Data saver."));
}

TEST_F(CallMedia, AQualityWordThatNamesNoPresetIsIgnored) {
    connect(false);
    for (const QString& word : {QStringLiteral("video:ultra"), QStringLiteral("audio:"), QStringLiteral("novalue")}) {
        // The signal is put together by hand, because the quality setters take enum values and
        // cannot produce such words.
        CallSignal quality = CallSignal::of(*a.state().callId, QStringLiteral("quality"));
        quality.reason = word;
        // Both notices are cleared in each round, so one that shows up afterwards can only come
        // from this word.
        a.qualities().clearQualityNotice();
        b.qualities().clearQualityNotice();
        // Sent as Ada's engine sends its own words.
        FakeCallKeys keys(ada);
        CallSignalCodec codec(keys, {});
        // Encoding may give several pieces, and each is delivered as a message of its own. Bea's
        // engine still takes them as call signals, although the word inside changes nothing.
        for (const QString& piece : waitForTask(codec.encode(quality.withNonce(word), bea)))
            EXPECT_TRUE(b.take(network.message(ada, piece, Clock::nowUtc())));
        time.advance(1s);
        EXPECT_EQ(b.state().qualityNotice, std::nullopt) << word.toStdString();
        EXPECT_EQ(b.state().videoQuality, CallVideoQuality::low);
    }
}

TEST_F(CallMedia, MusicModeOpensTheMicrophoneWithoutVoiceProcessingAndRaisesTheSound) {
    connect(false);
    // Stereo has to be on before Music mode opens its microphone; the request for two channels
    // below depends on both.
    CallStereo::set(true);
    a.qualities().setMusicMode(true);
    time.advance(1s);
    // The last request is the one Music mode made; the first opened the call's microphone.
    const MediaConstraints asked = network.device(a).rtc.asked.back();
    EXPECT_FALSE(asked.voiceProcessing);
    EXPECT_EQ(asked.channelCount, 2);
    EXPECT_EQ(a.state().channelCount, 2);
    // The new microphone is on the sender and the old one stopped.
    const auto fresh = network.device(a).rtc.streams.back()->getAudioTracks().at(0);
    EXPECT_EQ(connectionOf(a).senders.at(0)->track(), fresh);
    // The first stream may either be emptied or carry the new track, but the old track must not
    // stay in it.
    EXPECT_TRUE(network.device(a).rtc.streams.at(0)->getAudioTracks().isEmpty() ||
                network.device(a).rtc.streams.at(0)->getAudioTracks().at(0) == fresh);
    EXPECT_EQ(a.state().audioQuality, AudioQuality::high);
    // While held, the leveler keeps the playback volume at 1.0 and leaves music as it was sent.
    EXPECT_TRUE(a.leveler().held);
    EXPECT_EQ(a.state().qualityNotice,
              QString("Music mode on for both of you. Use headphones: without echo cancelling, your speaker can echo back."));
    EXPECT_TRUE(b.state().musicMode);
    EXPECT_EQ(b.state().qualityNotice, QString("Ada turned Music mode on. Use headphones to keep it clear."));

    a.qualities().setMusicMode(false);
    time.advance(1s);
    // Leaving Music mode opens the microphone once more, with voice processing and a single
    // channel even though the stereo choice is still on.
    EXPECT_TRUE(network.device(a).rtc.asked.back().voiceProcessing);
    EXPECT_EQ(network.device(a).rtc.asked.back().channelCount, 1);
    EXPECT_EQ(a.state().audioQuality, AudioQuality::high);  // a chosen quality stays
    EXPECT_FALSE(b.state().musicMode);
    a.hangUp();
    // The hold does not outlast the call.
    EXPECT_FALSE(a.leveler().held);
}

TEST_F(CallMedia, VideoTurnedOnInAVoiceCallRenegotiatesAndACameraThatFailsAnswersASentence) {
    connect(false);
    EXPECT_FALSE(a.state().speakerOn);
    // Success is an empty answer, so the place starts with text; otherwise a switch that never
    // finished would look like one that worked.
    std::optional<QString> answer = QStringLiteral("not yet");
    startTask("video on", turnVideo(a, true, &answer));
    time.advance(1s);
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_TRUE(a.connection().videoOn());
    EXPECT_TRUE(a.state().speakerOn);
    EXPECT_FALSE(a.state().switchingVideo);
    EXPECT_EQ(connectionOf(a).tracks.back()->kind(), "video");
    EXPECT_EQ(connectionOf(b).remoteTypes.last(), "offer");  // the video offer, answered
    EXPECT_EQ(connectionOf(a).remoteTypes.last(), "answer");
    EXPECT_TRUE(b.state().theirVideoOn);

    startTask("video off", turnVideo(a, false, &answer));
    time.advance(1s);
    EXPECT_FALSE(a.connection().videoOn());
    // Turning video off keeps the track and only disables it.
    EXPECT_FALSE(a.connection().videoTrack()->enabled());
    EXPECT_FALSE(b.state().theirVideoOn);

    // A refused permission points to the device's settings. Another reason is quoted as a
    // sentence, so "no camera on this device" gains a capital and a full stop.
    const std::vector<std::pair<QString, QString>> refusals = {
        {"NotAllowedError: Permission denied", "Velto One needs the camera to turn video on. Allow it in this device's settings."},
        {"no camera on this device", "Could not turn the camera on. No camera on this device."},
    };
    for (const auto& [refusal, sentence] : refusals) {
        network.device(b).rtc.mediaRefusal = refusal;
        startTask("video on", turnVideo(b, true, &answer));
        time.advance(1s);
        EXPECT_EQ(answer, sentence);
        EXPECT_FALSE(b.connection().videoOn());
        // A failed switch must clear this flag too, as the next round starts another switch on the
        // same engine.
        EXPECT_FALSE(b.state().switchingVideo);
    }
    // A camera switch without another camera changes nothing.
    a.media().switchCamera();
    EXPECT_TRUE(a.state().frontCamera);
}

TEST_F(CallMedia, BothTurningVideoOnAtOnceSettleIntoOneCallThatKeepsItsClock) {
    connect(false);
    const std::optional<Timestamp> since = a.state().connectedAt;
    // The clock stands still between the two starts, so neither side has heard of the other's
    // offer when it makes its own.
    startTask("ada video", turnVideo(a, true));
    startTask("bea video", turnVideo(b, true));
    time.advance(2s);
    // The caller's offer wins: the callee rolls its own back and answers.
    EXPECT_EQ(connectionOf(b).rollbacks, 1);
    // Only the callee gives way. If both rolled back, no offer would be left to answer.
    EXPECT_EQ(connectionOf(a).rollbacks, 0);
    EXPECT_EQ(connectionOf(b).signalingState(), RtcSignalingState::stable);
    EXPECT_EQ(connectionOf(a).signalingState(), RtcSignalingState::stable);
    EXPECT_TRUE(a.connection().videoOn());
    EXPECT_TRUE(b.connection().videoOn());
    EXPECT_TRUE(b.state().theirVideoOn);  // Bea's picture rides on the answer's video section
    EXPECT_EQ(connectionOf(a).remoteTypes.count("offer"), 0);  // Bea's own offer was passed over
    EXPECT_EQ(a.state().phase, CallPhase::connected);
    EXPECT_EQ(b.state().phase, CallPhase::connected);
    EXPECT_EQ(a.state().connectedAt, since);
    // Half a minute more gives a timeout left over from the crossed offers the chance to end the
    // call.
    time.advance(30s);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
}

TEST(CallStereoEdit, DeclaresStereoOpusWhereTheDescriptionAllows) {
    const QString map = "a=rtpmap:111 OPUS/48000/2\r\n";
    // A description without Opus stays as it is, and the codec name matches in capitals too. A
    // missing fmtp line is added right after the rtpmap line with its payload number, 111. An
    // existing line keeps its values, so stereo=0 stays, and gains only the parameters it lacks.
    // Names are compared whole: sprop-stereo=1 does not count as stereo=1.
    const std::vector<std::pair<QString, QString>> cases = {
        {"m=audio 9\r\na=rtpmap:0 PCMU/8000\r\n", "m=audio 9\r\na=rtpmap:0 PCMU/8000\r\n"},
        {"m=audio 9\r\n" + map + "a=mid:0\r\n",
         "m=audio 9\r\na=rtpmap:111 OPUS/48000/2\r\na=fmtp:111 stereo=1;sprop-stereo=1;useinbandfec=1;usedtx=0\r\na=mid:0\r\n"},
        {map + "a=fmtp:111 minptime=10;useinbandfec=1\r\n",
         map + "a=fmtp:111 minptime=10;useinbandfec=1;stereo=1;sprop-stereo=1;usedtx=0\r\n"},
        {map + "a=fmtp:111 stereo=0;usedtx=1\r\n", map + "a=fmtp:111 stereo=0;usedtx=1;sprop-stereo=1;useinbandfec=1\r\n"},
        {map + "a=fmtp:111 sprop-stereo=1\r\n", map + "a=fmtp:111 sprop-stereo=1;stereo=1;useinbandfec=1;usedtx=0\r\n"},
        {"", ""},
    };
    for (const auto& [sdp, edited] : cases) EXPECT_EQ(CallStereo::allowStereo(sdp), edited) << sdp.toStdString();
}

// Runs the leveler on a fake connection whose stats the test writes, so the loudness of each step
// is known exactly.
class EvenVolume : public ::testing::Test {
protected:
    EvenVolume() : connection(std::make_shared<FakeRtcConnection>(RtcConfiguration{})) {
        CallLeveler::set(true);
        track = std::make_shared<MediaStreamTrack>(QStringLiteral("audio"), QStringLiteral("far"));
    }
    // The switch is static, so it is turned off again for the tests that follow.
    ~EvenVolume() override { CallLeveler::set(false); }
    void hear(double level) {
        // A fresh report replaces the old one; adding to it would leave earlier levels beside the
        // new one.
        connection->stats = RtcStatsReport();
        connection->stats.add(Json{{"id", "IN"}, {"type", "inbound-rtp"}, {"kind", "audio"}, {"audioLevel", level}});
    }

    VirtualTime time;
    QObject owner;
    std::shared_ptr<FakeRtcConnection> connection;
    std::shared_ptr<MediaStreamTrack> track;
};

TEST_F(EvenVolume, AQuietVoiceIsRaisedSlowlyAndALoudOneLoweredFasterWithinTheBounds) {
    CallLeveler leveler(&owner);
    leveler.start(connection, track);
    // The aim is a level of 0.18, and 0.18 / 0.09 = 2.0.
    hear(0.09);  // wants a gain of 2.0
    time.advance(CallLeveler::stepEvery);
    // One step covers 8 percent of the way up: 1.0 + 1.0 * 0.08 = 1.08. That is more than 3
    // percent from the current volume, so it is applied at once.
    EXPECT_DOUBLE_EQ(leveler.targetGain(), 1.0 + (2.0 - 1.0) * 0.08);
    EXPECT_DOUBLE_EQ(track->volume(), leveler.targetGain());
    // After 61 steps about 0.6 percent of the way is left (0.92 to the power of 61), so the target
    // is near 1.99. The volume may trail it by up to 3 percent, hence the tolerance of 0.1.
    time.advance(CallLeveler::stepEvery * 60);
    EXPECT_NEAR(track->volume(), 2.0, 0.1);  // the volume moves only by more than 3 percent

    // Taken as speech, this level would ask for a gain of 18 and raise every pause.
    hear(0.01);  // silence changes nothing
    time.advance(CallLeveler::stepEvery * 10);
    EXPECT_NEAR(track->volume(), 2.0, 0.1);  // the volume moves only by more than 3 percent

    // The level asks for 0.18 / 0.9 = 0.2, which the lower bound cuts off. Steps down cover 25
    // percent of the way, so 30 of them are ample.
    hear(0.9);  // far too loud: held at the lower bound, reached faster
    time.advance(CallLeveler::stepEvery * 30);
    EXPECT_NEAR(track->volume(), CallLeveler::lowest, CallLeveler::lowest * CallLeveler::worthApplying);

    leveler.held = true;
    // The hold takes effect at the next step, so one interval has to pass.
    time.advance(CallLeveler::stepEvery);
    EXPECT_EQ(track->volume(), 1.0);
    leveler.held = false;
    // The stats still report 0.9, so the gain comes down again once the hold is lifted.
    time.advance(CallLeveler::stepEvery * 5);
    EXPECT_LT(track->volume(), 1.0);
    leveler.stop();
    EXPECT_EQ(track->volume(), 1.0);
    EXPECT_FALSE(leveler.running());
}

TEST_F(EvenVolume, OnlyTheFarSidesAudioCountsAndTheSwitchIsKept) {
    // Only the second entry counts: the others are the own side's sound, a video entry and a level
    // that is not a number. It names its kind as mediaType and is marked as the far side's by
    // remoteSource.
    RtcStatsReport report;
    report.add(Json{{"type", "outbound-rtp"}, {"kind", "audio"}, {"audioLevel", 0.9}});
    report.add(Json{{"type", "track"}, {"mediaType", "audio"}, {"remoteSource", true}, {"audioLevel", 0.2}});
    report.add(Json{{"type", "inbound-rtp"}, {"kind", "video"}, {"audioLevel", 0.7}});
    report.add(Json{{"type", "inbound-rtp"}, {"kind", "audio"}, {"audioLevel", "loud"}});
    EXPECT_EQ(CallLeveler::levelIn(report), 0.2);
    EXPECT_EQ(CallLeveler::levelIn(RtcStatsReport()), std::nullopt);

    CallLeveler leveler(&owner);
    // A video track has no loudness to even out, so start() leaves the leveler idle.
    leveler.start(connection, std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("far")));
    EXPECT_FALSE(leveler.running());

    CallLeveler::set(false);
    // Forgetting drops the value held in memory, so load() has to bring back what was stored. Both
    // values are tried, because a default could pass for one of them.
    CallLeveler::option().forget();
    CallLeveler::load();
    EXPECT_FALSE(CallLeveler::on().value());
    CallLeveler::set(true);
    CallLeveler::option().forget();
    CallLeveler::load();
    EXPECT_TRUE(CallLeveler::on().value());
}

}  // namespace
}  // namespace velto::test
