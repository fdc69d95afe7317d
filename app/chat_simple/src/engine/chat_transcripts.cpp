/*
 * Sends transcript changes to the service and mirrors them in the book's lines through write().
 * The service always goes first, so a call that throws leaves the line as it was. Pieces are
 * joined by the service, and the line takes the joined text it returns.
 */
#include "chat_simple/src/engine/chat_transcripts.h"

#include "chat_simple/src/engine/lock_target.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

bool ChatTranscripts::write(const QString& key, qint64 serverId, const QString& text) {
    const Conversation* conversation = book_.find(key);
    // Every unsent line has server id 0: it names none of them.
    if (!conversation || serverId == 0) return false;
    // A line that already has this text is not matched, so writing the same transcript twice
    // announces and saves nothing the second time.
    const bool changed = book_.changeLines(
        *conversation, [&](const ChatLine& line) { return line.serverId == serverId && line.extras().transcript != text; },
        [&](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine written = line;
            written.editExtras().transcript = text;
            return written;
        });
    if (changed) {
        events_.notice();
        events_.keep();
    }
    return changed;
}

QCoro::Task<> ChatTranscripts::set(QString key, qint64 serverId, QString text) {
    // Without a positive id the service is not asked; with id 0 write() changes nothing either.
    if (serverId > 0) {
        auto storing = service_.setTranscript(serverId, text, lockTargetIn(book_, key, account_.me()), account_.token());
        co_await storing;
    }
    write(key, serverId, text);
}

QCoro::Task<TranscriptState> ChatTranscripts::setPiece(QString key, qint64 serverId, QList<Json> cues, qint64 minute,
                                                       QString text, qint64 unit, qint64 units) {
    auto storing = service_.setTranscriptPiece(cues, serverId, minute, text, lockTargetIn(book_, key, account_.me()), unit, units, account_.token());
    TranscriptState state = co_await storing;
    // An empty joined text leaves the line's present transcript alone; clearing it is left to
    // reset().
    if (!state.transcript.isEmpty()) write(key, serverId, state.transcript);
    co_return state;
}

QCoro::Task<> ChatTranscripts::reset(QString key, qint64 serverId) {
    if (serverId > 0) {
        auto resetting = service_.resetTranscript(serverId, account_.token());
        co_await resetting;
    }
    write(key, serverId, QString());
    // Sent even when write() found nothing to change, such as a line whose transcript was already
    // empty.
    events_.transcriptCleared(serverId);
}

void ChatTranscripts::startJoinPieces(const QString& key, qint64 serverId) {
    // Key and id are captured by value, because the task can outlive the caller's references.
    startOwnedTask(owner_, QStringLiteral("transcript pieces"), [this, key, serverId] { return joinPieces(key, serverId); });
}

QCoro::Task<> ChatTranscripts::joinPieces(QString key, qint64 serverId) {
    // The service puts the pieces together; the line takes the whole text so far.
    auto asking = attempt([&]() -> QCoro::Task<> {
        auto reading = guarded(account_.scope(), service_.transcriptSoFar(serverId, account_.token()));
        const TranscriptState state = co_await reading;
        if (!state.transcript.isEmpty()) write(key, serverId, state.transcript);
    });
    // A failure ends here as a debug line, since no caller waits for the result.
    if (const Attempt<> joined = co_await asking; !joined) debugLine(QStringLiteral("transcript pieces: ") + errorText(joined.failure()));
}

QCoro::Task<TranscriptState> ChatTranscripts::soFar(qint64 serverId) {
    // Only asks: the book is not touched, and a failure reaches the caller, unlike in
    // joinPieces().
    auto asking = service_.transcriptSoFar(serverId, account_.token());
    co_return co_await asking;
}

}  // namespace velto
