/*
 * Checks which rows buildChatsList gives for a hand-made ChatsListInput, and in what order. chat()
 * and circle() build entries on one scale of minutes, inputOf() wraps the chats into an input, and
 * the tests then set pins, filters, folds or a search on it. Rows are compared by identity: c:
 * marks a chat, o: a circle, h the heading over offered friends, f: a friend, l: a chat's row for
 * its threads and t: one thread. One test compares searches with a plain reference that lowers
 * whole names.
 */
#include "chat_services/src/chats/chats_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velto {
namespace {

// A chat whose one line is `minute` minutes into the day; unseen lines come from the peer unread.
Conversation chat(const QString& key, int minute, int unseen = 0, QList<ChatThread> threads = {}) {
    ConversationFields fields;
    fields.key = key;
    fields.name = key;
    if (key.startsWith(QLatin1Char('u'))) fields.userId = key.mid(1).toLongLong();
    std::vector<ChatLine> lines;
    // Runs unseen + 1 times: 0 gives a single line of one's own, 2 gives server ids 100, 101 and
    // 102, none of them one's own. They share one time, so the count does not change how new the
    // chat is.
    for (int i = 0; i <= unseen; ++i) {
        ChatLine line;
        line.id = QStringLiteral("m%1%2").arg(key).arg(i);
        line.serverId = 100 + i;
        line.at = Timestamp::fromMillis(qint64(minute) * 60000);
        line.fromMe = i == 0 && unseen == 0;
        lines.push_back(line);
    }
    fields.lines = ChatLines(std::move(lines));
    fields.threads = std::move(threads);
    return Conversation(fields);
}

ListedCircle circle(qint64 id, const QString& name, int minute) {
    return ListedCircle{id, name, Timestamp::fromMillis(qint64(minute) * 60000), 2, {}};
}

ChatsListInput inputOf(QList<Conversation> listed) {
    ChatsListInput input;
    input.listed = std::move(listed);
    input.nameOf = [](const Conversation& conversation) { return conversation.name(); };
    for (const Conversation& conversation : input.listed)
        if (conversation.userId() > 0) input.friendsWithChats.insert(conversation.userId());
    return input;
}

QStringList identities(const ChatsList& list) {
    QStringList out;
    for (const ChatsRow& row : list.rows) out << row.identity;
    return out;
}

TEST(ChatsOrder, YourselfPinsChatsCirclesAndFriendsInTheirPlaces) {
    struct Case {
        const char* what;
        QList<Conversation> listed;  // as the engine lists them
        QStringList pins;
        QList<ListedCircle> circles;
        QList<ListedFriend> friends;
        QStringList rows;
    };
    // In the first case self is pinned second but still leads, as the listing has it first; in the
    // second the listing has it after u2, so it stays there and only u4 moves up. In the third,
    // circle 7 ties with u2 at minute 50 and goes first, while circle 9 at 99 still stays under
    // the pinned u3. In the last, friend 2 already has a chat, so only 5 is offered.
    const std::vector<Case> cases{
        {"keep-at-top on: Yourself heads the pins",
         {chat("self", 1), chat("u2", 50), chat("u3", 40)},
         {"u3", "self"},
         {},
         {},
         {"c:self", "c:u3", "c:u2"}},
        {"keep-at-top off: an older Yourself sits below the pins at its time",
         {chat("u2", 50), chat("self", 45), chat("u3", 40), chat("u4", 30)},
         {"u4"},
         {},
         {},
         {"c:u4", "c:u2", "c:self", "c:u3"}},
        {"a circle as new as a chat comes before it, never above a pin",
         {chat("self", 60), chat("u2", 50), chat("u3", 40)},
         {"u3"},
         {circle(7, "Climbing", 50), circle(8, "Old", 5), circle(9, "Newest", 99)},
         {},
         {"c:self", "c:u3", "o:9", "o:7", "c:u2", "o:8"}},
        {"a friend without a line is offered under Start a chat",
         {chat("self", 60), chat("u2", 50)},
         {},
         {},
         {ListedFriend{2, "Two"}, ListedFriend{5, "Five"}},
         {"c:self", "c:u2", "h", "f:5"}},
    };
    for (const Case& test : cases) {
        ChatsListInput input = inputOf(test.listed);
        input.pins = test.pins;
        input.circles = test.circles;
        input.friends = test.friends;
        EXPECT_EQ(identities(buildChatsList(input)), test.rows) << test.what;
    }
}

TEST(ChatsOrder, TheUnreadFilterHidesCirclesFriendsAndReadChats) {
    ChatsListInput input = inputOf({chat("self", 60), chat("u2", 50, 2), chat("u3", 40), chat("u4", 30, 1)});
    // u3 is pinned but read, so its pin does not save it; u4 leads by its pin although u2 is
    // newer.
    input.pins = {"u4", "u3"};
    input.circles = {circle(7, "Climbing", 55)};
    input.friends = {ListedFriend{9, "Nine"}};
    input.unreadOnly = true;
    EXPECT_EQ(identities(buildChatsList(input)), (QStringList{"c:u4", "c:u2"}));

    // The filter, circle and friend stay set, so with only read chats left no row shows. The
    // message quotes the query trimmed and lowered.
    input.listed = {chat("self", 60), chat("u3", 40)};
    input.search = QStringLiteral("  BoB ");
    const ChatsList none = buildChatsList(input);
    EXPECT_EQ(none.empty, ChatsEmpty::noUnread);
    EXPECT_EQ(none.emptyText, QStringLiteral("No unread chats match \"bob\"."));
}

TEST(ChatsOrder, SearchUnfoldsThreadsThatMatch) {
    const QList<ChatThread> threads{ChatThread{"t1", "Holiday"}, ChatThread{"t2", "Bills"}};
    ChatsListInput input = inputOf({chat("self", 60), chat("u2", 50, 0, threads)});
    EXPECT_EQ(identities(buildChatsList(input)), (QStringList{"c:self", "c:u2", "l:u2"}));
    input.openThreads = {"u2"};
    EXPECT_EQ(identities(buildChatsList(input)), (QStringList{"c:self", "c:u2", "l:u2", "t:u2/t1", "t:u2/t2"}));
    // Folded again, so the thread rows below can come only from the search.
    input.openThreads.clear();
    input.search = QStringLiteral("u2");  // the chat's name matches: every thread shows
    EXPECT_EQ(identities(buildChatsList(input)), (QStringList{"c:u2", "l:u2", "t:u2/t1", "t:u2/t2"}));
}

// Lowering each name whole and looking for the lowered query: what the list shows by name.
QStringList loweredNameMatches(const ChatsListInput& input) {
    const QString query = chatsQuery(input.search);
    QStringList out;
    for (const Conversation& conversation : input.listed)
        if (input.nameOf(conversation).toLower().contains(query)) out << QStringLiteral("c:") + conversation.key();
    for (const ListedCircle& circle : input.circles)
        if (circle.name.toLower().contains(query)) out << QStringLiteral("o:") + QString::number(circle.id);
    for (const ListedFriend& friendRow : input.friends)
        if (friendRow.label.toLower().contains(query)) out << QStringLiteral("f:") + QString::number(friendRow.userId);
    return out;
}

TEST(ChatsOrder, SearchMatchesAsLoweringTheNamesWholeDoes) {
    // Chats, circles and friends named in plain ASCII and beyond it, whose lowering is not a
    // letter for a letter: the Kelvin sign lowers to k, a dotted capital I to i and a dot.
    const QStringList names{"Kevin", "KELVIN", QString::fromUtf8("\u212Aelvin"), QString::fromUtf8("Ärzte"),
                            QString::fromUtf8("ärger"), QString::fromUtf8("Straße"), "STRASSE", QString::fromUtf8("İzmir"),
                            "Izmir", "izmir", QString::fromUtf8("i\u0307zmir"), ""};
    QList<Conversation> listed;
    for (int i = 0; i < names.size(); ++i) listed.append(chat(QStringLiteral("u%1").arg(i + 1), 100 - i));
    ChatsListInput input = inputOf(listed);
    // User ids start at 1 and names at 0, so user 1 reads names[0], Kevin. Chat users are 1 to 12
    // and friends 100 to 111, which keeps a friend from being left out as already having a chat.
    input.nameOf = [&names](const Conversation& conversation) { return names[int(conversation.userId()) - 1]; };
    for (int i = 0; i < names.size(); ++i) {
        input.circles.append(circle(50 + i, names[i], 1));
        input.friends.append(ListedFriend{100 + i, names[i]});
    }
    // STRAßE lowers to straße and finds Straße but not STRASSE, as lowering does not turn ß into
    // ss. İ lowers to two characters, so it finds İzmir and the name with a combining dot, but not
    // Izmir.
    const QStringList searches{"k", "K", QString::fromUtf8("\u212A"), "kel", "KELVIN", QString::fromUtf8("ä"),
                               QString::fromUtf8("Ä"), QString::fromUtf8("ärz"), "a", QString::fromUtf8("ß"),
                               QString::fromUtf8("STRAßE"), "ss", "strasse", QString::fromUtf8("İ"), "i",
                               QString::fromUtf8("i\u0307"), "izm", QString::fromUtf8("İzm"), "zmir ", " "};
    // Typed on and taken back again, the list follows each text as if it were the first.
    QStringList typed{"s", "st", "str", QString::fromUtf8("straß"), "stra", "st", "", "k", "ke", "kev", "ke", "k"};
    for (const QString& search : searches + typed) {
        input.search = search;
        QStringList shown = identities(buildChatsList(input));
        shown.removeAll(QStringLiteral("h"));
        std::sort(shown.begin(), shown.end());
        QStringList expected = loweredNameMatches(input);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << search.toStdString();
    }
}

TEST(ChatsOrder, EmptyStates) {
    ChatsListInput input = inputOf({});
    EXPECT_EQ(buildChatsList(input).empty, ChatsEmpty::nothing);
    input.friendsLoading = true;
    EXPECT_EQ(buildChatsList(input).emptyText, QStringLiteral("Loading your Velto One friends…"));
    // friendsLoading is still on: a search text takes precedence over the loading text, and so
    // does the unread filter below.
    input.search = QStringLiteral("Zed");
    EXPECT_EQ(buildChatsList(input).emptyText, QStringLiteral("No chats match \"zed\"."));
    input.search.clear();
    input.unreadOnly = true;
    EXPECT_EQ(buildChatsList(input).emptyText, QStringLiteral("No unread chats."));
}

}  // namespace
}  // namespace velto
