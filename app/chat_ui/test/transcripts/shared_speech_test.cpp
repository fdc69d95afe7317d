// Shared transcription end to end on the on-device English model: a two-minute recording of
// spoken sentences, sent by this engine's member, is written down piece by piece by the
// sender's device and the friend's device at once, each claiming its pieces from the local
// test service over real HTTP.
#include "app/transcriber/test/transcriber_test_support.h"

#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "chunked_transcriber/src/chunked_transcriber.h"
#include "device_transcriber/src/device_transcriber.h"
#include "tests/support/spoken_sound.h"
#include "toolkit_core/src/platform_channels.h"
#include "transcriber/src/english_model.h"
#include "wait_for_calls.h"
#include "wait_on_events.h"

#include <QDir>
#include <QFile>
#include <cmath>

using namespace velto;
using namespace velto::testing;
using std::chrono::milliseconds;

namespace shared_speech {

constexpr qint64 speechFriendId = 5;

// Four sentences, each said over and over for about half a minute, so that every piece of the
// recording holds one of them; the second word list is what each must leave in the transcript.
const std::vector<std::pair<QString, QStringList>> spokenSentences = {
    {QStringLiteral("the weather today is cold and windy with rain in the morning. "), {QStringLiteral("weather")}},
    {QStringLiteral("please call my brother tomorrow about the meeting. "), {QStringLiteral("brother")}},
    {QStringLiteral("the children are playing football in the garden. "), {QStringLiteral("garden")}},
    {QStringLiteral("we will take the train to the city on friday. "), {QStringLiteral("train")}},
};

class SharedSpeechTest : public ChatEngineTest {
protected:
    void SetUp() override {
        service.devices().add(ServiceDevice{QStringLiteral("token-5"), speechFriendId, QStringLiteral("50")});
        chat = makeEngine();
        chat->conversationWith(speechFriendId);
        LocalTranscripts::hooks.secondsOf = [this](QString path) { return minute.secondsOf(std::move(path)); };
        LocalTranscripts::hooks.transcribeRange = [this](QString path, double start,
                                                         double length) -> QCoro::Task<std::optional<LocalTranscripts::Cues>> {
            auto transcribing = chunked.transcribeRange(std::move(path), milliseconds(std::llround(start * 1000)),
                                                        milliseconds(qint64(std::ceil(length * 1000))));
            co_return co_await transcribing;
        };
        LocalTranscripts::hooks.chunkedTranscriber = WholeTranscriber{
            [this]() { return chunked.problem(); },
            [this](QString path, bool, WholeTranscriber::Progress onProgress) {
                return chunked.transcribeTimed(std::move(path), std::move(onProgress));
            }};
    }
    void TearDown() override {
        waitForCalls();
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }

    QTemporaryDir dir;
    Preferences modelPrefs{dir.filePath(QStringLiteral("model.json"))};
    TranscriptionSettings settings{modelPrefs};
    WhisperTranscriber english{settings, WhisperTranscriber::OnEnglishModel{&EnglishModel::folder}};
    MinuteTranscriber minute{english};
    PlatformChannels channels;
    DeviceTranscriber device{channels, false};
    ChunkedTranscriber chunked{std::chrono::seconds(30), settings, english, minute, device};
    FirstTranscriberReset resetSlot;
    ScopedRestore<LocalTranscripts::Hooks> transcriptHooks{LocalTranscripts::hooks};
    ScopedRestore<SplitTranscripts::Hooks> splitHooks{SplitTranscripts::hooks};
    std::unique_ptr<VeltoChat> chat;
};

}  // namespace shared_speech

using shared_speech::SharedSpeechTest;
using shared_speech::speechFriendId;
using shared_speech::spokenSentences;

TEST_F(SharedSpeechTest, TwoDevicesWriteATwoMinuteRecordingInPiecesThatNeverOverlap) {
    ASSERT_TRUE(EnglishModel::isPresent(EnglishModel::folder())) << "scripts/setup installs pocketsphinx-en-us";
    QString text;
    for (const auto& [sentence, keys] : spokenSentences) text += sentence.repeated(11);
    const QString recording = dir.filePath(QStringLiteral("spoken.wav"));
    ASSERT_TRUE(speak(text, recording));
    const std::optional<WavFacts> spoken = readWavFacts(recording);
    ASSERT_TRUE(spoken);
    ASSERT_GT(spoken->seconds(), 100);
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto bytes = std::make_shared<const QByteArray>(file.readAll());

    // The member's voice note, on the service for the friend.
    const qint64 id =
        waitForTask(chat->messageService().sendText(MessageTarget(speechFriendId), QStringLiteral("voice"), QStringLiteral("token-7"))).id;
    ChatLine mine = lineOf(QStringLiteral("v1"), 10, id, true);
    mine.text.clear();
    ChatAudio audio;
    audio.seconds = qint64(spoken->seconds());
    mine.audio = audio;
    putLines(*chat, "u5", {mine});

    // This device, the sender.
    VideoCaptions captionsHere{prefs, [this](qint64 serverId) { return chat->transcripts().soFar(serverId); }};
    TranscriptProgress progressHere{prefs, captionsHere, [this](qint64 serverId) { return chat->transcripts().soFar(serverId); }};
    SplitTranscripts here(progressHere, captionsHere,
                          SplitTranscripts::Chat::ofEngine(
                              [this]() -> VeltoChat& { return *chat; }, [] { return QStringLiteral("token-7"); },
                              [bytes](ChatLine, bool) -> QCoro::Task<QByteArray> { co_return *bytes; }, {}));
    // The friend's device, on the same service under its own token.
    MessageService& messages = chat->messageService();
    const QString friendToken = QStringLiteral("token-5");
    QStringList friendWords;
    SplitTranscripts::Chat friendChat{
        [&](qint64 serverId) { return messages.transcriptSoFar(serverId, friendToken); },
        [&](qint64 serverId, std::optional<qint64> seconds, qint64 units) {
            return messages.nextTranscriptPiece(serverId, seconds, units, friendToken);
        },
        [&](QString, qint64 serverId, QList<Json> cues, qint64 start, QString words, qint64 unit, qint64 units) {
            friendWords.append(words);
            return messages.setTranscriptPiece(std::move(cues), serverId, start, std::move(words), MessageTarget(7), unit,
                                               units, friendToken);
        },
        [&](QString, qint64) -> QCoro::Task<> { co_return; },
        [bytes](ChatLine, bool) -> QCoro::Task<QByteArray> { co_return *bytes; },
        {}};
    Preferences friendPrefs(dir.filePath(QStringLiteral("friend.json")));
    VideoCaptions captionsThere{friendPrefs, friendChat.soFar};
    TranscriptProgress progressThere{friendPrefs, captionsThere, friendChat.soFar};
    SplitTranscripts there(progressThere, captionsThere, friendChat);
    ChatLine theirs = mine;
    theirs.fromMe = false;
    theirs.fromUserId = 7;

    bool senderDone = false, friendDone = false;
    startTask("sender", [](SplitTranscripts* splits, qint64 id, std::shared_ptr<const QByteArray> bytes, bool* done) -> QCoro::Task<> {
        co_await splits->asSender(QStringLiteral("u5"), id, bytes, QStringLiteral("wav"));
        *done = true;
    }(&here, id, bytes, &senderDone));
    startTask("friend", [](SplitTranscripts* splits, ChatLine line, bool* done) -> QCoro::Task<> {
        co_await splits->asReceiver(QStringLiteral("u7"), line);
        *done = true;
    }(&there, theirs, &friendDone));
    // The model takes real time; no bound on how long a loaded machine needs.
    ASSERT_TRUE(velto::testing_support::waitOnEvents([&] { return senderDone && friendDone; }, std::chrono::minutes(20)));
    waitForCalls();

    // Every piece was claimed once, by one device, and uploaded once.
    const Json& kept = service.store("transcripts")[std::to_string(id)];
    std::vector<std::pair<qint64, qint64>> runs;
    for (const Json& run : kept["claimed"]) {
        EXPECT_TRUE(json::flag(run, "done")) << run.dump();
        runs.emplace_back(json::integerOr(run, "minute"), json::integerOr(run, "minute") + json::integerOr(run, "units", 1));
    }
    std::sort(runs.begin(), runs.end());
    ASSERT_GE(runs.size(), 4u);
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_LE(runs[i - 1].second, runs[i].first) << "claims overlap";
    EXPECT_EQ(qsizetype(runs.size()), service.requestsTo("PUT", QStringLiteral("/api/messages/%1/transcript").arg(id)).size());
    EXPECT_FALSE(friendWords.isEmpty()) << "the friend's device wrote pieces too";

    // The merged transcript holds words of every sentence, on both devices.
    const QString merged = waitForTask(chat->transcripts().soFar(id)).transcript;
    for (const auto& [sentence, keys] : spokenSentences)
        EXPECT_EQ(missingWords(merged, keys), QStringList()) << sentence.toStdString() << "\n" << merged.toStdString();
    EXPECT_EQ(waitForTask(messages.transcriptSoFar(id, friendToken)).transcript, merged);
    EXPECT_EQ(QDir(AppFolders::temporary()).entryList({QStringLiteral("split_*")}, QDir::Files), QStringList());
}
