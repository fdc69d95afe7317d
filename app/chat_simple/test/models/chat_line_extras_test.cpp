#include "chat_simple/src/models/chat_line.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

ChatLine plainLine() { return ChatLine{.id = "s1", .text = "hi", .at = Timestamp::fromMillis(1000), .serverId = 1}; }

}  // namespace

TEST(ChatLineExtras, ChangingACopyLeavesTheOriginalAsItWas) {
    ChatLine original = plainLine();
    original.editExtras().transcript = "first words";
    original.editExtras().scheduledId = 4;

    ChatLine copy = original;
    copy.editExtras().transcript = "other words";
    EXPECT_EQ(original.extras().transcript, "first words");
    EXPECT_EQ(copy.extras().transcript, "other words");
    EXPECT_EQ(copy.extras().scheduledId, 4);
    EXPECT_NE(copy, original);

    // The original's own changes stay its own too, also through copyWith.
    const ChatLine changed = original.copyWith({.sendAt = Timestamp::fromMillis(5000)});
    original.editExtras().addTo = 9;
    EXPECT_EQ(copy.extras().addTo, 0);
    EXPECT_EQ(changed.extras().addTo, 0);
    EXPECT_EQ(changed.extras().sendAt, Timestamp::fromMillis(5000));
    EXPECT_FALSE(original.extras().sendAt);
}

TEST(ChatLineExtras, APartBackAtItsDefaultsEqualsNone) {
    const ChatLine none = plainLine();
    EXPECT_EQ(none.extras(), ChatLineExtras{});

    ChatLine emptied = plainLine();
    emptied.editExtras().audience = "pair";
    EXPECT_NE(emptied, none);
    emptied.editExtras().audience.clear();
    EXPECT_EQ(emptied, none);
    EXPECT_EQ(none, emptied);
    EXPECT_EQ(json::dump(emptied.toJson()), json::dump(none.toJson()));

    const ChatLine copied = emptied;
    EXPECT_EQ(copied, none);
    const ChatLine cleared = plainLine().copyWith({.transcript = "words"}).copyWith({.transcript = ""});
    EXPECT_EQ(cleared, none);
    EXPECT_EQ(ChatLine::fromJson(emptied.toJson()), none);
}
