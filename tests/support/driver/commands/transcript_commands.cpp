// Driver commands of shared transcription: the driver takes part in writing down a chat's
// recording as one more device, with the transcriber the app wires at start-up (the on-device
// English model here). It claims pieces under its own device token, writes them, uploads
// them and merges the answers, as the app's devices do. It also records a voice note from the
// microphone and sends it, and then takes part as the note's sender, as the app does right
// after a long voice note went out; the test says when, so that it can let another device
// begin first.
#include "account/src/services/velto_account.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "platform/src/app_folders.h"
#include "sound_recorder/src/mic_recording.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/timers.h"

#include <QDir>
#include <QFile>

namespace velto {

namespace {

QString deviceToken() {
    const auto& account = VeltoAccount::instance().account();
    return account ? account->deviceToken : QString();
}

// The recordings the test handed over, by message id: the driver does not fetch them.
QHash<qint64, QString>& recordings() {
    static QHash<qint64, QString> paths;
    return paths;
}

QCoro::Task<QByteArray> recordingOf(ChatLine line, bool) {
    QFile file(recordings().value(line.serverId));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no recording for this line");
    co_return file.readAll();
}

SplitTranscripts& splits() {
    static SplitTranscripts* shared = new SplitTranscripts(
        TranscriptProgress::instance(), VideoCaptions::instance(),
        SplitTranscripts::Chat::ofEngine([]() -> VeltoChat& { return VeltoChat::instance(); }, deviceToken, recordingOf, {}));
    return *shared;
}

// The voice notes this driver sent, by message id, as they went out.
QHash<qint64, std::shared_ptr<const QByteArray>>& sentNotes() {
    static QHash<qint64, std::shared_ptr<const QByteArray>> notes;
    return notes;
}

// The app's voice-note recording: AAC in an m4a file.
RecorderConfig voiceNoteConfig() {
    RecorderConfig config;
    config.encoder = RecorderConfig::Encoder::aacLc;
    config.bitRate = 64000;
    config.sampleRate = 44100;
    config.channels = 2;
    return config;
}

// {"to" (the friend's user id), "seconds"}: records that long from the microphone and sends it
// as a voice note of that length. Answers {"key", "serverId", "seconds", "bytes"}.
QCoro::Task<Json> recordVoiceNote(Json args) {
    VeltoChat& chat = VeltoChat::instance();
    const QString key = chat.conversationWith(json::integerOr(args, "to")).key();
    const qint64 wanted = json::integerOr(args, "seconds");
    if (wanted < 1) throw std::runtime_error("seconds must be 1 or more");
    const QString path = QDir(AppFolders::support()).filePath(QStringLiteral("sent-voice-note.m4a"));
    std::shared_ptr<MicRecording> mic = MicRecording::make();
    auto starting = mic->start(path, voiceNoteConfig());
    co_await starting;
    const Timestamp startedAt = Clock::nowUtc();
    co_await delay(std::chrono::seconds(wanted));
    const qint64 seconds = (Clock::nowUtc().micros() - startedAt.micros()) / 1'000'000;
    auto stopping = mic->stop();
    const std::optional<QString> kept = co_await stopping;
    if (!kept) throw std::runtime_error("the recording could not be stopped");
    QFile file(*kept);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the recording cannot be read");
    const auto bytes = std::make_shared<const QByteArray>(file.readAll());
    auto sending = chat.voiceAndLocations().sendVoiceNote(key, *bytes, QStringLiteral("voice-note.m4a"), seconds, {}, {});
    const qint64 serverId = co_await sending;
    if (serverId <= 0) throw std::runtime_error("the voice note was not sent");
    sentNotes().insert(serverId, bytes);
    co_return Json{{"key", key.toStdString()}, {"serverId", serverId}, {"seconds", seconds}, {"bytes", bytes->size()}};
}

QCoro::Task<Json> soFarOf(qint64 serverId) {
    auto asking = VeltoChat::instance().messageService().transcriptSoFar(serverId, deviceToken());
    const TranscriptState soFar = co_await asking;
    co_return Json{{"transcript", soFar.transcript.toStdString()}, {"complete", soFar.complete}};
}

// The transcript as this device reads it, sealed pieces opened: {"transcript", "complete"}.
QCoro::Task<Json> openedSoFar(Json args) {
    auto asking = VeltoChat::instance().transcripts().soFar(json::integerOr(args, "serverId"));
    const TranscriptState soFar = co_await asking;
    co_return Json{{"transcript", soFar.transcript.toStdString()}, {"complete", soFar.complete}};
}

// {"key", "serverId"} of a voice note this driver sent: takes part in writing it down as its
// sender. Answers once this device's part has ended.
QCoro::Task<Json> transcribeSent(Json args) {
    const qint64 serverId = json::integerOr(args, "serverId");
    const std::shared_ptr<const QByteArray> bytes = sentNotes().value(serverId);
    if (!bytes) throw std::runtime_error("this driver sent no such voice note");
    auto taking = splits().asSender(json::text(args, "key"), serverId, bytes, QStringLiteral("m4a"));
    co_await taking;
    co_return Json{{"serverId", serverId}};
}

// A voice note of a friend's: {"key", "serverId", "from" (the sender's id), "seconds", "path"
// (the recording on this machine)}. Answers once this device's part has ended, with the
// transcript as the service then has it.
QCoro::Task<Json> transcribeShared(Json args) {
    ChatLine line;
    line.id = QStringLiteral("shared-") + QString::number(json::integerOr(args, "serverId"));
    line.serverId = json::integerOr(args, "serverId");
    line.fromUserId = json::integerOr(args, "from");
    ChatAudio audio;
    audio.seconds = json::integerOr(args, "seconds");
    line.audio = audio;
    recordings().insert(line.serverId, json::text(args, "path"));
    auto taking = splits().asReceiver(json::text(args, "key"), line);
    co_await taking;
    auto asking = soFarOf(line.serverId);
    co_return co_await asking;
}

}  // namespace

void addTranscriptCommands(ClientDriver& driver) {
    driver.addCommand("chat_transcribe_shared", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask(QStringLiteral("chat_transcribed_shared"), transcribeShared(*args));
    });
    driver.addCommand("chat_record_voice_note", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask(QStringLiteral("voice_note_sent"), recordVoiceNote(*args));
    });
    driver.addCommand("chat_transcript", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask(QStringLiteral("chat_transcript"), openedSoFar(*args));
    });
    driver.addCommand("chat_transcribe_sent", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask(QStringLiteral("chat_transcribed_sent"), transcribeSent(*args));
    });
}

}  // namespace velto
