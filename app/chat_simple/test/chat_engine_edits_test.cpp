/*
 * Tests how the chat engine edits, deletes and pins lines and answers requests to delete a chat.
 * Each test starts from the same three lines in conversation u5, scripts the service's next
 * answer, runs the engine call to its end, then checks the held lines and often the requests that
 * were sent. Lines without a service id, and those of local chats, must be handled without any
 * request.
 */
#include "chat_engine_fixture.h"

using namespace velto;
using namespace velto::testing;

namespace {

class ChatEditsTest : public ChatEngineTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        chat->conversationWith(5);
        // The third argument is the service id: s12 has 12, l1 has 0 because it is not sent yet,
        // and r13 has 13.
        putLines(*chat, "u5", {lineOf("s12", 1, 12, true), lineOf("l1", 2, 0, true), lineOf("r13", 3, 13)});
        chat->goneListeners.push_back([this](const QString&, const std::optional<std::set<qint64>>& ids) {
            // Collects the service ids reported as gone, so tests can check exactly which
            // deletions were announced; a report without ids is ignored.
            if (ids) gone.insert(ids->begin(), ids->end());
        });
    }

    void answerNext(const QString& method, const QString& path, int status, Json body = Json::object()) {
        // The answer serves one request only, so a test queues one before each call it expects to
        // reach the service.
        service.injectFault(method, path, ServiceFault::answer(status, std::move(body)).times(1));
    }

    // Returns null when the line is not held, which the deletion tests rely on. The pointer leads
    // into the conversation's own list, so tests look the line up again after each change.
    const ChatLine* line(const QString& key, const QString& id) const {
        for (const ChatLine& held : chat->conversation(key)->lines())
            if (held.id == id) return &held;
        return nullptr;
    }

    std::unique_ptr<VeltoChat> chat;
    std::set<qint64> gone;
};

}  // namespace

TEST_F(ChatEditsTest, AnEditIsTrimmedCutAndSealedForTheFriend) {
    answerNext("PUT", "/api/messages/12", 200);
    // Two spaces and 4000 letters: trimming leaves 4000, and the cut leaves 3968.
    const QString long4000 = QStringLiteral("  ") + QString(4000, u'a');
    EXPECT_TRUE(waitForTask(chat->edit("u5", "s12", long4000)));
    EXPECT_EQ(line("u5", "s12")->text, QString(3968, u'a'));
    EXPECT_TRUE(chat->isEdited(*line("u5", "s12")));
    const auto calls = service.requestsTo("PUT", "/api/messages/12");
    ASSERT_EQ(calls.size(), 1);
    // The line held here keeps the plain text; only the posted body carries the sealed form made
    // for u5.
    EXPECT_EQ(json::text(*json::parse(calls[0].body), "body"), QStringLiteral("BWE2E1 u5:") + QString(3968, u'a'));
}

TEST_F(ChatEditsTest, EditsThatChangeNothing) {
    // Only the first edit reaches the service, where the 409 refuses it. The blank text, the
    // unsent line and the unknown id are turned down beforehand, hence the single PUT counted at
    // the end.
    answerNext("PUT", "/api/messages/12", 409);
    EXPECT_FALSE(waitForTask(chat->edit("u5", "s12", "new")));
    EXPECT_FALSE(waitForTask(chat->edit("u5", "s12", "   ")));
    EXPECT_FALSE(waitForTask(chat->edit("u5", "l1", "not sent yet")));
    EXPECT_FALSE(waitForTask(chat->edit("u5", "gone", "no such line")));
    EXPECT_EQ(line("u5", "s12")->text, "text of s12");
    EXPECT_FALSE(chat->isEdited(*line("u5", "s12")));
    EXPECT_EQ(service.requestsTo("PUT", "/api/messages/12").size(), 1);
}

TEST_F(ChatEditsTest, LocalLinesChangeHereOnly) {
    chat->here();
    // A local line has a negative id, here -4, and the same id is announced when it is deleted.
    putLines(*chat, "here", {lineOf("m1", 1, -4, true)});
    EXPECT_TRUE(waitForTask(chat->edit("here", "m1", "changed")));
    EXPECT_EQ(line("here", "m1")->text, "changed");
    EXPECT_TRUE(chat->isEdited(*line("here", "m1")));
    EXPECT_EQ(waitForTask(chat->pin("here", "m1", true)), std::nullopt);
    EXPECT_TRUE(line("here", "m1")->pinned);
    EXPECT_TRUE(waitForTask(chat->deleteLine("here", "m1")));
    EXPECT_TRUE(chat->conversation("here")->lines().empty());
    EXPECT_EQ(gone, std::set<qint64>({-4}));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ChatEditsTest, DeletingForEveryone) {
    EXPECT_TRUE(waitForTask(chat->deleteLine("u5", "l1")));  // still sending: never on the service
    EXPECT_FALSE(line("u5", "l1"));
    EXPECT_TRUE(service.requestsTo("DELETE", "/api/messages/0").isEmpty());

    // A 409 keeps the line, while a 404 counts as success: the message is already absent from the
    // service, so the line goes here too.
    answerNext("DELETE", "/api/messages/12", 409);
    EXPECT_FALSE(waitForTask(chat->deleteLine("u5", "s12")));
    EXPECT_TRUE(line("u5", "s12"));
    answerNext("DELETE", "/api/messages/12", 404);
    EXPECT_TRUE(waitForTask(chat->deleteLine("u5", "s12")));
    EXPECT_FALSE(line("u5", "s12"));
    // Only 12 was announced; deleting the unsent l1 added no 0 to the set.
    EXPECT_EQ(gone, std::set<qint64>({12}));
}

TEST_F(ChatEditsTest, PinAnswers) {
    // A pin yields no value on success and otherwise the text explaining the failure.
    EXPECT_EQ(waitForTask(chat->pin("u5", "l1", true)), "Not sent yet.");
    answerNext("PUT", "/api/messages/12/pin", 503);
    EXPECT_EQ(waitForTask(chat->pin("u5", "s12", true)), "Pinning is not available yet.");
    // A 403 passes on the service's own error text, unlike the 503 above, which gets a fixed
    // wording.
    answerNext("PUT", "/api/messages/12/pin", 403, Json{{"error", "Not in this chat."}});
    EXPECT_EQ(waitForTask(chat->pin("u5", "s12", true)), "Not in this chat.");
    EXPECT_FALSE(line("u5", "s12")->pinned);
    answerNext("PUT", "/api/messages/12/pin", 200);
    EXPECT_EQ(waitForTask(chat->pin("u5", "s12", true)), std::nullopt);
    EXPECT_TRUE(line("u5", "s12")->pinned);
    EXPECT_EQ(chat->pinnedBy(*line("u5", "s12")), 7);
}

TEST_F(ChatEditsTest, ReloadedPinsFollowTheService) {
    // Pinned here but absent from the service's list, so the refresh has to clear this pin as well
    // as set the one on 13.
    ChatLine pinned = lineOf("s12", 1, 12, true);
    pinned.pinned = true;
    putLines(*chat, "u5", {pinned, lineOf("r13", 3, 13)});
    answerNext("GET", "/api/messages/pins", 200, Json{{"pins", Json::array({Json{{"messageId", 13}, {"pinnedBy", 5}}})}});
    waitForTask(chat->refreshPins("u5"));
    EXPECT_FALSE(line("u5", "s12")->pinned);
    EXPECT_TRUE(line("u5", "r13")->pinned);
    EXPECT_EQ(chat->pinnedBy(*line("u5", "r13")), 5);
    EXPECT_EQ(service.requestsTo("GET", "/api/messages/pins")[0].query.queryItemValue("with"), "5");

    chat->yourself();
    waitForTask(chat->refreshPins("self"));
    // Still the one request from u5: the self chat's refresh asks the service nothing.
    EXPECT_EQ(service.requestsTo("GET", "/api/messages/pins").size(), 1);
}

TEST_F(ChatEditsTest, KeepingTheChatAfterADeleteRequestMarksTheRequestLines) {
    ChatLine request = lineOf("r20", 4, 20);
    request.editExtras().deleteRequestId = 31;
    putLines(*chat, "u5", {request});
    answerNext("POST", "/api/chats/delete-requests/31/answer", 200);
    // False keeps the chat and marks the line carrying request 31 as kept; true, further down,
    // removes the whole conversation.
    waitForTask(chat->answerDeleteRequest(5, 31, false));
    EXPECT_EQ(line("u5", "r20")->extras().deleteRequestAnswer, "kept");
    EXPECT_EQ(*json::parse(service.requestsTo("POST", "/api/chats/delete-requests/31/answer")[0].body), Json({{"delete", false}}));
    answerNext("POST", "/api/chats/delete-requests/31/answer", 200);
    waitForTask(chat->answerDeleteRequest(5, 31, true));
    EXPECT_FALSE(chat->conversation("u5"));
}
