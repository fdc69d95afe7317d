/*
 * Tests loading earlier messages of a chat page by page: what is asked, how a page joins the lines
 * already there, and how the cursor moves. A test queues one page or refusal, calls loadEarlier(),
 * then reads the lines together with historyBefore and historyDone. The next request builds on
 * those two fields, so the order of queued answers and calls matters. The same fixture runs over
 * the fake service, and over the local one where the query string itself is checked.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "chat_simple/src/models/locked_media.h"
#include "routes/message_store.h"
#include "toolkit_core/src/debug_line.h"

using namespace velto;
using namespace velto::testing;

namespace {

// Base decides which service answers. Since it is a template parameter, inherited members such as
// makeEngine() have to be reached through this->, or the compiler would not look for them in the
// base.
template <typename Base>
class HistoryFixture : public Base {
protected:
    void SetUp() override {
        chat = this->makeEngine();
        chat->conversationWith(5);
    }

    // Without a cursor the "before" field is left out altogether, which makes the engine work out
    // the next cursor from the page's own ids.
    static Json pageOf(Json messages, bool more, std::optional<qint64> before) {
        Json page = Json{{"messages", std::move(messages)}, {"more", more}};
        if (before) page["before"] = *before;
        return page;
    }

    // Messages run between members 5 and 7, so the receiver follows from the sender: from 7 goes
    // to 5, and from anyone else goes to 7.
    static Json message(qint64 id, qint64 from, const char* body, const char* sentAt) {
        return Json{{"id", id}, {"fromUserId", from}, {"toUserId", from == 7 ? 5 : 7}, {"body", body}, {"sentAt", sentAt}};
    }

    const ConversationFields& fields() const { return chat->conversation("u5")->fields(); }

    std::unique_ptr<VeltoChat> chat;
};

// History pages on the fake service and the virtual clock.
class ChatHistoryTest : public HistoryFixture<ChatEngineFakeTest> {
protected:
    void answerPage(Json messages, bool more, std::optional<qint64> before = std::nullopt) {
        fake.answerNext("history", FakeMessageTransport::Outcome::answering(pageOf(std::move(messages), more, before)));
    }
};
// The page as the local service is asked for it.
class ChatHistoryServiceTest : public HistoryFixture<ChatEngineTest> {
protected:
    // The injected answer serves a single request; a second page needs another call.
    void answerPage(Json messages, bool more, std::optional<qint64> before = std::nullopt) {
        service.injectFault("GET", "/api/messages/history", ServiceFault::answer(200, pageOf(std::move(messages), more, before)).times(1));
    }
};

}  // namespace

TEST_F(ChatHistoryServiceTest, APageIsMergedInTimeOrderAndFromOthersCountsAsRead) {
    // Same id and time as message 30 in the page below (second 100 is 00:01:40), so that message
    // must not show up twice.
    putLines(*chat, "u5", {lineOf("r30", 100, 30)});
    Json own = message(21, 7, "mine", "2024-01-01T00:00:20Z");
    own["readAt"] = "2024-01-01T00:00:50Z";
    // The page is out of time order and mixes four cases: a pin control message, which must not
    // become a line, an own message, a new one from the friend, and one the chat already has.
    answerPage(Json::array({message(22, 5, "BWPIN1 {\"id\":21,\"pinned\":true}", "2024-01-01T00:00:25Z"), own,
                            message(20, 5, "theirs", "2024-01-01T00:00:10Z"), message(30, 5, "again", "2024-01-01T00:01:40Z")}),
               true);
    EXPECT_TRUE(waitForTask(chat->history().loadEarlier("u5")));

    const auto call = service.requestsTo("GET", "/api/messages/history").last();
    EXPECT_EQ(call.query.queryItemValue("with"), "5");
    EXPECT_EQ(call.query.queryItemValue("limit"), "50");
    // On the first load the cursor is still 0, and then no "before" is sent.
    EXPECT_FALSE(call.query.hasQueryItem("before"));
    QStringList ids;
    for (const ChatLine& line : chat->conversation("u5")->lines()) ids << line.id;
    // Ids start with "r" for received and "s" for sent messages. The order is by time: seconds 10,
    // 20 and 100.
    EXPECT_EQ(ids, QStringList({"r20", "s21", "r30"}));
    const ChatLines& lines = chat->conversation("u5")->lines();
    // The friend's message carries no readAt, so it takes its own sending time, second 10. The own
    // message keeps the time the service gave, second 50.
    EXPECT_EQ(lines[0].readAt, at(10));
    EXPECT_EQ(lines[1].readAt, at(50));
    EXPECT_EQ(fields().historyBefore, 20);  // the lowest id of the page, the skipped control line included
    EXPECT_FALSE(fields().historyDone);
}

TEST_F(ChatHistoryTest, TheServicesCursorAndTheLastPage) {
    // The page's lowest id is 20 but the service names 15. Its cursor wins, and the next request
    // must carry 15.
    answerPage(Json::array({message(20, 5, "theirs", "2024-01-01T00:00:10Z")}), true, 15);
    waitForTask(chat->history().loadEarlier("u5"));
    EXPECT_EQ(fields().historyBefore, 15);

    // No cursor this time, so historyBefore becomes the page's lowest id, 20, even though that
    // lies above the earlier 15. With "more" false the call returns false and the history is done.
    answerPage(Json::array({message(20, 5, "theirs", "2024-01-01T00:00:10Z")}), false);
    EXPECT_FALSE(waitForTask(chat->history().loadEarlier("u5")));
    EXPECT_EQ(lastCall("history"), (Json{{"with", 5}, {"limit", 50}, {"before", 15}}));
    EXPECT_EQ(chat->conversation("u5")->lines().size(), 1);
    EXPECT_EQ(fields().historyBefore, 20);
    EXPECT_TRUE(fields().historyDone);

    // Once historyDone is set, loadEarlier() returns false without a request, so the count stays
    // at 2.
    EXPECT_FALSE(waitForTask(chat->history().loadEarlier("u5")));
    EXPECT_EQ(fake.callsTo("history").size(), 2);
}

TEST_F(ChatHistoryTest, NothingIsAskedForLocalChatsAndFailuresKeepTheCursor) {
    chat->yourself();
    chat->here();
    EXPECT_FALSE(waitForTask(chat->history().loadEarlier("self")));
    EXPECT_FALSE(waitForTask(chat->history().loadEarlier("here")));
    EXPECT_TRUE(fake.callsTo("history").isEmpty());

    // A refusal is logged and reported as false instead of thrown. The cursor stays 0 and the
    // history is not marked done, so a later call can ask again.
    fake.answerNext("history", FakeMessageTransport::Outcome::refused(400, Json{{"error", "No."}}));
    DebugLineCapture debug;
    EXPECT_FALSE(waitForTask(chat->history().loadEarlier("u5")));
    EXPECT_TRUE(debug.contains("chat history: No."));
    EXPECT_EQ(fields().historyBefore, 0);
    EXPECT_FALSE(fields().historyDone);
}

TEST_F(ChatHistoryTest, ALineRemovedHereStaysRemovedWhenHistoryBringsItBack) {
    putLines(*chat, "u5", {lineOf("r20", 10, 20), lineOf("r21", 11, 21)});
    // The removal is remembered by server id. Message 20 is therefore skipped when the page
    // returns it, while message 19 is added and sets the cursor.
    chat->removeHere("u5", {"r20"});
    answerPage(Json::array({message(20, 5, "removed here", "2024-01-01T00:00:10Z"), message(19, 5, "older", "2024-01-01T00:00:05Z")}), false);
    waitForTask(chat->history().loadEarlier("u5"));
    QStringList ids;
    for (const ChatLine& line : chat->conversation("u5")->lines()) ids << line.id;
    EXPECT_EQ(ids, QStringList({"r19", "r21"}));
    EXPECT_EQ(fields().historyBefore, 19);
}

TEST_F(ChatHistoryTest, VoiceNotesFromHistoryOfAFriendChatGetTheirTranscriptFetched) {
    // A sealed voice note: its file key travels in the sealed body.
    const LockedMedia media{.fileKey = "k1", .kind = "voice", .name = "note.m4a", .mime = "audio/mp4"};
    const std::string body = ("BWE2E1 u7:" + media.encode()).toStdString();
    Json note = message(40, 5, "", "2024-01-01T00:00:10Z");
    note["body"] = body;
    // The outer type is a plain byte stream; the real one, audio/mp4, is in the sealed body with
    // the key.
    note["audio"] = Json{{"mime", "application/octet-stream"}, {"bytes", 100}};
    fake.transcripts[40] = Json{{"transcript", "said in the note"}, {"cues", Json::array()}, {"lockedPieces", Json::array()}, {"claimed", Json::array()}};
    // The note is the later of the two, at second 10 against 5, which is why it is the last line
    // below. The plain message must cause no transcript request.
    answerPage(Json::array({note, message(39, 5, "plain words", "2024-01-01T00:00:05Z")}), true);
    waitForTask(chat->history().loadEarlier("u5"));
    // The transcript is a request of its own that may finish after loadEarlier(), so the test
    // waits for the text to appear.
    ASSERT_TRUE(test::waitUntil([&] { return chat->conversation("u5")->lines().back().extras().transcript == "said in the note"; }));
    ASSERT_EQ(fake.callsTo("transcriptSoFar").size(), 1);
    EXPECT_EQ(fake.callsTo("transcriptSoFar")[0].args, Json({{"id", 40}}));
}
