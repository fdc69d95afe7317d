// Transcripts as the line list shows them. Written on this device: a video note whose words are
// being written here, a voice note written again with its percent, and one whose transcription
// the member stopped. Shared in pieces: a friend's video this device is writing, a call
// recording the member stopped, a voice note waiting for the battery and a video finished
// elsewhere only in part. Finished: their links, and the questions "Transcribe again" and
// "Edit" ask.
#include "gallery.h"
#include "gallery_helpers.h"
#include "sample_chats.h"

#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/transcripts/transcript_tools.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"

#include <QDir>
#include <QTemporaryDir>

using namespace velto;

namespace {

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

VeltoChat& transcriptChat() {
    static VeltoChat* chat = [] {
        ChatLine ask = lineAt(QStringLiteral("a1"), 40, -10, false);
        ask.text = QStringLiteral("Can you send me what you recorded? I can’t listen right now.");
        return gallery::engineWithAna(QStringLiteral("velto_chat.json"), {ask, videoNote(), rewrittenNote(), stoppedNote()});
    }();
    return *chat;
}

// The friend's recordings shared in pieces, each with what the service has of it.
ChatLine friendVideo(const QString& id, int minutes, qint64 serverId, const QString& name, qint64 seconds) {
    ChatLine line = lineAt(id, minutes, serverId, false);
    ChatAttachment attachment;
    attachment.kind = QStringLiteral("video");
    attachment.name = name;
    attachment.durationMs = seconds * 1000;
    line.attachment = attachment;
    return line;
}
const ChatLine& writtenHereVideo() {
    static const ChatLine line = friendVideo(QStringLiteral("s1"), 8, 21, QStringLiteral("beach.mp4"), 95);
    return line;
}
const ChatLine& stoppedCall() {
    static const ChatLine line = [] {
        ChatLine made = friendVideo(QStringLiteral("s2"), 6, 22, QStringLiteral("call-recording-1700000000000-part1.m4a"), 610);
        ChatAttachment attachment = *made.attachment;
        attachment.kind = QStringLiteral("audio");
        made.attachment = attachment;
        return made;
    }();
    return line;
}
const ChatLine& pausedNote() {
    static const ChatLine line = [] {
        ChatLine made = lineAt(QStringLiteral("s3"), 4, 23, false);
        ChatAudio audio;
        audio.seconds = 140;
        audio.title = QStringLiteral("Directions to the cabin");
        made.audio = audio;
        return made;
    }();
    return line;
}
const ChatLine& partlyDoneVideo() {
    static const ChatLine line = friendVideo(QStringLiteral("s4"), 600, 24, QStringLiteral("concert.mp4"), 3725);
    return line;
}

TranscriptState soFar(std::vector<qint64> minutes, const QString& words, qint64 of, qint64 seconds) {
    TranscriptState state;
    for (qint64 minute : minutes) state.minutes.append(minute);
    state.transcript = words;
    state.unit = 5;
    state.of = of;
    state.seconds = seconds;
    return state;
}

QCoro::Task<TranscriptState> noService(qint64 serverId) {
    if (serverId == partlyDoneVideo().serverId)
        co_return soFar({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, QStringLiteral("Good evening everyone, thank you for coming."), 745, 3725);
    throw std::runtime_error("not asked in the gallery");
}

Preferences& samplePreferences() {
    static Preferences prefs(QDir(gallery::scratchFolder("transcript").path()).filePath(QStringLiteral("preferences.json")));
    return prefs;
}
VideoCaptions& sampleCaptions() {
    static VideoCaptions captions(samplePreferences(), noService);
    return captions;
}
TranscriptProgress& sampleProgress() {
    static TranscriptProgress progress(samplePreferences(), sampleCaptions(), noService);
    return progress;
}

// This device writes the video's eighth unit; the call recording was stopped at 1:15; the voice
// note waits for the battery; the concert, written elsewhere, stopped moving long ago.
SplitTranscripts& sampleSplits() {
    static SplitTranscripts* splits = [] {
        auto* made = new SplitTranscripts(sampleProgress(), sampleCaptions(), {});
        TranscriptProgress& progress = sampleProgress();
        progress.here(writtenHereVideo().serverId, true);
        progress.started(writtenHereVideo().serverId, 19, 95, 5);
        progress.answered(writtenHereVideo().serverId,
                          soFar({1, 2, 3, 4, 5, 6}, QStringLiteral("So this is the beach we found on the last day."), 19, 95));
        progress.working(writtenHereVideo().serverId, 7);
        progress.answered(stoppedCall().serverId, soFar({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                                        QStringLiteral("Hi, it’s me. About the flat on Sunday…"), 122, 610));
        progress.setStopped(stoppedCall().serverId, true);
        progress.started(pausedNote().serverId, 28, 140, 5);
        progress.answered(pausedNote().serverId, soFar({1, 2, 3, 4, 5, 6}, QStringLiteral("Take the second left after the bridge."), 28, 140));
        progress.batteryPaused(pausedNote().serverId, true);
        return made;
    }();
    return *splits;
}

VeltoChat& sharedChat() {
    static VeltoChat* chat = gallery::engineWithAna(QStringLiteral("velto_chat_shared.json"),
                                                    {partlyDoneVideo(), writtenHereVideo(), stoppedCall(), pausedNote()});
    return *chat;
}

// The transcripts in their three states: the video note's words being written here, the first
// voice note written again and 40% through, the second one stopped by the member.
LocalTranscripts& sampleTranscripts() {
    static LocalTranscripts* transcripts = [] {
        static Completion<WholeTranscriber::Cues> never;
        // One sample voice note for every line; transcripts go nowhere.
        struct SampleChat final : LocalTranscripts::Chat {
            QCoro::Task<QString> file(ChatLine, bool) override { co_return QStringLiteral("/gallery/voice.m4a"); }
            QCoro::Task<> setTranscript(QString, qint64, QString) override { co_return; }
            QCoro::Task<> resetTranscript(QString, qint64) override { co_return; }
        };
        static SampleChat chat;
        auto* made = new LocalTranscripts(sampleProgress(), sampleCaptions(), chat);
        made->noteWriting(videoNote().serverId, true);
        // The transcriber is needed only while the run starts: it reports its percent and then
        // never finishes.
        {
            ScopedRestore whileStarting(LocalTranscripts::hooks, [](auto& hooks) {
                hooks.chunkedTranscriber = WholeTranscriber{
                    []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                    [](QString, bool, WholeTranscriber::Progress progress) -> QCoro::Task<WholeTranscriber::Cues> {
                        progress(40);
                        auto waiting = never.wait();
                        co_return co_await waiting;
                    }};
            });
            startTask(QStringLiteral("gallery transcript"), made->writeAgain(QStringLiteral("u5"), rewrittenNote()));
        }
        made->cancel(stoppedNote());
        return made;
    }();
    return *transcripts;
}

QWidget* transcriptLines(QWidget* host) {
    auto* list = new ChatLineList(transcriptChat(), QStringLiteral("u5"), host);
    list->useTranscripts(sampleTranscripts(), sampleSplits());
    return list;
}

QWidget* sharedTranscriptLines(QWidget* host) {
    auto* list = new ChatLineList(sharedChat(), QStringLiteral("u5"), host);
    list->useTranscripts(sampleTranscripts(), sampleSplits());
    return list;
}

// Finished transcripts with their links: the member's own voice note ("Edit") and a friend's
// video whose pieces are all in ("Add as captions").
const ChatLine& finishedNote() {
    static const ChatLine line = [] {
        ChatLine note = voiceNote(QStringLiteral("f1"), 12, 31, 24, QString());
        note.editExtras().transcript = QStringLiteral("I’m at the station now, the train is ten minutes late.");
        return note;
    }();
    return line;
}

VeltoChat& finishedChat() {
    static VeltoChat* chat = [] {
        ChatLine video = friendVideo(QStringLiteral("f2"), 5, 32, QStringLiteral("picnic.mp4"), 40);
        const QString words = QStringLiteral("Look at the ducks, they followed us all the way from the bridge.");
        video.editExtras().transcript = words;
        TranscriptState done = soFar({1, 2, 3, 4, 5, 6, 7, 8}, words, 8, 40);
        done.complete = true;
        sampleProgress().answered(video.serverId, done);
        return gallery::engineWithAna(QStringLiteral("velto_chat_finished.json"), {finishedNote(), video});
    }();
    return *chat;
}

QWidget* finishedTranscriptLines(QWidget* host) {
    auto* list = new ChatLineList(finishedChat(), QStringLiteral("u5"), host);
    list->useTranscripts(sampleTranscripts(), sampleSplits());
    return list;
}

// The questions the finished voice note's transcript links ask, over its chat.
TranscriptCommands& finishedCommands() {
    static TranscriptCommands commands(finishedChat(), sampleTranscripts(), sampleSplits());
    return commands;
}

}  // namespace

[[maybe_unused]] const bool transcriptPages = gallery::addPages("transcripts", {
    {"transcribing-here-and-stopped", transcriptLines, gallery::windowHeight},
    {"shared-transcript-progress", sharedTranscriptLines, gallery::windowHeight},
    {"finished-transcript-tools", finishedTranscriptLines, gallery::windowHeight},
    {"transcribe-again-question", finishedTranscriptLines, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(finishedCommands().transcribeAgain(page, finishedNote())); }},
    {"edit-transcript-question", finishedTranscriptLines, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(finishedCommands().editTranscript(page, finishedNote())); }},
});
