// Blocks: timed ends on virtual time, the service's list, storage per account.
#include "account/src/services/blocked_members.h"
#include "api_client/src/shared_http.h"
#include "member_test_support.h"
#include "toolkit_core/src/clock.h"

#include <QSignalSpy>

namespace velto {
namespace {

using testing_support::finish;

TEST(BlockedMembersTime, ATimedBlockIsOverAtItsEndAndLeavesOneSecondLater) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    VirtualTime time;
    BlockedMembers blocks(prefs);
    QSignalSpy changed(&blocks, &BlockedMembers::changed);
    const Timestamp end = Clock::nowUtc().plusSeconds(2 * 3600);
    blocks.remember(7, end);
    blocks.remember(8, std::nullopt);
    EXPECT_TRUE(blocks.isBlocked(7));
    EXPECT_EQ(blocks.until(7), end);
    EXPECT_EQ(changed.count(), 2);

    blocks.remember(7, end);  // the same end again
    EXPECT_EQ(changed.count(), 2);

    time.advance(std::chrono::hours(2));
    EXPECT_FALSE(blocks.isBlocked(7));  // at once, though the timer has not run yet
    EXPECT_EQ(blocks.until(7), std::nullopt);
    EXPECT_EQ(blocks.blocked(), QList<qint64>{8});
    EXPECT_TRUE(blocks.blocks().contains(7));
    time.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(blocks.blocks().contains(7));
    time.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(blocks.blocks().contains(7));
    EXPECT_EQ(changed.count(), 3);
    // A block until unblocked stays and has no end.
    EXPECT_TRUE(blocks.isBlocked(8));
    EXPECT_EQ(blocks.until(8), std::nullopt);
}

class BlockedMembersTest : public testing_support::SignedInTest {};

TEST_F(BlockedMembersTest, BlocksGoThroughTheServiceAndStayWithTheirAccount) {
    qint64 otherId = 0;
    otherMember(otherId, "sam");
    const qint64 me = signUp("robin");
    BlockedMembers blocks(prefs);
    blocks.watch(*account);
    testing_support::waitUntil([&] { return callsTo("GET", "/api/blocks") == 1 && service.requests().last().status; });

    const auto timed = finish(blocks.block(otherId, 2));
    ASSERT_TRUE(timed->value && *timed->value);
    EXPECT_TRUE(blocks.isBlocked(otherId));
    EXPECT_EQ(blocks.until(otherId), **timed->value);
    const Json stored = *json::parse(prefs.getText(BlockedMembers::kPreference)->toUtf8());
    EXPECT_EQ(json::integerOr(stored, "account"), me);
    EXPECT_TRUE(json::member(stored, "blocks")->contains(std::to_string(otherId)));

    // The service's list equal to the one held changes nothing.
    QSignalSpy changed(&blocks, &BlockedMembers::changed);
    finish(blocks.load());
    EXPECT_EQ(changed.count(), 0);

    // A failed unblock changes nothing here.
    service.injectFault("DELETE", "/api/blocks/:id", ServiceFault::answer(500).times(1));
    EXPECT_TRUE(finish(blocks.unblock(otherId))->error);
    EXPECT_TRUE(blocks.isBlocked(otherId));
    ASSERT_TRUE(finish(blocks.unblock(otherId))->done);
    EXPECT_FALSE(blocks.isBlocked(otherId));

    // Blocking without hours: no end, null in the store.
    ASSERT_EQ(*finish(blocks.block(otherId))->value, std::nullopt);
    EXPECT_TRUE(blocks.isBlocked(otherId));
    EXPECT_TRUE(json::member(*json::parse(prefs.getText(BlockedMembers::kPreference)->toUtf8()), "blocks")
                    ->at(std::to_string(otherId))
                    .is_null());

    // Signing out empties them; another account never takes this one's stored blocks.
    finish(account->logOut());
    EXPECT_TRUE(blocks.blocks().isEmpty());
    signUp("kim");
    EXPECT_FALSE(blocks.isBlocked(otherId));
    testing_support::waitUntil([&] { return callsTo("GET", "/api/blocks") == 3 && service.requests().last().status; });
}

TEST_F(BlockedMembersTest, ABlockMadeWhileTheListIsAskedStaysWhenTheOlderListComes) {
    qint64 otherId = 0;
    otherMember(otherId, "sam");
    signUp("robin");
    // The list is read as the service has it on arrival, and handed back only later.
    service.injectFault("GET", "/api/blocks", ServiceFault::late(std::chrono::milliseconds(400)).times(1));
    BlockedMembers blocks(prefs);
    blocks.watch(*account);
    testing_support::waitUntil([&] { return callsTo("GET", "/api/blocks") == 1; });
    ASSERT_TRUE(finish(blocks.block(otherId))->done);
    EXPECT_TRUE(blocks.isBlocked(otherId));
    // The older list has come and been read.
    testing_support::waitUntil([&] {
        return service.requestsTo("GET", "/api/blocks").first().status != 0 && SharedHttp::client().busy() == 0;
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(blocks.isBlocked(otherId)) << "the list asked before the block does not undo it";
}

}  // namespace
}  // namespace velto
