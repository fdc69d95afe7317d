// Beams a generated 100 MB file between two beam engines over real webrtcbin connections on
// 127.0.0.1, in MB/s, against the same bytes read in order and sent over one bare data channel of
// two webrtcbin connections and written as they arrive (the floor), and against copying the file on
// disk (a control), measured in the same run; and prints the process's resident memory at every
// tenth of the beam, which holds both sides and stays flat because the file is streamed, and the
// longest stall of the UI loop while the beam ran, its kept copies included (goal: under 16 ms).
#include "bench_support.h"
#include "chat_advanced/src/calls/file_beams.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

using namespace std::chrono_literals;

constexpr qint64 fileBytes = 100LL * 1024 * 1024;
constexpr double megabyte = 1024.0 * 1024.0;

// VmRSS is counted in kilobytes, so dividing by 1024 gives megabytes: 204,800 kB reads as 200.0.
// The figure covers the whole process, hence both engines at once.
double residentMb() { return processStatusKilobytes("VmRSS") / 1024.0; }

// One temporary folder for the whole run, made at the first call and removed with its contents
// when the program's statics are destroyed. The source file, the disk copy and the bare channel's
// output share it.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The generated file, made once.
QString source() {
    // The static's initializer runs in whichever benchmark asks first, and each asks before its
    // timing loop, so making the file is not timed. If the file can't be opened, the empty path is
    // kept for later calls too.
    static const QString path = [] {
        const QString at = folder().filePath(QStringLiteral("source.bin"));
        QFile file(at);
        if (!file.open(QIODevice::WriteOnly)) return QString();
        // The block may start uninitialized because the inner loop sets each byte before the
        // write. A hundred blocks of 1 MiB make exactly fileBytes, so no shorter last block is
        // needed.
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 done = 0; done < fileBytes; done += block.size()) {
            // The byte depends on its offset in the whole file, not in the block. The product is
            // worked out in 64 bits and stays below 3e17, so it can't overflow. At offset 1,
            // 2654435761 >> 13 is 324027, whose low byte is 187.
            for (qsizetype i = 0; i < block.size(); ++i) block[i] = char(((done + i) * 2654435761u) >> 13);
            file.write(block);
        }
        return at;
    }();
    return path;
}

// One end of the beam: a minimal host that owns its engine and hands outgoing signals to
// `deliver`. The callbacks about chat lines do nothing, so no chat work is mixed into the figures.
struct Side : FileBeamHost {
    // The engine is made in the constructor's body, once the folders and the other members exist,
    // since it is given a reference to this host.
    Side(qint64 me, GstWebRtc& rtc) : me(me) { beams = std::make_unique<FileBeams>(*this, &rtc); }

    QCoro::Task<> send(CallSignal signal, qint64 to) override {
        // `deliver` is set only after both sides exist, because each one's closure refers to the
        // other. A signal sent before that is dropped.
        if (deliver) deliver(signal, to);
        co_return;
    }
    bool callUnderWay() const override { return false; }
    void quickPoll(std::optional<std::chrono::milliseconds>) override {}
    QCoro::Task<std::vector<RtcIceServer>> relayServers() override { co_return std::vector<RtcIceServer>{}; }
    QStringList stunServers() const override { return {}; }
    // The two sides have ids 1 and 2, so 3 - me is always the other one: 3 - 1 = 2 and 3 - 2 = 1.
    // The chat key is not looked at.
    std::optional<FileBeams::Friend> friendOf(const QString&) const override { return FileBeams::Friend{3 - this->me, QStringLiteral("Peer")}; }
    QString nameOf(qint64) const override { return QStringLiteral("Peer"); }
    void addLine(const QString&, const ChatLine&) override {}
    void markSent(const QString&, const QString&) override {}
    void removeLine(const QString&, const QString&) override {}
    void addReceived(qint64, ChatLine) override {}
    QString temporaryFolder() const override { return temp.path(); }
    QString supportFolder() const override { return support.path(); }
    bool moveFile(const QString& from, const QString& to) override { return BeamPart::rename(from, to); }

    qint64 me;
    QTemporaryDir temp, support;
    // Declared after the two folders, so it is destroyed before them and the engine doesn't
    // outlive the directories it was given.
    std::unique_ptr<FileBeams> beams;
    std::function<void(const CallSignal&, qint64)> deliver;
};

// A rate of -1 means not measured. It stays so when a benchmark is filtered out or ends early, and
// main then leaves out the ratios that need it.
double beamMbPerSecond = -1;
double longestStallMs = 0;
double copyMbPerSecond = -1;

void BM_DiskCopy(benchmark::State& state) {
    const QString from = source();
    for (auto _ : state) {
        const QString to = folder().filePath(QStringLiteral("copy.bin"));
        // QFile::copy refuses to overwrite, so the second and third iterations would fail without
        // this. It comes before the clock starts, so the removal is not timed.
        QFile::remove(to);
        QElapsedTimer clock;
        clock.start();
        if (!QFile::copy(from, to)) state.SkipWithError("the copy failed");
        QFile copied(to);
        if (copied.open(QIODevice::ReadWrite)) copied.flush();
        const double seconds = clock.nsecsElapsed() / 1e9;
        // 100 MB in 0.5 s gives 200 MB/s. Each iteration overwrites the figure, so main and the
        // counter report the last one.
        copyMbPerSecond = fileBytes / megabyte / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["MB_per_s"] = copyMbPerSecond;
}
BENCHMARK(BM_DiskCopy)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: the same file read in order and sent as binary messages over one bare data channel
// between two webrtcbin connections on 127.0.0.1, and written to a file as it arrives; no offer,
// acceptance or beam framing.
double bareChannelMbPerSecond = -1;

void BM_BareChannel(benchmark::State& state) {
    // At most about 1 MiB waits in the sender's buffer, sixteen chunks of 64 KiB, so the file is
    // streamed rather than queued whole. The full file makes 1,600 messages.
    constexpr qint64 chunk = 64 * 1024;
    constexpr qint64 highWater = 1024 * 1024;
    const QString from = source();
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    const std::shared_ptr<RtcPeerConnection> a = rtc.createPeerConnection({});
    const std::shared_ptr<RtcPeerConnection> b = rtc.createPeerConnection({});
    RtcDataChannelInit init;
    // Both ends create the channel themselves with the same id, so it isn't announced over the
    // connection. The two ids must match for the ends to meet.
    init.negotiated = true;
    init.id = 9;
    const std::shared_ptr<RtcDataChannel> out = a->createDataChannel(QStringLiteral("bare"), init);
    const std::shared_ptr<RtcDataChannel> in = b->createDataChannel(QStringLiteral("bare"), init);
    // Candidates are passed across as they are found, and an empty one marks the end of gathering.
    // Both handlers are set before any local description, since that is what starts the gathering.
    a->onIceCandidate = [&](const std::optional<RtcIceCandidate>& c) {
        if (c) startTask(QStringLiteral("candidate"), b->addIceCandidate(*c));
    };
    b->onIceCandidate = [&](const std::optional<RtcIceCandidate>& c) {
        if (c) startTask(QStringLiteral("candidate"), a->addIceCandidate(*c));
    };
    // The offer and answer must go in this order: each side sets its own description and the other
    // sets it as remote, and b can answer only once it has the offer. All of it precedes the
    // timing loop.
    const auto offer = waitForTask(a->createOffer({}));
    waitForTask(a->setLocalDescription(offer));
    waitForTask(b->setRemoteDescription(offer));
    const auto answer = waitForTask(b->createAnswer());
    waitForTask(b->setLocalDescription(answer));
    waitForTask(a->setRemoteDescription(answer));
    if (!testing_support::waitOnEvents(
            [&] { return out->readyState() == RtcDataChannelState::open && in->readyState() == RtcDataChannelState::open; }, 30s)) {
        state.SkipWithError("the bare channel did not open");
        return;
    }
    // The low mark is 512 KiB, half the high mark, so sending resumes before the buffer runs dry.
    out->setBufferedAmountLowThreshold(highWater / 2);
    for (auto _ : state) {
        QFile reading(from);
        QFile writing(folder().filePath(QStringLiteral("received.bin")));
        if (!reading.open(QIODevice::ReadOnly) || !writing.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("the files did not open");
            return;
        }
        qint64 received = 0;
        in->onBinary = [&](const QByteArray& bytes) {
            writing.write(bytes);
            received += bytes.size();
        };
        // Tops the buffer up to the high mark or to the end of the file, then returns to the loop.
        // The call below starts the flow; after that each low-buffer event calls it again. Without
        // that first call nothing would drain and no event would come.
        const auto fill = [&] {
            while (out->bufferedAmount() < highWater && !reading.atEnd()) out->sendBytes(reading.read(chunk));
        };
        out->onBufferedAmountLow = fill;
        QElapsedTimer clock;
        clock.start();
        fill();
        const bool arrived = testing_support::waitOnEvents([&] { return received >= fileBytes; }, 600s);
        writing.flush();
        const double seconds = clock.nsecsElapsed() / 1e9;
        // The callback refers to this iteration's file and lambda, so it is detached before they
        // go out of scope.
        out->onBufferedAmountLow = nullptr;
        if (!arrived) {
            state.SkipWithError("the bytes did not all arrive");
            return;
        }
        bareChannelMbPerSecond = fileBytes / megabyte / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["MB_per_s"] = bareChannelMbPerSecond;
    a->close();
    b->close();
}
BENCHMARK(BM_BareChannel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Beam(benchmark::State& state) {
    const QString from = source();
    GstWebRtc rtc(GstWebRtc::loopbackTest());
    for (auto _ : state) {
        Side ada(1, rtc), bea(2, rtc);
        // The signal is copied and taken on a later turn of the loop, not inside the sender's
        // `send`. The receiving engine is the timer's context, so a pending delivery is dropped if
        // that engine is destroyed.
        ada.deliver = [&](const CallSignal& signal, qint64) {
            QTimer::singleShot(0, bea.beams.get(), [&, signal] { bea.beams->take(signal, 1); });
        };
        bea.deliver = [&](const CallSignal& signal, qint64) {
            QTimer::singleShot(0, ada.beams.get(), [&, signal] { ada.beams->take(signal, 2); });
        };
        QObject::connect(bea.beams.get(), &FileBeams::offerRang, [&] { startTask(QStringLiteral("accept"), bea.beams->accept()); });
        // Memory at every tenth of the bytes written on the receiving side.
        int tenth = 0;
        // A loop, since one change may pass several tenths: from 5 MB to 21 MB it prints both 10 %
        // and 20 %. The 0 % line comes with the first change, and after 100 % `tenth` is 11 and
        // nothing more is printed.
        QObject::connect(bea.beams.get(), &FileBeams::changed, [&] {
            const qint64 done = bea.beams->doneBytes();
            while (tenth <= 10 && done >= fileBytes * tenth / 10) {
                std::printf("  %3d %% received: resident %.1f MB\n", tenth * 10, residentMb());
                ++tenth;
            }
        });
        std::printf("before the beam: resident %.1f MB\n", residentMb());
        bool ended = false;
        // The beam is started inside the timed call, so the seconds include the offer, the
        // acceptance and the connecting, which the bare channel's time leaves out.
        const LoopTiming timing = timedOnTheLoop([&] {
            startTask(QStringLiteral("beam"), ada.beams->beam(QString(), QStringLiteral("u2"), std::nullopt, QStringLiteral("big.bin"),
                                                              from, std::nullopt, fileBytes));
            ended = testing_support::waitOnEvents(
                [&] { return ada.beams->phase() == BeamPhase::ended && bea.beams->phase() == BeamPhase::ended; }, 600s);
        });
        const double seconds = timing.seconds;
        longestStallMs = timing.longestStallMs;
        // Both engines having ended is not enough: the receiver must also have counted exactly
        // fileBytes, or no rate is recorded.
        if (!ended || bea.beams->doneBytes() != fileBytes) {
            state.SkipWithError("the beam did not finish");
            return;
        }
        beamMbPerSecond = fileBytes / megabyte / seconds;
        state.SetIterationTime(seconds);
        std::printf("after the beam: resident %.1f MB\n", residentMb());
    }
    state.counters["MB_per_s"] = beamMbPerSecond;
}
BENCHMARK(BM_Beam)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (beamMbPerSecond > 0 && copyMbPerSecond > 0) {
        // The last figure is the stall as a share of the goal: 8 ms prints 0.50, and anything
        // under 1 meets it.
        std::printf("\nbeam over loopback %.1f MB/s, a disk copy %.1f MB/s; longest stall of the loop %.1f ms / goal 16 ms = %.2f\n",
                    beamMbPerSecond, copyMbPerSecond, longestStallMs, longestStallMs / 16);
        // Seconds a megabyte, so that the ratio reads as every other bench's does.
        if (bareChannelMbPerSecond > 0)
            printRatio("the beam, a megabyte", 1 / beamMbPerSecond, "the same bytes over a bare data channel", 1 / bareChannelMbPerSecond);
        // At 50 MB/s against 200 MB/s this compares 0.02 s with 0.005 s, so the beam takes four
        // times as long.
        printRatio("the beam, a megabyte", 1 / beamMbPerSecond, "a disk copy (a control)", 1 / copyMbPerSecond);
    }
    // The figures are only reported; missing the goal doesn't change the exit code.
    return 0;
}
