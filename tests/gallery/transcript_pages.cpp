// Transcripts written on this device, as the line list shows them: a video note whose words are
// being written here, a voice note written again with its percent, and one whose transcription
// the member stopped.
#include "gallery.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/services/local_transcripts.h"
#include "chat_ui/src/services/transcript_progress.h"
#include "chat_ui/src/services/video_captions.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"

#include <QDir>
#include <QTemporaryDir>

using namespace velto;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

Timestamp minutesAgo(int minutes) { return Clock::nowUtc().plusSeconds(-qint64(minutes) * 60); }

ChatLine lineAt(const QString& id, int minutes, qint64 serverId, bool mine) {
    ChatLine line;
    line.id = id;
    line.at = minutesAgo(minutes);
    line.serverId = serverId;
    line.fromMe = mine;
    line.fromUserId = mine ? 0 : 5;
    return line;
}

ChatLine voiceNote(const QString& id, int minutes, qint64 serverId, qint64 seconds, const QString& title) {
    ChatLine line = lineAt(id, minutes, serverId, true);
    ChatAudio audio;
    audio.seconds = seconds;
    audio.title = title;
    line.audio = audio;
    return line;
}

const ChatLine& videoNote() {
    static const ChatLine line = [] {
        ChatLine made = lineAt(QStringLiteral("n1"), 30, -11, true);
        ChatAttachment attachment;
        attachment.kind = QStringLiteral("video");
        attachment.name = QStringLiteral("video-message-1700000000000-95s.mp4");
        attachment.durationMs = 95'000;
        made.attachment = attachment;
        return made;
    }();
    return line;
}
const ChatLine& rewrittenNote() {
    static const ChatLine line = voiceNote(QStringLiteral("v1"), 20, -12, 38, QStringLiteral("Shopping for Sunday"));
    return line;
}
const ChatLine& stoppedNote() {
    static const ChatLine line = voiceNote(QStringLiteral("v2"), 10, -13, 24, QStringLiteral("Where the keys are"));
    return line;
}

VeltoChat& sampleChat() {
    static VeltoChat* chat = [] {
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
        setup.storePath = QDir(folder().path()).filePath(QStringLiteral("velto_chat.json"));
        auto* made = new VeltoChat(std::move(setup));
        made->conversationWith(5);
        made->updateConversation("u5", [](const Conversation& conversation) {
            ChatLine ask = lineAt(QStringLiteral("a1"), 40, -10, false);
            ask.text = QStringLiteral("Can you send me what you recorded? I can’t listen right now.");
            ConversationChanges changes;
            changes.name = QStringLiteral("Ana");
            changes.historyDone = true;
            changes.lines = ChatLines(std::vector<ChatLine>{ask, videoNote(), rewrittenNote(), stoppedNote()});
            return conversation.copyWith(changes);
        });
        return made;
    }();
    return *chat;
}

QCoro::Task<TranscriptState> noService(qint64) { throw std::runtime_error("not asked in the gallery"); }

// The transcripts in their three states: the video note's words being written here, the first
// voice note written again and 40% through, the second one stopped by the member.
LocalTranscripts& sampleTranscripts() {
    static LocalTranscripts* transcripts = [] {
        static Preferences prefs(QDir(folder().path()).filePath(QStringLiteral("preferences.json")));
        static VideoCaptions captions(prefs, noService);
        static TranscriptProgress progress(prefs, captions, noService);
        static Completion<WholeTranscriber::Cues> never;
        auto* made = new LocalTranscripts(
            progress, captions,
            LocalTranscripts::Chat{[](ChatLine, bool) -> QCoro::Task<QString> { co_return QStringLiteral("/gallery/voice.m4a"); },
                                   [](QString, qint64, QString) -> QCoro::Task<> { co_return; },
                                   [](QString, qint64) -> QCoro::Task<> { co_return; }});
        made->noteWriting(videoNote().serverId, true);
        // The transcriber is needed only while the run starts: it reports its percent and then
        // never finishes.
        LocalTranscripts::chunkedTranscriber = WholeTranscriber{
            []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
            [](QString, bool, WholeTranscriber::Progress progress) -> QCoro::Task<WholeTranscriber::Cues> {
                progress(40);
                auto waiting = never.wait();
                co_return co_await waiting;
            }};
        startTask(QStringLiteral("gallery transcript"), made->writeAgain(QStringLiteral("u5"), rewrittenNote()));
        LocalTranscripts::chunkedTranscriber.reset();
        made->cancel(stoppedNote());
        return made;
    }();
    return *transcripts;
}

QWidget* transcriptLines(QWidget* host) {
    auto* list = new ChatLineList(sampleChat(), QStringLiteral("u5"), host);
    list->useTranscripts(sampleTranscripts());
    return list;
}

}  // namespace

[[maybe_unused]] const bool transcriptPages = gallery::addPages("transcripts", {
    {"transcribing-here-and-stopped", transcriptLines, gallery::windowHeight},
});
