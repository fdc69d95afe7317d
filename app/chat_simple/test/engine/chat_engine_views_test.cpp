/*
 * Checks what the engine shows of its conversations: their order, names and authors, lookups by
 * id, unread counts and details fetched from the service. The order is the delicate part, since it
 * is kept between calls and a change moves only the chat concerned, while lists taken earlier must
 * not change under their holder. Two lists are compared: conversations(), which leaves out the
 * self chat and the chat of this device, and listed(), which adds the self chat at its place. Most
 * tests use the fake service, with lines put straight into the chats; the last one reads from the
 * local service.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "routes/message_store.h"

using namespace velto;
using namespace velto::testing;

namespace {

// What the engine shows of its own conversations, on the fake service and the virtual clock.
class ChatViewsTest : public ChatEngineFakeTest {
protected:
    // An engine that read a store holding a group without lines and friend chats.
    std::unique_ptr<VeltoChat> engineWithGroup() {
        // The store has to be written before the engine is made from it. Member 9 is named here so
        // that authorOf() has a name to find in the group.
        writeStore(R"({"me":7,"conversations":[{"key":"g3","name":"Team","groupId":3,"groupStatus":"member",)"
                   R"("groupRole":"member","memberCount":2,"memberNames":{"9":"Nine"},"lines":[]}]})");
        return restoredEngine();
    }

    // Reduces a list to its keys, so that an order can be compared and printed in one go.
    static QStringList keysOf(const QList<Conversation>& conversations) {
        QStringList keys;
        for (const Conversation& conversation : conversations) keys << conversation.key();
        return keys;
    }
};

// What the engine learns from the local service.
using ChatViewsServiceTest = ChatEngineTest;

}  // namespace

TEST_F(ChatViewsTest, ConversationsAreNewestFirstAndBuiltAgainOnlyAfterAChange) {
    auto chat = engineWithGroup();
    chat->conversationWith(4);  // no lines: not listed
    chat->conversationWith(5);
    chat->conversationWith(6);
    putLines(*chat, "u5", {lineOf("r1", 10, 1)});
    putLines(*chat, "u6", {lineOf("r2", 20, 2)});
    chat->here();
    // Newer than every other line, yet "here" is missing from the expected order: the chat of this
    // device is not listed among the conversations.
    putLines(*chat, "here", {lineOf("l1", 30)});
    const QList<Conversation>& first = chat->conversations();
    // "g3" has no lines either but is listed, at the end; an empty friend chat such as "u4" is
    // not.
    EXPECT_EQ(keysOf(first), QStringList({"u6", "u5", "g3"}));
    // The same address means that the kept list was returned and no new one built.
    EXPECT_EQ(&chat->conversations(), &first);
    // Holding the locked pointer keeps the conversation's data alive, so an equal pointer later
    // really means the same data and not a reused address.
    const auto identity = first[0].identity().lock();
    EXPECT_EQ(chat->conversations()[0].identity().lock(), identity);

    // The line at 25 is newer than the 20 of "u6", so "u5" passes it.
    chat->addLine("u5", lineOf("r3", 25, 3));
    EXPECT_EQ(keysOf(chat->conversations()), QStringList({"u5", "u6", "g3"}));
}

// Each step changes one chat, which the order moves alone; the order must stay what a sort of
// every chat gives: newest line first, a tie in the order the chats came, the empty ones out.
// An order held by a caller (as a list on screen holds it) stays as it was when taken.
TEST_F(ChatViewsTest, OneChangedChatTakesItsPlaceInTheOrder) {
    // Run twice because the list shares its data with a caller's copy: with a copy held the engine
    // must not reorder in place, without one it may.
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "an order held" : "no order held");
        auto chat = engineWithGroup();
        for (int peer = 1; peer <= 5; ++peer) {
            chat->conversationWith(peer);
            // Peer n gets its line at n * 10, so the start is 50 for "u5" down to 10 for "u1",
            // then the empty group.
            putLines(*chat, Conversation::keyFor(peer), {lineOf(QStringLiteral("r%1").arg(peer), peer * 10, peer)});
        }
        EXPECT_EQ(keysOf(chat->conversations()), QStringList({"u5", "u4", "u3", "u2", "u1", "g3"}));
        // Steps build on each other: each expected order starts from what the step before left, so
        // a step can't be moved or dropped alone.
        struct Step {
            std::function<void(VeltoChat&)> change;
            QStringList keys;
        };
        const std::vector<Step> steps{
            {[](VeltoChat& c) { c.addLine("u1", lineOf("r6", 60, 6)); }, {"u1", "u5", "u4", "u3", "u2", "g3"}},
            // an older line leaves the chat where it was
            {[](VeltoChat& c) { c.addLine("u4", lineOf("r7", 35, 7)); }, {"u1", "u5", "u4", "u3", "u2", "g3"}},
            // as new as u4: the chat that came first goes first
            {[](VeltoChat& c) { c.addLine("u3", lineOf("r8", 40, 8)); }, {"u1", "u5", "u3", "u4", "u2", "g3"}},
            {[](VeltoChat& c) { c.addLine("u2", lineOf("r9", 70, 9)); }, {"u2", "u1", "u5", "u3", "u4", "g3"}},
            {[](VeltoChat&) {}, {"u2", "u1", "u5", "u3", "u4", "g3"}},
            {[](VeltoChat& c) { putLines(c, "u5", {}); }, {"u2", "u1", "u3", "u4", "g3"}},
            {[](VeltoChat& c) { putLines(c, "u5", {lineOf("r10", 1, 10)}); }, {"u2", "u1", "u3", "u4", "u5", "g3"}},
            {[](VeltoChat& c) {
                 // A chat made in mid-run has no place in the order yet. Its line at 65 puts it
                 // between "u2" at 70 and "u1" at 60.
                 c.conversationWith(8);
                 c.addLine("u8", lineOf("r11", 65, 11));
             },
             {"u2", "u8", "u1", "u3", "u4", "u5", "g3"}},
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            // Taken before the change. When nothing is held the list is empty, and the last check
            // of the step holds trivially.
            const QList<Conversation> held = holding ? chat->conversations() : QList<Conversation>();
            const QStringList before = keysOf(held);
            steps[i].change(*chat);
            EXPECT_EQ(keysOf(chat->conversations()), steps[i].keys) << "step " << i;
            // With no hook set the self chat stays on top, and the rest must follow the same
            // order.
            EXPECT_EQ(keysOf(chat->listed()), QStringList{"self"} + steps[i].keys) << "step " << i;
            EXPECT_EQ(keysOf(held), before) << "step " << i;
        }
    }
}

TEST_F(ChatViewsTest, SelfChatIsPlacedAtTheTopOrByItsLatestLine) {
    auto chat = makeEngine();
    chat->conversationWith(5);
    chat->conversationWith(6);
    putLines(*chat, "u5", {lineOf("r1", 10, 1)});
    putLines(*chat, "u6", {lineOf("r2", 20, 2)});
    chat->yourself();
    // The time equals that of "u5", which makes the tie tested below.
    putLines(*chat, "self", {lineOf("s3", 10, 3, true)});

    // An unset hook acts like one that answers true. Only an answer of false sorts the self chat
    // by its latest line: "u6" at 20, then "u5" and the self chat, both at 10.
    struct Case {
        std::function<bool()> keepAtTop;
        QStringList keys;
    };
    for (const Case& c : {Case{{}, {"self", "u6", "u5"}}, Case{[] { return true; }, {"self", "u6", "u5"}},
                          // an equal time stays before the self chat
                          Case{[] { return false; }, {"u6", "u5", "self"}}}) {
        // Changed on a living engine, so the hook must be asked again on each call and its answer
        // not kept in the order.
        VeltoChat::hooks.keepYourselfAtTop = c.keepAtTop;
        EXPECT_EQ(keysOf(chat->listed()), c.keys);
    }
    // Replaces the line: 15 lies between "u6" at 20 and "u5" at 10.
    putLines(*chat, "self", {lineOf("s3", 15, 3, true)});
    EXPECT_EQ(keysOf(chat->listed()), QStringList({"u6", "self", "u5"}));
    // a chat passing the self chat
    chat->addLine("u5", lineOf("r4", 18, 4));
    EXPECT_EQ(keysOf(chat->listed()), QStringList({"u6", "u5", "self"}));
    // An order can also fall: "u6" drops from 20 to 11, behind the self chat at 15.
    putLines(*chat, "u6", {lineOf("r2", 11, 2)});
    EXPECT_EQ(keysOf(chat->listed()), QStringList({"u5", "self", "u6"}));

    // Without an account there is no self chat to list; the others stay in their order.
    account.reset();
    EXPECT_EQ(keysOf(chat->listed()), QStringList({"u5", "u6"}));
}

TEST_F(ChatViewsTest, NamesAndAuthors) {
    auto chat = engineWithGroup();
    VeltoChat::hooks.labelOf = [](qint64 id) { return QStringLiteral("label %1").arg(id); };
    // Knows only id 5 and gives nothing for the rest, so the later sources of a name get their
    // turn.
    VeltoChat::hooks.friendLabel = [](qint64 id) -> std::optional<QString> {
        if (id == 5) return QStringLiteral("Friend Five");
        return std::nullopt;
    };
    VeltoChat::hooks.circleName = [](qint64 id) -> std::optional<QString> {
        if (id == 1) return QStringLiteral("Family");
        return std::nullopt;
    };
    const Conversation group = *chat->conversation("g3");
    EXPECT_EQ(chat->nameOf(group), "Team");
    // No friend label exists for 8, so the general label is used. A circle without a name falls
    // back to "Circle".
    EXPECT_EQ(chat->nameOf(chat->conversationWith(8)), "label 8");
    EXPECT_EQ(chat->nameOf(chat->circleBox(1)), "Family");
    EXPECT_EQ(chat->nameOf(chat->circleBox(2)), "Circle");
    EXPECT_EQ(chat->nameOf(chat->here()), "On This Device");
    EXPECT_EQ(chat->nameOf(chat->yourself()), "Yourself");

    ChatLine line = lineOf("r1", 1, 1);
    line.fromMe = true;
    // The engine's own lines are settled before any name is looked up.
    EXPECT_EQ(chat->authorOf(group, line), "You");
    line.fromMe = false;
    line.fromUserId = 5;
    line.fromName = "Named";
    // The friend label wins even though the line brings a name of its own.
    EXPECT_EQ(chat->authorOf(group, line), "Friend Five");
    line.fromUserId = 9;
    // For 9 there is no friend label, so the name on the line comes next, ahead of the group's own
    // "Nine".
    EXPECT_EQ(chat->authorOf(group, line), "Named");
    line.fromName.clear();
    EXPECT_EQ(chat->authorOf(group, line), "Nine");
    line.fromUserId = 10;
    // The group does not know 10, which leaves the general label as the last source.
    EXPECT_EQ(chat->authorOf(group, line), "label 10");
}

TEST_F(ChatViewsTest, MadeConversationsAndLookups) {
    auto chat = makeEngine();
    const Conversation self = chat->yourself();
    // The self chat is made with this thread already in it; asserted because the next line reads
    // through the result.
    ASSERT_TRUE(self.threadById(ChatThread::otherDevices));
    EXPECT_EQ(self.threadById(ChatThread::otherDevices)->name, "To Your Other Devices");
    // Nothing on the service stands behind this chat, so there is no older history to ask for.
    EXPECT_TRUE(chat->here().fields().historyDone);
    EXPECT_EQ(chat->conversationWith(5).userId(), 5);

    chat->here();
    // Server ids of 0 and below are used only for lines kept here. Looking them up must find
    // nothing, even though a line with -5 exists; such lines are found by their line id instead.
    putLines(*chat, "here", {lineOf("l1", 1, -5), lineOf("l2", 2, 0)});
    chat->conversationWith(5);
    putLines(*chat, "u5", {lineOf("r9", 1, 9)});
    EXPECT_FALSE(chat->keyOfServerId(0));
    EXPECT_FALSE(chat->keyOfServerId(-5));
    EXPECT_EQ(chat->keyOfServerId(9), "u5");
    EXPECT_EQ(chat->keyOf(lineOf("l2", 0)), "here");
    EXPECT_FALSE(chat->keyOf(lineOf("l3", 0)));

    ChatLine unseen = lineOf("r10", 3, 10);
    chat->addLine("u5", unseen);
    // Two unread lines, "r9" and "r10", from one chat. The lines in "here" count in neither
    // number, though they are not marked as the member's own.
    EXPECT_EQ(chat->unread(), 2);
    EXPECT_EQ(chat->unreadFrom(), 1);
}

TEST_F(ChatViewsTest, DeviceNameIsLearnedFromTheDeviceList) {
    // The list holds two devices and only the entry with id 70 gives the name, trimmed of its
    // blanks.
    fake.devices[7] = Json::array({Json{{"deviceId", 69}, {"name", "Phone"}}, Json{{"deviceId", 70}, {"name", "  Office  "}}});
    auto chat = makeEngine();
    startOnFake(*chat);
    EXPECT_EQ(chat->systemMessages().deviceName(), "Office");
    EXPECT_EQ(lastCall("devicesOf"), Json({{"userId", 7}}));
    waitForTask(chat->stop());
    settle();
}

TEST_F(ChatViewsServiceTest, DeliveryInfoAndGroupDetailsComeFromTheService) {
    auto chat = makeEngine();
    chat->conversationWith(5);
    waitForTask(chat->sendTo(5, "did it arrive"));
    // A copy of the line as the engine holds it; the delivery time is then written into the
    // service's store behind the engine's back, so only a request can bring it.
    const ChatLine held = chat->conversation("u5")->lines().back();
    (*messagestore::find(service, held.serverId))["deliveredAt"] = "2030-01-01T00:00:05Z";
    const MessageInfo info = waitForTask(chat->info(held));
    // 1893456005000 ms is the 2030-01-01T00:00:05Z just stored. No read time was stored, so none
    // may be made up.
    EXPECT_EQ(info.deliveredAt, Timestamp::fromMillis(1893456005000));
    EXPECT_FALSE(info.readAt);
    EXPECT_THROW(waitForTask(chat->info(lineOf("r999", 1, 999))), ApiException);

    // Put into the store directly, so the engine knows nothing of the group until its details are
    // fetched.
    messagestore::groups(service)["20"] =
        Json{{"name", "Team"}, {"kind", "moderated"},
             {"members", Json::array({Json{{"userId", 8}, {"status", "member"}, {"owner", true}, {"publicNickname", "Ada"}},
                                      Json{{"userId", 7}, {"status", "member"}, {"role", "admin"}}})}};
    const GroupInfo details = waitForTask(chat->memberGroups().details(20));
    EXPECT_EQ(details.name, "Team");
    // Fetching the details also creates the conversation, or this lookup would have nothing to
    // point to.
    const Conversation& group = *chat->conversation("g20");
    EXPECT_EQ(group.name(), "Team");
    // The role is that of the member's own entry, user 7, and not of the owner listed first.
    EXPECT_EQ(group.fields().groupRole, "admin");
    EXPECT_EQ(group.fields().groupKind, "moderated");
    EXPECT_EQ(group.fields().memberNames.value(8), "Ada");
    EXPECT_THROW(waitForTask(chat->memberGroups().details(21)), ApiException);  // no such group, or not one of the member's
    // A failed fetch must not leave an empty group chat behind.
    EXPECT_FALSE(chat->conversation("g21"));

    // The message goes into the store directly; the line is then built around its id, as one sent
    // by the member.
    const qint64 inGroup = json::integerOr(messagestore::add(service, Json{{"fromUserId", 7}, {"groupId", 20}, {"body", "hello all"}}), "id");
    const GroupMessageInfo perMember = waitForTask(chat->groupInfo(lineOf("s" + QString::number(inGroup), 1, inGroup, true)));
    // The group has two members, but the sender, 7, is left out, so only 8 is reported.
    ASSERT_EQ(perMember.members.size(), 1);
    EXPECT_EQ(perMember.members[0].userId, 8);
    EXPECT_FALSE(perMember.members[0].readAt);
}
