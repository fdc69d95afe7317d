/*
 * Runs on-device transcription for chat lines and keeps the in-memory marks that pages read while
 * it works. An automatic run starts in consider and passes through considered to run; writeAgain
 * either sends a line down that same path or rewrites its words through the whole-file transcriber
 * with a percent. Both paths fetch the file through Chat, race the transcriber against a per-line
 * stop, and store the words through Chat if there are any. cancel fires that stop and leaves a
 * stopped mark in the progress, which an automatic run loads and checks before it fetches
 * anything.
 */
#include "chat_services/src/transcripts/local_transcripts.h"

#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/stop_signal.h"
#include "chat_services/src/transcripts/transcript_pieces.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/deferred.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Seconds asked for when the length is missing or not finite. A known length is rounded up and
// held between 1 and longestLength: 12.3 becomes 13, 0 becomes 1, 20000 becomes 11000.
constexpr double unreadableLength = 10800;  // the transcriber stops at the real end
constexpr double longestLength = 11000;

// The words of the whole file, or an empty text after a debug line.
QCoro::Task<QString> writtenWords(QString path, bool fresh, WholeTranscriber::Progress onProgress) {
    if (!LocalTranscripts::hooks.chunkedTranscriber) co_return QString();
    // A copy, so the functions stay alive across the waits below even if the hook is replaced
    // meanwhile.
    const WholeTranscriber transcriber = *LocalTranscripts::hooks.chunkedTranscriber;
    try {
        auto asking = transcriber.problem();
        const std::optional<QString> problem = co_await asking;
        if (problem) {
            debugLine(QStringLiteral("transcriber: ") + *problem);
            co_return QString();
        }
        auto transcribing = transcriber.transcribe(std::move(path), fresh, std::move(onProgress));
        const std::vector<TimedWords> parts = co_await transcribing;
        co_return joinedWords(parts);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("transcriber: ") + errorText(error));
    }
    co_return QString();
}

}  // namespace

LocalTranscripts::LocalTranscripts(TranscriptProgress& progress, VideoCaptions& captions, Chat& chat)
    : progress_(progress), captions_(captions), chat_(chat) {}

LocalTranscripts& LocalTranscripts::instance() {
    // The app's media store and the chat engine's transcripts.
    struct AppChat final : Chat {
        QCoro::Task<QString> file(ChatLine line, bool voice) override {
            return ChatMediaStore::instance().file(std::move(line), voice);
        }
        QCoro::Task<> setTranscript(QString key, qint64 serverId, QString text) override {
            return VeltoChat::instance().transcripts().set(std::move(key), serverId, std::move(text));
        }
        QCoro::Task<> resetTranscript(QString key, qint64 serverId) override {
            return VeltoChat::instance().transcripts().reset(std::move(key), serverId);
        }
    };
    static AppChat chat;
    // Created on first use and never deleted, so no destructor of it runs at exit.
    static LocalTranscripts* transcripts =
        new LocalTranscripts(TranscriptProgress::instance(), VideoCaptions::instance(), chat);
    return *transcripts;
}

QCoro::Task<QString> LocalTranscripts::wordsOf(QString path, WholeTranscriber::Progress onProgress) {
    return writtenWords(std::move(path), false, std::move(onProgress));
}

bool LocalTranscripts::wants(const ChatLine& line) const {
    return line.serverId < 0 && line.extras().transcript.isEmpty() && SplitTranscripts::splits(line);
}

// A sender's mark counts only while the line has no words; a run started here counts either way.
bool LocalTranscripts::writing(const ChatLine& line) const {
    if (writingLines_.contains(line.id)) return true;
    if (!line.extras().transcript.isEmpty()) return false;
    return senderWriting_.contains(line.serverId);
}

bool LocalTranscripts::stoppedHere(const ChatLine& line) const {
    if (!line.extras().transcript.isEmpty() || line.serverId == 0 || SplitTranscripts::splits(line) || writing(line) ||
        rewriting(line))
        return false;
    return progress_.stopped(line.serverId);
}

// Removes the entry only if it is still this run's own stop. After a cancel a new run may have put
// its stop under the same line id, and the old run, ending late, must not take it away.
void LocalTranscripts::dropStop(const QString& lineId, const Stop& stop) {
    const auto found = stops_.find(lineId);
    if (found != stops_.end() && found.value() == stop) stops_.erase(found);
}

void LocalTranscripts::consider(const QString& key, const ChatLine& line) {
    if (!wants(line) || !hooks.secondsOf || !hooks.transcribeRange) return;
    if (triedLines_.contains(line.id) || writingLines_.contains(line.id)) return;
    // Both marks are set before the task starts, so a page that draws the line again cannot start
    // a second run. The tried mark outlasts the run; the writing mark goes when it ends.
    triedLines_.insert(line.id);
    writingLines_.insert(line.id);
    auto stop = std::make_shared<Completion<>>();
    stops_.insert(line.id, stop);
    // Pages call this while they draw; they hear of it once the drawing is done.
    Deferred::call([self = QPointer(this)] {
        if (self) emit self->changed();
    });
    startTask(QStringLiteral("on this device transcript"), considered(key, line, stop));
}

QCoro::Task<> LocalTranscripts::considered(QString key, ChatLine line, Stop stop) {
    try {
        co_await run(key, line, stop);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("on this device transcript: ") + errorText(error));
    }
    writingLines_.remove(line.id);
    dropStop(line.id, stop);
    emit changed();
}

QCoro::Task<> LocalTranscripts::run(QString key, ChatLine line, Stop stop) {
    const bool videoNote = line.attachment && line.attachment->isVideoMessage();
    if (videoNote) {
        // The captions must be loaded before on() is asked, and likewise the progress before
        // stopped().
        co_await captions_.load();
        if (!captions_.on()) co_return;
    }
    co_await progress_.load();
    if (progress_.stopped(line.serverId)) co_return;
    auto fetching = chat_.file(line, line.audio.has_value());
    const QString path = co_await fetching;
    // Fetching the file is not raced against the stop, so a cancel during it is noticed here.
    if (path.isEmpty() || stop->isCompleted()) co_return;

    auto measuring = hooks.secondsOf(path);
    const std::optional<double> seconds = co_await measuring;
    const double length = seconds && std::isfinite(*seconds) ? std::clamp(std::ceil(*seconds), 1.0, longestLength)
                                                              : unreadableLength;
    // Two levels of none: the outer is empty when the stop fired first, the inner when the
    // transcriber could not write the words down. A thrown error is turned into the inner kind.
    std::optional<std::optional<Cues>> words;
    try {
        words = co_await unlessStopped(hooks.transcribeRange(path, 0, length), stop);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("on this device transcript: ") + errorText(error));
        words = std::optional<Cues>();
    }
    // Checked before the retry below, so a cancelled line keeps its tried mark and is not started
    // again by the next drawing.
    if (stop->isCompleted()) co_return;
    if (!words || !*words) {
        // Nothing came: the next time the page shows the line it tries again.
        triedLines_.remove(line.id);
        co_return;
    }
    const Cues& parts = **words;
    const QString text = joinedWords(parts);
    // The transcriber answered but without words. The tried mark stays, so drawing the line does
    // not ask again.
    if (text.isEmpty()) co_return;
    co_await chat_.setTranscript(key, line.serverId, text);
    if (videoNote) {
        // The captions exist at once, without asking the service.
        TranscriptState soFar;
        soFar.complete = true;
        soFar.transcript = text;
        for (const TimedWords& part : parts) soFar.cues.append(part.toJson());
        captions_.put(line.serverId, soFar);
    }
}

QCoro::Task<> LocalTranscripts::writeAgain(QString key, ChatLine line) {
    // The lasting mark goes first, because run gives up on a line that still has it.
    if (line.serverId != 0) progress_.setStopped(line.serverId, false);
    // wants refuses a line that has a transcript, so the question is put to a copy without one,
    // and consider gets the same copy.
    ChatLine blank = line;
    blank.editExtras().transcript.clear();
    if (wants(blank)) {
        co_await chat_.resetTranscript(key, line.serverId);
        triedLines_.remove(line.id);
        consider(key, blank);
        co_return;
    }
    // The percent entry doubles as the running mark, so a second request during a rewrite does
    // nothing.
    if (rewriting(line)) co_return;
    auto stop = std::make_shared<Completion<>>();
    stops_.insert(line.id, stop);
    percents_.insert(line.id, 0);
    failedLines_.remove(line.id);
    emit changed();
    try {
        co_await rewrite(key, line, stop);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("transcribe again: ") + errorText(error));
        failedLines_.insert(line.id);
    }
    dropStop(line.id, stop);
    percents_.remove(line.id);
    emit changed();
}

QCoro::Task<> LocalTranscripts::rewrite(QString key, ChatLine line, Stop stop) {
    auto fetching = chat_.file(line, line.audio.has_value());
    const QString path = co_await fetching;
    if (stop->isCompleted()) co_return;
    if (path.isEmpty()) {
        failedLines_.insert(line.id);
        co_return;
    }
    // The transcriber runs on after a stop, so reports can arrive late. They are dropped once the
    // percent entry or this object is gone; otherwise a late one would bring the entry back and
    // the line would look busy again.
    auto progress = [self = QPointer(this), id = line.id](int percent) {
        if (!self || !self->percents_.contains(id)) return;
        self->percents_.insert(id, std::clamp(percent, 0, 100));
        emit self->changed();
    };
    const std::optional<QString> words = co_await unlessStopped(writtenWords(path, true, progress), stop);
    if (stop->isCompleted()) co_return;
    // writtenWords turns its errors into an empty text, so an empty answer is marked as failed
    // here. The old transcript stays in that case.
    if (words && !words->isEmpty()) co_await chat_.setTranscript(key, line.serverId, *words);
    else failedLines_.insert(line.id);
}

// Clears the marks at once instead of waiting for the run to unwind, which may still be fetching
// its file. A line whose sender was writing has its id moved to the dropped ones, which dropped()
// reports.
void LocalTranscripts::cancel(const ChatLine& line) {
    if (const Stop stop = stops_.value(line.id)) stop->complete();
    if (senderWriting_.remove(line.serverId)) droppedIds_.insert(line.serverId);
    writingLines_.remove(line.id);
    percents_.remove(line.id);
    if (line.serverId != 0) progress_.setStopped(line.serverId, true);
    emit changed();
}

void LocalTranscripts::noteWriting(qint64 serverId, bool on) {
    const bool was = senderWriting_.contains(serverId);
    // A repeated notice changes nothing and wakes no listener.
    if (was == on) return;
    if (on) senderWriting_.insert(serverId);
    else senderWriting_.remove(serverId);
    emit changed();
}

}  // namespace velto
