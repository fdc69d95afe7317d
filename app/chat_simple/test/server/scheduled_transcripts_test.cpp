// Scheduled sends and transcript pieces against the local test service.
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/test/server/server_test_support.h"
#include "toolkit_core/src/clock.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;


// Scheduled sends are created, listed, changed and cancelled through the client, and transcripts
// are claimed, written and read back piece by piece, all against the fixture's local service. A
// piece is a prefixed line of JSON with its start, text and cues, and it is sealed like a message
// for the friend or group it belongs to. Reading turns that round: the client opens the pieces,
// orders them by start and joins them. Scripted answers supply the incomplete or mistyped data the
// service itself would not send.
class ScheduledTranscriptsTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        service.devices().add(ServiceDevice{"token-friend", friendId, "5"});
        Json members = Json::array({Json{{"userId", me}, {"status", "member"}}, Json{{"userId", friendId}, {"status", "member"}}});
        service.store("groups")["70"] = Json{{"name", "Team"}, {"members", members}};
        messages = std::make_unique<MessageService>(*api, keys);
    }
    // Builds a piece as the service would hand it back, sealed for user 11, so that the client's
    // reading can be tested without writing one first.
    QString piece(qint64 start, const QString& text, Json cues = Json::array()) {
        QList<Json> list;
        for (const Json& cue : cues) list.append(cue);
        return "BWE2E1 u11:" + TranscriptPiece{.start = start, .text = text, .cues = list}.encode();
    }

    FakeMessageKeys keys;
    std::unique_ptr<MessageService> messages;
};

TEST_F(ScheduledTranscriptsTest, ListsEditsAndCancelsScheduledSends) {
    TextSendOptions options;
    options.thread = MessageThreadRef{"t1", "Plans"};
    options.clientId = QStringLiteral("c-1");
    const ScheduledSend sent = runToEnd(messages->sendDelayed(friendId, "later", 5min, token, options));
    auto pending = runToEnd(messages->scheduledCalls().listScheduled(token));
    ASSERT_EQ(pending.size(), 1);
    // The list must lead back to the send it came from, with the same scheduledId and client id,
    // and with the body opened again.
    EXPECT_EQ(pending[0].scheduled.scheduledId, sent.scheduledId);
    EXPECT_EQ(pending[0].body, "later");
    EXPECT_EQ(pending[0].to, friendId);
    EXPECT_EQ(pending[0].threadId, "t1");
    EXPECT_EQ(pending[0].clientId, "c-1");

    // The recipient is passed along because the new text has to be sealed for them before it
    // replaces the old one.
    runToEnd(messages->scheduledCalls().editScheduled("sooner", sent.scheduledId, friendId, token));
    EXPECT_EQ(json::text(service.store("scheduled")[0], "body"), "BWE2E1 u22:sooner");
    EXPECT_EQ(runToEnd(messages->scheduledCalls().scheduled(sent.scheduledId, token)).scheduledId, sent.scheduledId);
    runToEnd(messages->scheduledCalls().cancelScheduled(sent.scheduledId, token));
    EXPECT_TRUE(runToEnd(messages->scheduledCalls().listScheduled(token)).isEmpty());
    EXPECT_THROW(runToEnd(messages->scheduledCalls().scheduled(999, token)), ApiException);
}

TEST_F(ScheduledTranscriptsTest, ReadsTheScheduledListLeniently) {
    // Of the three entries one is kept: an id given as text, "5", is not taken here, and 7 is no
    // object.
    answerNext("GET", "/api/messages/scheduled",
               Json{{"scheduled", {Json{{"scheduledId", 4}, {"thread", {{"id", "t"}}}}, Json{{"scheduledId", "5"}}, 7}}});
    // Taken before the call, since an entry without a creation time gets the time at which it is
    // read.
    const Timestamp before = Clock::nowUtc();
    const auto pending = runToEnd(messages->scheduledCalls().listScheduled(token));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_GE(pending[0].createdAt, before);
    EXPECT_EQ(pending[0].threadName, "");
    // A null list means nothing is scheduled and is no error, unlike the text further down.
    answerNext("GET", "/api/messages/scheduled", Json{{"scheduled", nullptr}});
    EXPECT_TRUE(runToEnd(messages->scheduledCalls().listScheduled(token)).isEmpty());
    // A "scheduled" of the wrong type is an unexpected answer like any other.
    answerNext("GET", "/api/messages/scheduled", Json{{"scheduled", "many"}});
    try {
        runToEnd(messages->scheduledCalls().listScheduled(token));
        ADD_FAILURE() << "a text list was read";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind, ApiError::server);
    }
}

TEST(TranscriptPiece, ParsesOnlyItsOwnLines) {
    // Text and cues may be missing, and a fraction in the start is cut off, 3.9 giving 3.
    const auto lenient = TranscriptPiece::parse(TranscriptPiece::prefix + "{\"s\": 3.9}");
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->start, 3);
    EXPECT_EQ(lenient->text, "");
    EXPECT_TRUE(lenient->cues.isEmpty());
    EXPECT_FALSE(TranscriptPiece::parse(TranscriptPiece::prefix + "not json"));
    // A missing text is fine but one of the wrong type rejects the whole piece. The line after
    // shows that the same JSON without the prefix is an ordinary text.
    EXPECT_FALSE(TranscriptPiece::parse(TranscriptPiece::prefix + "{\"s\": 1, \"t\": 5}"));
    EXPECT_FALSE(TranscriptPiece::parse("{\"s\": 1}"));
    const TranscriptPiece piece{.start = 2, .text = "hi", .cues = {Json{{"start", 0}, {"end", 5}, {"text", "hi"}}}};
    // Compared as text, so the short keys, their order and the lack of spaces are all fixed.
    EXPECT_EQ(piece.encode(), TranscriptPiece::prefix + R"({"s":2,"t":"hi","c":[{"start":0,"end":5,"text":"hi"}]})");
    EXPECT_EQ(TranscriptPiece::parse(piece.encode())->cues, piece.cues);
}

TEST(TranscriptState, NumbersOutsideTheIntegersAreSkipped) {
    FakeMessageKeys keys;
    // A 64-bit integer ends near 9.22e18 on either side, and converting a double beyond that is
    // undefined in C++. So 1e300 and -9.3e18 are left out, while 3.5 becomes 3 and the good values
    // beside them are kept.
    const TranscriptState state = TranscriptState::fromJson(
        Json{{"minutes", {1e300, 2, -1e300, 3.5}}, {"unit", 1e300}, {"of", 4}, {"seconds", -9.3e18}}, keys);
    EXPECT_EQ(state.minutes, (QList<qint64>{2, 3}));
    EXPECT_FALSE(state.unit);
    EXPECT_EQ(state.of, 4);
    EXPECT_FALSE(state.seconds);
}

TEST_F(ScheduledTranscriptsTest, MergesPiecesInOrder) {
    const qint64 id = runToEnd(messages->sendText(friendId, "voice", token)).id;
    const QString path = QStringLiteral("/api/messages/%1/transcript").arg(id);
    answerNext("GET", path,
               Json{{"transcript", ""},
                    {"lockedPieces", {piece(7, "c").toStdString(), piece(1, "a", Json::array({Json{{"start", 1}}})).toStdString(),
                                      piece(4, "   ", Json::array({Json{{"start", 4}}})).toStdString(), 5, "BWE2E1 u11:[locked]"}},
                    {"minutes", {1, 4.5}}, {"complete", true}});
    const TranscriptState state = runToEnd(messages->transcriptSoFar(id, token));
    // The pieces come as 7, 1, 4 and are ordered by start. Piece 4 is blank and adds no text,
    // which gives "a c", but its cue is kept as the second one. The number 5 and the line that
    // stayed locked add nothing.
    EXPECT_EQ(state.transcript, "a c");
    ASSERT_EQ(state.cues.size(), 2);
    EXPECT_EQ(state.cues[1], (Json{{"start", 4}}));
    EXPECT_EQ(state.minutes, (QList<qint64>{1, 4}));
    EXPECT_TRUE(state.complete);

    // An empty answer means there is no piece to claim. The units fall back to 1, not to the 6
    // asked for, and the unit to 5.
    answerNext("POST", path + "/next", Json::object());
    const TranscriptClaim none = runToEnd(messages->nextTranscriptPiece(id, std::nullopt, 6, token));
    EXPECT_FALSE(none.start);
    EXPECT_EQ(none.units, 1);
    EXPECT_EQ(none.unit, 5);
}

TEST_F(ScheduledTranscriptsTest, PiecesAreSealedForAFriendAndForAGroup) {
    const qint64 id = runToEnd(messages->sendText(friendId, "voice", token)).id;
    const QString path = QStringLiteral("/api/messages/%1/transcript").arg(id);
    const TranscriptClaim claim = runToEnd(messages->nextTranscriptPiece(id, 12, 2, token));
    EXPECT_EQ(lastBody("POST", path + "/next"), (Json{{"unit", 5}, {"seconds", 12}, {"units", 2}}));
    ASSERT_EQ(claim.start, 1);
    EXPECT_EQ(claim.units, 2);
    // 12 seconds in steps of 5 take three units, the last one partly filled; the claim covers two
    // of them.
    EXPECT_EQ(claim.of, 3);

    const QList<Json> cues = {Json{{"start", 0}, {"end", 900}, {"text", "hello"}}};
    runToEnd(messages->setTranscriptPiece(cues, id, 1, "hello", friendId, 5, 2, token));
    Json body = lastBody("PUT", path);
    EXPECT_EQ(keysOf(body), QStringList({"unit", "minute", "units", "text"}));
    EXPECT_TRUE(json::text(body, "text").startsWith("BWE2E1 u22:\u0001BWPIECE1 "));

    const qint64 groupLine = runToEnd(messages->sendText(MessageTarget::group(70), "group voice", token)).id;
    const QString groupPath = QStringLiteral("/api/messages/%1/transcript").arg(groupLine);
    runToEnd(messages->setTranscriptPiece(cues, groupLine, 1, "hello", MessageTarget::group(70), 5, 1, token));
    body = lastBody("PUT", groupPath);
    EXPECT_TRUE(json::text(body, "text").startsWith("BWE2E1 g70:\u0001BWPIECE1 "));
    // The cues travel inside the sealed text, so they must not appear readable beside it.
    EXPECT_FALSE(body.contains("cues"));
    runToEnd(messages->setTranscript(groupLine, "all of it", MessageTarget::group(70), token));
    // A whole transcript is sealed as plain text, without the prefix of a piece.
    EXPECT_EQ(json::text(lastBody("PUT", groupPath), "text"), "BWE2E1 g70:all of it");

    // Reads the friend's message again: what was written to the group's line in between has left
    // its piece alone.
    const TranscriptState state = runToEnd(messages->transcriptSoFar(id, token));
    EXPECT_EQ(state.transcript, "hello");
    EXPECT_EQ(state.cues, cues);
    runToEnd(messages->resetTranscript(id, token));
    EXPECT_EQ(runToEnd(messages->transcriptSoFar(id, token)).transcript, "");
}

}  // namespace
}  // namespace velto::test
