/*
 * Reads waiting sends, transcripts and transcript claims from the service's answers, and writes
 * and reads the text form of a single transcript piece. Sealed texts are opened with the device
 * keys as they are read. A piece travels as a prefix and a JSON object: encode writes that text,
 * and TranscriptState::fromJson opens each locked entry, hands it to parse and merges the pieces
 * with the unsealed parts of the answer.
 */
#include "chat_simple/src/server/transcript_records.h"

#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/server/message_keys.h"
#include "toolkit_core/src/clock.h"

#include <algorithm>

namespace velto {

// Encode and parse must agree on this exactly: a piece written with another prefix is no longer
// recognised.
const QString TranscriptPiece::prefix = QStringLiteral("\u0001BWPIECE1 ");

std::optional<PendingScheduled> PendingScheduled::fromJson(const Json& value, const MessageKeys& keys) {
    // The fields of the send stand in the same object as the rest, so a value that is no
    // ScheduledSend is no waiting send either.
    const auto scheduled = ScheduledSend::fromJson(value);
    if (!scheduled) return std::nullopt;
    PendingScheduled pending;
    pending.scheduled = *scheduled;
    pending.to = json::integerOr(value, "to");
    pending.groupId = json::integerOr(value, "groupId");
    // A missing body does not refuse the entry, so the send can still be listed and cancelled by
    // its id.
    if (const Json* body = json::member(value, "body"); body && body->is_string())
        pending.body = keys.open(json::toText(*body));
    pending.createdAt = chatjson::serverDate(value, "createdAt").value_or(Clock::nowUtc());
    pending.hidden = json::flag(value, "hidden");
    if (const Json* thread = json::member(value, "thread"); thread && thread->is_object()) {
        pending.threadId = json::optionalText(*thread, "id");
        pending.threadName = json::text(*thread, "name");
    }
    pending.replyTo = json::integerOr(value, "replyTo");
    pending.addTo = json::integerOr(value, "addTo");
    pending.clientId = json::text(value, "clientId");
    pending.audio = json::flag(value, "audio");
    return pending;
}

// A piece with start 5, text "hi" and no cues becomes the prefix and an object with "s" 5, "t"
// "hi" and "c" an empty array.
QString TranscriptPiece::encode() const {
    Json out = Json::object();
    out["s"] = start;
    out["t"] = text.toStdString();
    Json list = Json::array();
    for (const Json& cue : cues) list.push_back(cue);
    out["c"] = list;
    return prefix + QString::fromUtf8(json::dump(out));
}

std::optional<TranscriptPiece> TranscriptPiece::parse(const QString& text) {
    if (!text.startsWith(prefix)) return std::nullopt;
    const auto value = json::parse(text.mid(prefix.size()).toUtf8());
    if (!value || !value->is_object()) return std::nullopt;
    const auto start = chatjson::truncated(*value, "s");
    const Json* words = json::member(*value, "t");
    const Json* cues = json::member(*value, "c");
    // Only the start is required. Absent or null words and cues leave those parts empty, but
    // another type in their place refuses the whole piece.
    if (!start || (words && !words->is_string() && !words->is_null()) || (cues && !cues->is_array() && !cues->is_null()))
        return std::nullopt;
    TranscriptPiece piece;
    piece.start = *start;
    if (words && words->is_string()) piece.text = json::toText(*words);
    if (cues && cues->is_array())
        for (const Json& cue : *cues)
            if (cue.is_object()) piece.cues.append(cue);
    return piece;
}

TranscriptState TranscriptState::fromJson(const Json& answer, const MessageKeys& keys) {
    TranscriptState state;
    QStringList texts;
    // The whole transcript is added first, so its text stands before that of the pieces.
    if (const auto whole = json::optionalText(answer, "transcript"); whole && !whole->isEmpty()) texts.append(keys.open(*whole));
    if (const Json* cues = json::member(answer, "cues"); cues && cues->is_array())
        for (const Json& cue : *cues)
            if (cue.is_object()) state.cues.append(cue);
    QList<TranscriptPiece> pieces;
    // An entry that does not open into a piece is skipped, and the others still count.
    if (const Json* locked = json::member(answer, "lockedPieces"); locked && locked->is_array())
        for (const Json& entry : *locked)
            if (entry.is_string())
                if (auto piece = TranscriptPiece::parse(keys.open(json::toText(entry)))) pieces.append(*piece);
    // Pieces may come in any order: starts 10, 0, 5 are joined as 0, 5, 10. The stable sort keeps
    // pieces with the same start in the order of the answer.
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (const TranscriptPiece& piece : pieces) {
        // Trimming leaves one space between joined texts, and a blank piece adds no extra one; its
        // cues are still taken below. They follow the answer's own cues, and the combined list is
        // not sorted again.
        if (!piece.text.trimmed().isEmpty()) texts.append(piece.text.trimmed());
        state.cues.append(piece.cues);
    }
    state.transcript = texts.join(u' ');
    // Entries that give no whole number are left out, so this list can be shorter than the one
    // sent.
    if (const Json* minutes = json::member(answer, "minutes"); minutes && minutes->is_array())
        for (const Json& minute : *minutes)
            if (const auto whole = chatjson::truncated(minute)) state.minutes.append(*whole);
    state.unit = chatjson::truncated(answer, "unit");
    state.of = chatjson::truncated(answer, "of");
    state.seconds = chatjson::truncated(answer, "seconds");
    state.complete = json::flag(answer, "complete");
    state.ignored = json::flag(answer, "ignored");
    return state;
}

// An answer with only "minute" 10 gives start 10, units 1 and unit 5, with of and seconds none.
// Without "minute" the start is none, which callers must tell from a start at 0.
TranscriptClaim TranscriptClaim::fromJson(const Json& answer) {
    return TranscriptClaim{.start = chatjson::truncated(answer, "minute"),
                           .units = chatjson::truncated(answer, "units").value_or(1),
                           .unit = chatjson::truncated(answer, "unit").value_or(5),
                           .of = chatjson::truncated(answer, "of"),
                           .seconds = chatjson::truncated(answer, "seconds")};
}

}  // namespace velto
