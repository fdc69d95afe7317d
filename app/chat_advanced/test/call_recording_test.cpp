// Recording a call in parts: the two recorders of a part, the mix, the parts sent into the
// chat when the call ends, and the other party told while a recording is held.
#include "call_test_support.h"

#include "chat_advanced/src/calls/call_recording.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// What the recorders of a test did, and how they behave.
struct RecorderLog {
    // Both recorders of a part write into this one list, so it shows their order relative to each
    // other.
    QStringList events;
    bool playbackFails = false;
    bool videoFails = false;
    // Stands for a recorder that stops normally but leaves no file behind.
    bool writesNothing = false;
};

// Writes what it "recorded" into its file when it stops: the source's name.
class FileRecorder : public CallMediaRecorder {
public:
    // The log is held by reference and has to outlive the recorder; the fixture owns it.
    explicit FileRecorder(RecorderLog& log) : log_(log) {}
    QCoro::Task<> start(QString path, Source source, std::shared_ptr<MediaStreamTrack> video) override {
        path_ = path;
        // A video track changes only the playback recorder's name; the microphone recorder stays
        // "mic" with or without one.
        name_ = source == Source::microphone ? QStringLiteral("mic") : video ? QStringLiteral("far+video") : QStringLiteral("far");
        // Both failures are thrown before the event is added, so a recorder that failed to start
        // leaves no "start" entry. The exception reaches whoever awaits the start.
        if (source == Source::playback && log_.playbackFails) throw std::runtime_error("no output to record");
        if (video && log_.videoFails) throw std::runtime_error("pictures cannot be recorded here");
        log_.events.append(QStringLiteral("start ") + name_);
        co_return;
    }
    QCoro::Task<> stop() override {
        log_.events.append(QStringLiteral("stop ") + name_);
        QFile file(path_);
        // With writesNothing set the file is not even opened, so no empty file appears.
        if (!log_.writesNothing && file.open(QIODevice::WriteOnly)) file.write(name_.toUtf8());
        co_return;
    }

private:
    RecorderLog& log_;
    QString path_;
    QString name_;
};

// Ada records her connected call with Bea; what she sends into the chat is kept.
class CallRecordingTest : public ::testing::Test {
protected:
    // The call is connected before each test begins. EXPECT is used because the ASSERT macros
    // cannot stand in a constructor.
    CallRecordingTest() {
        network.names = {{ada, "Ada"}, {bea, "Bea"}};
        startTask("test call", a.call(bea, "Bea", false));
        time.advance(1s);
        startTask("test accept", b.accept());
        time.advance(1s);
        EXPECT_EQ(a.state().phase, CallPhase::connected);
    }
    // The recording hooks are static and the mixer from mixing() captures this fixture, so they
    // must be cleared before it is gone.
    ~CallRecordingTest() override { CallRecording::hooks = {}; }

    CallRecording::MakeRecorder recorders() {
        // Each call makes a new recorder, and all of them report to the same log.
        return [this] { return std::make_unique<FileRecorder>(log); };
    }
    std::optional<QString> record() {
        std::optional<QString> answer = QStringLiteral("(not done)");
        // The lambda and the answer are locals that the coroutine refers to, so the start has to
        // finish within advance(0ms) below. These recorders never wait, so it does.
        const auto recording = [&]() -> QCoro::Task<> { answer = co_await a.recorder().record(recorders(), folder.path()); };
        startTask("test record", recording());
        time.advance(0ms);
        return answer;
    }
    // A mixer that joins both files into one "m4a" file.
    void mixing() {
        CallRecording::hooks.mixAudio = [this](QString first, QString second) -> QCoro::Task<std::optional<QString>> {
            QFile one(first), two(second);
            // A missing input means there is no mix, which is the answer the recording gets when
            // the recorders wrote nothing.
            if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly)) co_return std::nullopt;
            const QString mixed = QDir(folder.path()).filePath("mixed.m4a");
            QFile out(mixed);
            if (!out.open(QIODevice::WriteOnly)) co_return std::nullopt;
            // The plus sign shows that both files went in, and in which order: "mic+far".
            out.write(one.readAll() + "+" + two.readAll());
            co_return mixed;
        };
    }
    QStringList leftInFolder() const { return QDir(folder.path()).entryList(QDir::Files); }

    // The engines come last, so the clock, the folder, the log and the lists their callbacks use
    // exist before them and are destroyed after them.
    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    QTemporaryDir folder;
    RecorderLog log;
    struct Sent {
        qint64 to;
        QByteArray bytes;
        QString name;
        QString caption;
    };
    std::vector<Sent> sent;
    QStringList transcribed;
    bool sendFails = false;
    CallNetwork network;
    VeltoCalls& a = network.add(ada, [this](CallNetwork::Host& host) {
        host.sendsRecording = [this](qint64 to, QByteArray bytes, QString name, QString caption) -> QCoro::Task<std::optional<qint64>> {
            if (sendFails && sent.empty()) {
                // The empty entry marks the failed send and makes the list non-empty, so only the
                // first send fails.
                sent.push_back({0, {}, {}, {}});
                throw std::runtime_error("the upload failed");
            }
            sent.push_back({to, bytes, name, caption});
            // The entry is already in the list when the id is formed, so the first recording gets
            // 501.
            co_return qint64(500 + sent.size());
        };
        host.transcribes = [this](qint64, qint64 serverId, QByteArray, QString extension) {
            transcribed.append(QStringLiteral("%1.%2").arg(serverId).arg(extension));
        };
    });
    VeltoCalls& b = network.add(bea);
};

TEST_F(CallRecordingTest, ASoundOnlyRecordingIsMixedIntoOnePartAndSentWhenTheCallEnds) {
    mixing();
    EXPECT_EQ(record(), std::nullopt);
    EXPECT_TRUE(a.recorder().recordingHere());
    EXPECT_FALSE(a.recorder().recordingVideo());
    time.advance(1s);
    // Bea learns of the recording while the call is still running, long before a part is sent.
    EXPECT_TRUE(b.state().theyRecord);  // told before anything is kept
    // With the second above this makes 187 seconds, the 3:07 of the caption.
    time.advance(3min + 6s);
    a.hangUp();
    time.advance(1s);
    EXPECT_FALSE(a.recorder().recordingHere());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, bea);
    EXPECT_EQ(sent[0].bytes, QByteArray("mic+far"));
    EXPECT_TRUE(sent[0].name.startsWith("call-recording-")) << sent[0].name.toStdString();
    EXPECT_TRUE(sent[0].name.endsWith("-1.m4a")) << sent[0].name.toStdString();
    EXPECT_EQ(sent[0].caption, "Call recording · 3:07");
    // Transcription gets the id that the send returned and the extension of the mixed file.
    EXPECT_EQ(transcribed, QStringList{"501.m4a"});
    EXPECT_EQ(log.events, (QStringList{"start mic", "start far", "stop mic", "stop far"}));
    // Both recorder files and the mixed one are removed after sending.
    EXPECT_TRUE(leftInFolder().isEmpty()) << leftInFolder().join(", ").toStdString();
    EXPECT_EQ(network.postedTypes(ada).filter("rec").size(), 2);  // on, then off
}

TEST_F(CallRecordingTest, WithoutAMixBothFilesGoInOrderAndOnlyTheFirstIsCaptioned) {
    // This mixer answers without a file, so the two recordings have to go out separately.
    CallRecording::hooks.mixAudio = [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    sendFails = false;
    EXPECT_EQ(record(), std::nullopt);
    time.advance(5s);
    a.hangUp();
    time.advance(1s);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, QByteArray("mic"));
    EXPECT_EQ(sent[1].bytes, QByteArray("far"));
    EXPECT_TRUE(sent[0].name.endsWith("-1.mp4"));
    // Numbers count the files sent, not the recorded parts: one part without a mix takes both 1
    // and 2.
    EXPECT_TRUE(sent[1].name.endsWith("-2.mp4"));
    EXPECT_EQ(sent[0].caption, "Call recording · 0:05");
    EXPECT_EQ(sent[1].caption, QString());
    EXPECT_TRUE(leftInFolder().isEmpty());
}

TEST_F(CallRecordingTest, AFailedSendLosesOnlyItsPart) {
    sendFails = true;  // the first send fails, the second goes
    EXPECT_EQ(record(), std::nullopt);
    // The capture has to be in place before hanging up, since the failed send is reported while
    // the call ends.
    DebugLineCapture lines;
    a.hangUp();
    time.advance(1s);
    // One entry is the mark of the failed send, the other the second file, which is sent all the
    // same. No mixer is set here, so the part has two files.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].bytes, QByteArray("far"));
    EXPECT_TRUE(lines.contains("call recording send: the upload failed"));
}

TEST_F(CallRecordingTest, RecordersThatWroteNothingGiveNoParts) {
    mixing();
    log.writesNothing = true;
    EXPECT_EQ(record(), std::nullopt);
    a.hangUp();
    time.advance(1s);
    EXPECT_TRUE(sent.empty());
    // Bea is told that the recording has ended even though nothing came of it.
    EXPECT_FALSE(b.state().theyRecord);
}

TEST_F(CallRecordingTest, ARecorderThatCannotStartStopsTheOtherAndTheRecordingIsCalledOff) {
    log.playbackFails = true;
    EXPECT_EQ(record(), QString("The call could not be recorded: no output to record"));
    EXPECT_FALSE(a.recorder().recordingHere());
    // The microphone starts first, so it is already running when playback fails and must be
    // stopped. The failed recorder has no entries.
    EXPECT_EQ(log.events, (QStringList{"start mic", "stop mic"}));
    time.advance(1s);
    EXPECT_FALSE(b.state().theyRecord);  // told on, then off at once
    a.hangUp();
    time.advance(1s);
    EXPECT_TRUE(sent.empty());
    // The microphone's file was written when it stopped, and calling the recording off removes it.
    EXPECT_TRUE(leftInFolder().isEmpty());
}

TEST_F(CallRecordingTest, AddingVideoEndsTheSoundPartAndBothAreSentInOrder) {
    mixing();
    // The sound part goes through mixAudio and the part with video through mixVideo. Without a
    // video mix that part is sent as two files, which makes three in all.
    CallRecording::hooks.mixVideo = [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    EXPECT_EQ(record(), std::nullopt);
    // Ada's camera: the recording takes her picture while the other party's is off.
    const auto camera = [this]() -> QCoro::Task<> { co_await a.media().setVideo(true); };
    startTask("test camera", camera());
    time.advance(1s);
    std::optional<QString> added = QStringLiteral("(not done)");
    const auto adding = [&]() -> QCoro::Task<> { added = co_await a.recorder().recordVideoToo(); };
    startTask("test add video", adding());
    // No time passes, yet the old part is closed and the new one is running when the answer
    // arrives.
    time.advance(0ms);
    EXPECT_EQ(added, std::nullopt);
    EXPECT_TRUE(a.recorder().recordingVideo());
    a.hangUp();
    time.advance(1s);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].bytes, QByteArray("mic+far"));  // the mixed sound part
    EXPECT_EQ(sent[1].bytes, QByteArray("mic"));      // the video part, unmixed
    EXPECT_EQ(sent[2].bytes, QByteArray("far+video"));
    // Both recorders of the sound part stop before the video part starts, so the parts do not
    // overlap.
    EXPECT_EQ(log.events, (QStringList{"start mic", "start far", "stop mic", "stop far", "start mic", "start far+video",
                                       "stop mic", "stop far+video"}));
}

// A recorder that cannot keep the picture leaves the sound recording: a new sound part runs,
// the member is told, and both sound parts are sent.
TEST_F(CallRecordingTest, VideoThatCannotBeRecordedLeavesTheSoundRecording) {
    mixing();
    log.videoFails = true;
    EXPECT_EQ(record(), std::nullopt);
    const auto camera = [this]() -> QCoro::Task<> { co_await a.media().setVideo(true); };
    startTask("test camera", camera());
    time.advance(1s);
    std::optional<QString> added;
    const auto adding = [&]() -> QCoro::Task<> { added = co_await a.recorder().recordVideoToo(); };
    startTask("test add video", adding());
    time.advance(0ms);
    // The failure comes back as a sentence, although the recording itself goes on.
    EXPECT_EQ(added, QString("The video was not added to the recording: pictures cannot be recorded here"));
    EXPECT_TRUE(a.recorder().recordingHere());
    EXPECT_FALSE(a.recorder().recordingVideo());
    time.advance(1s);
    EXPECT_TRUE(b.state().theyRecord);
    a.hangUp();
    time.advance(1s);
    // The attempt with video gives no part of its own; what is sent is the sound from before it
    // and from after it.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, QByteArray("mic+far"));
    EXPECT_EQ(sent[1].bytes, QByteArray("mic+far"));
    EXPECT_TRUE(leftInFolder().isEmpty()) << leftInFolder().join(", ").toStdString();
}

// The same when the picture is there from the start: the recording keeps the sound.
TEST_F(CallRecordingTest, ARecordingStartedOverVideoThatCannotBeRecordedKeepsTheSound) {
    log.videoFails = true;
    const auto camera = [this]() -> QCoro::Task<> { co_await a.media().setVideo(true); };
    startTask("test camera", camera());
    time.advance(1s);
    // The answer is empty, as for a normal start: losing the picture does not count as a failed
    // recording.
    EXPECT_EQ(record(), std::nullopt);
    EXPECT_TRUE(a.recorder().recordingHere());
    EXPECT_FALSE(a.recorder().recordingVideo());
    // The microphone of the first attempt is stopped when the picture fails, then both recorders
    // start again without video. The failed "far+video" start is not in the list.
    EXPECT_EQ(log.events, (QStringList{"start mic", "stop mic", "start mic", "start far"}));
}

}  // namespace
}  // namespace velto::test
