// The call log's record and line for a table of ended calls.
#include "chat_advanced/src/calls/call_log.h"
#include "chat_simple/src/models/chat_call.h"
#include "platform/src/json.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Builds ended-call entries around one fixed start time and compares the line text, the JSON
// record and the chat line they give with exact expected values. Both tests take their entries
// from entry(), so its offsets decide every duration and timestamp they expect.
constexpr Timestamp start = Timestamp::fromMillis(1704067200000);  // 2024-01-01T00:00:00Z

CallLogEntry entry(const QString& outcome, bool outgoing, bool video, std::optional<qint64> connectedFor,
                   const QString& refusal = {}) {
    CallLogEntry ended;
    ended.callId = QStringLiteral("0123456789abcdef");
    ended.peerUserId = 22;
    ended.outgoing = outgoing;
    ended.videoCall = video;
    ended.startedAt = start;
    // The call connects 5 seconds after the start and its end is counted from that same moment, so
    // connectedFor is exactly the time talked: 125 reads as "2:05".
    if (connectedFor) ended.connectedAt = start.plusSeconds(5);
    // A call that never connected ends 35 seconds after its start, yet its record gives a duration
    // of 0.
    ended.endedAt = start.plusSeconds(5 + connectedFor.value_or(30));
    ended.outcome = outcome;
    ended.refusal = refusal;
    return ended;
}

TEST(CallLog, LineTextsByOutcome) {
    // Minutes are not carried into hours, so 3600 seconds read "60:00". A refusal of "voicemail"
    // has its own wording, while "dnd" reads like a plain failure.
    const std::vector<std::pair<CallLogEntry, QString>> cases = {
        {entry("completed", false, true, 125), "Incoming Velto video call, 2:05"},
        {entry("completed", true, false, 59), "Outgoing Velto call, 0:59"},
        {entry("completed", true, false, 3600), "Outgoing Velto call, 60:00"},
        {entry("missed", true, false, std::nullopt), "Velto call, no answer"},
        {entry("missed", false, false, std::nullopt), "Missed Velto call"},
        {entry("declined", true, true, std::nullopt), "Velto video call declined"},
        {entry("refused", true, false, std::nullopt, "voicemail"), "Velto call went to voicemail"},
        {entry("busy", true, false, std::nullopt), "Velto call: they were busy"},
        {entry("cancelled", true, false, std::nullopt), "Velto call cancelled"},
        {entry("failed", true, false, std::nullopt, "dnd"), "Velto call could not connect"},
        {entry("refused", true, false, std::nullopt, "dnd"), "Velto call could not connect"},
    };
    for (const auto& [ended, text] : cases) EXPECT_EQ(ended.lineText(), text) << text.toStdString();
}

TEST(CallLog, RecordAndLineOfACall) {
    const CallLogEntry unanswered = entry("missed", true, false, std::nullopt);
    const Json record = unanswered.record();
    // The whole string is compared, so key order counts, and so does leaving connectedAt out for
    // an unanswered call.
    EXPECT_EQ(json::dump(record), R"({"callId":"0123456789abcdef","peerUserId":22,"outgoing":true,"video":false,)"
                                  R"("startedAt":"2024-01-01T00:00:00.000Z","durationSeconds":0,"outcome":"missed"})");

    CallLogEntry withCamera = entry("completed", false, false, 125);
    // Only the end of the call had video, which is enough for the record's flag.
    withCamera.videoAtEnd = true;
    EXPECT_TRUE(json::flag(withCamera.record(), "video"));
    EXPECT_EQ(json::text(withCamera.record(), "connectedAt"), "2024-01-01T00:00:05.000Z");
    EXPECT_EQ(withCamera.lineText(), "Incoming Velto call, 2:05");  // the kind word keeps to how it was placed
    const ChatLine line = withCamera.line();
    EXPECT_EQ(line.id, "call0123456789abcdef");
    EXPECT_TRUE(line.notice);
    EXPECT_FALSE(line.fromMe);
    EXPECT_EQ(line.at, start);
    ASSERT_TRUE(line.call);
    // Counted from connecting, not from the start, which would give 130.
    EXPECT_EQ(line.call->s, 125);
    EXPECT_TRUE(line.call->up);
    EXPECT_TRUE(line.call->video);
}

}  // namespace
}  // namespace velto
