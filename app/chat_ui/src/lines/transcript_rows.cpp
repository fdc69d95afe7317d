/*
 * Turns each report of the lines on screen into watching and joining. onScreen watches and
 * unwatches the difference from the last report, and queues in waiting_ the lines that wantsShared
 * accepts. joinNext moves settled lines from there to joined_ and starts join, which calls
 * joinNext again when it ends, so the queue drains without another frame. Work that may signal at
 * once goes through Deferred::call, because onScreen can run while a frame is painted.
 */
#include "chat_ui/src/lines/transcript_rows.h"

#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/transcript_status_block.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>
#include <algorithm>

namespace velto {

namespace {

constexpr qint64 voiceNoteWait = 45;  // seconds before a received voice note is written down
// Each receiver downloads its recording and transcribes, so scrolling past a chat of videos
// joins only a few, and only lines the member stays on.
constexpr int mostJoining = 2;
constexpr qint64 settleMicros = 2'000'000;

}  // namespace

// Both services are held by reference and must outlive this object, whose destructor still
// unwatches through them. Their signals are passed on as one, so a list listens in one place.
TranscriptRows::TranscriptRows(LocalTranscripts& local, SplitTranscripts& splits, QObject* parent)
    : QObject(parent), local_(local), splits_(splits) {
    connect(&local_, &LocalTranscripts::changed, this, &TranscriptRows::changed);
    connect(&splits_.progress(), &TranscriptProgress::changed, this, &TranscriptRows::changed);
    connect(&splits_.captions(), &VideoCaptions::changed, this, &TranscriptRows::changed);
}

TranscriptRows::~TranscriptRows() {
    for (qint64 serverId : std::as_const(watched_)) splits_.progress().unwatch(serverId);
}

TranscriptProgress& TranscriptRows::progress() const { return splits_.progress(); }

void TranscriptRows::onScreen(const QString& key, const std::vector<const ChatLine*>& lines) {
    QSet<qint64> watching;
    QSet<QString> shownIds;
    for (const ChatLine* line : lines) {
        shownIds.insert(line->id);
        if (showsTranscriptProgress(*line)) watching.insert(line->serverId);
    }
    // Frames that show the same lines skip this. From 5 and 6 to 6 and 7, 5 is unwatched, 7 is
    // watched and 6 is left alone.
    if (watching != watched_) {
        for (qint64 serverId : std::as_const(watched_))
            if (!watching.contains(serverId)) progress().unwatch(serverId);
        for (const ChatLine* line : lines) {
            if (!watching.contains(line->serverId) || watched_.contains(line->serverId)) continue;
            // Frames are painted before the progress tells its listeners of the first answer.
            Deferred::call([self = QPointer(this), line = *line] {
                // By now the list may be gone or the line scrolled away. The line was copied, as
                // the caller's pointers need not last this long.
                if (self && self->watched_.contains(line.serverId)) self->progress().watch(line);
            });
        }
        // Replaced after both loops, which compare with the old set, and before the deferred
        // calls, which look for their id in the new one.
        watched_ = std::move(watching);
    }
    // A line scrolled away before its turn leaves the queue.
    const auto before = waiting_.size();
    std::erase_if(waiting_, [&](const Waiting& waiting) { return !shownIds.contains(waiting.line.id); });
    bool added = false;
    for (const ChatLine* line : lines) {
        if (line->serverId < 1 || joined_.contains(line->id) || !wantsShared(*line)) continue;
        if (std::any_of(waiting_.begin(), waiting_.end(), [&](const Waiting& waiting) { return waiting.line.id == line->id; }))
            continue;
        // Added at the back, so the queue stays oldest first. A line that left and came back
        // starts its wait afresh.
        waiting_.push_back(Waiting{key, *line, Clock::nowUtc()});
        added = true;
    }
    // One line leaving as another arrives keeps the size the same, so the size alone would miss
    // the change.
    if (added || waiting_.size() != before) joinNext();
}

bool TranscriptRows::wantsShared(const ChatLine& line) const {
    if (!line.extras().transcript.isEmpty() || line.serverId < 1) return false;
    // Of the member's own lines only videos can qualify.
    if (line.fromMe && !(line.attachment && line.attachment->kind == QLatin1String("video"))) return false;
    if (!LocalTranscripts::hooks.secondsOf || !LocalTranscripts::hooks.chunkedTranscriber) return false;
    if (SplitTranscripts::splits(line)) return true;
    if (!line.audio) return false;
    const bool voicemail = line.text.trimmed().startsWith(QLatin1String("Voicemail")) &&
                           (!VeltoChatHooks::hooks.transcribeVoicemails || VeltoChatHooks::hooks.transcribeVoicemails());
    // Whole seconds are compared, so a note 45.9 seconds old still waits and one of 46 does not.
    // Voicemails, and lines that SplitTranscripts::splits accepts, pass without this wait.
    return voicemail || (Clock::nowUtc().micros() - line.at.micros()) / 1000000 > voiceNoteWait;
}

void TranscriptRows::shown(const QString& key, const ChatLine& line) {
    // An id of 0 goes neither here nor to the shared queue, which needs 1 or more.
    if (line.serverId < 0) local_.consider(key, line);
}

void TranscriptRows::joinNext() {
    // At most one timer is left pending, however often this is called.
    settle_.cancel();
    const qint64 now = Clock::nowUtc().micros();
    while (joining_ < mostJoining) {
        const auto ready = std::find_if(waiting_.begin(), waiting_.end(),
                                        [&](const Waiting& waiting) { return now - waiting.since.micros() >= settleMicros; });
        if (ready == waiting_.end()) break;
        Waiting next = std::move(*ready);
        waiting_.erase(ready);
        // Marked and counted before the deferred start, so this loop and the next frame already
        // see the line as taken and the slot as used.
        joined_.insert(next.line.id);
        ++joining_;
        // Frames call in here while they are painted; the receiver tells the progress at once.
        Deferred::call([self = QPointer(this), key = std::move(next.key), line = std::move(next.line)] {
            if (self) startTask(QStringLiteral("split transcript"), self->join(key, line));
        });
    }
    // With no free slot, the end of a join calls back here; with an empty queue there is nothing
    // to wait for.
    if (joining_ >= mostJoining || waiting_.empty()) return;
    qint64 soonest = settleMicros;
    for (const Waiting& waiting : waiting_) soonest = std::min(soonest, waiting.since.micros() + settleMicros - now);
    // Rounded up to whole milliseconds: 499,600 microseconds left give 500. Rounded down, the
    // timer could fire just before the line is ready.
    settle_ = Timer::singleShot(std::chrono::milliseconds(std::max<qint64>(0, soonest + 999) / 1000), [this] { joinNext(); }, this);
}

// Takes its arguments by value because they must live on while the coroutine is suspended.
QCoro::Task<> TranscriptRows::join(QString key, ChatLine line) {
    QPointer self(this);
    auto running = splits_.asReceiver(std::move(key), std::move(line));
    co_await running;
    // The list may be destroyed during the wait, so no member is touched before this test.
    if (!self) co_return;
    --joining_;
    joinNext();
}

}  // namespace velto
