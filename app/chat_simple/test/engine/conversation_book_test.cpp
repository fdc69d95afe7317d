#include "chat_simple/src/engine/conversation_book.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

ChatLine lineAt(const QString& id, qint64 serverId, qint64 ms) {
    return ChatLine{.id = id, .text = "x", .at = Timestamp::fromMillis(ms), .serverId = serverId};
}

// What a plain walk over the chat's lines finds, for the look-ups to agree with.
QString walkById(const ConversationBook& book, const QString& key, const QString& id) {
    for (const ChatLine& line : book.find(key)->lines()) {
        if (line.id == id) return line.text;
    }
    return QStringLiteral("none");
}

QString foundById(const ConversationBook& book, const QString& key, const QString& id) {
    const ChatLine* line = book.findLine(key, id);
    return line ? line->text : QStringLiteral("none");
}

QString foundByServerId(const ConversationBook& book, const QString& key, qint64 serverId) {
    const ChatLine* line = book.lineByServerId(*book.find(key), serverId);
    return line ? line->id : QStringLiteral("none");
}

}  // namespace

// The look-ups by id and server id follow every way the book changes a chat's lines.
TEST(ConversationBook, LookUpsFollowEveryChange) {
    ConversationBook book({});
    std::vector<ChatLine> many;
    for (int i = 0; i < 600; ++i) many.push_back(lineAt(QStringLiteral("r%1").arg(i), i + 1, 1000 + i * 10));
    book.put(Conversation({.key = "u1", .lines = ChatLines(many)}));
    EXPECT_EQ(foundByServerId(book, "u1", 300), "r299");

    book.add(*book.find("u1"), lineAt("r600", 601, 100000));  // the latest: appended
    EXPECT_EQ(foundByServerId(book, "u1", 601), "r600");
    book.add(*book.find("u1"), lineAt("early", 700, 1005));  // earlier than most: every later line moves
    EXPECT_EQ(book.find("u1")->lines()[1].id, "early");
    EXPECT_EQ(foundByServerId(book, "u1", 700), "early");
    EXPECT_EQ(foundByServerId(book, "u1", 2), "r1");
    EXPECT_EQ(foundById(book, "u1", "r599"), "x");

    const Conversation before = *book.find("u1");
    book.changeLines(before, [](const ChatLine& line) { return line.id == "r10"; },
                     [](const ChatLine& line) { return line.copyWith({.text = "edited"}); });
    EXPECT_EQ(foundById(book, "u1", "r10"), "edited");
    // A copy taken before the change still finds its own lines.
    EXPECT_EQ(book.lineByServerId(before, 11)->text, "x");

    book.changeLines(*book.find("u1"), [](const ChatLine& line) { return line.serverId <= 5; },
                     [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
    EXPECT_EQ(foundById(book, "u1", "r0"), "none");
    EXPECT_EQ(foundByServerId(book, "u1", 6), "r5");

    book.add(*book.find("u1"), lineAt("local1", 0, 200000));
    book.settle("u1", "local1", 900, Timestamp::fromMillis(1500), std::nullopt);
    EXPECT_EQ(foundByServerId(book, "u1", 900), "local1");
    EXPECT_EQ(foundByServerId(book, "u1", 0), "none");

    // A chat put back with other lines, taken away and put again, or emptied with the book.
    book.put(before.copyWith({.lines = ChatLines({lineAt("only", 1, 1)})}));
    EXPECT_EQ(foundById(book, "u1", "r10"), "none");
    EXPECT_EQ(foundByServerId(book, "u1", 1), "only");
    book.take("u1");
    book.put(before);
    EXPECT_EQ(foundById(book, "u1", "r10"), "x");
    for (const QString& id : {QStringLiteral("r0"), QStringLiteral("early"), QStringLiteral("r600"), QStringLiteral("gone")}) {
        EXPECT_EQ(foundById(book, "u1", id), walkById(book, "u1", id)) << id.toStdString();
    }
    book.clear();
    EXPECT_EQ(book.findLine("u1", "r10"), nullptr);
}

// The first of two lines under one id or server id is the one found, before and after an append.
TEST(ConversationBook, FirstOfTwinsIsFound) {
    ConversationBook book({});
    ChatLine first = lineAt("r1", 1, 10);
    ChatLine twin = lineAt("r1", 1, 20).copyWith({.text = "twin"});
    book.put(Conversation({.key = "u1", .lines = ChatLines({first, twin})}));
    EXPECT_EQ(foundById(book, "u1", "r1"), "x");
    book.add(*book.find("u1"), lineAt("r1", 1, 30).copyWith({.text = "third"}));
    EXPECT_EQ(foundById(book, "u1", "r1"), "x");
    EXPECT_EQ(book.lineByServerId(*book.find("u1"), 1)->text, "x");
}
