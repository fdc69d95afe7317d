#include "chat_simple/src/models/chat_line.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace velto;

namespace {

// Counts the values alive, to see when a shared part lets its value go.
struct Counted {
    static inline int alive = 0;
    int value = 0;
    explicit Counted(int v) : value(v) { ++alive; }
    Counted(const Counted& other) : value(other.value) { ++alive; }
    ~Counted() { --alive; }
    bool operator==(const Counted& other) const { return value == other.value; }
};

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

// Copies share one value, held by copies on other threads too, and the last holder to go lets it
// go, once.
TEST(SharedPart, TheValueLivesUntilItsLastHolderGoes) {
    {
        SharedPart<Counted> part(Counted(7));
        EXPECT_EQ(Counted::alive, 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([copy = part] {
                std::vector<SharedPart<Counted>> copies(1000, copy);
                EXPECT_EQ(copies.back()->value, 7);
            });
        }
        SharedPart<Counted> moved = std::move(part);
        EXPECT_FALSE(part);
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(Counted::alive, 1);
        EXPECT_EQ(*moved, Counted(7));
        EXPECT_EQ(Counted::alive, 1);

        SharedPart<Counted> other(Counted(7));
        EXPECT_EQ(other, moved);
        other = moved;
        EXPECT_EQ(Counted::alive, 1);
        moved.reset();
        EXPECT_EQ(other->value, 7);
    }
    EXPECT_EQ(Counted::alive, 0);
}

// A line's threads and reactions: copies share a list until one of them adds to it, an empty
// list given is the same as none, and lists compare by what they hold.
TEST(ListPart, ACopyKeepsItsListAndAnEmptyListIsNone) {
    ChatLine first = plainLine();
    first.threads.append("t1");
    ChatLine second = first;
    second.threads.append("t2");
    second.reactions.append(ChatReaction{5, "👍", 1});
    EXPECT_EQ(first.threads, QStringList({"t1"}));
    EXPECT_TRUE(first.reactions.isEmpty());
    EXPECT_EQ(second.threads, QStringList({"t1", "t2"}));
    EXPECT_EQ(second.reactions.size(), 1);

    ChatLine emptied = plainLine();
    emptied.threads = QStringList();
    emptied.reactions = QList<ChatReaction>{};
    EXPECT_TRUE(emptied.threads.isEmpty());
    EXPECT_EQ(emptied, plainLine());
    second.threads.clear();
    EXPECT_TRUE(second.threads.isEmpty());
    EXPECT_EQ(second.threads, QStringList());

    ChatLine read = *ChatLine::fromJson(first.toJson());
    EXPECT_EQ(read, first);
    read.threads = {"t1", "t3"};
    EXPECT_NE(read, first);
}
