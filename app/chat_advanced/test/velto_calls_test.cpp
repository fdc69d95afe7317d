/*
 * Plays whole calls between VeltoCalls engines that one CallNetwork joins, on a clock the tests
 * move by hand. A test adds an engine per device, starts a call as a task, and then advances the
 * time, which lets signals travel and deadlines pass before it reads each side's state. The fake
 * rtc of a device can refuse its media or its camera, and shows which connections were opened and
 * closed. Signals can also be built outside an engine and handed to take(), to test senders and
 * ages that a normal call does not produce.
 */
#include "call_test_support.h"
#include "chat_advanced/src/calls/call_signal_codec.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

constexpr qint64 cyd = 33;

class CallEngines : public ::testing::Test {
protected:
    CallEngines() {
        // The status texts the tests expect, such as "Bea is on another call.", are made with
        // these names.
        network.names = {{ada, "Ada"}, {bea, "Bea"}, {cyd, "Cyd"}};
    }

    // The call runs as a task of its own, so a test has to advance the clock before it looks for
    // an effect on the other side.
    void place(VeltoCalls& from, qint64 to, bool video = true) {
        startTask("test call", from.call(to, QString(), video));
    }

    // The pieces of a signal as the sender would post them to `to`.
    QStringList piecesOf(qint64 from, qint64 to, CallSignal signal) {
        // The codec gets the keys of the sender, so the pieces look as if that user had posted
        // them. One signal may become several texts, which is why the callers loop over the
        // result.
        FakeCallKeys keys(from);
        CallSignalCodec codec(keys, {});
        return waitForTask(codec.encode(signal, to));
    }

    // Declared first, so the virtual clock is in place before the engines are made and is still
    // there while they are destroyed.
    VirtualTime time;
    // The ring test installs a callback that refers to one of its local variables; putting the old
    // hooks back keeps it from reaching a later test.
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    CallNetwork network;
};

TEST_F(CallEngines, CallingEachOtherAtOnceEndsBusyOnBothSides) {
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    place(a, bea);
    // Both calls are placed before any time passes, so neither side has heard of the other's call
    // when it starts its own.
    place(b, ada);
    time.advance(5s);
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_EQ(b.state().phase, CallPhase::ended);
    EXPECT_EQ(a.state().outcome, "busy");
    EXPECT_EQ(b.state().outcome, "busy");
    EXPECT_EQ(a.state().status, QString("Bea is on another call."));
    EXPECT_EQ(b.state().status, QString("Ada is on another call."));
    EXPECT_FALSE(network.device(a).rtc.anyConnected());
    EXPECT_FALSE(network.device(b).rtc.anyConnected());
    EXPECT_TRUE(network.device(a).rtc.connections.at(0)->closed);
}

TEST_F(CallEngines, AnUnansweredCallEndsAfterTheRingOnBothSides) {
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    int rang = 0;
    VeltoCalls::hooks.onRing = [&] { ++rang; };
    place(a, bea, false);
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::calling);
    EXPECT_EQ(a.state().status, QString("Ringing…"));
    // The poll interval follows the phase: one second while calling, two seconds once connected,
    // and no value after the end.
    EXPECT_EQ(network.device(a).quickPoll, std::optional(std::chrono::milliseconds(1s)));
    EXPECT_EQ(b.state().phase, CallPhase::ringing);
    EXPECT_EQ(b.state().status, QString("Velto call from Ada"));
    EXPECT_EQ(rang, 1);

    // This makes 44 seconds since the call was placed, and both sides still wait. The next step
    // makes 46, so the ring has to end between those two moments.
    time.advance(43s);
    EXPECT_EQ(a.state().phase, CallPhase::calling);
    EXPECT_EQ(b.state().phase, CallPhase::ringing);
    time.advance(2s);
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_EQ(a.state().status, QString("No answer."));
    EXPECT_EQ(a.state().outcome, "missed");
    EXPECT_EQ(network.device(a).quickPoll, std::nullopt);
    EXPECT_EQ(b.state().phase, CallPhase::ended);
    EXPECT_EQ(b.state().status, QString("Missed call from Ada."));
    EXPECT_EQ(b.state().outcome, "missed");

    // The caller's bye is acknowledged, so it is not posted again.
    time.advance(1s);
    // Counted a second after the end, when the bye and its acknowledgement are already among the
    // posts; ten more seconds must add nothing.
    const qsizetype posted = network.posted.size();
    time.advance(10s);
    EXPECT_EQ(network.posted.size(), posted);
}

TEST_F(CallEngines, AnAnsweredCallConnectsAndAHangUpEndsItOnBothSides) {
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    place(a, bea);
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::ringing);
    startTask("test accept", b.accept());
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
    EXPECT_EQ(b.state().phase, CallPhase::connected);
    EXPECT_TRUE(a.state().theyAddVideo);
    EXPECT_EQ(network.device(b).quickPoll, std::optional(std::chrono::milliseconds(2s)));
    // place() asks for video unless told otherwise, and the offer that reached the callee says so.
    EXPECT_TRUE(network.device(b).rtc.connections.at(0)->remote.contains("fake-offer video=1"));

    time.advance(60s);  // well past the connect deadline
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    // The connection was up before these 60 seconds began, so its length must be more than 60 and
    // not just equal.
    EXPECT_GT(a.state().length(), std::chrono::milliseconds(60s));
    // The side that hangs up has its outcome at once; the other side learns of it only when the
    // clock moves on.
    b.hangUp();
    EXPECT_EQ(b.state().outcome, "completed");
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_EQ(a.state().status, QString("Call ended."));
    EXPECT_EQ(a.state().outcome, "completed");
    a.reset();
    EXPECT_EQ(a.state().phase, CallPhase::idle);
    EXPECT_EQ(a.state().status, std::nullopt);
}

TEST_F(CallEngines, DecliningTellsTheCallerAndTheMembersOtherDevices) {
    VeltoCalls& a = network.add(ada);
    // Adding the same user twice gives two engines for one member, as two devices would be.
    VeltoCalls& phone = network.add(bea);
    VeltoCalls& laptop = network.add(bea);
    place(a, bea);
    time.advance(1s);
    ASSERT_EQ(phone.state().phase, CallPhase::ringing);
    ASSERT_EQ(laptop.state().phase, CallPhase::ringing);
    phone.decline();
    EXPECT_EQ(phone.state().status, QString("Declined."));
    time.advance(1s);
    EXPECT_EQ(a.state().status, QString("Bea declined the call."));
    EXPECT_EQ(a.state().outcome, "declined");
    EXPECT_EQ(laptop.state().status, QString("Declined on another device."));
    EXPECT_EQ(laptop.state().outcome, "elsewhere");
}

TEST_F(CallEngines, AnsweringOnOneDeviceStopsTheOthersRinging) {
    VeltoCalls& a = network.add(ada);
    VeltoCalls& phone = network.add(bea);
    VeltoCalls& laptop = network.add(bea);
    place(a, bea);
    time.advance(1s);
    startTask("test accept", phone.accept());
    time.advance(1s);
    EXPECT_EQ(phone.state().phase, CallPhase::connected);
    EXPECT_EQ(a.state().phase, CallPhase::connected);
    EXPECT_EQ(laptop.state().status, QString("Answered on another device."));
    // The laptop is asked with the caller's own id for the call, so this also shows that both
    // sides know the call by the same id.
    EXPECT_TRUE(laptop.known().isOver(*a.state().callId));
}

TEST_F(CallEngines, ASecondCallerHearsBusy) {
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    VeltoCalls& c = network.add(cyd);
    place(a, bea);
    time.advance(1s);
    place(c, bea);
    time.advance(1s);
    EXPECT_EQ(c.state().status, QString("Bea is on another call."));
    // Turning the second caller away must leave the first call as it was, still ringing and still
    // from Ada.
    EXPECT_EQ(b.state().phase, CallPhase::ringing);
    EXPECT_EQ(b.state().peerUserId, ada);
}

TEST_F(CallEngines, SignalsFromSomeoneElseOrTooOldAreConsumedAndIgnored) {
    VeltoCalls& a = network.add(ada);
    network.add(bea);
    const ServerMessage plain = network.message(bea, QStringLiteral("hello"), Clock::nowUtc());
    // False means that the text is no call signal. The signals below return true even where they
    // have no effect.
    EXPECT_FALSE(a.take(plain));

    // A stale offer while idle: consumed, nothing rings.
    CallSignal offer;
    offer.call = QStringLiteral("00000000000000aa");
    offer.type = QStringLiteral("offer");
    offer.sdp = QStringLiteral("v=0");
    for (const QString& text : piecesOf(bea, ada, offer))
        EXPECT_TRUE(a.take(network.message(bea, text, Clock::nowUtc().plusSeconds(-121))));
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::idle);

    // During a call, a bye of it from a third member changes nothing; a stale piece of the
    // peer's own bye still ends it.
    place(a, bea);
    time.advance(1s);
    ASSERT_EQ(a.state().phase, CallPhase::calling);
    CallSignal bye;
    // The bye carries the id of the running call, so the copy from Cyd differs from a valid one by
    // its sender alone.
    bye.call = *a.state().callId;
    bye.type = QStringLiteral("bye");
    bye.reason = QStringLiteral("declined");
    for (const QString& text : piecesOf(cyd, ada, bye)) EXPECT_TRUE(a.take(network.message(cyd, text, Clock::nowUtc())));
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::calling);
    // These pieces are older than the offer refused above, 200 seconds against 121, yet they
    // count: age stops a new call from ringing, but not the end of the current one.
    for (const QString& text : piecesOf(bea, ada, bye))
        EXPECT_TRUE(a.take(network.message(bea, text, Clock::nowUtc().plusSeconds(-200))));
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_EQ(a.state().outcome, "declined");
}

TEST_F(CallEngines, AFailureToOpenTheCallEndsItWithItsReason) {
    VeltoCalls& a = network.add(ada);
    network.add(bea);
    // Set before the call is placed, because the media is asked for while the call opens. No
    // connection may be left from the attempt.
    network.device(a).rtc.mediaRefusal = QStringLiteral("there is no microphone on this device");
    place(a, bea);
    time.advance(1s);
    EXPECT_EQ(a.state().status, QString("Could not start the call: there is no microphone on this device"));
    EXPECT_EQ(a.state().outcome, "failed");
    EXPECT_TRUE(network.device(a).rtc.connections.empty());
}

// A video call in which one side has no camera connects with that side's sound alone; the other
// side's picture is still asked for, and the other side is told this one's video is off.
class CallsWithoutCamera : public CallEngines {
protected:
    // `a` is the caller in both cases; `with` and `without` are second names for the same two
    // engines, chosen by who lacks the camera.
    void run(bool callerHasNone) {
        VeltoCalls& a = network.add(ada);
        VeltoCalls& b = network.add(bea);
        VeltoCalls& without = callerHasNone ? a : b;
        VeltoCalls& with = callerHasNone ? b : a;
        // This refuses the camera alone, so the call goes on with sound, unlike mediaRefusal,
        // which ends it.
        network.device(without).rtc.cameraRefusal = QStringLiteral("there is no camera on this device");
        place(a, bea);
        time.advance(1s);
        ASSERT_EQ(b.state().phase, CallPhase::ringing) << a.state().status.value_or(QString()).toStdString();
        EXPECT_TRUE(b.state().videoCall);
        startTask("test accept", b.accept());
        time.advance(1s);
        EXPECT_EQ(a.state().phase, CallPhase::connected) << a.state().status.value_or(QString()).toStdString();
        EXPECT_EQ(b.state().phase, CallPhase::connected) << b.state().status.value_or(QString()).toStdString();
        EXPECT_FALSE(without.connection().videoOn());
        EXPECT_EQ(without.connection().videoTrack(), nullptr);
        EXPECT_TRUE(with.connection().videoOn());
        // The offer asks for video even when the caller has no camera, or the callee's picture
        // could not be received.
        EXPECT_TRUE(network.device(b).rtc.connections.at(0)->remote.contains("fake-offer video=1"));
        EXPECT_FALSE(with.state().theirVideoOn);
        EXPECT_TRUE(without.state().theirVideoOn);
    }
};

TEST_F(CallsWithoutCamera, TheCallerWithoutACameraCallsWithSound) { run(true); }

TEST_F(CallsWithoutCamera, TheCalleeWithoutACameraAnswersWithSound) { run(false); }

}  // namespace
}  // namespace velto::test
