/*
 * Turns the facts of one ended call into the service's record and the conversation's notice line.
 * Both take their length from durationSeconds, so they agree.
 */
#include "chat_advanced/src/calls/call_log.h"

#include "chat_simple/src/models/chat_call.h"

namespace velto {

namespace {

std::string isoUtc(Timestamp at) { return at.toUtc().toString(Qt::ISODateWithMs).toStdString(); }

}  // namespace

// Whole seconds with the fraction dropped: 59.9 s gives 59. A call that never connected gives 0,
// as does an end before the start of the connection, which a clock set back can cause.
qint64 CallLogEntry::durationSeconds() const {
    if (!connectedAt) return 0;
    return std::max<qint64>(0, (endedAt.micros() - connectedAt->micros()) / 1000000);
}

Json CallLogEntry::record() const {
    Json record = Json::object();
    record["callId"] = callId.toStdString();
    record["peerUserId"] = peerUserId;
    record["outgoing"] = outgoing;
    // Video at the end is enough here, while the words of lineText go by how the call was placed.
    record["video"] = videoCall || videoAtEnd;
    record["startedAt"] = isoUtc(startedAt);
    // The key is left out, not set to null, when the call never connected.
    if (connectedAt) record["connectedAt"] = isoUtc(*connectedAt);
    record["durationSeconds"] = durationSeconds();
    record["outcome"] = outcome.toStdString();
    return record;
}

QString CallLogEntry::lineText() const {
    const QString kind = videoCall ? QStringLiteral("video call") : QStringLiteral("call");
    const QString velto = QStringLiteral("Velto ") + kind;
    if (outcome == QLatin1String("completed")) {
        const qint64 seconds = durationSeconds();
        // 59 s reads "0:59" and 3725 s reads "62:05": minutes do not roll over into hours.
        return (outgoing ? QStringLiteral("Outgoing ") : QStringLiteral("Incoming ")) + velto + QStringLiteral(", ") +
               QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    if (outcome == QLatin1String("missed")) return outgoing ? velto + QStringLiteral(", no answer") : QStringLiteral("Missed ") + velto;
    if (outcome == QLatin1String("declined")) return velto + QStringLiteral(" declined");
    if (outcome == QLatin1String("refused") && refusal == QLatin1String("voicemail")) return velto + QStringLiteral(" went to voicemail");
    if (outcome == QLatin1String("busy")) return velto + QStringLiteral(": they were busy");
    if (outcome == QLatin1String("cancelled")) return velto + QStringLiteral(" cancelled");
    // Reached by "failed" and by every outcome not matched above.
    return velto + QStringLiteral(" could not connect");
}

ChatLine CallLogEntry::line() const {
    ChatLine line;
    // Built from the call id, so the same call gives the same line id each time.
    line.id = QStringLiteral("call") + callId;
    line.text = lineText();
    line.at = startedAt;
    line.fromMe = outgoing;
    line.status = ChatStatus::sent;
    line.notice = true;
    ChatCall call;
    call.id = callId;
    call.outcome = outcome;
    call.out = outgoing;
    call.video = videoCall || videoAtEnd;
    call.s = durationSeconds();
    call.up = connectedAt.has_value();
    call.reason = refusal;
    line.call = call;
    return line;
}

}  // namespace velto
