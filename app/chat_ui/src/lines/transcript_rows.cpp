#include "chat_ui/src/lines/transcript_rows.h"

#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>

namespace velto {

namespace {

constexpr qint64 voiceNoteWait = 45;  // seconds before a received voice note is written down

}  // namespace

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

void TranscriptRows::watch(const ChatLine& line) {
    if (line.serverId <= 0 || watched_.contains(line.serverId)) return;
    watched_.insert(line.serverId);
    // Rows are laid out while the list paints; the progress tells its listeners later.
    Deferred::call([self = QPointer(this), line] {
        if (self && self->watched_.contains(line.serverId)) self->progress().watch(line);
    });
}

bool TranscriptRows::wantsShared(const ChatLine& line) const {
    if (!line.extras().transcript.isEmpty() || line.serverId < 1) return false;
    if (line.fromMe && !(line.attachment && line.attachment->kind == QLatin1String("video"))) return false;
    if (!LocalTranscripts::hooks.secondsOf || !LocalTranscripts::hooks.chunkedTranscriber) return false;
    if (SplitTranscripts::splits(line)) return true;
    if (!line.audio) return false;
    const bool voicemail = line.text.trimmed().startsWith(QLatin1String("Voicemail")) &&
                           (!VeltoChatHooks::hooks.transcribeVoicemails || VeltoChatHooks::hooks.transcribeVoicemails());
    return voicemail || (Clock::nowUtc().micros() - line.at.micros()) / 1000000 > voiceNoteWait;
}

void TranscriptRows::shown(const QString& key, const ChatLine& line) {
    if (line.serverId < 0) {
        local_.consider(key, line);
        return;
    }
    if (!wantsShared(line) || joined_.contains(line.id)) return;
    joined_.insert(line.id);
    Deferred::call([self = QPointer(this), key, line] {
        if (self) startTask(QStringLiteral("split transcript"), self->splits_.asReceiver(key, line));
    });
}

}  // namespace velto
