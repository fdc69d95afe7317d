// The group client and its records against the local test service.
#include "chat_simple/src/server/group_service.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/test/server/server_test_support.h"

namespace velto::test {
namespace {


// Two clients talk to the same service, one as the user under test and one as the friend, so an
// invitation sent by one can be accepted by the other.
class GroupServiceTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // The service has to know the friend's token before the second client makes a call with
        // it.
        service.devices().add(ServiceDevice{"token-friend", friendId, "5"});
        // The lambda captures this and returns currentToken at the time of the call, so a test can
        // change user without a new client.
        groups = std::make_unique<GroupService>(*api, keys, [this] { return currentToken; });
        friendGroups = std::make_unique<GroupService>(*api, keys, [] { return QStringLiteral("token-friend"); });
    }

    // The keys and the token are declared before the clients that refer to them, so they are
    // destroyed after them.
    FakeMessageKeys keys;
    QString currentToken = token;
    std::unique_ptr<GroupService> groups;
    std::unique_ptr<GroupService> friendGroups;
};

TEST(GroupRecords, ReadLeniently) {
    // Numbers stay as they are. Names are trimmed and get an @ unless they have one, while blanks
    // and fractions are dropped.
    EXPECT_EQ(GroupService::members({12, " ann ", "@bob", "", 3.5}), Json::array({12, "@ann", "@bob"}));
    // The id may be text. Ownership is kept as a flag of its own and not as a role, so "owner"
    // leaves the role at "member". An unknown kind falls back to "open".
    const auto owner = GroupInfo::fromJson(Json{{"id", "4"}, {"role", "owner"}, {"kind", "secret"}});
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->role, "member");
    EXPECT_TRUE(owner->owner);
    EXPECT_TRUE(owner->iAmStaff());
    EXPECT_EQ(owner->kind, "open");
    EXPECT_FALSE(GroupInfo::fromJson(Json{{"id", "0"}}));
    EXPECT_FALSE(GroupInfo::fromJson(Json{{"name", "x"}}));
    // Fractions are cut towards zero, and text gives 0.
    EXPECT_EQ(groupjson::integer(Json{{"n", 12.9}}, "n"), 12);
    EXPECT_EQ(groupjson::integer(Json{{"n", "x"}}, "n"), 0);
    EXPECT_FALSE(GroupMessageInfo::fromJson(Json{{"id", 3}}));
}

TEST(GroupRecords, NumbersOutsideTheIntegersReadAsNone) {
    // The last two lie just beyond what a signed 64-bit integer holds, about 9.22e18, and at the
    // top of the unsigned range. Converting such a double straight to an integer is undefined in
    // C++, so the range has to be checked first.
    for (const Json& huge : {Json(1e300), Json(-1e300), Json(9.3e18), Json(18446744073709551615ull)}) {
        SCOPED_TRACE(json::dump(huge).toStdString());
        // Out of range reads as 0, and the caller decides what 0 means: no valid id, so the group,
        // invitation or member is dropped, but an acceptable member count.
        EXPECT_EQ(groupjson::integer(Json{{"n", huge}}, "n"), 0);
        EXPECT_FALSE(GroupInfo::fromJson(Json{{"id", huge}}));
        EXPECT_EQ(GroupInfo::fromJson(Json{{"id", 3}, {"memberCount", huge}})->memberCount, 0);
        EXPECT_FALSE(GroupInvitation::fromJson(Json{{"groupId", huge}}));
        EXPECT_TRUE(GroupInfo::fromJson(Json{{"id", 3}, {"members", Json::array({Json{{"userId", huge}}})}})->members.isEmpty());
    }
    EXPECT_EQ(groupjson::integer(Json{{"n", -12.9}}, "n"), -12);
}

TEST_F(GroupServiceTest, CreatesChangesAndLeavesAGroup) {
    const GroupInfo made = runToEnd(groups->create(" Trip ", {Json(friendId)}, "open", QStringLiteral("   ")));
    // What says nothing is not sent: the kind "open" and the blank welcome are missing from the
    // body, and the name is trimmed.
    EXPECT_EQ(lastBody("POST", "/api/groups"), (Json{{"name", "Trip"}, {"members", {friendId}}}));
    EXPECT_TRUE(made.owner);
    EXPECT_EQ(made.name, "Trip");

    // Until accepting, the friend sees the group among the invitations and not among the groups.
    const GroupList invited = runToEnd(friendGroups->list());
    EXPECT_TRUE(invited.groups.isEmpty());
    ASSERT_EQ(invited.invitations.size(), 1);
    EXPECT_EQ(invited.invitations[0].groupId, made.id);
    EXPECT_EQ(runToEnd(friendGroups->accept(made.id)).memberCount, 2);

    // Here a blank welcome is sent as null to clear it, while the kind passed as nullopt is left
    // out and so stays unchanged.
    runToEnd(groups->setSettings(made.id, std::nullopt, QStringLiteral("  ")));
    EXPECT_EQ(lastBody("PUT", QStringLiteral("/api/groups/%1/settings").arg(made.id)), (Json{{"welcome", nullptr}}));
    EXPECT_EQ(runToEnd(groups->setSettings(made.id, GroupKind::moderated, std::nullopt)).kind, "moderated");
    EXPECT_EQ(runToEnd(groups->rename(made.id, " Big trip ")).name, "Big trip");
    EXPECT_TRUE(runToEnd(groups->setAdmin(made.id, friendId, true)).members[1].role == "admin");
    EXPECT_TRUE(runToEnd(groups->transfer(made.id, friendId)).members[1].owner);
    // After the transfer the friend owns the group, and this client still uses my token, so the
    // deletion is refused.
    EXPECT_THROW(runToEnd(groups->deleteGroup(made.id)), ApiException);

    // A group line, then history pages carry the group id.
    MessageService messages(*api, keys);
    runToEnd(messages.sendText(MessageTarget::group(made.id), "hello all", token));
    const HistoryPage page = runToEnd(friendGroups->history(made.id, std::nullopt, 10));
    ASSERT_EQ(page.messages.size(), 1);
    EXPECT_EQ(page.messages[0].groupId, made.id);
    EXPECT_EQ(page.messages[0].body, "hello all");
    EXPECT_EQ(runToEnd(groups->info(page.messages[0].id)).members.size(), 1);
    runToEnd(friendGroups->read(made.id, page.messages[0].id));

    // Every call reads the token at that moment.
    runToEnd(groups->remove(made.id, me));
    // From here the same client acts as the friend, now owner and sole member, so the deletion
    // refused before goes through.
    currentToken = QStringLiteral("token-friend");
    EXPECT_EQ(runToEnd(groups->get(made.id)).memberCount, 1);
    runToEnd(groups->deleteGroup(made.id));
    EXPECT_TRUE(runToEnd(groups->list()).groups.isEmpty());
}

TEST_F(GroupServiceTest, UnexpectedAnswersFail) {
    // A missing list of groups is a failure, whereas the missing invitations in the next answer
    // read as an empty list.
    answerNext("GET", "/api/groups", Json{{"invitations", Json::array()}});
    EXPECT_THROW(runToEnd(groups->list()), ApiException);
    answerNext("GET", "/api/groups", Json{{"groups", {Json{{"id", 3}}, Json{{"id", 0}}}}});
    const GroupList list = runToEnd(groups->list());
    // The entry with id 0 is skipped without failing the list.
    EXPECT_EQ(list.groups.size(), 1);
    EXPECT_TRUE(list.invitations.isEmpty());
    answerNext("GET", "/api/groups/9", Json{{"name", "no id"}});
    EXPECT_THROW(runToEnd(groups->get(9)), ApiException);
    // A group id in the message wins: the first keeps 9. The second has none and takes 4, the
    // group that was asked for.
    answerNext("GET", "/api/groups/4/history",
               Json{{"messages", {Json{{"id", 1}, {"body", "x"}, {"groupId", 9}}, Json{{"id", 2}, {"body", "y"}}}}});
    const HistoryPage page = runToEnd(groups->history(4, 0, 5));
    ASSERT_EQ(page.messages.size(), 2);
    EXPECT_EQ(page.messages[0].groupId, 9);
    EXPECT_EQ(page.messages[1].groupId, 4);
    // The 0 passed as the second argument is left out of the query.
    EXPECT_EQ(service.requestsTo("GET", "/api/groups/4/history").last().query.toString(), "limit=5");
}

}  // namespace
}  // namespace velto::test
