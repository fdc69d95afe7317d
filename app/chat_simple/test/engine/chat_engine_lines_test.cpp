/*
 * Checks the rules for a chat's lines: order, duplicates, local removal, forgetting a chat and
 * clearing it through the service. Lines go in through addLine() or the fixture's helper and are
 * read back as a list of ids. Beside that, the fixture records what the gone listeners are told,
 * since other code depends on that notice to drop what belongs to vanished lines. Most tests stay
 * within the engine; clearing runs against the local service because the service decides which
 * messages are covered.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "routes/message_store.h"
#include "toolkit_core/src/debug_line.h"

using namespace velto;
using namespace velto::testing;

namespace {

// A fresh engine whose gone listeners are heard.
template <typename Base>
class LinesFixture : public Base {
protected:
    void SetUp() override {
        chat = this->makeEngine();
        // Registered before a test changes anything, so the record is complete and in order. A set
        // of ids means that those lines went; no set means that the whole chat was forgotten.
        chat->goneListeners.push_back([this](const QString& key, const std::optional<std::set<qint64>>& ids) {
            gone.emplace_back(key, ids);
        });
    }

    // The chat must exist; for one that may be gone, test conversation(key) itself.
    QStringList idsIn(const QString& key) const {
        QStringList ids;
        for (const ChatLine& line : chat->conversation(key)->lines()) ids << line.id;
        return ids;
    }

    std::unique_ptr<VeltoChat> chat;
    std::vector<std::pair<QString, std::optional<std::set<qint64>>>> gone;
};

// Lines kept by the engine itself, on the fake service and the virtual clock.
using ChatLinesTest = LinesFixture<ChatEngineFakeTest>;
// Clearing a chat, which the local service answers.
using ChatClearTest = LinesFixture<ChatEngineTest>;

}  // namespace

// r2 and r3 share second 20 and stay in the order they were added, while r1 at second 10 moves in
// front of both.
TEST_F(ChatLinesTest, AddedLinesKeepTimeOrderAndAnIdOnlyOnce) {
    chat->conversationWith(5);
    chat->addLine("u5", lineOf("r2", 20, 2));
    chat->addLine("u5", lineOf("r1", 10, 1));
    chat->addLine("u5", lineOf("r3", 20, 3));
    // The repeated id is ignored, not moved or updated: r1 stays first although this copy is dated
    // second 30.
    chat->addLine("u5", lineOf("r1", 30, 1));
    chat->addLine("u9", lineOf("r4", 1, 4));  // no such chat
    EXPECT_EQ(idsIn("u5"), QStringList({"r1", "r2", "r3"}));
    EXPECT_FALSE(chat->conversation("u9"));
}

TEST_F(ChatLinesTest, RemovedHereLinesAreMarkedByServerIdAndTellTheGoneListeners) {
    chat->here();
    putLines(*chat, "here", {lineOf("l1", 1, -4), lineOf("l2", 2, 0), lineOf("l3", 3, 5)});
    chat->removeHere("here", {"l1", "l2"});
    EXPECT_EQ(idsIn("here"), QStringList({"l3"}));
    ASSERT_EQ(gone.size(), 1u);
    // l1 and l2 both went, but l2 has server id 0 and so has nothing to be named by. The listeners
    // hear of -4 alone.
    EXPECT_EQ(gone[0].second, std::set<qint64>({-4}));

    // Id 5 is positive, so its removal is remembered, and adding the same message again has no
    // effect.
    chat->removeHere("here", {"l3"});
    chat->addLine("here", lineOf("l3", 3, 5));
    EXPECT_TRUE(idsIn("here").isEmpty());
    chat->addLine("here", lineOf("l4", 3, -4));  // a local id is never marked
    EXPECT_EQ(idsIn("here"), QStringList({"l4"}));
}

TEST_F(ChatLinesTest, FailingGoneListenerDoesNotStopTheOthers) {
    DebugLineCapture lines;
    // Placed in front of the recording listener. If the exception stopped the round, the recorder
    // would hear nothing and the size check below would fail.
    chat->goneListeners.insert(chat->goneListeners.begin(),
                               [](const QString&, const std::optional<std::set<qint64>>&) { throw std::runtime_error("boom"); });
    chat->conversationWith(5);
    putLines(*chat, "u5", {lineOf("r1", 1, 1)});
    chat->forget("u5");
    EXPECT_TRUE(lines.contains("gone hook: boom"));
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].first, "u5");
    EXPECT_FALSE(gone[0].second);
    EXPECT_FALSE(chat->conversation("u5"));
}

TEST_F(ChatLinesTest, ForgettingAGroupKeepsItsDetailsWithoutLines) {
    // The fixture's engine was made before this store was written, so a second engine is needed to
    // read it.
    writeStore(R"({"me":7,"conversations":[{"key":"g3","name":"Team","groupId":3,"groupStatus":"member",)"
               R"("groupRole":"admin","memberCount":4,"historyBefore":12,"historyDone":true,)"
               R"("lines":[{"id":"r12","text":"x","at":"2024-01-01T00:00:00Z","serverId":12}]}]})");
    account->deviceToken.clear();
    auto restored = makeEngine();
    waitForTask(restored->start());
    // Unlike a chat with one person, which disappears when forgotten, a group stays with its name
    // and role. The cursor falls from 12 to 0 but historyDone stays true, so loadEarlier() would
    // not fetch the forgotten lines again.
    restored->forget("g3");
    const Conversation* group = restored->conversation("g3");
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->lines().empty());
    EXPECT_EQ(group->fields().historyBefore, 0);
    EXPECT_TRUE(group->fields().historyDone);
    EXPECT_EQ(group->fields().groupRole, "admin");
    EXPECT_EQ(group->name(), "Team");
}

TEST_F(ChatLinesTest, EveryChangeReplacesTheConversationObject) {
    chat->conversationWith(5);
    // Holding the locked pointer keeps the old identity alive. Otherwise a new object could be
    // given the same address and the comparison would prove nothing.
    const auto before = chat->conversation("u5")->identity().lock();
    chat->addLine("u5", lineOf("r1", 1, 1));
    EXPECT_NE(chat->conversation("u5")->identity().lock(), before);
    int told = 0;
    // Connected after addLine(), so the count covers the update below alone: one update, one
    // signal.
    QObject::connect(chat.get(), &VeltoChat::changed, [&] { ++told; });
    chat->updateConversation("u5", [](const Conversation& conversation) {
        ConversationChanges changes;
        changes.muted = true;
        return conversation.copyWith(changes);
    });
    EXPECT_TRUE(chat->conversation("u5")->fields().muted);
    EXPECT_EQ(told, 1);
}

TEST_F(ChatClearTest, ClearingAChatAsksTheServiceThenDropsWhatItCleared) {
    // The ids come from the service's store, so the lines below match messages that it really has
    // and can clear.
    const qint64 theirs = json::integerOr(messagestore::add(service, Json{{"fromUserId", 5}, {"toUserId", 7}, {"body", "a"}}), "id");
    const qint64 mine = json::integerOr(messagestore::add(service, Json{{"fromUserId", 7}, {"toUserId", 5}, {"body", "b"}}), "id");
    chat->conversationWith(5);
    // A line the service had not counted yet and one not sent yet stay.
    putLines(*chat, "u5", {lineOf("r1", 1, theirs), lineOf("s2", 2, mine, true), lineOf("l3", 3, 0, true), lineOf("r99", 4, 99)});
    const auto clearsSent = [&] { return service.requestsTo("POST", "/api/chats/clear").size(); };

    // The first try fails. The error reaches the caller and the lines stay, because they are
    // dropped only after the service has answered.
    service.injectFault("POST", "/api/chats/clear", ServiceFault::answer(500).times(1));
    EXPECT_THROW(waitForTask(chat->clearChat("u5", false)), ApiException);
    EXPECT_EQ(idsIn("u5"), QStringList({"r1", "s2", "l3", "r99"}));

    waitForTask(chat->clearChat("u5", false));
    EXPECT_EQ(*json::parse(service.requestsTo("POST", "/api/chats/clear").last().body), (Json{{"with", 5}, {"delete", false}}));
    // l3 has server id 0 and r99 an id the service never stored, so the clear does not cover them.
    // The two stored messages go.
    EXPECT_EQ(idsIn("u5"), QStringList({"l3", "r99"}));
    ASSERT_FALSE(gone.empty());
    EXPECT_EQ(gone.back(), (std::pair<QString, std::optional<std::set<qint64>>>{"u5", std::set<qint64>{theirs, mine}}));

    chat->yourself();
    waitForTask(chat->clearChat("self", false));
    // The chat with oneself has no other member to name, so the request says "self" instead of
    // "with".
    EXPECT_EQ(*json::parse(service.requestsTo("POST", "/api/chats/clear").last().body), (Json{{"self", true}, {"delete", false}}));
    chat->here();
    const auto before = clearsSent();
    // Neither the local chat nor an unknown key leads to a request, and neither call throws.
    waitForTask(chat->clearChat("here", true));
    waitForTask(chat->clearChat("u404", true));
    EXPECT_EQ(clearsSent(), before);

    // With delete set the chat itself goes too, including the two lines that the earlier clear had
    // kept.
    waitForTask(chat->clearChat("u5", true));
    EXPECT_FALSE(chat->conversation("u5"));
}
