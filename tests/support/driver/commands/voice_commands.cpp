// Driver commands of the voice auto-responder: "voice_install" installs it with settings of
// the test's ({"accountId", "api", "folder"}), and "voice_note_wait" ({"key"}) waits for a
// voice note from the other member of that chat and saves its sound as "voice_note.<ext>" in
// the driver's home ({"path", "mime", "seconds", "title"}).
#include "chat_simple/src/engine/chat_downloads.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "parody_voice/src/parody_voice.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/timers.h"

#include <QDir>
#include <QFile>

namespace velto {

namespace {

using namespace std::chrono_literals;

QCoro::Task<Json> install(Json args) {
    ParodyVoiceSettings settings = ParodyVoiceSettings::builtIn();
    settings.accountId = json::integerOr(args, "accountId");
    settings.api = QUrl(json::text(args, "api"));
    settings.folder = json::text(args, "folder");
    ParodyVoice::install(settings);
    co_return Json{{"installed", true}};
}

QCoro::Task<Json> noteWait(Json args) {
    VeltoChat& chat = VeltoChat::instance();
    const QString key = json::text(args, "key");
    for (int i = 0; i < 600; ++i) {
        if (const Conversation* conversation = chat.conversation(key)) {
            for (const ChatLine& line : conversation->lines()) {
                if (line.fromMe || !line.audio || line.serverId == 0) continue;
                const ChatAudio audio = *line.audio;
                auto downloading = chat.downloads().downloadAudio(line, audio.fileKey);
                const QByteArray bytes = co_await downloading;
                const QString extension = audio.mime == QLatin1String("audio/mpeg") ? QStringLiteral("mp3")
                                                                                     : QStringLiteral("wav");
                const QString path =
                    QDir(AppFolders::support()).filePath(QStringLiteral("voice_note.") + extension);
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    throw std::runtime_error("the voice note cannot be written");
                co_return Json{{"path", path.toStdString()},
                               {"mime", audio.mime.toStdString()},
                               {"seconds", audio.seconds ? Json(*audio.seconds) : Json()},
                               {"title", audio.title.toStdString()}};
            }
        }
        co_await delay(100ms);
    }
    throw std::runtime_error("no voice note came");
}

}  // namespace

void addVoiceCommands(ClientDriver& driver) {
    driver.addCommand("voice_install", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("voice_installed", install(*args));
    });
    driver.addCommand("voice_note_wait", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("voice_note", noteWait(*args));
    });
}

}  // namespace velto
