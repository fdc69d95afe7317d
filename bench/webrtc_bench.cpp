// Measures two peer connections on GStreamer's webrtcbin over 127.0.0.1: the control channel's
// message rate (texts sent back to back until the far side has them all) and its ping-pong
// time, and the round trip of the audio stream as its RTCP reports give it; then the
// ping-pong as a ratio to that round trip. Waits run the event loop as the app does, woken by
// each event: QTest::qWaitFor sleeps 10 ms between its passes, which a ping-pong would measure.
#include "bench_support.h"
#include "platform/src/json.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace velto;

namespace {

using namespace std::chrono_literals;
using testing_support::waitOnEvents;

// Both results start at -1, meaning not measured, and a benchmark that gives up early leaves its
// own that way. main prints the ratio only when both are above zero.
double pingPongMs = -1;
double audioRoundTripMs = -1;

// Both ends of the call live in this process and share one GstWebRtc. It is declared first, so the
// members holding connections and channels are destroyed before it.
struct Pair {
    GstWebRtc rtc{GstWebRtc::loopbackTest()};
    std::shared_ptr<RtcPeerConnection> a = rtc.createPeerConnection({});
    std::shared_ptr<RtcPeerConnection> b = rtc.createPeerConnection({});
    std::shared_ptr<RtcDataChannel> ctlA;
    std::shared_ptr<RtcDataChannel> ctlB;

    // Runs the whole offer and answer exchange by handing descriptions and candidates straight
    // from one side to the other, with no signalling server. Returns false if the two channels are
    // not both open within 10 s.
    bool connect() {
        // Tracks and channels are added before the offer is made, so that the one exchange below
        // covers them and no renegotiation is needed.
        for (auto* side : {&a, &b}) {
            const auto media = waitForTask(rtc.getUserMedia(MediaConstraints{}));
            for (const auto& track : media->getTracks()) (*side)->addTrack(track, media);
        }
        RtcDataChannelInit init;
        // With a negotiated channel neither side announces it to the other: each creates its own
        // end, and the two meet only because both use id 7.
        init.negotiated = true;
        init.id = 7;
        ctlA = a->createDataChannel(QStringLiteral("velto-ctl"), init);
        ctlB = b->createDataChannel(QStringLiteral("velto-ctl"), init);
        // Set before the local descriptions, since applying one starts the gathering of
        // candidates. An empty candidate only marks the end of gathering and is not passed on.
        a->onIceCandidate = [this](const std::optional<RtcIceCandidate>& c) {
            if (c) startTask(QStringLiteral("candidate"), b->addIceCandidate(*c));
        };
        b->onIceCandidate = [this](const std::optional<RtcIceCandidate>& c) {
            if (c) startTask(QStringLiteral("candidate"), a->addIceCandidate(*c));
        };
        RtcOfferOptions options;
        options.offerToReceiveAudio = true;
        const auto offer = waitForTask(a->createOffer(options));
        waitForTask(a->setLocalDescription(offer));
        waitForTask(b->setRemoteDescription(offer));
        const auto answer = waitForTask(b->createAnswer());
        waitForTask(b->setLocalDescription(answer));
        waitForTask(a->setRemoteDescription(answer));
        return waitOnEvents([this] {
            return ctlA->readyState() == RtcDataChannelState::open && ctlB->readyState() == RtcDataChannelState::open;
        }, 10s);
    }
};

void BM_ControlChannelRate(benchmark::State& state) {
    Pair pair;
    if (!pair.connect()) {
        state.SkipWithError("the connections did not connect");
        return;
    }
    constexpr int messages = 2000;
    int heard = 0;
    pair.ctlB->onMessage = [&](const QString&) { ++heard; };
    double seconds = 0;
    for (auto _ : state) {
        // The time runs from the first send to the arrival of the last text, so it covers delivery
        // and not just queueing. 2000 texts in 50 ms would give 40,000 texts/s.
        heard = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < messages; ++i) pair.ctlA->send(QStringLiteral("sig 0123456789abcdef {\"type\":\"video\",\"n\":%1}").arg(i));
        if (!waitOnEvents([&] { return heard == messages; }, 30s)) state.SkipWithError("texts were lost");
        seconds = clock.nsecsElapsed() / 1e9;
    }
    state.counters["messages_per_s"] = messages / seconds;
    std::printf("control channel: %d texts in %.1f ms, %.0f texts/s\n", messages, seconds * 1000, messages / seconds);

    // Ping-pong: one text there, its echo back.
    pair.ctlB->onMessage = [&](const QString& text) { pair.ctlB->send(text); };
    int echoes = 0;
    pair.ctlA->onMessage = [&](const QString&) { ++echoes; };
    QElapsedTimer clock;
    clock.start();
    constexpr int pings = 200;
    for (int i = 0; i < pings; ++i) {
        // Read before the send, so that the wait ends only on an echo that came after it. One text
        // is under way at a time, which makes this a latency and not a rate.
        const int before = echoes;
        pair.ctlA->send(QStringLiteral("bye-ack 0123456789abcdef"));
        if (!waitOnEvents([&] { return echoes > before; }, 5s)) {
            std::printf("control channel ping-pong: an echo did not come back\n");
            return;
        }
    }
    // The mean over all round trips: 100 ms for 200 pings gives 0.5 ms. A missing echo returns
    // before this line, so no ratio is printed.
    pingPongMs = clock.nsecsElapsed() / 1e6 / pings;
    state.counters["ping_pong_ms"] = pingPongMs;
    std::printf("control channel ping-pong: %.2f ms\n", pingPongMs);
}
BENCHMARK(BM_ControlChannelRate)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AudioRoundTrip(benchmark::State& state) {
    Pair pair;
    if (!pair.connect()) {
        state.SkipWithError("the connections did not connect");
        return;
    }
    // In seconds, as the stats give it. The value comes from the report itself, so the pauses of
    // qWaitFor between its passes do not distort it.
    double roundTrip = -1;
    for (auto _ : state) {
        // RTCP receiver reports come every few seconds; wait for one that carries the time.
        const bool reported = QTest::qWaitFor([&] {
            // These entries hold what the far side reported about the audio that a sends. One
            // without a positive time is passed over, and the wait goes on.
            for (const Json& report : waitForTask(pair.a->getStats()).ofType(QStringLiteral("remote-inbound-rtp")))
                if (const auto rtt = json::number(report, "roundTripTime"); rtt && *rtt > 0) roundTrip = *rtt;
            return roundTrip > 0;
        }, 15000);
        if (!reported) state.SkipWithError("no receiver report gave a round trip");
    }
    // After a timeout this becomes -1 * 1000 = -1000, still negative, so main leaves the ratio
    // out.
    audioRoundTripMs = roundTrip * 1000;
    state.counters["audio_rtt_ms"] = audioRoundTripMs;
    std::printf("audio round trip (RTCP): %.2f ms\n", audioRoundTripMs);
}
BENCHMARK(BM_AudioRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    // Must exist before the benchmarks run, because their waits turn the event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (pingPongMs > 0 && audioRoundTripMs > 0) {
        std::printf("\ncontrol channel ping-pong against the audio round trip (target: at most 3 times)\n");
        // Both times go from milliseconds to seconds, which leaves the ratio as it is: 0.6 ms
        // against 0.3 ms is 2, within the target.
        printRatio("the control channel's ping-pong", pingPongMs / 1000, "the audio stream's RTCP round trip",
                   audioRoundTripMs / 1000);
    }
    return 0;
}
