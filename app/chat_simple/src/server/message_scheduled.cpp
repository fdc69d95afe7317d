// Transcripts kept on the service per message.
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/message_service.h"

namespace velto {

namespace {

// For id 42 and rest "/next" this gives /api/messages/42/transcript/next; without a rest it names
// the transcript itself.
QString transcriptPath(qint64 id, const char* rest = "") {
    return QStringLiteral("/api/messages/%1/transcript").arg(id) + QLatin1String(rest);
}

}  // namespace

// Sealing is awaited before the request is built, so a failure there uploads nothing. An empty
// text or a control line passes through `locked` unchanged and is stored as it is.
QCoro::Task<> MessageService::setTranscript(qint64 id, QString text, MessageTarget to, QString token) {
    auto locking = seal_.locked(to, text);
    const QString sealed = co_await locking;
    const Json request{{"text", sealed.toStdString()}};
    auto sending = api_.send(QStringLiteral("PUT"), transcriptPath(id), request, token);
    co_await sending;
}

QCoro::Task<TranscriptState> MessageService::setTranscriptPiece(QList<Json> cues, qint64 id, qint64 minute,
                                                                 QString text, MessageTarget to, qint64 unit,
                                                                 qint64 units, QString token) {
    Json request = Json::object();
    request["unit"] = unit;
    request["minute"] = minute;
    request["units"] = units;
    // When the target can be sealed, the cues travel inside the sealed line with the text and the
    // request has no `cues` field; otherwise both go as plain fields. The unit, minute and count
    // of units stay outside the seal in either case.
    if (canLock(to)) {
        // A group's pieces are sealed with the group key, like its whole transcripts.
        const QString line = TranscriptPiece{.start = minute, .text = text, .cues = cues}.encode();
        auto locking = seal_.locked(to, line);
        const QString sealed = co_await locking;
        request["text"] = sealed.toStdString();
    } else {
        // Started as an array so that a piece without cues sends [] and not null.
        Json list = Json::array();
        for (const Json& cue : cues) list.push_back(cue);
        request["text"] = text.toStdString();
        request["cues"] = list;
    }
    auto sending = api_.send(QStringLiteral("PUT"), transcriptPath(id), request, token);
    const Json answer = co_await sending;
    co_return TranscriptState::fromJson(answer, keys_);
}

QCoro::Task<TranscriptState> MessageService::transcriptSoFar(qint64 id, QString token) {
    ApiClient::GetOptions options;
    options.token = token;
    auto getting = api_.get(transcriptPath(id), options);
    const Json answer = co_await getting;
    co_return TranscriptState::fromJson(answer, keys_);
}

// The unit is fixed here, whereas setTranscriptPiece sends the one its caller passes. An unknown
// length leaves `seconds` out of the request instead of sending a zero.
QCoro::Task<TranscriptClaim> MessageService::nextTranscriptPiece(qint64 id, std::optional<qint64> seconds,
                                                                  qint64 units, QString token) {
    Json request = Json::object();
    request["unit"] = 5;
    if (seconds) request["seconds"] = *seconds;
    request["units"] = units;
    ApiClient::PostOptions options;
    options.token = token;
    auto sending = api_.post(transcriptPath(id, "/next"), request, options);
    const Json answer = co_await sending;
    co_return TranscriptClaim::fromJson(answer);
}

QCoro::Task<> MessageService::resetTranscript(qint64 id, QString token) {
    ApiClient::PostOptions options;
    options.token = token;
    // The body is an empty JSON object, and nothing of the answer is read; a failed call shows
    // only as an exception from the await.
    auto sending = api_.post(transcriptPath(id, "/reset"), Json::object(), options);
    co_await sending;
}

}  // namespace velto
