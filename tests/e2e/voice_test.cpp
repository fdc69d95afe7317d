// The voice auto-responder end to end: one member's driver runs it for their own account, the
// stand-in voice service speaks in its synthetic voice, and a line from another member comes
// back as a voice note that FFprobe reads as MP3 of about the spoken length.
#include "members_fixture.h"

#include <QDir>
#include <QProcess>
#include <gmock/gmock.h>

namespace velto {
namespace {

class VoiceEndToEnd : public MembersFixture {
protected:
    void TearDown() override {
        if (standIn.state() != QProcess::NotRunning) {
            standIn.kill();
            standIn.waitForFinished(5000);
        }
    }
    // The stand-in in speech mode on a free port; its address.
    QString startStandIn() {
        standIn.start(QStringLiteral(VELTO_VOICE_STAND_IN), {QStringLiteral("--speech")});
        if (!standIn.waitForReadyRead(30000)) return {};
        const QByteArray line = standIn.readLine().trimmed();
        return line.startsWith("listening on ") ? QString::fromLatin1(line.mid(13)) : QString();
    }
    static double probedSeconds(const QString& path, QByteArray* format) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                QStringLiteral("format=format_name,duration"), QStringLiteral("-of"),
                                                QStringLiteral("default=nw=1"), path});
        probe.waitForFinished(30000);
        double seconds = 0;
        for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
            if (line.startsWith("format_name=")) *format = line.mid(12);
            if (line.startsWith("duration=")) seconds = line.mid(9).toDouble();
        }
        return seconds;
    }

    QProcess standIn;
};

TEST_F(VoiceEndToEnd, ALineComesBackAsASpokenVoiceNote) {
    const QString api = startStandIn();
    ASSERT_FALSE(api.isEmpty()) << standIn.readAllStandardError().constData();
    auto voice = member("vox");
    auto sam = member("sam");
    ASSERT_TRUE(voice && sam);
    voice->voiceInstall(voice->userId(), api, QDir(voice->home()).filePath(QStringLiteral("parody_voice")));

    sam->chatSend(voice->userId(), QStringLiteral("Good morning, how are you today?"));
    const Json note = sam->voiceNoteWait(chatWith(voice->userId()));
    EXPECT_EQ(json::text(note, "mime"), QStringLiteral("audio/mpeg")) << sam->log();
    QByteArray format;
    const double seconds = probedSeconds(json::text(note, "path"), &format);
    EXPECT_EQ(format, "mp3");
    EXPECT_GT(seconds, 0.5);
    EXPECT_NEAR(double(json::integerOr(note, "seconds")), seconds, 1.0);
    // The notice came first.
    const Json lines = sam->chatLines(chatWith(voice->userId()));
    bool notice = false;
    for (const Json& line : lines) notice = notice || json::text(line, "text").endsWith(QStringLiteral(" is recording a voice note…"));
    EXPECT_TRUE(notice) << lines.dump();
    voice->quit();
    sam->quit();
}

}  // namespace
}  // namespace velto
