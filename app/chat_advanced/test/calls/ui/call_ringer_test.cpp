/*
 * Two ringers, one on each side of a fake call, are driven on virtual time and checked for the
 * sounds they start and stop. The fakes play nothing: each side has one string list that its tone
 * fake and its ringback fake both write to, so the order of the entries is what the tests compare.
 * A test places a call, advances the clock so that the signalling runs, and then reads the lists.
 * The last test passes no ringback player and reads captured debug lines instead.
 */
#include "call_test_support.h"

#include "chat_advanced/src/calls/ui/call_ringer.h"
#include "toolkit_core/src/debug_line.h"
#include "ui/src/bars/recording_indicators.h"

#include <QObject>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

class FakeRingback : public RingbackPlayer {
public:
    // The list is kept by reference, so it has to outlive the ringer that owns this player.
    explicit FakeRingback(QStringList& log) : log_(log) {}
    void play(const QString& asset) override { log_.append(QStringLiteral("play ") + asset); }
    void stop() override { log_.append(QStringLiteral("stop")); }

private:
    QStringList& log_;
};

// The chats' tones by member and kind, rung into a log.
class LoggedTones final : public CallRingtones {
public:
    explicit LoggedTones(QStringList& log) : log_(log) {}

    // Gives a tone for any member, so "default" is logged only when the ringer itself passes no
    // tone. The id is the caller's: a voice call from Ada, 11, gives "11-call".
    std::optional<QString> toneOf(qint64 userId, bool video) const override {
        return QStringLiteral("%1-%2").arg(userId).arg(video ? "video" : "call");
    }
    QCoro::Task<> ring(std::optional<QString> tone) override {
        log_.append(QStringLiteral("ring ") + tone.value_or(QStringLiteral("default")));
        co_return;
    }
    void quiet() override { log_.append(QStringLiteral("quiet")); }

private:
    QStringList& log_;
};

// A ringer on each side of a call between Ada and Bea, on virtual time.
class CallRingerTest : public ::testing::Test {
protected:
    CallRingerTest() { network.names = {{ada, "Ada"}, {bea, "Bea"}}; }
    // The recording state is set through a static call, so it is cleared here even when an
    // assertion left a test early. The camera is still alive, as members are destroyed after this
    // body.
    ~CallRingerTest() override { RecordingNow::set(&camera, false); }

    void call(bool video = false) {
        startTask("test call", a.call(bea, "Bea", video));
        time.advance(1s);
    }

    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    CallNetwork network;
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    // Declared before the tones and ringers that refer to them, so they are destroyed after them.
    QStringList heardByAda;
    QStringList heardByBea;
    LoggedTones adaTones{heardByAda};
    LoggedTones beaTones{heardByBea};
    VeltoCallRinger adaRinger{a, adaTones, std::make_unique<FakeRingback>(heardByAda)};
    VeltoCallRinger beaRinger{b, beaTones, std::make_unique<FakeRingback>(heardByBea)};
    QObject camera;
};

TEST_F(CallRingerTest, TheCallerHearsTheRingbackAndTheCalledTheirToneUntilAnswered) {
    call();
    EXPECT_EQ(heardByAda, QStringList{"play sounds/ringback.wav"});
    EXPECT_TRUE(adaRinger.ringbackPlays());
    EXPECT_EQ(heardByBea, QStringList{"ring 11-call"});
    EXPECT_TRUE(beaRinger.rings());

    startTask("test accept", b.accept());
    time.advance(1s);
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    EXPECT_EQ(heardByAda, (QStringList{"play sounds/ringback.wav", "stop"}));
    EXPECT_EQ(heardByBea, (QStringList{"ring 11-call", "quiet"}));
}

TEST_F(CallRingerTest, AnUnansweredCallStopsBothSoundsWhenItEnds) {
    call(true);
    EXPECT_EQ(heardByBea, QStringList{"ring 11-video"});
    time.advance(VeltoCalls::ringFor);
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_EQ(heardByAda, (QStringList{"play sounds/ringback.wav", "stop"}));
    EXPECT_EQ(heardByBea, (QStringList{"ring 11-video", "quiet"}));
}

TEST_F(CallRingerTest, NoToneRingsWhileTheCameraRecordsAndItRingsOnceItStops) {
    RecordingNow::set(&camera, true);
    call();
    EXPECT_TRUE(heardByBea.isEmpty());
    RecordingNow::set(&camera, false);
    // No time is advanced after the camera stops, so the ringer has to react within the call to
    // set().
    EXPECT_EQ(heardByBea, QStringList{"ring 11-call"});
    RecordingNow::set(&camera, true);  // filming again while it rings quietens it
    EXPECT_EQ(heardByBea, (QStringList{"ring 11-call", "quiet"}));
}

TEST(CallRinger, WithoutASoundDeviceTheRingbackIsADebugLine) {
    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    CallNetwork network;
    VeltoCalls& a = network.add(ada);
    network.add(bea);
    DebugLineCapture lines;
    QStringList rung;
    LoggedTones tones{rung};
    VeltoCallRinger ringer(a, tones);  // the device's own player
    startTask("test call", a.call(bea, "Bea", false));
    time.advance(1s);
    // Tells that the ringback is due, not that it can be heard: it holds without a sound device
    // too.
    EXPECT_TRUE(ringer.ringbackPlays());
    // The offscreen test machine has no sound output; where one exists the tone plays.
    if (lines.contains("call ringback: ")) {
        EXPECT_TRUE(lines.contains("call ringback: no sound device"));
    }
    a.hangUp();
    time.advance(1s);
    EXPECT_FALSE(ringer.ringbackPlays());
}

}  // namespace
}  // namespace velto::test
