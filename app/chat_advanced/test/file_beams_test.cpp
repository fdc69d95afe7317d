// File beams between two engines in one process over real webrtcbin connections on 127.0.0.1:
// the signals are handed across as the chat service would carry them, the bytes go over the
// beam's own data channel, and each side keeps its files in a folder of its own.
#include "api_client/src/shared_http.h"
#include "beam_test_support.h"
#include "chat_advanced/src/calls/beam_files.h"
#include "chat_advanced/src/calls/direct_links/call_probe.h"
#include "chat_advanced/src/calls/direct_links/call_relay.h"
#include "chat_advanced/src/calls/file_beams.h"
#include "chat_advanced/test/direct_links/fixed_relay_account.h"
#include "test_service.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "turn_server.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::chrono::seconds kBeamWait{60};

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kBeamWait) {
    return testing_support::waitOnEvents(condition, limit);
}

// The file, grown to `size` without writing what lies between (sparse), ends with "tail".
bool growSparse(const QString& path, qint64 size) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.resize(size) && file.seek(size - 4) && file.write("tail") == 4;
}

// The file grown to `size` on disk in a thousand pieces: "mark" at each MiB, "tail" at its
// end, holes between, flushed. Such a file keeps the file system busy a while when deleted.
bool growInPieces(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    for (qint64 at = qint64(1) << 20; at < size - 4; at += qint64(1) << 20)
        if (!file.seek(at) || file.write("mark") != 4) return false;
    return file.resize(size) && file.seek(size - 4) && file.write("tail") == 4 && file.flush() && ::fsync(file.handle()) == 0;
}

// One member's device: the engine with its chat lines, notices and folders.
struct Device : FileBeamHost {
    Device(qint64 me, QString peerName, GstWebRtc& rtc) : me(me), connections(*this, rtc) {
        peer = std::move(peerName);
        beams = std::make_unique<FileBeams>(*this, &connections);
        QObject::connect(beams.get(), &FileBeams::said, [this](const QString& text) { said.append(text); });
        QObject::connect(beams.get(), &FileBeams::offerRang, [this] { ++offers; });
        QObject::connect(beams.get(), &FileBeams::changed, [this] {
            if (beams->phase() == BeamPhase::transferring) steps.push_back(beams->doneBytes());
        });
    }

    QCoro::Task<> send(CallSignal signal, qint64 to) override {
        sent.push_back({signal, to});
        if (deliver) deliver(signal, to);
        co_return;
    }
    bool callUnderWay() const override { return inCall; }
    void quickPoll(std::optional<std::chrono::milliseconds> every) override { poll = every; }
    QCoro::Task<std::vector<RtcIceServer>> relayServers() override { co_return relays; }
    QStringList stunServers() const override { return {}; }
    std::optional<FileBeams::Friend> friendOf(const QString& key) const override {
        if (key == QStringLiteral("u") + QString::number(3 - this->me)) return FileBeams::Friend{3 - this->me, peer};
        return std::nullopt;
    }
    QString nameOf(qint64) const override { return peer; }
    void addLine(const QString& key, const ChatLine& line) override { lines.push_back({key, line}); }
    void markSent(const QString&, const QString& id) override { markedSent.append(id); }
    void removeLine(const QString&, const QString& id) override { removed.append(id); }
    void addReceived(qint64 from, ChatLine line) override { received.push_back({from, line}); }
    QString temporaryFolder() const override { return temp.path(); }
    QString supportFolder() const override { return support.path(); }
    // As if the kept folder lay on another file system when `renames` is false.
    bool moveFile(const QString& from, const QString& to) override {
        if (beforeMove) beforeMove(from);
        return renames && QFile::rename(from, to);
    }

    QStringList kept() const { return QDir(support.filePath(BeamFiles::keptFolderName)).entryList(QDir::Files); }
    QStringList scratch() const { return QDir(temp.path()).entryList(QDir::Files); }
    std::vector<QString> typesSent() const {
        std::vector<QString> types;
        for (const auto& [signal, to] : sent) types.push_back(signal.type + u':' + signal.reason);
        return types;
    }

    qint64 me;
    QString peer;
    QTemporaryDir temp, support;
    std::unique_ptr<FileBeams> beams;
    std::function<void(const CallSignal&, qint64 to)> deliver;
    std::vector<std::pair<CallSignal, qint64>> sent;
    bool inCall = false;
    bool renames = true;
    // Runs on a finished part file before it is moved.
    std::function<void(const QString& part)> beforeMove;
    std::optional<std::chrono::milliseconds> poll;
    std::vector<std::pair<QString, ChatLine>> lines;
    QStringList markedSent, removed, said;
    std::vector<std::pair<qint64, ChatLine>> received;
    std::vector<qint64> steps;
    int offers = 0;
    // The relay servers the service hands out, and whether connections go through them alone.
    std::vector<RtcIceServer> relays;
    bool relayOnly = false;
    std::vector<std::shared_ptr<RtcPeerConnection>> made;

    // The connections of webrtcbin, each kept in `made`.
    class Connections : public RtcDevice {
    public:
        Connections(Device& device, GstWebRtc& rtc) : device_(device), rtc_(rtc) {}
        QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints constraints) override {
            return rtc_.getUserMedia(constraints);
        }
        std::shared_ptr<RtcPeerConnection> createPeerConnection(RtcConfiguration configuration) override {
            if (device_.relayOnly) configuration.iceTransportPolicy = QStringLiteral("relay");
            return device_.made.emplace_back(rtc_.createPeerConnection(configuration));
        }

    private:
        Device& device_;
        GstWebRtc& rtc_;
    };
    Connections connections;
};

// Ada (1) and Bea (2), each delivering to the other on the next turn of the loop.
struct Pair : ::testing::Test {
    Pair() : rtc(GstWebRtc::loopbackTest()), ada(1, QStringLiteral("Bea"), rtc), bea(2, QStringLiteral("Ada"), rtc) {
        link(ada, bea);
        link(bea, ada);
    }
    void link(Device& from, Device& to) {
        from.deliver = [&from, &to](const CallSignal& signal, qint64 toUserId) {
            if (toUserId != to.me) return;
            QTimer::singleShot(0, to.beams.get(), [&from, &to, signal] { to.beams->take(signal, from.me); });
        };
    }
    // A file of `size` generated bytes in Ada's folder.
    QString makeFile(const QString& name, qint64 size) {
        const QString path = ada.temp.filePath(QStringLiteral("source-") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(65536, Qt::Uninitialized);
        for (qint64 at = 0; at < size; at += block.size()) {
            for (qsizetype i = 0; i < block.size(); ++i) block[i] = char(((at + i) * 2654435761u) >> 13);
            file.write(block.constData(), std::min<qint64>(block.size(), size - at));
        }
        return path;
    }
    static QByteArray hashOf(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        return hash.result();
    }
    void offer(const QString& path, const QString& name, qint64 size) {
        startTask(QStringLiteral("beam"), ada.beams->beam(QStringLiteral("for you"), QStringLiteral("u2"), std::nullopt, name,
                                                          path, std::nullopt, size));
    }
    ::testing::AssertionResult bothEnded() {
        if (waitFor([&] { return ada.beams->phase() == BeamPhase::ended && bea.beams->phase() == BeamPhase::ended; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "phases " << int(ada.beams->phase()) << " " << int(bea.beams->phase()) << ", bytes "
                                             << ada.beams->doneBytes() << " " << bea.beams->doneBytes() << ", said "
                                             << ada.said.join(u'|').toStdString() << " / " << bea.said.join(u'|').toStdString();
    }

    GstWebRtc rtc;
    Device ada, bea;
};

TEST_F(Pair, AFileArrivesByteForByteWithBothLinesAndProgressInSteps) {
    constexpr qint64 size = 5 * 1024 * 1024 + 777;
    const QString name = QStringLiteral("plan: v2?.bin");
    const QString path = makeFile(name, size);
    offer(path, name, size);

    ASSERT_TRUE(waitFor([&] { return bea.beams->phase() == BeamPhase::ringing; }));
    EXPECT_EQ(bea.offers, 1);
    EXPECT_EQ(bea.beams->name(), name);
    EXPECT_EQ(bea.beams->size(), size);
    EXPECT_EQ(bea.beams->mime(), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(bea.beams->peerName(), QStringLiteral("Ada"));
    EXPECT_EQ(ada.beams->phase(), BeamPhase::offering);
    EXPECT_EQ(ada.poll, std::chrono::milliseconds(1000));
    // The sender's line shows while the file goes.
    ASSERT_EQ(ada.lines.size(), 1u);
    const ChatLine& line = ada.lines.front().second;
    EXPECT_EQ(ada.lines.front().first, QStringLiteral("u2"));
    EXPECT_EQ(line.id, QStringLiteral("beam-") + *ada.beams->beamId());
    EXPECT_EQ(line.text, QStringLiteral("for you"));
    EXPECT_TRUE(line.fromMe);
    EXPECT_EQ(line.status, ChatStatus::sending);
    ASSERT_TRUE(line.attachment);
    EXPECT_TRUE(line.attachment->direct);
    EXPECT_EQ(line.attachment->kind, QStringLiteral("file"));
    EXPECT_EQ(line.attachment->bytes, size);

    startTask(QStringLiteral("accept"), bea.beams->accept());
    ASSERT_TRUE(bothEnded()) << ada.said.join(u'|').toStdString() << " / " << bea.said.join(u'|').toStdString();

    ASSERT_EQ(bea.received.size(), 1u) << ada.said.join(u'|').toStdString() << " / " << bea.said.join(u'|').toStdString();
    const ChatLine& theirs = bea.received.front().second;
    EXPECT_EQ(bea.received.front().first, 1);
    EXPECT_EQ(theirs.id, line.id);
    EXPECT_FALSE(theirs.fromMe);
    EXPECT_EQ(theirs.status, ChatStatus::sent);
    ASSERT_TRUE(theirs.attachment);
    EXPECT_TRUE(theirs.attachment->direct);
    EXPECT_EQ(hashOf(theirs.attachment->path), hashOf(path));
    EXPECT_EQ(QFileInfo(theirs.attachment->path).size(), size);
    // Kept under the time and the name with its unsafe characters replaced; no ".part" left.
    ASSERT_EQ(bea.kept().size(), 1);
    EXPECT_THAT(bea.kept().front().toStdString(), ::testing::MatchesRegex("[0-9]+_plan_ v2_\\.bin"));
    EXPECT_THAT(bea.scratch(), IsEmpty());
    // The sender's line is sent and its copy stays.
    EXPECT_THAT(ada.markedSent, ElementsAre(line.id));
    EXPECT_THAT(ada.removed, IsEmpty());
    EXPECT_EQ(hashOf(line.attachment->path), hashOf(path));
    EXPECT_EQ(ada.said.last(), QStringLiteral("\"plan: v2?.bin\" was sent to Bea by direct connection."));
    EXPECT_EQ(bea.said.last(), QStringLiteral("\"plan: v2?.bin\" arrived from Ada by direct connection."));
    EXPECT_FALSE(ada.poll);
    EXPECT_FALSE(bea.poll);
    // Progress moves in steps of at least 1 %, on both sides.
    for (const Device* side : {&ada, &bea}) {
        EXPECT_GE(side->steps.size(), 50u);
        EXPECT_LE(side->steps.size(), 103u);
        EXPECT_EQ(side->steps.back(), size);
    }

    ada.beams->dismiss();
    EXPECT_EQ(ada.beams->phase(), BeamPhase::idle);
    EXPECT_FALSE(ada.beams->beamId());
}

// With connections through the relay server alone, and the relay list the service hands out,
// a file of 5 MB arrives byte for byte.
TEST_F(Pair, AFileArrivesByteForByteThroughTheRelayServerAlone) {
    if (!haveTurnServer()) GTEST_SKIP() << "coturn is not installed";
    TurnServer turn;
    ASSERT_TRUE(turn.start()) << turn.output.toStdString();
    TestService service;
    ASSERT_TRUE(service.start());
    service.store("relay") = Json{{"turnPort", turn.port}};
    for (Device* device : {&ada, &bea}) {
        const QString token = QStringLiteral("tok-%1").arg(device->me);
        service.devices().add(ServiceDevice{token, device->me, token});
        FixedAccount account(token, device->me);
        CallRelay relay(account, std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)));
        device->relays = waitForTask(relay.servers());
        ASSERT_EQ(device->relays.size(), 1u);
        device->relayOnly = true;
    }

    constexpr qint64 size = 5 * 1024 * 1024 + 777;
    const QString path = makeFile(QStringLiteral("relayed.bin"), size);
    offer(path, QStringLiteral("relayed.bin"), size);
    ASSERT_TRUE(waitFor([&] { return bea.beams->phase() == BeamPhase::ringing; })) << turn.output.toStdString();
    startTask(QStringLiteral("accept"), bea.beams->accept());
    ASSERT_TRUE(bothEnded()) << ada.said.join(u'|').toStdString() << " / " << bea.said.join(u'|').toStdString();
    ASSERT_EQ(bea.received.size(), 1u) << bea.said.join(u'|').toStdString();
    EXPECT_EQ(hashOf(bea.received.front().second.attachment->path), hashOf(path));
    EXPECT_EQ(QFileInfo(bea.received.front().second.attachment->path).size(), size);
    // The descriptions each side sent offered the relay's addresses alone.
    for (const Device* device : {&ada, &bea}) {
        int candidates = 0;
        for (const auto& [signal, to] : device->sent)
            for (const QString& line : signal.sdp.split(u'\n'))
                if (line.startsWith(QLatin1String("a=candidate:"))) {
                    ++candidates;
                    EXPECT_TRUE(line.contains(QLatin1String(" typ relay"))) << line.toStdString();
                }
        EXPECT_GT(candidates, 0) << device->me;
    }
}

qint64 inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_ino) : -1;
}

// The receiver's finished ".part" file becomes its kept file by a rename; where that cannot
// be, it is copied, and no ".part" stays either way.
TEST_F(Pair, TheFinishedPartFileIsRenamedIntoTheKeptFolderOrCopiedAcrossFileSystems) {
    for (const bool renames : {true, false}) {
        bea.renames = renames;
        bea.received.clear();
        constexpr qint64 size = 700000;
        const QString path = makeFile(QStringLiteral("pack.bin"), size);
        qint64 partInode = -1;
        const QMetaObject::Connection watching = QObject::connect(bea.beams.get(), &FileBeams::changed, [&] {
            for (const QString& name : bea.scratch())
                if (name.endsWith(QLatin1String(".part"))) partInode = inodeOf(bea.temp.filePath(name));
        });
        offer(path, QStringLiteral("pack.bin"), size);
        ASSERT_TRUE(waitFor([&] { return bea.beams->phase() == BeamPhase::ringing; }));
        startTask(QStringLiteral("accept"), bea.beams->accept());
        ASSERT_TRUE(bothEnded());
        QObject::disconnect(watching);
        ASSERT_EQ(bea.received.size(), 1u) << renames;
        const QString kept = bea.received.front().second.attachment->path;
        EXPECT_EQ(hashOf(kept), hashOf(path)) << renames;
        ASSERT_GE(partInode, 0);
        EXPECT_EQ(inodeOf(kept) == partInode, renames);
        EXPECT_THAT(bea.scratch(), IsEmpty());
        ada.beams->dismiss();
        bea.beams->dismiss();
    }
}

// How long this thread has waited, ready to run, for a processor (0 where the kernel does not
// say): time a loaded machine takes from the loop, not time the loop was kept busy.
qint64 msReadyButNotRunning() {
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() / 1000000 : 0;
}

// The loop's own work, many times slower in an unoptimised or sanitized build, is timed only in
// optimised builds; the others still check what the work made.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
constexpr bool timedBuild = false;
#else
constexpr bool timedBuild = true;
#endif

// The most a 10 ms timer on the UI loop has come late since it was made. A tick's lateness
// leaves out the time the loop stood ready while other work on the machine ran.
class LoopLateness {
public:
    LoopLateness() : lastReady_(msReadyButNotRunning()) {
        since_.start();
        ticks_ = Timer::periodic(std::chrono::milliseconds(10), [this] {
            const qint64 ready = msReadyButNotRunning();
            latest_ = std::max(latest_, since_.elapsed() - last_ - 10 - (ready - lastReady_));
            last_ = since_.elapsed();
            lastReady_ = ready;
        });
    }
    // Counts from now on only: a test's own work on the loop is left out.
    void restart() {
        latest_ = 0;
        last_ = since_.elapsed();
        lastReady_ = msReadyButNotRunning();
    }
    // As the ticks saw it: a hold-up of the loop before the awaited work ended shows in the next tick.
    qint64 ticked() const { return latest_; }
    // With the wait since the last tick, which a hold-up that just ended leaves unseen by a tick.
    qint64 latest() const {
        return std::max(latest_, since_.elapsed() - last_ - 10 - (msReadyButNotRunning() - lastReady_));
    }

private:
    QElapsedTimer since_;
    qint64 last_ = 0, latest_ = 0, lastReady_ = 0;
    Timer ticks_;
};

// The sender keeps its copy of a file of a gigabyte off the UI loop: a 10 ms timer on the loop
// is never held up while it is made, and the copy holds the file's bytes.
TEST_F(Pair, KeepingAGigabyteHoldsTheLoopUpNoMoreThan50Ms) {
    constexpr qint64 size = qint64(1) << 30;
    const QString path = ada.temp.filePath(QStringLiteral("film.mkv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("head");
    }
    ASSERT_TRUE(growSparse(path, size));
    const LoopLateness loop;
    offer(path, QStringLiteral("film.mkv"), size);
    ASSERT_TRUE(waitFor([&] { return !ada.sent.empty(); }, std::chrono::seconds(120))) << ada.said.join(u'|').toStdString();
    // The copy is made before the line is sent: one made on the loop holds the ticks before it,
    // while the sending's own work after it is not the copy's.
    if (timedBuild) {
        EXPECT_LE(loop.ticked(), 50);
    }
    ASSERT_EQ(ada.lines.size(), 1u);
    QFile kept(ada.lines.front().second.attachment->path);
    ASSERT_EQ(kept.size(), size);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.read(4), "head");
    ASSERT_TRUE(kept.seek(size - 4));
    EXPECT_EQ(kept.read(4), "tail");
    kept.close();
    startTask(QStringLiteral("cancel"), ada.beams->cancel());
    EXPECT_TRUE(waitFor([&] { return ada.beams->phase() == BeamPhase::ended; }));
}

// The receiver's finished part file of a gigabyte, on another file system than its kept
// folder, is copied and deleted off the UI loop: a 10 ms timer on the loop is never held up
// meanwhile, and the kept file holds the part's bytes.
TEST_F(Pair, MovingAReceivedGigabyteAcrossFileSystemsHoldsTheLoopUpNoMoreThan50Ms) {
    constexpr qint64 size = 300000;
    constexpr qint64 grown = qint64(1) << 30;
    const QString path = makeFile(QStringLiteral("film.mkv"), size);
    QFile beamed(path);
    ASSERT_TRUE(beamed.open(QIODevice::ReadOnly));
    const QByteArray head = beamed.readAll();
    bea.renames = false;
    LoopLateness loop;
    // As if a gigabyte had come: the part grows before its move, and the loop counts from then.
    bea.beforeMove = [&](const QString& part) {
        EXPECT_TRUE(growInPieces(part, grown));
        loop.restart();
    };
    offer(path, QStringLiteral("film.mkv"), size);
    ASSERT_TRUE(waitFor([&] { return bea.beams->phase() == BeamPhase::ringing; }));
    startTask(QStringLiteral("accept"), bea.beams->accept());
    ASSERT_TRUE(waitFor([&] { return !bea.received.empty(); }, std::chrono::seconds(120))) << bea.said.join(u'|').toStdString();
    if (timedBuild) {
        EXPECT_LE(loop.latest(), 50);
    }
    QFile kept(bea.received.front().second.attachment->path);
    ASSERT_EQ(kept.size(), grown);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.read(size), head);
    ASSERT_TRUE(kept.seek(qint64(1) << 20));
    EXPECT_EQ(kept.read(4), "mark");
    ASSERT_TRUE(kept.seek(grown - 4));
    EXPECT_EQ(kept.read(4), "tail");
    EXPECT_THAT(bea.scratch(), IsEmpty());
    ASSERT_TRUE(bothEnded());
}

// A size announced above or below what the file holds: the receiver says what arrived, keeps
// nothing and sends the failure; the sender loses its line and its copy.
TEST_F(Pair, AWrongSizeEndsBothSidesWithTheirNotices) {
    constexpr qint64 size = 300000;
    const QString path = makeFile(QStringLiteral("clip.mp4"), size);
    struct Case {
        qint64 announced;
        QString notice;
    };
    const std::vector<Case> cases = {
        {size + 100, QStringLiteral("Only 300000 of 300100 bytes of \"clip.mp4\" arrived.")},
        {size - 100, QStringLiteral("More than the 299900 bytes announced of \"clip.mp4\" arrived.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced);
        ada.beams->dismiss();
        bea.beams->dismiss();
        ada.lines.clear();
        ada.removed.clear();
        offer(path, QStringLiteral("clip.mp4"), c.announced);
        ASSERT_TRUE(waitFor([&] { return bea.beams->phase() == BeamPhase::ringing; }));
        startTask(QStringLiteral("accept"), bea.beams->accept());
        ASSERT_TRUE(bothEnded());
        EXPECT_EQ(bea.said.last(), c.notice);
        EXPECT_EQ(bea.typesSent().back(), QStringLiteral("file-bye:failed"));
        EXPECT_EQ(ada.said.last(), QStringLiteral("The direct connection to Bea dropped before the file finished."));
        EXPECT_THAT(bea.received, IsEmpty());
        EXPECT_THAT(bea.kept(), IsEmpty());
        EXPECT_THAT(bea.scratch(), IsEmpty());
        ASSERT_EQ(ada.lines.size(), 1u);
        EXPECT_THAT(ada.removed, ElementsAre(ada.lines.front().second.id));
        EXPECT_THAT(ada.kept(), IsEmpty());
    }
}

TEST_F(Pair, ADeclinedOfferTakesTheSendersLineAndCopy) {
    const QString path = makeFile(QStringLiteral("notes.pdf"), 1000);
    offer(path, QStringLiteral("notes.pdf"), 1000);
    ASSERT_TRUE(waitFor([&] { return bea.beams->phase() == BeamPhase::ringing; }));
    EXPECT_EQ(ada.lines.front().second.attachment->kind, QStringLiteral("file"));
    startTask(QStringLiteral("decline"), bea.beams->decline());
    ASSERT_TRUE(bothEnded());
    EXPECT_EQ(ada.said.last(), QStringLiteral("Bea declined the file."));
    EXPECT_THAT(ada.removed, ElementsAre(ada.lines.front().second.id));
    EXPECT_THAT(ada.kept(), IsEmpty());
    EXPECT_THAT(bea.said, IsEmpty());
}

TEST_F(Pair, BeamsThatCannotStartSayWhy) {
    const QString path = makeFile(QStringLiteral("big.iso"), 1000);
    auto beamTo = [&](const QString& key) {
        waitForTask(ada.beams->beam({}, key, std::nullopt, QStringLiteral("big.iso"), path, std::nullopt, 1000));
    };
    beamTo(QStringLiteral("g5"));
    EXPECT_EQ(ada.said.last(), QStringLiteral("Files over 50 MB go by direct connection to one person only."));
    ada.inCall = true;
    beamTo(QStringLiteral("u2"));
    EXPECT_EQ(ada.said.last(), QStringLiteral("Finish your call first, then send the file by direct connection."));
    EXPECT_EQ(ada.beams->phase(), BeamPhase::idle);
    EXPECT_THAT(ada.lines, IsEmpty());

    ada.inCall = false;
    beamTo(QStringLiteral("u2"));
    EXPECT_EQ(ada.beams->phase(), BeamPhase::offering);
    const QString first = *ada.beams->beamId();
    beamTo(QStringLiteral("u2"));
    EXPECT_EQ(ada.said.last(), QStringLiteral("Finish the file you are already sending first."));
    EXPECT_EQ(*ada.beams->beamId(), first);
    EXPECT_EQ(ada.lines.size(), 1u);

    startTask(QStringLiteral("cancel"), ada.beams->cancel());
    ASSERT_TRUE(waitFor([&] { return ada.beams->phase() == BeamPhase::ended; }));
    EXPECT_EQ(ada.said.last(), QStringLiteral("You cancelled sending \"big.iso\"."));
    EXPECT_EQ(ada.typesSent().back(), QStringLiteral("file-bye:cancel"));
    beamTo(QStringLiteral("u2"));
    EXPECT_NE(*ada.beams->beamId(), first);
    EXPECT_TRUE(FileBeams::isBeamId(*ada.beams->beamId()));
}

// Offers and answers that reach the wrong side, at the wrong time or from the wrong member.
TEST_F(Pair, OffersAndAnswersOnlyCountFromTheRightMemberAtTheRightTime) {
    ada.deliver = nullptr;
    bea.deliver = nullptr;
    CallSignal offer = CallSignal::of(FileBeams::newBeamId(), QStringLiteral("file-offer"), QStringLiteral("v=0"));

    // During a call: answered with the cancel.
    bea.inCall = true;
    bea.beams->take(offer, 1);
    EXPECT_EQ(bea.beams->phase(), BeamPhase::idle);
    ASSERT_EQ(bea.sent.size(), 1u);
    EXPECT_EQ(bea.sent.back().second, 1);
    EXPECT_EQ(bea.typesSent().back(), QStringLiteral("file-bye:cancel"));
    EXPECT_EQ(bea.sent.back().first.call, offer.call);
    bea.inCall = false;

    // An id not of the beam form makes no file anywhere and rings nothing.
    for (const QString& bad : {QStringLiteral("x/../.."), QStringLiteral("f123"), QStringLiteral("F0123456789ABCDE")}) {
        CallSignal odd = offer;
        odd.call = bad;
        bea.beams->take(odd, 1);
        EXPECT_EQ(bea.beams->phase(), BeamPhase::idle) << bad.toStdString();
    }

    // Without name, size and type it rings as "file" of size 0.
    bea.beams->take(offer, 1);
    ASSERT_EQ(bea.beams->phase(), BeamPhase::ringing);
    EXPECT_EQ(bea.beams->name(), QStringLiteral("file"));
    EXPECT_EQ(bea.beams->size(), 0);
    EXPECT_FALSE(bea.beams->progress());
    // A repeat is ignored; another member's offer is cancelled; their bye changes nothing.
    bea.beams->take(offer, 1);
    EXPECT_EQ(bea.sent.size(), 1u);
    CallSignal other = CallSignal::of(FileBeams::newBeamId(), QStringLiteral("file-offer"), QStringLiteral("v=0"));
    bea.beams->take(other, 7);
    EXPECT_EQ(bea.sent.back().second, 7);
    EXPECT_EQ(bea.typesSent().back(), QStringLiteral("file-bye:cancel"));
    CallSignal bye = CallSignal::of(offer.call, QStringLiteral("file-bye"));
    bye.reason = QStringLiteral("cancel");
    bea.beams->take(bye, 7);
    EXPECT_EQ(bea.beams->phase(), BeamPhase::ringing);
    bea.beams->take(bye, 1);
    EXPECT_EQ(bea.beams->phase(), BeamPhase::ended);
    EXPECT_EQ(bea.said.last(), QStringLiteral("Ada cancelled the transfer."));

    // The sender takes an answer only from the peer, and only for its beam.
    const QString path = makeFile(QStringLiteral("x.bin"), 10);
    waitForTask(ada.beams->beam({}, QStringLiteral("u2"), std::nullopt, QStringLiteral("x.bin"), path, std::nullopt, 10));
    ASSERT_EQ(ada.beams->phase(), BeamPhase::offering);
    const QString id = *ada.beams->beamId();
    ada.beams->take(CallSignal::of(id, QStringLiteral("file-answer"), QStringLiteral("v=0")), 7);
    ada.beams->take(CallSignal::of(FileBeams::newBeamId(), QStringLiteral("file-answer"), QStringLiteral("v=0")), 2);
    EXPECT_EQ(ada.beams->phase(), BeamPhase::offering);
    ASSERT_EQ(ada.typesSent().back(), QStringLiteral("file-offer:"));
    const CallSignal sentOffer = ada.sent.back().first;
    EXPECT_EQ(sentOffer.fileName, QStringLiteral("x.bin"));
    EXPECT_EQ(sentOffer.fileSize, 10);
    EXPECT_TRUE(sentOffer.video);
    EXPECT_TRUE(sentOffer.id.isEmpty());
}

// A device that beams as the signals and channels of a beam are described, on a plain peer
// connection: as sender it announces "bw-choose" and "bw-file" and sends the header, the bytes
// and the end the moment "bw-file" opens; as receiver it takes "bw-file" from the connection's
// new-channel event and reads it.
struct PlainBeamPeer {
    static constexpr qint64 me = 2;

    explicit PlainBeamPeer(GstWebRtc& rtc) : rtc(rtc) {}
    ~PlainBeamPeer() {
        if (connection) connection->close();
    }

    QCoro::Task<QString> gather(RtcSessionDescription description) {
        auto gathered = std::make_shared<Completion<>>();
        connection->onIceGatheringStateChange = [gathered](RtcIceGatheringState state) {
            if (state == RtcIceGatheringState::complete) gathered->complete();
        };
        co_await connection->setLocalDescription(description);
        if (connection->iceGatheringState() != RtcIceGatheringState::complete) {
            try {
                co_await gathered->wait(std::chrono::seconds(3));
            } catch (const TimeoutException&) {
            }
        }
        co_return connection->localDescription() ? connection->localDescription()->sdp : description.sdp;
    }
    void read(std::shared_ptr<RtcDataChannel> channel) {
        file = channel;
        channel->onMessage = [this](const QString& text) {
            if (text.contains(QLatin1String("\"done\""))) done = true;
            else header = text;
        };
        channel->onBinary = [this](const QByteArray& bytes) { got += bytes; };
    }
    // Takes an offer from `beams`, reads the file and says it arrived.
    QCoro::Task<> take(CallSignal offer, FileBeams& beams) {
        connection = rtc.createPeerConnection({});
        connection->onDataChannel = [this](std::shared_ptr<RtcDataChannel> channel) {
            if (channel->label() == BeamLink::fileLabel) read(channel);
        };
        // Named, not a temporary inside the co_await: GCC 12 lets go of such a temporary twice.
        const RtcSessionDescription remote{QStringLiteral("offer"), offer.sdp};
        co_await connection->setRemoteDescription(remote);
        const RtcSessionDescription answer = co_await connection->createAnswer();
        const QString sdp = co_await gather(answer);
        beams.take(CallSignal::of(offer.call, QStringLiteral("file-answer"), sdp), me);
        while (!done) co_await delay(std::chrono::milliseconds(20));
        CallSignal bye = CallSignal::of(offer.call, QStringLiteral("file-bye"));
        bye.reason = QStringLiteral("done");
        beams.take(bye, me);
    }
    // Offers `bytes` to `beams` and sends them once "bw-file" opens.
    QCoro::Task<> give(QByteArray bytes, FileBeams& beams) {
        connection = rtc.createPeerConnection({});
        choose = connection->createDataChannel(BeamLink::chooseLabel);
        file = connection->createDataChannel(BeamLink::fileLabel);
        file->onOpen = [this, bytes] { startTask(QStringLiteral("plain send"), send(bytes)); };
        choose->onOpen = [this] { choose->send(QStringLiteral("use")); };
        const RtcSessionDescription offer = co_await connection->createOffer({});
        CallSignal signal = CallSignal::of(beamId, QStringLiteral("file-offer"), co_await gather(offer));
        signal.fileName = QStringLiteral("notes.bin");
        signal.fileSize = bytes.size();
        signal.fileMime = QStringLiteral("application/octet-stream");
        beams.take(signal, me);
    }
    // The header and the first bytes go the moment the channel opens, the rest as its buffer
    // drains.
    QCoro::Task<> send(QByteArray bytes) {
        file->send(QStringLiteral("{\"name\":\"notes.bin\",\"mime\":\"application/octet-stream\",\"size\":%1,\"chunk\":16384}")
                       .arg(bytes.size()));
        for (qsizetype at = 0; at < bytes.size(); at += 16384) {
            while (at > 4 * 16384 && file->bufferedAmount() > 256 * 1024) co_await delay(std::chrono::milliseconds(2));
            file->sendBytes(bytes.mid(at, 16384));
        }
        file->send(QStringLiteral("{\"done\":true}"));
    }
    void heard(const CallSignal& signal) {
        if (signal.type == QLatin1String("file-answer"))
            startTask(QStringLiteral("plain answer"), connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("answer"), signal.sdp}));
        if (signal.type == QLatin1String("file-bye")) byes.append(signal.reason);
    }

    GstWebRtc& rtc;
    const QString beamId = FileBeams::newBeamId();
    std::shared_ptr<RtcPeerConnection> connection;
    std::shared_ptr<RtcDataChannel> choose, file;
    QString header;
    QByteArray got;
    bool done = false;
    QStringList byes;
};

TEST_F(Pair, APeerThatTakesTheAnnouncedChannelReceivesTheFileByteForByte) {
    PlainBeamPeer plain(rtc);
    ada.deliver = [&](const CallSignal& signal, qint64) {
        QTimer::singleShot(0, ada.beams.get(), [&, signal] {
            if (signal.type == QLatin1String("file-offer")) startTask(QStringLiteral("plain take"), plain.take(signal, *ada.beams));
            else plain.heard(signal);
        });
    };
    constexpr qint64 size = 5 * 1024 * 1024 + 3;
    const QString path = makeFile(QStringLiteral("big.bin"), size);
    offer(path, QStringLiteral("big.bin"), size);
    ASSERT_TRUE(waitFor([&] { return ada.beams->phase() == BeamPhase::ended; })) << ada.said.join(u'|').toStdString();
    EXPECT_EQ(ada.said.last(), QStringLiteral("\"big.bin\" was sent to Bea by direct connection."));
    EXPECT_THAT(plain.header.toStdString(), ::testing::HasSubstr("\"size\":5242883"));
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plain.got == source.readAll());
}

// What the peer sends the moment "bw-file" opens, before the receiver has set its handlers, is
// all there, in its order.
TEST_F(Pair, AFileFromAPeerThatAnnouncesItsChannelsArrivesWhole) {
    PlainBeamPeer plain(rtc);
    bea.deliver = [&](const CallSignal& signal, qint64) {
        QTimer::singleShot(0, bea.beams.get(), [&, signal] { plain.heard(signal); });
    };
    QByteArray bytes(5 * 1024 * 1024 + 11, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 2654435761u) >> 13);
    startTask(QStringLiteral("plain give"), plain.give(bytes, *bea.beams));
    ASSERT_TRUE(waitFor([&] { return bea.beams->phase() == BeamPhase::ringing; }));
    startTask(QStringLiteral("accept"), bea.beams->accept());
    ASSERT_TRUE(waitFor([&] { return bea.beams->phase() == BeamPhase::ended; })) << bea.said.join(u'|').toStdString();
    EXPECT_EQ(bea.said.last(), QStringLiteral("\"notes.bin\" arrived from Ada by direct connection."));
    ASSERT_EQ(bea.received.size(), 1u);
    QFile kept(bea.received.front().second.attachment->path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == bytes);
    EXPECT_TRUE(waitFor([&] { return plain.byes.contains(QStringLiteral("done")); }));
}

// More bytes than announced end the receiving beam from inside the file channel's own
// handler: the channel closes only once that handler has returned.
TEST(FileBeamOverSize, TheChannelClosesAfterTheHandlerThatEndedTheBeam) {
    VirtualTime time;
    BeamPair pair;
    constexpr qint64 announced = 100000;
    startTask(QStringLiteral("beam"), pair.ada.beams->beam(QString(), QStringLiteral("u2"), std::nullopt, QStringLiteral("a.bin"),
                                                           pair.makeFile(QStringLiteral("a.bin"), 3 * announced), std::nullopt,
                                                           announced));
    ASSERT_TRUE(pair.until([&] { return pair.bea.beams->phase() == BeamPhase::ringing; }));
    startTask(QStringLiteral("accept"), pair.bea.beams->accept());
    ASSERT_TRUE(pair.until([&] {
        return pair.bea.beams->phase() == BeamPhase::transferring && !pair.bea.rtc.connections.empty() &&
               !pair.bea.rtc.connections.front()->channels.empty();
    }));
    std::shared_ptr<FakeDataChannel> file;
    for (const auto& channel : pair.bea.rtc.connections.front()->channels)
        if (channel->label() == BeamLink::fileLabel) file = channel;
    ASSERT_TRUE(file);
    std::optional<RtcDataChannelState> whenEnded;
    const auto taking = file->onBinary;
    file->onBinary = [&, taking](const QByteArray& bytes) {
        const bool before = pair.bea.beams->phase() == BeamPhase::ended;
        taking(bytes);
        if (!before && pair.bea.beams->phase() == BeamPhase::ended) whenEnded = file->readyState();
    };
    ASSERT_TRUE(pair.until([&] { return pair.bea.beams->phase() == BeamPhase::ended; }));
    EXPECT_TRUE(pair.bea.said.last().startsWith(QStringLiteral("More than the 100000 bytes announced"))) << pair.bea.said.last().toStdString();
    ASSERT_TRUE(whenEnded);
    EXPECT_EQ(*whenEnded, RtcDataChannelState::open);
    time.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(file->readyState(), RtcDataChannelState::closed);
}

TEST(FileBeamNames, UnsafeCharactersKindsAndIds) {
    EXPECT_EQ(BeamFiles::safeName(QStringLiteral("a\\b/c:d*e?f\"g<h>i|j.txt")), QStringLiteral("a_b_c_d_e_f_g_h_i_j.txt"));
    // A name the sender chose as long as they liked still makes a file this computer can hold.
    const QString longName = QStringLiteral("<b>Beam</b> ") + QString(300, QChar(u'W')) + QStringLiteral(".txt");
    const QString cut = BeamFiles::safeName(longName);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("_b_Beam__b_ WWW"))) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QStringLiteral("W.txt")));
    EXPECT_EQ(BeamFiles::safeName(QString::fromUtf8("\xc3\xa9").repeated(150)).toUtf8().size(), 200);
    EXPECT_EQ(BeamFiles::safeName(QStringLiteral("a") + QChar(0) + QStringLiteral("b\nc")), QStringLiteral("a_b_c"));
    EXPECT_EQ(BeamFiles::kindOf(QStringLiteral("video/mp4"), QStringLiteral("x")), QStringLiteral("video"));
    EXPECT_EQ(BeamFiles::kindOf({}, QStringLiteral("song.mp3")), QStringLiteral("audio"));
    EXPECT_EQ(BeamFiles::kindOf({}, QStringLiteral("disk.iso")), QStringLiteral("file"));
    QSet<QString> ids;
    for (int i = 0; i < 200; ++i) {
        const QString id = FileBeams::newBeamId();
        EXPECT_TRUE(FileBeams::isBeamId(id)) << id.toStdString();
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 200);
}

}  // namespace
}  // namespace velto::test
