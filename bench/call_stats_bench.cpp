// Measures reading a connected call's statistics as the route watch does (the element's report,
// then the received audio and the selected pair read out of it), against the bare statistics
// call of the element. Two GStreamer connections on 127.0.0.1 carry the call's audio.
#include "bench_support.h"
#include "chat_advanced/src/calls/call_stats.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace velto;

namespace {

using namespace std::chrono_literals;

// Two connections talking, the one measured has heard audio.
struct Call {
    // Declared before the connections because members are built in order and destroyed in reverse:
    // both are created from it and are released before it.
    GstWebRtc rtc{GstWebRtc::loopbackTest()};
    std::shared_ptr<RtcPeerConnection> a = rtc.createPeerConnection({});
    std::shared_ptr<RtcPeerConnection> b = rtc.createPeerConnection({});

    // Returns true once `b` reports received audio and a selected pair, false if that takes longer
    // than 30 seconds. The handlers capture `this`, so the object must not be moved or copied
    // afterwards.
    bool connect() {
        for (auto* side : {&a, &b}) {
            const auto media = waitForTask(rtc.getUserMedia(MediaConstraints{}));
            for (const auto& track : media->getTracks()) (*side)->addTrack(track, media);
        }
        // Set before any local description, since that is what starts candidate gathering. An
        // empty candidate only marks the end of gathering, so it is not passed on.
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
        // An answer can only be made once `b` holds the offer as its remote description.
        const auto answer = waitForTask(b->createAnswer());
        waitForTask(b->setLocalDescription(answer));
        waitForTask(a->setRemoteDescription(answer));
        // Both conditions matter: the timed read below treats a missing byte count or route as an
        // error. An absent count is taken as 0, so it keeps the wait going.
        return testing_support::waitOnEvents([this] {
            const CallStats stats = waitForTask(readCallStats(*b));
            return stats.audioBytesReceived.value_or(0) > 0 && stats.route.has_value();
        }, 30s);
    }
};

// Benchmark functions receive only their state, so the call reaches them through this pointer. It
// owns nothing and is set in main before the benchmarks run.
Call* call = nullptr;

void BM_BareStatsCall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(waitForTask(call->b->getStats()).values().size());
}
// Wall time includes waiting for work done on other threads, which the calling thread's CPU time
// would miss.
BENCHMARK(BM_BareStatsCall)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ReadAndNormaliseStats(benchmark::State& state) {
    for (auto _ : state) {
        const CallStats stats = waitForTask(readCallStats(*call->b));
        if (!stats.audioBytesReceived || !stats.route) state.SkipWithError("the call's statistics lost their audio or pair");
        benchmark::DoNotOptimize(stats.audioBytesReceived);
    }
}
BENCHMARK(BM_ReadAndNormaliseStats)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Call connected;
    if (!connected.connect()) {
        std::printf("the connections did not connect\n");
        return 1;
    }
    call = &connected;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The key is the function's name plus the suffix that UseRealTime adds, so renaming the
    // benchmark or changing its clock means changing it here too.
    const double read = reporter.nanoseconds["BM_ReadAndNormaliseStats/real_time"];
    const double bare = reporter.nanoseconds["BM_BareStatsCall/real_time"];
    std::printf("\n");
    printRatio("call statistics read and normalised", read / 1e9, "the bare statistics call", bare / 1e9);
    benchmark::Shutdown();
    connected.a->close();
    connected.b->close();
    // The ratio is only printed and does not affect the exit code.
    return 0;
}
