// Shared transcription end to end on the on-device English model: a two-minute recording of
// spoken sentences, sent by this engine's member, is written down piece by piece by the
// sender's device here and by the friend's device, a client driver process with its own device
// token and model, each claiming its pieces from the local test service over real HTTP.
#include "app/transcriber/test/transcriber_test_support.h"

#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "chunked_transcriber/src/chunked_transcriber.h"
#include "device_driver.h"
#include "device_transcriber/src/device_transcriber.h"
#include "e2e/test/service_device_keys.h"
#include "tests/support/spoken_sound.h"
#include "toolkit_core/src/platform_channels.h"
#include "transcriber/src/english_model.h"
#include "wait_for_calls.h"
#include "wait_on_events.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cmath>

using namespace velto;
using namespace velto::testing;
using std::chrono::milliseconds;
using velto::testing_support::waitOnEvents;

namespace shared_speech {

// Four sentences, each said over and over for about half a minute, so that every piece of the
// recording holds one of them; the second word list is what each must leave in the transcript.
const std::vector<std::pair<QString, QStringList>> spokenSentences = {
    {QStringLiteral("the weather today is cold and windy with rain in the morning. "), {QStringLiteral("weather")}},
    {QStringLiteral("please call my brother tomorrow about the meeting. "), {QStringLiteral("brother")}},
    {QStringLiteral("the children are playing football in the garden. "), {QStringLiteral("garden")}},
    {QStringLiteral("we will take the train to the city on friday. "), {QStringLiteral("train")}},
};

// The model takes real time, and a loaded machine needs more of it.
constexpr auto modelLimit = std::chrono::minutes(10);

// The split copies left under a folder, at any depth.
QStringList splitCopiesUnder(const QString& folder) {
    QStringList left;
    QDirIterator files(folder, {QStringLiteral("split_*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) left.append(files.next());
    return left;
}

QString bearerOf(const LoggedRequest& request) {
    for (const auto& [name, value] : request.headers)
        if (name.toLower() == "authorization") return QString::fromUtf8(value).section(QLatin1Char(' '), 1);
    return {};
}

// This device's part as the sender; `done` is set when it has ended.
QCoro::Task<> sendersPart(SplitTranscripts* splits, QString key, qint64 id, std::shared_ptr<const QByteArray> bytes,
                          bool* done) {
    co_await splits->asSender(key, id, bytes, QStringLiteral("wav"));
    *done = true;
}

class SharedSpeechTest : public ChatEngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnglishModel::isPresent(EnglishModel::folder())) << "scripts/setup installs pocketsphinx-en-us";
        chat = makeEngine();
        LocalTranscripts::hooks.secondsOf = [this](QString path) { return minute.secondsOf(std::move(path)); };
        LocalTranscripts::hooks.transcribeRange = [this](QString path, double start, double length) {
            return transcribeHere(std::move(path), start, length);
        };
        LocalTranscripts::hooks.chunkedTranscriber = WholeTranscriber{
            [this]() { return chunked.problem(); },
            [this](QString path, bool, WholeTranscriber::Progress onProgress) {
                return chunked.transcribeTimed(std::move(path), std::move(onProgress));
            }};
    }
    void TearDown() override {
        held->complete();
        friendClaimed->complete();
        waitForCalls();
        if (friendDevice) friendDevice->quit();
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }

    // The engine's pieces go through the model, except the one `holdPiece` names: that one
    // waits until the test ends and then gives nothing, as a device too slow for its piece.
    QCoro::Task<std::optional<LocalTranscripts::Cues>> transcribeHere(QString path, double start, double length) {
        ++piecesHere;
        if (piecesHere == waitPiece) {
            auto waiting = friendClaimed->wait();
            co_await waiting;
        }
        if (piecesHere == holdPiece) {
            heldFrom = start;
            auto waiting = held->wait();
            co_await waiting;
            co_return std::nullopt;
        }
        auto transcribing = chunked.transcribeRange(std::move(path), milliseconds(std::llround(start * 1000)),
                                                    milliseconds(qint64(std::ceil(length * 1000))));
        co_return co_await transcribing;
    }

    // The friend's device, signed up on the test's service; its user id.
    qint64 startFriendDevice() {
        friendDevice = std::make_unique<DeviceDriver>(service.baseUrl());
        EXPECT_TRUE(friendDevice->ready()) << friendDevice->log();
        return friendDevice->signUp(QStringLiteral("dana")).userId;
    }
    // Asks the friend's device to take part in writing down the recording at `path`.
    void friendTakesPart(qint64 id, const QString& path, qint64 seconds) {
        const Json args{{"key", "u7"}, {"serverId", id}, {"from", 7}, {"seconds", seconds}, {"path", path.toStdString()}};
        friendDevice->process().send(QStringLiteral("chat_transcribe_shared ") + QString::fromUtf8(json::dump(args)));
    }
    // Once the friend's part has ended: what it answered, or none when it failed.
    std::optional<Json> friendsAnswer() {
        const auto answer = friendDevice->process().waitForAnswer(QStringLiteral("chat_transcribed_shared"), modelLimit);
        if (!answer || json::text(*answer, "event") == "error") return std::nullopt;
        return answer;
    }

    // The runs the service handed out for that message (read without making its entry).
    Json claimedRuns(qint64 id) {
        const Json& all = service.store("transcripts");
        const Json* one = all.is_object() ? json::member(all, std::to_string(id)) : nullptr;
        const Json* runs = one ? json::member(*one, "claimed") : nullptr;
        return runs && runs->is_array() ? *runs : Json::array();
    }
    QList<LoggedRequest> claims(qint64 id) const {
        return service.requestsTo("POST", QStringLiteral("/api/messages/%1/transcript/next").arg(id));
    }
    // The first unit of each piece uploaded with that device token.
    QList<qint64> uploadedBy(qint64 id, const QString& token, bool other = false) const {
        QList<qint64> starts;
        for (const LoggedRequest& request : service.requestsTo("PUT", QStringLiteral("/api/messages/%1/transcript").arg(id)))
            if ((bearerOf(request) == token) != other) starts.append(json::integerOr(*json::parse(request.body), "minute"));
        return starts;
    }

    VirtualTime time;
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
    int piecesHere = 0;
    int holdPiece = 0;
    // The piece `waitPiece` names is written once `friendClaimed` completes.
    int waitPiece = 0;
    std::shared_ptr<Completion<>> friendClaimed = std::make_shared<Completion<>>();
    std::optional<double> heldFrom;
    std::shared_ptr<Completion<>> held = std::make_shared<Completion<>>();
    std::unique_ptr<DeviceDriver> friendDevice;
    std::unique_ptr<VeltoChat> chat;
};

// Both devices with real device keys: this engine's, registered with the test service, and the
// driver's own; the driver syncs the chat first, so each device seals its pieces for the other.
class SealedSpeechTest : public SharedSpeechTest {
protected:
    SealedSpeechTest() {
        // As the app's start-up wires it: sealed texts in every answer open with this device's keys.
        ApiClient::hooks.bodyHook = [this](Json& answer) { return mine.keys.prepare(answer); };
        realKeys = &seal;
        prepare = [this](Json value) { return mine.keys.prepare(std::move(value)); };
    }
    void TearDown() override {
        SharedSpeechTest::TearDown();
        mine.settle();
        ApiClient::hooks.bodyHook = {};
    }

    ScopedRestore<ApiClient::Hooks> apiHooks{ApiClient::hooks};
    testing_support::ServiceDeviceKeys mine{service, 7, QStringLiteral("70")};
    DeviceKeysSeal seal{mine.keys};
};

}  // namespace shared_speech

using shared_speech::SealedSpeechTest;
using shared_speech::SharedSpeechTest;
using shared_speech::spokenSentences;

TEST_F(SharedSpeechTest, TwoDevicesWriteATwoMinuteRecordingInPiecesAndTheSlowOneIsBeatenOnItsPiece) {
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
    const qint64 seconds = qint64(std::ceil(spoken->seconds()));

    const qint64 friendId = startFriendDevice();
    ASSERT_GT(friendId, 0);
    // The member's voice note, on the service for the friend.
    const qint64 id =
        waitForTask(chat->messageService().sendText(MessageTarget(friendId), QStringLiteral("voice"), QStringLiteral("token-7"))).id;
    ChatLine mine = lineOf(QStringLiteral("v1"), 10, id, true);
    mine.text.clear();
    ChatAudio audio;
    audio.seconds = seconds;
    mine.audio = audio;
    putLines(*chat, chatWith(friendId), {mine});
    // Once nothing new is left, the service hands a piece still being written to the other device.
    service.store("transcriptHandAgain") = Json{{"on", true}};

    // This device starts as the sender; its second piece is too slow and is beaten.
    holdPiece = 2;
    VideoCaptions captionsHere{prefs, [this](qint64 serverId) { return chat->transcripts().soFar(serverId); }};
    TranscriptProgress progressHere{prefs, captionsHere, [this](qint64 serverId) { return chat->transcripts().soFar(serverId); }};
    SplitTranscripts here(progressHere, captionsHere,
                          SplitTranscripts::Chat::ofEngine(
                              [this]() -> VeltoChat& { return *chat; }, [] { return QStringLiteral("token-7"); },
                              [bytes](ChatLine, bool) -> QCoro::Task<QByteArray> { co_return *bytes; }, {}));
    bool senderDone = false;
    startTask("sender", shared_speech::sendersPart(&here, chatWith(friendId), id, bytes, &senderDone));
    ASSERT_TRUE(waitOnEvents([&] { return claimedRuns(id).size() >= 1; }, shared_speech::modelLimit));
    friendTakesPart(id, recording, seconds);

    // The friend's device writes the held piece once nothing new is left; the watch here then
    // finds it written and this device stops without uploading it.
    const auto heldDoneElsewhere = [&] {
        for (const Json& run : claimedRuns(id))
            if (json::flag(run, "again") && json::flag(run, "done")) return true;
        return false;
    };
    ASSERT_TRUE(waitOnEvents(heldDoneElsewhere, shared_speech::modelLimit)) << json::dump(claimedRuns(id)).toStdString() << "\n"
                                                                            << friendDevice->log();
    ASSERT_TRUE(heldFrom);
    EXPECT_FALSE(senderDone);
    advanceOverCalls(time, std::chrono::seconds(5));
    ASSERT_TRUE(waitOnEvents([&] { return senderDone; }, std::chrono::seconds(60)));
    const std::optional<Json> answer = friendsAnswer();
    ASSERT_TRUE(answer) << friendDevice->log();
    waitForCalls();

    // Every piece was claimed once, by one device, and is written.
    std::vector<std::pair<qint64, qint64>> runs;
    for (const Json& run : claimedRuns(id)) {
        EXPECT_TRUE(json::flag(run, "done")) << run.dump();
        runs.emplace_back(json::integerOr(run, "minute"), json::integerOr(run, "minute") + json::integerOr(run, "units", 1));
    }
    std::sort(runs.begin(), runs.end());
    ASSERT_GE(runs.size(), 4u);
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_LE(runs[i - 1].second, runs[i].first) << "claims overlap";
    const QList<LoggedRequest> claimed = claims(id);
    EXPECT_TRUE(std::any_of(claimed.begin(), claimed.end(), [](const LoggedRequest& r) { return shared_speech::bearerOf(r) != "token-7"; }))
        << "the friend's device claimed under its own token";

    // The held piece was uploaded by the friend's device only; this device uploaded the rest of its own.
    const qint64 heldStart = qint64(std::llround(*heldFrom / 5)) + 1;
    const QList<qint64> fromHere = uploadedBy(id, QStringLiteral("token-7"));
    const QList<qint64> there = uploadedBy(id, QStringLiteral("token-7"), true);
    EXPECT_FALSE(fromHere.contains(heldStart)) << "nothing is uploaded for a piece another device wrote first";
    EXPECT_TRUE(there.contains(heldStart));
    EXPECT_EQ(fromHere.size(), 1);
    EXPECT_EQ(qsizetype(fromHere.size() + there.size()), qsizetype(runs.size())) << "each piece was uploaded once";
    // The beaten device took the answer that beat it.
    EXPECT_TRUE(progressHere.doneHere(id));

    // The merged transcript holds words of every sentence.
    const QString merged = waitForTask(chat->transcripts().soFar(id)).transcript;
    for (const auto& [sentence, keys] : spokenSentences)
        EXPECT_EQ(missingWords(merged, keys), QStringList()) << sentence.toStdString() << "\n" << merged.toStdString();
    EXPECT_TRUE(json::flag(*answer, "complete"));
    // No copy of the recording is left on either device.
    EXPECT_EQ(shared_speech::splitCopiesUnder(AppFolders::temporary()), QStringList());
    friendDevice->quit();
    EXPECT_EQ(shared_speech::splitCopiesUnder(friendDevice->home()), QStringList());
}

TEST_F(SharedSpeechTest, ADeviceWhoseTranscriberHasAProblemClaimsNothing) {
    // The friend's device has no model to write with.
    QTemporaryDir empty;
    qputenv("VELTO_ENGLISH_MODEL_DIR", empty.path().toUtf8());
    const qint64 friendId = startFriendDevice();
    qunsetenv("VELTO_ENGLISH_MODEL_DIR");
    ASSERT_GT(friendId, 0);
    const qint64 id =
        waitForTask(chat->messageService().sendText(MessageTarget(friendId), QStringLiteral("voice"), QStringLiteral("token-7"))).id;
    const QString recording = dir.filePath(QStringLiteral("spoken.wav"));
    ASSERT_TRUE(speak(QStringLiteral("please call my brother tomorrow"), recording));

    friendTakesPart(id, recording, 90);
    const std::optional<Json> answer = friendsAnswer();
    ASSERT_TRUE(answer) << friendDevice->log();
    waitForCalls();
    EXPECT_EQ(claims(id).size(), 0) << "no claim is left open on the service";
    EXPECT_EQ(json::text(*answer, "transcript"), "");
    friendDevice->quit();
    EXPECT_EQ(shared_speech::splitCopiesUnder(friendDevice->home()), QStringList());
}

TEST_F(SealedSpeechTest, EachDeviceSealsItsPiecesForTheOtherAndBothReadTheWholeTranscript) {
    const std::vector<std::pair<QString, QStringList>> said(spokenSentences.begin(), spokenSentences.begin() + 2);
    QString text;
    for (const auto& [sentence, keys] : said) text += sentence.repeated(11);
    const QString recording = dir.filePath(QStringLiteral("spoken.wav"));
    ASSERT_TRUE(speak(text, recording));
    const std::optional<WavFacts> spoken = readWavFacts(recording);
    ASSERT_TRUE(spoken);
    ASSERT_GT(spoken->seconds(), 35);
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto bytes = std::make_shared<const QByteArray>(file.readAll());
    const qint64 seconds = qint64(std::ceil(spoken->seconds()));

    ASSERT_TRUE(mine.settled);
    const qint64 friendId = startFriendDevice();
    ASSERT_GT(friendId, 0);
    ASSERT_TRUE(friendDevice->messageKeysSettled()) << friendDevice->log();
    const qint64 id =
        waitForTask(chat->messageService().sendText(MessageTarget(friendId), QStringLiteral("voice"), QStringLiteral("token-7"))).id;
    // The friend's device has the chat, and the voice note in it opened.
    ASSERT_TRUE(friendDevice->chatStart()) << friendDevice->log();
    friendDevice->chatWait(chatWith(7), QStringLiteral("voice"));
    chat->conversationWith(friendId);
    ChatLine note = lineOf(QStringLiteral("v1"), 10, id, true);
    note.text.clear();
    ChatAudio audio;
    audio.seconds = seconds;
    note.audio = audio;
    putLines(*chat, chatWith(friendId), {note});

    // This device's first piece is written once the friend's device has claimed one of its own.
    waitPiece = 1;
    VideoCaptions captionsHere{prefs, [this](qint64 serverId) { return chat->transcripts().soFar(serverId); }};
    TranscriptProgress progressHere{prefs, captionsHere, [this](qint64 serverId) { return chat->transcripts().soFar(serverId); }};
    SplitTranscripts here(progressHere, captionsHere,
                          SplitTranscripts::Chat::ofEngine(
                              [this]() -> VeltoChat& { return *chat; }, [] { return QStringLiteral("token-7"); },
                              [bytes](ChatLine, bool) -> QCoro::Task<QByteArray> { co_return *bytes; }, {}));
    bool senderDone = false;
    startTask("sender", shared_speech::sendersPart(&here, chatWith(friendId), id, bytes, &senderDone));
    ASSERT_TRUE(waitOnEvents([&] { return claimedRuns(id).size() >= 1; }, shared_speech::modelLimit));
    friendTakesPart(id, recording, seconds);
    ASSERT_TRUE(waitOnEvents([&] { return claimedRuns(id).size() >= 2; }, shared_speech::modelLimit)) << friendDevice->log();
    friendClaimed->complete();
    ASSERT_TRUE(waitOnEvents([&] { return senderDone; }, shared_speech::modelLimit));
    const std::optional<Json> answer = friendsAnswer();
    ASSERT_TRUE(answer) << friendDevice->log();
    waitForCalls();

    // Each device uploaded pieces, every one of them sealed: no words travel in the clear.
    EXPECT_FALSE(uploadedBy(id, QStringLiteral("token-7")).isEmpty());
    EXPECT_FALSE(uploadedBy(id, QStringLiteral("token-7"), true).isEmpty());
    for (const LoggedRequest& upload : service.requestsTo("PUT", QStringLiteral("/api/messages/%1/transcript").arg(id))) {
        const auto body = json::parse(upload.body);
        ASSERT_TRUE(body) << upload.body.toStdString();
        EXPECT_TRUE(json::text(*body, "text").startsWith(QStringLiteral("BWE2E1 "))) << upload.body.toStdString();
        EXPECT_FALSE(body->contains("cues")) << upload.body.toStdString();
    }

    // Both devices open every piece: the merged transcript holds words of every sentence here,
    // and there once every piece is written (the friend's device, asked again, claims nothing).
    const QString merged = waitForTask(chat->transcripts().soFar(id)).transcript;
    const size_t runs = claimedRuns(id).size();
    friendTakesPart(id, recording, seconds);
    const std::optional<Json> again = friendsAnswer();
    ASSERT_TRUE(again) << friendDevice->log();
    EXPECT_EQ(claimedRuns(id).size(), runs);
    EXPECT_TRUE(json::flag(*again, "complete"));
    const QString theirs = json::text(*again, "transcript");
    for (const auto& [sentence, keys] : said) {
        EXPECT_EQ(missingWords(merged, keys), QStringList()) << sentence.toStdString() << "\n" << merged.toStdString();
        EXPECT_EQ(missingWords(theirs, keys), QStringList()) << sentence.toStdString() << "\n" << theirs.toStdString();
    }
    friendDevice->quit();
}
