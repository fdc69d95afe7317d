/*
 * Exercises the stored chat and its lines: reading from and writing to JSON, the threads a chat
 * shows, its unseen counts and its live locations. Conversations are built from a set of fields
 * and changed through copyWith, which returns a new value and leaves the old one as it was. Their
 * lines sit in a ChatLines list that copies share block by block, so several tests compare
 * addresses rather than contents. The final tests cover the small records for devices and threads.
 */
#include "chat_simple/src/models/conversation.h"
#include "chat_simple/src/models/user_device_info.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Dereferences the parse result unchecked, so the text must be valid JSON.
Json jsonOf(const char* text) { return *json::parse(QByteArray(text)); }

// Lines made here are not from me and carry a fixed time. A serverId of 0 means that the service's
// id for the line is not known.
ChatLine received(const QString& id, qint64 serverId, QStringList threads = {}) {
    return ChatLine{.id = id, .text = "x", .at = Timestamp::fromMillis(1000), .serverId = serverId, .threads = threads};
}

QStringList idsOf(const QList<ChatThread>& threads) {
    QStringList ids;
    for (const auto& thread : threads) ids << thread.id;
    return ids;
}

}  // namespace

TEST(Conversation, FullAndMinimalRoundTripInKeyOrder) {
    // The fields stand in the order toJson writes them, because the comparison below is byte for
    // byte. The three "until" times differ in their fractions on purpose: milliseconds stay at
    // three digits and a microsecond survives as six.
    const char* stored = R"({"key":"g7","name":"Team","userId":3,"muted":true,"autoDelayMinutes":5,"askCallLength":true,)"
        R"("noMessages":true,"noCalls":true,"noPings":true,"noMessagesUntil":"2024-05-01T10:00:00.000Z",)"
        R"("noCallsUntil":"2024-05-01T10:00:00.000001Z","noPingsUntil":"2024-05-01T10:00:00.500Z","disappearHours":12,)"
        R"("ringtone":"r","ringtoneName":"R","callRingtone":"c","callRingtoneName":"C","videoRingtone":"v","videoRingtoneName":"V",)"
        R"("historyBefore":99,"historyDone":true,"groupId":7,"groupStatus":"invited","groupRole":"admin","groupKind":"moderated",)"
        R"("memberCount":3,"pictureHash":"h","memberNames":{"12":"Ann","13":"Bo"},"threads":[{"id":"t1","name":"Plans"}],)"
        R"("lines":[{"id":"r1","text":"hi","at":"2024-05-01T10:00:00.000Z","fromMe":false,"serverId":1}]})";
    const auto conversation = Conversation::fromJson(jsonOf(stored));
    ASSERT_TRUE(conversation);
    EXPECT_EQ(json::dump(conversation->toJson()), QByteArray(stored));

    // A status of the wrong type and the role "owner" do not refuse the chat; the role reads as
    // "member". Values at their defaults are not written back, but key, name and lines are.
    const auto minimal = Conversation::fromJson(jsonOf(R"({"key":"u4","groupStatus":3,"groupRole":"owner"})"));
    ASSERT_TRUE(minimal);
    EXPECT_EQ(json::dump(minimal->toJson()), QByteArray(R"({"key":"u4","name":"","lines":[]})"));
    EXPECT_EQ(minimal->fields().groupRole, "member");
    EXPECT_FALSE(Conversation::fromJson(jsonOf(R"({"key":""})")));
}

TEST(Conversation, LenientReaders) {
    // Bad entries are dropped singly and the rest is kept: the member key "x" is no id and 13 has
    // no text, one thread has an empty id and another no name, and one line lacks its fields while
    // another is a bare number.
    const auto c = Conversation::fromJson(jsonOf(
        R"({"key":"g1","groupId":1,"disappearHours":-5,"memberNames":{"12":"Ann","x":"Bo","13":5},)"
        R"("threads":[{"id":"a","name":"A"},{"id":""},{"id":"b"}],"lines":[{"id":"a"},3,)"
        R"({"id":"r1","text":"t","at":"2024-05-01"}]})"));
    ASSERT_TRUE(c);
    // Anything not above zero falls back to 48 hours, here -5 and further down 0.
    EXPECT_EQ(c->fields().disappearHours, 48);
    EXPECT_EQ(c->fields().memberNames, (QMap<qint64, QString>{{12, "Ann"}}));
    EXPECT_EQ(c->fields().threads.size(), 1);
    EXPECT_EQ(c->lines().size(), 1);
    // The fallback is the default, and so it is left out when written.
    EXPECT_FALSE(c->toJson().contains("disappearHours"));
    EXPECT_EQ(Conversation::fromJson(jsonOf(R"({"key":"u1","disappearHours":0})"))->fields().disappearHours, 48);
}

TEST(Conversation, KeysTargetsAndRights) {
    EXPECT_EQ(Conversation::keyFor(42), "u42");
    EXPECT_EQ(Conversation::keyForGroup(7), "g7");
    EXPECT_EQ(Conversation::circleKey(3), "circle:3");
    // A circle key whose tail is no number gives the id 0 instead of failing.
    EXPECT_EQ(Conversation({.key = "circle:abc"}).circleId(), 0);
    EXPECT_EQ(Conversation({.key = "circle:3"}).circleId(), 3);
    EXPECT_TRUE(Conversation({.key = "circle:3"}).isHere());
    // The target is a variant: a number for a person, the text "group:7" for a group. The cast to
    // qint64 picks the right alternative for the comparison.
    EXPECT_EQ(Conversation({.key = "u42", .userId = 42}).to(), (std::variant<qint64, QString>(qint64(42))));
    EXPECT_EQ(Conversation({.key = "g7", .groupId = 7}).to(), (std::variant<qint64, QString>(QStringLiteral("group:7"))));
    const Conversation announcements({.key = "g7", .groupId = 7, .groupKind = "announcements"});
    // The two answers do not exclude each other: with the role left at its default, both are true
    // for an announcements group.
    EXPECT_TRUE(announcements.readOnlyGroup());
    EXPECT_TRUE(announcements.canWriteGroup());
}

TEST(Conversation, ThreadsShownAndMade) {
    // A chat with a friend puts the built-in "disappearing" thread first. "velto-locate" is stored
    // here but not shown, as no line belongs to it.
    const QList<ChatThread> own = {{"disappearing", "D"}, {"velto-locate", "L"}, {"t1", "Plans"}, {"devices-3-9", "Old"}};
    EXPECT_EQ(idsOf(Conversation({.key = "u1", .threads = own}).threads()),
              QStringList({"disappearing", "t1", "devices-3-9"}));
    // Groups, here chats, circles and the chat with oneself have no disappearing thread.
    for (const char* key : {"g1", "here", "circle:2", "self"}) {
        const Conversation c({.key = key, .groupId = QString(key) == "g1" ? 1 : 0});
        EXPECT_FALSE(idsOf(c.threads()).contains("disappearing")) << key;
    }
    // The self chat has its own built-in "system" thread. Its locate thread turns up once a line
    // belongs to it, and is then listed before the stored ones.
    const Conversation self({.key = "self", .threads = {{"other-devices", "To Your Other Devices"}}});
    EXPECT_EQ(idsOf(self.threads()), QStringList({"system", "other-devices"}));
    const Conversation locating = self.copyWith({.lines = ChatLines({received("sys1", 0, {"velto-locate"})})});
    EXPECT_EQ(idsOf(locating.threads()), QStringList({"system", "velto-locate", "other-devices"}));
    // Of the three threads shown, "system" and "other-devices" do not count as made.
    EXPECT_EQ(idsOf(locating.madeThreads()), QStringList({"velto-locate"}));

    // A line in an old device thread counts as part of the main chat, while one in "t1" does not.
    // That is why the latest line outside made threads is r1, although r2 stands after it.
    const Conversation friendChat({.key = "u1", .threads = own, .lines = ChatLines({received("r1", 1, {"devices-3-9"}),
                                                                                   received("r2", 2, {"t1"})})});
    EXPECT_FALSE(friendChat.inMadeThread(friendChat.lines()[0]));
    EXPECT_TRUE(friendChat.inMadeThread(friendChat.lines()[1]));
    EXPECT_EQ(friendChat.latestOf(std::nullopt)->id, "r1");
    EXPECT_EQ(friendChat.latestOf(QStringLiteral("t1"))->id, "r2");
    // Asked twice on the same object: the miss must still be a null pointer the second time.
    EXPECT_EQ(friendChat.latestOf(QStringLiteral("none")), nullptr);
    EXPECT_EQ(friendChat.latestOf(QStringLiteral("none")), nullptr);
    // The next copy drops stored built-in entries.
    EXPECT_EQ(idsOf(friendChat.copyWith({}).fields().threads), QStringList({"velto-locate", "t1", "devices-3-9"}));
}

TEST(Conversation, UnseenCounts) {
    ChatLine call = received("call1", 0);
    call.call = ChatCall{.id = "1", .outcome = "missed"};
    ChatLine noticeCall = call;
    noticeCall.notice = true;
    ChatLine read = received("r3", 3);
    read.readAt = Timestamp::fromMillis(2);
    ChatLine mine = received("s4", 4);
    mine.fromMe = true;
    // The vector copies the lines as they are now. The serverId given to noticeCall further down
    // does not reach the chat built from this list.
    const std::vector<ChatLine> lines = {received("l5-1", 0), received("beam-77", 0), received("r1", 1), call,
                                         noticeCall, read, mine, received("r2", 2, {"t1"})};
    // Without a server id the line's own id decides: "l5-1" is not unseen, "beam-77" is.
    EXPECT_EQ(Conversation::isUnseen(lines[0]), false);
    EXPECT_EQ(Conversation::isUnseen(lines[1]), true);
    EXPECT_EQ(Conversation::isUnseen(call), false);  // its id says nothing about the service
    ChatLine knownCall = call;
    knownCall.serverId = 9;
    EXPECT_TRUE(Conversation::isUnseen(knownCall));
    // A call marked as a notice stays out of the count even with a server id.
    noticeCall.serverId = 9;
    EXPECT_FALSE(Conversation::isUnseen(noticeCall));

    const Conversation chat({.key = "u1", .threads = {{"t1", "T"}}, .lines = ChatLines(lines)});
    // The three are beam-77, r1 and r2. The read line, my own line and the calls without a server
    // id fall out, and r2 belongs to t1, which leaves two for the main chat.
    EXPECT_EQ(chat.unseen(), 3);
    EXPECT_EQ(chat.unseenOf(std::nullopt), 2);
    EXPECT_EQ(chat.unseenOf(QStringLiteral("t1")), 1);

    // In the self chat, lines from the other devices do not count as unseen, neither in the total
    // nor in their own thread.
    const Conversation self({.key = "self", .lines = ChatLines({received("r1", 1), received("r2", 2, {"other-devices"})})});
    EXPECT_EQ(self.unseen(), 1);
    EXPECT_EQ(self.unseenOf(QStringLiteral("other-devices")), 0);
}

TEST(Conversation, AppendingSharesTheLines) {
    std::vector<ChatLine> many;
    // 600 lines span more than one storage block, so the append below has whole blocks to share.
    for (int i = 0; i < 600; ++i) many.push_back(received(QStringLiteral("r%1").arg(i), i + 1));
    const Conversation before({.key = "u1", .lines = ChatLines(many)});
    const Conversation after = before.copyWith({.lines = before.lines().appended(received("r600", 601))});
    EXPECT_EQ(before.lines().size(), 600);
    EXPECT_EQ(after.lines().size(), 601);
    EXPECT_EQ(&before.lines()[0], &after.lines()[0]);  // same storage
    EXPECT_EQ(after.latest()->id, "r600");
    // The new copy counts the added line, and the old one keeps its own count.
    EXPECT_EQ(after.unseen(), 601);
    EXPECT_EQ(before.unseen(), 600);
    // replaced gives a new list too; the list it came from still reads "x".
    const ChatLines changed = after.lines().replaced(3, received("r3", 4).copyWith({.text = "edited"}));
    EXPECT_EQ(changed[3].text, "edited");
    EXPECT_EQ(after.lines()[3].text, "x");
}

// Two lists share their lines up to the first one stored apart, whether the change is at the
// start, inside a block or at a block's edge: a changed line's whole block is stored anew.
TEST(Conversation, SharedPrefixEndsAtTheFirstLineStoredApart) {
    std::vector<ChatLine> many;
    // Blocks hold 256 lines, so 700 lines make two full blocks and a third with 188.
    for (int i = 0; i < 700; ++i) many.push_back(received(QStringLiteral("r%1").arg(i), i + 1));
    const ChatLines lines(many);
    const ChatLine edited = received("e", 1).copyWith({.text = "edited"});
    // Finds the same number the slow way, by comparing the addresses of lines from the start, as a
    // check on both sharedPrefix and the expected figures.
    const auto storedAlike = [](const ChatLines& a, const ChatLines& b) {
        qsizetype i = 0;
        while (i < std::min(a.size(), b.size()) && &a[i] == &b[i]) ++i;
        return i;
    };
    struct Case {
        ChatLines other;
        qsizetype shared;
    };
    const std::vector<Case> cases = {
        {lines, 700},
        {lines.appended(edited), 512},
        {lines.replaced(0, edited), 0},
        {lines.replaced(255, edited), 0},
        {lines.replaced(256, edited), 256},
        {lines.replaced(699, edited), 512},
        {lines.replaced(600, edited).replaced(300, edited), 256},
        {ChatLines(many), 0},
        {ChatLines(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines.sharedPrefix(c.other), c.shared);
        // The answer must not depend on which list is asked.
        EXPECT_EQ(c.other.sharedPrefix(lines), c.shared);
        EXPECT_EQ(lines.sharedPrefix(c.other), storedAlike(lines, c.other));
    }
    // 512 lines fill two blocks exactly. An appended line starts a block of its own, so nothing is
    // stored anew and all 512 stay shared.
    const ChatLines full(std::vector<ChatLine>(many.begin(), many.begin() + 512));
    EXPECT_EQ(full.sharedPrefix(full.appended(edited)), 512);
}

TEST(Conversation, LiveLocations) {
    ChatLine theirs = received("r1", 1);
    theirs.location = ChatLocation{.liveUntil = Timestamp::fromMillis(5000), .live = true};
    const Conversation chat({.key = "u1", .lines = ChatLines({theirs})});
    EXPECT_EQ(chat.theirLiveLocation(Timestamp::fromMillis(4000))->id, "r1");
    // The end time is exclusive: at 5000 a location live until 5000 is over.
    EXPECT_EQ(chat.theirLiveLocation(Timestamp::fromMillis(5000)), nullptr);
    EXPECT_EQ(chat.myLiveLocation(Timestamp::fromMillis(4000)), nullptr);
    // The same live line gives nothing in a group chat.
    const Conversation group({.key = "g1", .groupId = 1, .lines = ChatLines({theirs})});
    EXPECT_EQ(group.theirLiveLocation(Timestamp::fromMillis(4000)), nullptr);

    // Among many lines, each side's newest live one at the time asked, the same object asked
    // again at later times.
    std::vector<ChatLine> lines;
    const auto live = [](ChatLine line, qint64 until, bool fromMe) {
        line.location = ChatLocation{.liveUntil = Timestamp::fromMillis(until), .live = true};
        line.fromMe = fromMe;
        return line;
    };
    // The oldest line is live the longest, with a thousand plain lines behind it, so a search from
    // the newest end has to go far back to find it.
    lines.push_back(live(received("a", 1), 9000, false));
    for (int i = 0; i < 1000; ++i) lines.push_back(received(QStringLiteral("t%1").arg(i), 10 + i));
    lines.push_back(live(received("b", 2000), 6000, false));
    lines.push_back(live(received("m", 2001), 7000, true));
    // The newest location of all is a fixed place and not a live one, so it must be passed over.
    ChatLine pinned = received("p", 2002);
    pinned.location = ChatLocation{.latitude = 1};
    lines.push_back(pinned);
    const Conversation many({.key = "u1", .lines = ChatLines(lines)});
    EXPECT_EQ(many.theirLiveLocation(Timestamp::fromMillis(5000))->id, "b");
    EXPECT_EQ(many.myLiveLocation(Timestamp::fromMillis(5000))->id, "m");
    // At 6500 the newer "b" has ended at 6000, and the answer goes back to "a", which runs until
    // 9000.
    EXPECT_EQ(many.theirLiveLocation(Timestamp::fromMillis(6500))->id, "a");
    EXPECT_EQ(many.myLiveLocation(Timestamp::fromMillis(7500)), nullptr);
    EXPECT_EQ(many.theirLiveLocation(Timestamp::fromMillis(9500)), nullptr);
    // The original was last asked about 9500, when nothing was live. A copy asked about 5000 must
    // still find "b", so an answer for a later time may not be kept as final.
    const Conversation copy = many;
    EXPECT_EQ(copy.theirLiveLocation(Timestamp::fromMillis(5000))->id, "b");
}

TEST(Conversation, CopiesClearHashAndRefusals) {
    const Conversation c({.key = "g1", .refusalEnds = {.messages = Timestamp::fromMillis(1)}, .groupId = 1,
                          .pictureHash = "h"});
    // Passing an empty optional clears the hash, while leaving the field out keeps it, as the copy
    // without changes below shows.
    const Conversation cleared = c.copyWith({.pictureHash = std::optional<QString>(), .refusalEnds = RefusalEnds{}});
    EXPECT_FALSE(cleared.fields().pictureHash);
    EXPECT_FALSE(cleared.fields().refusalEnds.messages);
    EXPECT_EQ(c.copyWith({}).fields().pictureHash, "h");
    // A name without a ringtone is not kept.
    const Conversation rung = c.withRingtone(std::nullopt, QStringLiteral("Bell"));
    EXPECT_FALSE(rung.fields().ringtoneName);
}

TEST(UserDeviceInfo, Labels) {
    // Each row labels the device from what it has: a platform, then neither name nor platform,
    // which leaves the id, then a name taken as it is.
    EXPECT_EQ(UserDeviceInfo::fromJson(jsonOf(R"({"deviceId":5,"platform":"windows"})"))->label(), "Windows device");
    EXPECT_EQ(UserDeviceInfo::fromJson(jsonOf(R"({"deviceId":5})"))->label(), "Device 5");
    EXPECT_EQ(UserDeviceInfo::fromJson(jsonOf(R"({"deviceId":5,"name":"Desk"})"))->label(), "Desk");
    EXPECT_FALSE(UserDeviceInfo::fromJson(jsonOf(R"({"deviceId":"5"})")));
}

TEST(ChatThread, ColourAndDeviceThreads) {
    // The colour follows from the id: "a" has the character code 97, which becomes a hue of 97 out
    // of 360 degrees.
    EXPECT_EQ((ChatThread{"a", ""}.colour()), QColor::fromHslF(97.0f / 360.0f, 0.62f, 0.46f));
    EXPECT_TRUE(ChatThread::betweenDevices("other-devices"));
    // An old device thread needs two numbers in its id; one is not enough.
    EXPECT_TRUE(ChatThread::isOldDeviceThread("devices-3-9"));
    EXPECT_FALSE(ChatThread::isOldDeviceThread("devices-3"));
    EXPECT_TRUE(ChatThread::isLocateKind(Json("locate-ring")));
    // The kind arrives as raw JSON, and a value that is no text is simply not a locate kind.
    EXPECT_FALSE(ChatThread::isLocateKind(Json(3)));
}
