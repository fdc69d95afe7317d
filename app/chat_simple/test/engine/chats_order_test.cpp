#include "chat_simple/src/engine/chats_order.h"

#include <gtest/gtest.h>

#include <random>

using namespace velto;

namespace {

Conversation chatWith(const QString& key, std::optional<qint64> minute, qint64 groupId = 0) {
    std::vector<ChatLine> lines;
    if (minute)
        lines.push_back(ChatLine{.id = key + QString::number(*minute), .text = "x", .at = Timestamp::fromMillis(*minute * 60000)});
    return Conversation({.key = key, .groupId = groupId, .lines = ChatLines(std::move(lines))});
}

// The keys of a list, each with whether it is the very object `reference` holds in its place.
QStringList keysOf(const QList<Conversation>& list, const QList<Conversation>& reference) {
    QStringList out;
    for (qsizetype i = 0; i < list.size(); ++i)
        out << list[i].key() + (i < reference.size() && list[i].isObject(reference[i].identity()) ? "" : "*");
    return out;
}

// The keys of a list with the objects they stand for.
QStringList objectsOf(const QList<Conversation>& list) {
    QStringList out;
    for (const Conversation& chat : list) out << chat.key() + "@" + QString::number(quintptr(&chat.fields()), 16);
    return out;
}

}  // namespace

// A run of single changes: lines arriving, older lines, chats emptied and filled, new chats, a
// group without lines, the self chat changing and moving between the top and its time. After
// each, the kept order and the list with the self chat are those an order made afresh gives,
// whether a caller holds the last lists or not, and what a caller holds stays as it was.
TEST(ChatsOrder, EverySingleChangeGivesTheOrderAndListOfAFreshOne) {
    for (const int holding : {0, 1, 2}) {
        SCOPED_TRACE(holding == 0 ? "nothing held" : holding == 1 ? "the order held" : "the list held");
        std::mt19937 random(7);
        std::vector<Conversation> all;
        for (int i = 0; i < 12; ++i)
            all.push_back(i == 11 ? chatWith("g1", std::nullopt, 1) : chatWith(QStringLiteral("u%1").arg(i), 10 + (i * 7) % 40));
        all.push_back(chatWith("here", 5));
        Conversation self = chatWith("self", 20);
        bool atTop = false;
        ChatsOrder order;
        order.of(all);
        order.withYourself(self, atTop);
        for (int step = 0; step < 400; ++step) {
            SCOPED_TRACE(step);
            const QList<Conversation> heldOrder = holding == 1 ? order.of(all) : QList<Conversation>();
            const QList<Conversation> heldList = holding == 2 ? order.withYourself(self, atTop) : QList<Conversation>();
            const QStringList heldOrderWas = objectsOf(heldOrder);
            const QStringList heldListWas = objectsOf(heldList);
            const int what = int(random() % 20);
            const qint64 minute = qint64(random() % 60);
            if (what == 0) {
                self = chatWith("self", minute);
            } else if (what == 1) {
                atTop = !atTop;
            } else if (what == 2) {
                all.push_back(chatWith(QStringLiteral("n%1").arg(step), minute));
            } else {
                const size_t which = random() % (all.size() - 1);
                const bool empties = what == 3;
                all[which] = chatWith(all[which].key(), empties ? std::nullopt : std::optional<qint64>(minute), all[which].groupId());
            }
            // Asked for both as the engine asks, or the order alone now and then.
            const QList<Conversation>& kept = order.of(all);
            ChatsOrder fresh;
            const QList<Conversation>& made = fresh.of(all);
            ASSERT_EQ(keysOf(kept, made), keysOf(made, made));
            if (what % 3 != 0) {
                const QList<Conversation>& listed = order.withYourself(self, atTop);
                const QList<Conversation>& listedAfresh = fresh.withYourself(self, atTop);
                ASSERT_EQ(keysOf(listed, listedAfresh), keysOf(listedAfresh, listedAfresh));
            }
            EXPECT_EQ(objectsOf(heldOrder), heldOrderWas);
            EXPECT_EQ(objectsOf(heldList), heldListWas);
        }
    }
}
