/*
 * Drives the engine's group handling from two sides: a fake service on a virtual clock, for how
 * listed groups and invitations become conversations, and the local service, for creating,
 * answering, leaving and deleting. Each fixture puts groups on its service behind the engine's
 * back, and the engine learns of them through loadGroups(). The tests then read the result from
 * the conversation keyed by the group's id. Status changes are checked together with what the
 * service holds, since a refused request must leave the engine's status as it was.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "routes/message_store.h"

using namespace velto;
using namespace velto::testing;

namespace {

// Groups as the local service keeps them.
class ChatGroupsServiceTest : public ChatEngineTest {
protected:
    // The engine acts for member 7; member 8, whom the tests invite and name as owner, gets a
    // device of their own on the service.
    void SetUp() override {
        chat = makeEngine();
        service.devices().add(ServiceDevice{QStringLiteral("token-8"), 8, QStringLiteral("80")});
    }

    // A group on the service with the member in the given state.
    void groupOnService(qint64 id, const std::string& name, const std::string& myStatus, const std::string& myRole = "member") {
        // Written straight into the service's store under the decimal id, replacing a group
        // already there. The engine sees it at its next loadGroups(). Member 8 is the owner and
        // admin whatever is passed; the arguments shape member 7's entry.
        messagestore::groups(service)[std::to_string(id)] =
            Json{{"name", name}, {"kind", "moderated"},
                 {"members", Json::array({Json{{"userId", 8}, {"status", "member"}, {"role", "admin"}, {"owner", true},
                                               {"publicNickname", "Ada"}},
                                          Json{{"userId", 7}, {"status", myStatus}, {"role", myRole}}})}};
    }
    // The chat must exist, because the lookup's pointer is followed unchecked. Ask again after a
    // change instead of keeping the reference: a change replaces the conversation object.
    const Conversation& group(qint64 id) const { return *chat->conversation(Conversation::keyForGroup(id)); }

    std::unique_ptr<VeltoChat> chat;
};

// Groups as the fake service answers them, on the virtual clock.
class ChatGroupsTest : public ChatEngineFakeTest {
protected:
    void SetUp() override { chat = makeEngine(); }

    // A group the member is in, or is invited to, as the service lists it.
    void groupOnService(qint64 id, const std::string& name, const std::string& myStatus, const std::string& myRole = "member") {
        // Invitations sit in a list of their own, apart from the groups. The early return keeps
        // the group out of the second list, and myRole has no effect here.
        if (myStatus == "invited") {
            fake.invitations[id] = Json{{"groupId", id}, {"name", name}, {"memberCount", 2}};
            return;
        }
        fake.groups[id] = Json{{"id", id}, {"name", name}, {"kind", "moderated"}, {"role", myRole}, {"memberCount", 2},
                               {"members", Json::array({Json{{"userId", 8}, {"status", "member"}, {"role", "admin"}, {"owner", true},
                                                             {"publicNickname", "Ada"}},
                                                        Json{{"userId", 7}, {"status", myStatus}, {"role", myRole}}})}};
    }
    const Conversation& group(qint64 id) const { return *chat->conversation(Conversation::keyForGroup(id)); }

    std::unique_ptr<VeltoChat> chat;
};

}  // namespace

// Group 4 is the conflict case: the service goes on listing the invitation while the engine
// already has the group as left. The second load must bring the other groups up to date without
// turning "left" back into "invited".
TEST_F(ChatGroupsTest, LoadingWritesGroupsAndInvitationsButKeepsALeftGroupLeft) {
    groupOnService(1, "Team", "member", "admin");
    groupOnService(2, "  ", "member");
    groupOnService(3, "Invited", "invited");
    groupOnService(4, "Old", "invited");
    waitForTask(chat->loadGroups());  // makes g4, which is then left
    // Changes the engine's own copy and nothing on the fake service, so the next load still finds
    // invitation 4 listed.
    chat->updateConversation("g4", [](const Conversation& c) {
        ConversationChanges changes;
        changes.groupStatus = QStringLiteral("left");
        return c.copyWith(changes);
    });
    waitForTask(chat->loadGroups());

    EXPECT_EQ(group(1).name(), "Team");
    EXPECT_EQ(group(1).fields().groupRole, "admin");
    EXPECT_EQ(group(1).fields().groupKind, "moderated");
    EXPECT_EQ(group(1).fields().memberCount, 2);
    // The nickname comes from the group's member list, stored under the member's user id.
    EXPECT_EQ(group(1).fields().memberNames.value(8), "Ada");
    EXPECT_EQ(group(2).name(), "Group #2");  // blank names keep the name it had
    EXPECT_EQ(group(2).fields().groupRole, "member");
    EXPECT_EQ(group(3).fields().groupStatus, "invited");
    EXPECT_EQ(group(3).name(), "Invited");
    EXPECT_EQ(group(4).fields().groupStatus, "left");

    // The third load is refused with a 500. The call count of 3 shows that the request did go out,
    // and the name shows that a failed load wipes nothing.
    fake.answerNext("groupList", FakeMessageTransport::Outcome::refused(500));
    waitForTask(chat->loadGroups());  // logged, never thrown
    EXPECT_EQ(fake.callsTo("groupList").size(), 3);
    EXPECT_EQ(group(1).name(), "Team");
}

TEST_F(ChatGroupsServiceTest, CreatingAnsweringLeavingAndDeletingChangeTheStatusAfterTheService) {
    // Name and welcome text carry outer blanks on purpose: the posted request must hold "Friends"
    // and "hi".
    const QString key = waitForTask(chat->memberGroups().create("  Friends  ", {Json(8)}, "announcements", QStringLiteral(" hi ")));
    // A group's key is one letter followed by its id, so dropping the first character of "g12"
    // gives 12.
    const qint64 id = key.mid(1).toLongLong();
    const Json posted = *json::parse(service.requestsTo("POST", "/api/groups").last().body);
    EXPECT_EQ(posted["name"], "Friends");
    EXPECT_EQ(posted["kind"], "announcements");
    EXPECT_EQ(posted["welcome"], "hi");
    EXPECT_EQ(group(id).name(), "Friends");
    EXPECT_EQ(group(id).fields().groupStatus, "member");

    groupOnService(20, "Asked", "invited");
    groupOnService(21, "Declined", "invited");
    waitForTask(chat->loadGroups());
    for (const qint64 invited : {20, 21}) {
        // Each invited chat starts with one invitation line, dated at second 1 and with server id
        // 200 or 210. The answer is later recorded on that line as well as on the chat.
        ChatLine invitation = lineOf("inv" + QString::number(invited), 1, invited * 10);
        invitation.editExtras().groupInvite = invited;
        putLines(*chat, Conversation::keyForGroup(invited), {invitation});
    }
    // Stored before the member accepts, so it stands for older talk that the first history page
    // has to bring in.
    messagestore::add(service, Json{{"fromUserId", 8}, {"groupId", 20}, {"body", "before you joined"}});
    waitForTask(chat->memberGroups().answerInvite(20, true));
    waitForTask(chat->memberGroups().answerInvite(21, false));
    // Accepting loads the group's first history page, once and for that group only.
    ASSERT_TRUE(test::waitUntil([&] { return group(20).lines().size() == 2; }));
    // Index 0 is the invitation line and index 1 the history message. The wait before this is
    // needed because the page can still be on its way when answerInvite() has ended.
    EXPECT_EQ(group(20).lines()[1].text, "before you joined");
    EXPECT_EQ(service.requestsTo("GET", "/api/groups/20/history").size(), 1);
    EXPECT_TRUE(service.requestsTo("GET", "/api/groups/21/history").isEmpty());
    EXPECT_EQ(group(20).fields().groupStatus, "member");
    EXPECT_EQ(group(20).lines()[0].extras().groupInviteAnswer, "accepted");
    EXPECT_EQ(group(21).fields().groupStatus, "declined");
    EXPECT_EQ(group(21).lines()[0].extras().groupInviteAnswer, "declined");

    waitForTask(chat->memberGroups().leave(20));
    EXPECT_EQ(group(20).fields().groupStatus, "left");
    EXPECT_FALSE(messagestore::groupMemberIds(service, 20).contains(7));
    // The refusal reaches the caller as an exception, and the status stays "left": it would turn
    // to "removed" only after the service agreed, as it does for the created group below.
    EXPECT_THROW(waitForTask(chat->memberGroups().remove(20)), ApiException);  // no longer in it: the service refuses
    EXPECT_EQ(group(20).fields().groupStatus, "left");
    waitForTask(chat->memberGroups().remove(id));
    EXPECT_EQ(group(id).fields().groupStatus, "removed");
}
