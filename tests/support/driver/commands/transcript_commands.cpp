// Driver commands of shared transcription: the driver takes part in writing down a chat's
// recording as one more device, with the transcriber the app wires at start-up (the on-device
// English model here). It claims pieces under its own device token, writes them, uploads
// them and merges the answers, as the app's devices do.
#include "account/src/services/velto_account.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"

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
    auto asking = VeltoChat::instance().messageService().transcriptSoFar(line.serverId, deviceToken());
    const TranscriptState soFar = co_await asking;
    co_return Json{{"transcript", soFar.transcript.toStdString()}, {"complete", soFar.complete}};
}

}  // namespace

void addTranscriptCommands(ClientDriver& driver) {
    driver.addCommand("chat_transcribe_shared", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask(QStringLiteral("chat_transcribed_shared"), transcribeShared(*args));
    });
}

}  // namespace velto
