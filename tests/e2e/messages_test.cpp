// Messages end to end: two drivers, each its own process with its own device keys, against
// the test service program. What one seals for the other is stored sealed and reads back as
// the text; a control line travels in the clear.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

class MessagesEndToEnd : public MembersFixture {};

TEST_F(MessagesEndToEnd, ATextIsStoredSealedAndReadsBackAsTheText) {
    // No chat engine: it would post receipts of its own.
    auto a = member("ada", Joined::signedUp);
    auto b = member("bea", Joined::signedUp);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->messageKeysSettled());
    ASSERT_TRUE(b->messageKeysSettled());
    const qint64 aId = a->userId();
    const qint64 bId = b->userId();

    EXPECT_GT(a->sendText(bId, "hi"), 0);
    EXPECT_GT(a->sendPlain(bId, "BWREAD1 42"), 0);

    const Json stored = service.read("/test/messages")["messages"];
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(json::text(stored[0], "body").startsWith("BWE2E1 "));
    EXPECT_EQ(json::text(stored[1], "body"), "BWREAD1 42");
    EXPECT_EQ(service.read("/test/messages/plaintext")["plaintext"], Json::array());

    const Json messages = b->poll(0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(json::text(messages[0], "body"), "hi");
    EXPECT_EQ(json::integerOr(messages[0], "fromUserId"), aId);
    EXPECT_EQ(json::text(messages[1], "body"), "BWREAD1 42");

    a->quit();
    b->quit();
}

}  // namespace
}  // namespace velto
