/*
 * Gives a copied line the words of its original. The cues come from the caption store and the text
 * from the line itself or, where that is blank, from the cues. Cues are kept for the copy first;
 * then the words go to the service, either grouped into pieces and uploaded in order or as one
 * whole text. The whole text is also the fallback when not even the first piece could be stored.
 * Errors met on the way end in a debug line.
 */
#include "chat_services/src/transcripts/transcript_copy.h"

#include "chat_services/src/transcripts/transcript_pieces.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/chat_transcripts.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/conversation.h"
#include "toolkit_core/src/debug_line.h"

#include <QStringList>
#include <algorithm>

namespace velto {

namespace {

constexpr qint64 longestUnit = 60;
constexpr qint64 pieceSeconds = 600;
constexpr qint64 mostCues = 250;
// The longest recording shared transcription measures; a length or cue end beyond it comes from
// a sender and would otherwise size the plan and the number of requests.
constexpr qint64 longestSeconds = 11'000;

void failed(qint64 copyId, std::exception_ptr error) {
    debugLine(QStringLiteral("transcript copy %1: ").arg(copyId) + errorText(error));
}

}  // namespace

bool TranscriptCopy::splits(const ChatLine& line) {
    if (line.audio) return true;
    return line.attachment && (line.attachment->name.startsWith(QLatin1String("video-message-")) ||
                               line.attachment->name.startsWith(QLatin1String("call-recording-")));
}

std::vector<TranscriptCopy::Piece> TranscriptCopy::pieces(const Cues& cues, qint64 unit, qint64 length) {
    // A unit of 0 would divide by zero below. asPieces() clamps the same way, so the unit it
    // uploads matches the one the pieces were cut by.
    unit = std::clamp<qint64>(unit, 1, longestUnit);
    qint64 cueEnd = 0;
    // Cue times are in microseconds: an end of 61,200,000 becomes 61,200 ms and, rounded up, 62 s.
    // A negative end counts as 0.
    for (const TimedWords& cue : cues) cueEnd = std::max<qint64>(cueEnd, ceilDiv(std::max<qint64>(0, cue.end().count() / 1000), 1000));
    const qint64 seconds = std::min(std::max(length, cueEnd), longestSeconds);
    // At least one unit, so byUnit has a slot even without length or cues. 125 s at 60 s a unit
    // make 3 units.
    const qint64 units = std::max<qint64>(1, ceilDiv(seconds, unit));
    std::vector<Cues> byUnit(static_cast<size_t>(units));
    for (const TimedWords& cue : cues) {
        if (cue.start().count() / 1'000'000 >= longestSeconds) continue;
        // A cue belongs to the unit it starts in, even when it runs on into the next. The clamp
        // puts a negative start in the first unit.
        const qint64 at = std::clamp<qint64>(cue.start().count() / 1'000'000 / unit, 0, units - 1);
        byUnit[size_t(at)].push_back(cue);
    }
    // 60 s units give 10 a piece; 7 s units give 85, which is 595 s.
    const qint64 perPiece = std::max<qint64>(1, pieceSeconds / unit);
    std::vector<Piece> made;
    qint64 next = 0;
    while (next < units) {
        // The first unit is taken whatever its cue count, since a unit is not divided. At 60 s a
        // unit, three units of 100 cues each make a piece at minute 1 with 2 units and one at
        // minute 3 with 1 unit. Units without cues are counted too, so the pieces cover the length
        // without gaps.
        Piece piece{.minute = next + 1, .units = 1, .cues = byUnit[size_t(next)]};
        ++next;
        while (next < units && piece.units < perPiece &&
               qint64(piece.cues.size() + byUnit[size_t(next)].size()) <= mostCues) {
            piece.cues.insert(piece.cues.end(), byUnit[size_t(next)].begin(), byUnit[size_t(next)].end());
            ++piece.units;
            ++next;
        }
        made.push_back(std::move(piece));
    }
    return made;
}

QCoro::Task<> TranscriptCopy::carry(QString key, ChatLine line, qint64 copyId) {
    co_await carry(std::move(key), std::move(line), copyId,
                   Parts{VeltoChat::instance(), VideoCaptions::instance(), TranscriptProgress::instance()});
}

QCoro::Task<> TranscriptCopy::carry(QString key, ChatLine line, qint64 copyId, Parts parts) {
    if (copyId == 0) co_return;
    try {
        QString text = line.extras().transcript.trimmed();
        auto fetching = parts.captions.cuesFor(line);
        const Cues cues = (co_await fetching).value_or(Cues());
        if (text.isEmpty() && !cues.empty()) text = joinedWords(cues);
        if (text.isEmpty()) co_return;
        // Kept before anything is sent, so the copy has its captions even if storing the
        // transcript fails.
        if (!cues.empty()) parts.captions.keep(copyId, text, cues);
        const Conversation* receiving = parts.chat.conversation(key);
        const bool group = receiving && receiving->groupId() > 0;
        // A conversation that is not found counts as no group. A copy with a negative id goes on
        // to the whole-text path.
        if (copyId > 0 && !cues.empty() && !group && splits(line)) {
            auto sending = asPieces(key, line, copyId, cues, parts);
            // False means no piece was stored, so the whole text is stored instead.
            if (co_await sending) co_return;
        }
        auto storing = parts.chat.transcripts().set(key, copyId, text);
        co_await storing;
    } catch (...) {
        failed(copyId, std::current_exception());
    }
}

QCoro::Task<bool> TranscriptCopy::asPieces(QString key, ChatLine line, qint64 copyId, Cues cues, Parts parts) {
    std::optional<qint64> serverUnit;
    std::optional<qint64> serverSeconds;
    try {
        auto asking = parts.chat.transcripts().soFar(copyId);
        const TranscriptState soFar = co_await asking;
        if (soFar.complete) co_return true;
        serverUnit = soFar.unit;
        serverSeconds = soFar.seconds;
    } catch (...) {
        // The unit and length come from the line below.
    }
    const qint64 unit = std::clamp<qint64>(serverUnit.value_or(longestUnit), 1, longestUnit);
    qint64 length = 0;
    // The service's length goes before the line's own. A length of 0 leaves it to the cue ends in
    // pieces().
    if (serverSeconds) length = *serverSeconds;
    else if (line.attachment && line.attachment->lengthSeconds()) length = *line.attachment->lengthSeconds();
    else if (line.audio && line.audio->lengthSeconds()) length = *line.audio->lengthSeconds();

    std::optional<TranscriptState> answer;
    for (const Piece& piece : pieces(cues, unit, length)) {
        QList<Json> sent;
        for (const TimedWords& cue : piece.cues) sent.append(cue.toJson());
        try {
            auto sending = parts.chat.transcripts().setPiece(key, copyId, sent, piece.minute, joinedWords(piece.cues), unit, piece.units);
            answer = co_await sending;
        } catch (...) {
            failed(copyId, std::current_exception());
            // With nothing stored, the caller falls back to the whole text. After a first success
            // the loop just ends: the stored pieces stay and the whole text is not sent over them.
            if (!answer) co_return false;
            break;
        }
    }
    if (answer) {
        // The last answer is enough, because answered() replaces the done units and text instead
        // of adding to them.
        parts.captions.put(copyId, *answer);
        parts.progress.answered(copyId, *answer);
    }
    co_return true;
}

}  // namespace velto
