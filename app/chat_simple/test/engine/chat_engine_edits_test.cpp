/*
 * Checks edits, deletes, pins and answers to delete requests, both in the lines held and in what
 * the service is asked. The fixture starts with a sent line, an unsent one and a friend's, so a
 * test can pick the case by id. Most tests set the service's next answer, run one operation to its
 * end and look the line up again. The outcome shows in the line, in the marks kept by server id
 * and in the ids told to the gone listeners.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

using namespace velto;
using namespace velto::testing;

namespace {

template <typename Base>
class EditsFixture : public Base {
protected:
    void SetUp() override {
        chat = this->makeEngine();
        chat->conversationWith(5);
        // s12 is the member's own line on the service, l1 has server id 0 because it is not sent
        // yet, and r13 came from the friend.
        Base::putLines(*chat, "u5", {lineOf("s12", 1, 12, true), lineOf("l1", 2, 0, true), lineOf("r13", 3, 13)});
        // The ids are optional in this call; a call without them adds nothing to `gone`.
        chat->goneListeners.push_back([this](const QString&, const std::optional<std::set<qint64>>& ids) {
            if (ids) gone.insert(ids->begin(), ids->end());
        });
    }

    // Gives null when no line has the id, but the chat itself must exist. Look the line up again
    // after each operation rather than keep the pointer, since the lines may have been replaced.
    const ChatLine* line(const QString& key, const QString& id) const {
        for (const ChatLine& held : chat->conversation(key)->lines())
            if (held.id == id) return &held;
        return nullptr;
    }

    std::unique_ptr<VeltoChat> chat;
    std::set<qint64> gone;
};

// Edits, deletes and pins on the fake service and the virtual clock.
using ChatEditsTest = EditsFixture<ChatEngineFakeTest>;
// What goes over the wire to the local service.
using ChatEditsServiceTest = EditsFixture<ChatEngineTest>;

}  // namespace

TEST_F(ChatEditsServiceTest, AnEditIsTrimmedCutAndSealedForTheFriend) {
    answerNext("PUT", "/api/messages/12", 200);
    // Trimming comes before the cut: the 4000 letters are cut to 3968. Cutting first would have
    // counted the two spaces and left 3966.
    const QString long4000 = QStringLiteral("  ") + QString(4000, u'a');
    EXPECT_TRUE(waitForTask(chat->edits().edit("u5", "s12", long4000)));
    EXPECT_EQ(line("u5", "s12")->text, QString(3968, u'a'));
    EXPECT_TRUE(chat->marks().isEdited(line("u5", "s12")->serverId));
    const auto calls = service.requestsTo("PUT", "/api/messages/12");
    ASSERT_EQ(calls.size(), 1);
    // The test keys seal visibly, as a prefix naming the recipient, so the body shows both who it
    // was sealed for and that the cut text was sent.
    EXPECT_EQ(json::text(*json::parse(calls[0].body), "body"), QStringLiteral("BWE2E1 u5:") + QString(3968, u'a'));
}

TEST_F(ChatEditsTest, EditsThatChangeNothing) {
    answerNext("editSent", 409);
    EXPECT_FALSE(waitForTask(chat->edits().edit("u5", "s12", "new")));
    EXPECT_FALSE(waitForTask(chat->edits().edit("u5", "s12", "   ")));
    EXPECT_FALSE(waitForTask(chat->edits().edit("u5", "l1", "not sent yet")));
    EXPECT_FALSE(waitForTask(chat->edits().edit("u5", "gone", "no such line")));
    EXPECT_EQ(line("u5", "s12")->text, "text of s12");
    EXPECT_FALSE(chat->marks().isEdited(line("u5", "s12")->serverId));
    // The refused edit is the one call made. Blank text, an unsent line and an unknown id are
    // turned down before the service is asked.
    EXPECT_EQ(fake.callsTo("editSent").size(), 1);
    EXPECT_EQ(lastCall("editSent"), (Json{{"id", 12}, {"body", "new"}, {"to", "5"}}));
}

TEST_F(ChatEditsTest, LocalLinesChangeHereOnly) {
    chat->here();
    // The negative server id marks a line of this device. Marks and gone listeners work with it as
    // with any other id, while the service gets no call.
    putLines(*chat, "here", {lineOf("m1", 1, -4, true)});
    EXPECT_TRUE(waitForTask(chat->edits().edit("here", "m1", "changed")));
    EXPECT_EQ(line("here", "m1")->text, "changed");
    EXPECT_TRUE(chat->marks().isEdited(line("here", "m1")->serverId));
    EXPECT_EQ(waitForTask(chat->edits().pin("here", "m1", true)), std::nullopt);
    EXPECT_TRUE(line("here", "m1")->pinned);
    EXPECT_TRUE(waitForTask(chat->edits().deleteLine("here", "m1")));
    EXPECT_TRUE(chat->conversation("here")->lines().empty());
    EXPECT_EQ(gone, std::set<qint64>({-4}));
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_EQ(fake.sends(), 0);
}

TEST_F(ChatEditsTest, DeletingForEveryone) {
    EXPECT_TRUE(waitForTask(chat->edits().deleteLine("u5", "l1")));  // still sending: never on the service
    EXPECT_FALSE(line("u5", "l1"));
    EXPECT_TRUE(fake.callsTo("deleteSent").isEmpty());

    answerNext("deleteSent", 409);
    EXPECT_FALSE(waitForTask(chat->edits().deleteLine("u5", "s12")));
    EXPECT_TRUE(line("u5", "s12"));
    // A 404 means the service no longer has the message, so the line goes here too; the 409 before
    // it was a refusal and kept the line.
    answerNext("deleteSent", 404);
    EXPECT_TRUE(waitForTask(chat->edits().deleteLine("u5", "s12")));
    EXPECT_FALSE(line("u5", "s12"));
    // The unsent line is not among these: it had no server id to report.
    EXPECT_EQ(gone, std::set<qint64>({12}));
    EXPECT_EQ(lastCall("deleteSent"), Json({{"id", 12}}));
}

TEST_F(ChatEditsTest, PinAnswers) {
    // pin answers with the words to show the member, or nothing when it worked. A 503 gets a fixed
    // sentence, while the 403 passes on the service's own error text.
    EXPECT_EQ(waitForTask(chat->edits().pin("u5", "l1", true)), "Not sent yet.");
    answerNext("setPinned", 503);
    EXPECT_EQ(waitForTask(chat->edits().pin("u5", "s12", true)), "Pinning is not available yet.");
    answerNext("setPinned", 403, Json{{"error", "Not in this chat."}});
    EXPECT_EQ(waitForTask(chat->edits().pin("u5", "s12", true)), "Not in this chat.");
    EXPECT_FALSE(line("u5", "s12")->pinned);
    EXPECT_EQ(waitForTask(chat->edits().pin("u5", "s12", true)), std::nullopt);
    EXPECT_TRUE(line("u5", "s12")->pinned);
    // 7 is the signed-in member, who is noted as the one who pinned.
    EXPECT_EQ(chat->marks().pinnedBy(line("u5", "s12")->serverId), 7);
    EXPECT_EQ(lastCall("setPinned"), (Json{{"id", 12}, {"pinned", true}}));
}

TEST_F(ChatEditsTest, ReloadedPinsFollowTheService) {
    ChatLine pinned = lineOf("s12", 1, 12, true);
    pinned.pinned = true;
    putLines(*chat, "u5", {pinned, lineOf("r13", 3, 13)});
    // The service's list counts as the whole truth: s12 is missing from it and loses its pin, r13
    // is in it and gains one.
    answerNext("pins", 200, Json{{"pins", Json::array({Json{{"messageId", 13}, {"pinnedBy", 5}}})}});
    waitForTask(chat->edits().refreshPins("u5"));
    EXPECT_FALSE(line("u5", "s12")->pinned);
    EXPECT_TRUE(line("u5", "r13")->pinned);
    EXPECT_EQ(chat->marks().pinnedBy(line("u5", "r13")->serverId), 5);
    EXPECT_EQ(lastCall("pins"), Json({{"with", 5}}));

    chat->yourself();
    waitForTask(chat->edits().refreshPins("self"));
    // Still the one call from before: the member's own chat asks the service for no pins.
    EXPECT_EQ(fake.callsTo("pins").size(), 1);
}

TEST_F(ChatEditsTest, KeepingTheChatAfterADeleteRequestMarksTheRequestLines) {
    ChatLine request = lineOf("r20", 4, 20);
    // The request id ties the answer to its line. Keeping the chat marks the line that carries 31;
    // agreeing to the delete removes the whole conversation, so no line is left to mark.
    request.editExtras().deleteRequestId = 31;
    putLines(*chat, "u5", {request});
    waitForTask(chat->edits().answerDeleteRequest(5, 31, false));
    EXPECT_EQ(line("u5", "r20")->extras().deleteRequestAnswer, "kept");
    EXPECT_EQ(fake.callsTo("answerDeleteRequest")[0].args, (Json{{"requestId", 31}, {"delete", false}}));
    waitForTask(chat->edits().answerDeleteRequest(5, 31, true));
    EXPECT_FALSE(chat->conversation("u5"));
}
