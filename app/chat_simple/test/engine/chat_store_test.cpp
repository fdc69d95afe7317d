/*
 * Checks how chats reach the store file and come back from it. Most tests put raw text in the file
 * with `writeStore`, build an engine from it with `restoredEngine`, make a change, force the write
 * with `keepNow` and then look at the file or restore a second engine. Between them they cover
 * damaged input, length limits, the write delay, file permissions and the copying of unchanged
 * chats from the old file. The last tests go below the engine, to the gap finder for long texts
 * and to the threads that share out the work.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "chat_simple/src/engine/chat_store.h"
#include "chat_simple/src/engine/store_workers.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/models/received_bounds.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace velto;
using namespace velto::testing;

namespace {

// The store on the fake service and the virtual clock: a write is due only when the clock says so.
class ChatStoreTest : public ChatEngineFakeTest {
protected:
    // Line i gets server id `firstServerId + i`, an id `r` plus that number, and a time i seconds
    // on, so order by time and order by server id agree.
    static std::vector<ChatLine> numbered(int count, qint64 firstServerId = 1) {
        std::vector<ChatLine> lines;
        for (int i = 0; i < count; ++i) lines.push_back(lineOf(QStringLiteral("r%1").arg(firstServerId + i), i, firstServerId + i));
        return lines;
    }
};

}  // namespace

TEST_F(ChatStoreTest, WrittenStoreReadsBackWithItsHeadInOrder) {
    // Good and bad entries are mixed on purpose: a pin whose key is no number, a pin whose value
    // is text, an edited id given as text, and a conversation without a key. Each is dropped alone
    // while its neighbours load.
    writeStore(R"({"version":2,"me":7,"cursor":41,"dedupes":true,"pinnedBy":{"12":7,"x":3,"13":"t"},)"
               R"("edited":[5,"6"],"removedHere":["u5:9"],"viewedOnce":["v1"],)"
               R"("conversations":[{"key":"u5","name":"","userId":5,"lines":[]},{"name":"no key"},)"
               R"({"key":"self","name":"Yourself","lines":[]}]})");
    auto chat = restoredEngine();
    EXPECT_EQ(chat->sync().cursor(), 41);
    EXPECT_TRUE(chat->sender().dedupes());
    ChatLine pinned = lineOf("r12", 1, 12);
    EXPECT_EQ(chat->marks().pinnedBy(pinned.serverId), 7);
    EXPECT_EQ(chat->marks().pinnedBy(lineOf("r13", 1, 13).serverId), 0);
    EXPECT_TRUE(chat->marks().isEdited(lineOf("r5", 1, 5).serverId));
    EXPECT_FALSE(chat->marks().isEdited(lineOf("r6", 1, 6).serverId));
    ASSERT_TRUE(chat->conversation("u5"));
    ASSERT_TRUE(chat->conversation("self"));

    // A line that was removed here is never taken again.
    chat->addLine("u5", lineOf("r9", 3, 9));
    EXPECT_TRUE(chat->conversation("u5")->lines().empty());
    chat->addLine("u5", lineOf("r10", 3, 10));
    waitForTask(chat->store().keepNow());
    // Compared as text, so the order of the head's fields is part of what is tested. The bad pins
    // and the bad edited id are gone from the file after this write.
    EXPECT_TRUE(storeText().startsWith(R"({"version":2,"me":7,"cursor":41,"dedupes":true,"pinnedBy":{"12":7},)"
                                       R"("edited":[5],"removedHere":["u5:9"],"viewedOnce":["v1"],"conversations":[{"key":"u5")"));

    auto again = restoredEngine();
    ASSERT_TRUE(again->conversation("u5"));
    ASSERT_EQ(again->conversation("u5")->lines().size(), 1);
    EXPECT_EQ(again->conversation("u5")->lines()[0], chat->conversation("u5")->lines()[0]);
}

TEST_F(ChatStoreTest, LongChatsAreCutToTheirLastLinesExceptLocalOnes) {
    // Server ids run from 100 to 600, one line more than the 500 that are kept, so exactly r100
    // has to go.
    const ChatLines lines(numbered(501, 100));
    for (const char* key : {"u5", "here", "circle:3"}) {
        ConversationFields fields;
        fields.key = key;
        fields.historyDone = true;
        fields.lines = lines;
        const Json stored = *json::parse(ChatStore::encode(Conversation(fields)));
        // The chats `here` and `circle:3` exist on this device alone. A line cut from them could
        // not be read again from the service, so all 501 stay.
        const bool local = QString(key) != "u5";
        EXPECT_EQ(stored["lines"].size(), local ? 501u : 500u) << key;
        if (!local) {
            // With r100 cut, 101 is the oldest line left and marks where earlier history begins.
            // `historyDone` must go as well, since it would claim that nothing earlier is missing.
            EXPECT_EQ(stored["historyBefore"], 101);
            EXPECT_FALSE(stored.contains("historyDone"));
            EXPECT_EQ(stored["lines"][0]["id"], "r101");
        }
    }
}

TEST_F(ChatStoreTest, RestoredLongChatIsCutByItsNextWrite) {
    ConversationFields fields;
    fields.key = "u5";
    fields.userId = 5;
    fields.lines = ChatLines(numbered(501));
    // `toJson` is used here because `ChatStore::encode` would already cut the chat, and the file
    // would never hold 501 lines.
    writeStore(QByteArray(R"({"version":2,"me":7,"conversations":[)") + json::dump(Conversation(fields).toJson()) + "]}");
    auto chat = restoredEngine();
    EXPECT_EQ(chat->conversation("u5")->lines().size(), 501);
    // Nothing in the chat changed since it was read, yet the write must not copy its old text: a
    // chat over the limit has to be encoded anew for the cut to reach the file.
    waitForTask(chat->store().keepNow());
    EXPECT_EQ((*json::parse(storeText()))["conversations"][0]["lines"].size(), 500u);
}

// A store that took a friend's oversized line before received lines were bounded: the line
// loads cut (and is written cut), a line whose details nest 40,000 deep loads without it, and
// the chat's other lines and the chat beside it load as they were.
TEST_F(ChatStoreTest, StoredOversizedLineLoadsCutAndTooDeepOneIsLeftOut) {
    ChatLine huge = lineOf("r1", 1, 1);
    huge.text = QString(10'000'000, u'x');
    huge.fromName = QString(500, u'n');
    ConversationFields fields;
    fields.key = "u5";
    fields.userId = 5;
    fields.lines = ChatLines({huge, lineOf("r3", 3, 3)});
    ConversationFields other;
    other.key = "u6";
    other.userId = 6;
    other.lines = ChatLines({lineOf("r4", 4, 4)});
    std::string deepSystem;
    // Each round opens an object and an array, so 20,000 rounds give the 40,000 levels. The second
    // loop closes them in reverse order.
    for (int i = 0; i < 20000; ++i) deepSystem += R"({"a":[)";
    deepSystem += '1';
    for (int i = 0; i < 20000; ++i) deepSystem += "]}";
    QByteArray chatText = json::dump(Conversation(fields).toJson());
    // The deep line goes in as text: the value itself could not be built and dumped safely.
    const QByteArray deepLine = QByteArray(R"({"id":"r2","text":"deep","at":"2024-01-01T00:00:02.000Z","fromMe":false,"system":)") +
                                QByteArray::fromStdString(deepSystem) + "},";
    // The deep line goes between r1 and r3, which is why its text ends in a comma. A reader that
    // gave up at it would lose r3, and one that skipped too much would lose u6.
    chatText.insert(chatText.indexOf(R"({"id":"r3")"), deepLine);
    writeStore(QByteArray(R"({"version":2,"me":7,"conversations":[)") + chatText + "," +
               json::dump(Conversation(other).toJson()) + "]}");

    auto chat = restoredEngine();
    ASSERT_TRUE(chat->conversation("u5"));
    const ChatLines& lines = chat->conversation("u5")->lines();
    ASSERT_EQ(lines.size(), 2);
    // The bounds are 4000 for the text and 64 for the sender's name; both values were well over.
    EXPECT_EQ(lines[0].text, QString(4000, u'x'));
    EXPECT_EQ(lines[0].fromName, QString(64, u'n'));
    EXPECT_EQ(lines[1].id, "r3");
    ASSERT_TRUE(chat->conversation("u6"));
    EXPECT_EQ(chat->conversation("u6")->lines()[0], lineOf("r4", 4, 4));

    // The change is made in u6, so u5 counts as untouched. The file still has to shrink from over
    // ten million bytes to under 20,000, which shows that a chat cut while loading is not copied
    // in its old, long form.
    chat->addLine("u6", lineOf("r5", 5, 5));
    waitForTask(chat->store().keepNow());
    EXPECT_LT(storeText().size(), 20'000);
    const Json stored = *json::parse(storeText());
    EXPECT_EQ(stored["conversations"][0]["lines"][0]["text"].get<std::string>(), std::string(4000, 'x'));
    EXPECT_EQ(stored["conversations"][0]["lines"].size(), 2u);
}

TEST_F(ChatStoreTest, StoreOfAnotherAccountOrUnreadableTextIsReplacedByTheNextWrite) {
    struct Case {
        QByteArray text;
        bool logged;
    };
    // The account is 43. A store of account 42 and one that names no account are readable but not
    // this member's, so they are passed over without a log line; text that does not parse is
    // logged.
    for (const Case& c : {Case{R"({"version":2,"me":42,"cursor":9,"conversations":[{"key":"u5","name":"","lines":[]}]})", false},
                          Case{R"({"version":2,"cursor":9,"conversations":[{"key":"u5","name":"","lines":[]}]})", false},
                          Case{"not json", true}}) {
        writeStore(c.text);
        DebugLineCapture lines;
        int told = 0;
        // Set before the engine is made, so that the engine meets the store with the new account
        // already in place.
        account->userId = 43;
        auto chat = makeEngine();
        QObject::connect(chat.get(), &VeltoChat::changed, [&] { ++told; });
        startOnFake(*chat);
        EXPECT_FALSE(chat->conversation("u5")) << c.text.constData();
        EXPECT_EQ(chat->sync().cursor(), 0);
        EXPECT_EQ(lines.contains("chat kept: "), c.logged) << c.text.constData();
        waitForTask(chat->stop());
        chat->conversationWith(6);
        putLines(*chat, "u6", {lineOf("r1", 1, 1)});
        waitForTask(chat->store().keepNow());
        // The replacement carries the current account and starts at cursor 0. Keeping the 9 of the
        // old store would make this account skip what the service has for it.
        EXPECT_TRUE(storeText().startsWith(R"({"version":2,"me":43,"cursor":0,)")) << c.text.constData();
    }
}

TEST_F(ChatStoreTest, ADamagedCursorStartsTheServiceReadOverAndKeepsTheChats) {
    // The numbers do not fit a signed 64-bit integer: 9.3e18 is just above its largest value,
    // about 9.22e18. Text and null are wrong types. All five read as 0.
    for (const char* cursor : {"1e300", "-1e300", "9.3e18", "\"41\"", "null"}) {
        writeStore(QByteArray(R"({"version":2,"me":7,"cursor":)") + cursor +
                   R"(,"conversations":[{"key":"u5","name":"","userId":5,"lines":[{"id":"r1","text":"kept",)"
                   R"("at":"2024-01-01T00:01:00.000Z","fromMe":false,"serverId":1}]}]})");
        DebugLineCapture lines;
        auto chat = restoredEngine();
        EXPECT_EQ(chat->sync().cursor(), 0) << cursor;
        ASSERT_TRUE(chat->conversation("u5")) << cursor;
        EXPECT_EQ(chat->conversation("u5")->lines().size(), 1) << cursor;
        // No log line means that the store counted as readable. A bad cursor must not take the
        // path of a broken file, which would give up the chats.
        EXPECT_FALSE(lines.contains("chat kept: ")) << cursor;
    }
}

// The chats kept only on this device live in the store alone: a head field of the wrong type
// counts as missing, and every chat, line and other field still loads and is written back.
TEST_F(ChatStoreTest, ADamagedHeadFieldLosesOnlyThatField) {
    // The local chats below use negative server ids and the friend's chat a positive one, so both
    // kinds of line pass through each kind of damage.
    const auto lineAt = [](const char* id, int serverId) {
        return QByteArray(R"({"id":")") + id + R"(","text":"text of )" + id +
               R"(","at":"2024-01-01T00:01:00.000Z","fromMe":true,"serverId":)" + QByteArray::number(serverId) + "}";
    };
    const QByteArray chats = R"("conversations":[{"key":"here","name":"","lines":[)" + lineAt("l1", -1) + "," +
                             lineAt("l2", -2) + R"(]},{"key":"circle:3","name":"","lines":[)" + lineAt("l3", -3) +
                             R"(]},{"key":"u5","name":"","userId":5,"lines":[)" + lineAt("s1", 1) + "]}]";
    // A thread in the older form, next to chats in the newer one. It should load as the friend
    // chat u6, which is how the test sees whether `threads` was taken.
    const QByteArray thread = R"({"peer":6,"lines":[{"id":4,"fromUserId":6,"body":"old"}]})";
    const std::map<QByteArray, QByteArray> good{{"cursor", "41"},
                                                {"pinnedBy", R"({"12":7})"},
                                                {"edited", "[5]"},
                                                {"removedHere", R"(["u5:9"])"},
                                                {"viewedOnce", R"(["v1"])"},
                                                {"threads", "[" + thread + "]"}};
    struct Case {
        QByteArray field;
        QByteArray damaged;
    };
    // The last case damages one thread inside a sound list instead of the whole field: the thread
    // of peer 8 has an object where its lines belong, and the thread of peer 6 follows it.
    for (const Case& c : {Case{"edited", "5"}, Case{"removedHere", "5"}, Case{"viewedOnce", "5"}, Case{"threads", "5"},
                          Case{"pinnedBy", "[12,7]"}, Case{"cursor", R"("41")"},
                          Case{"threads", R"([{"peer":8,"lines":{"id":1}},)" + thread + "]"}}) {
        SCOPED_TRACE(c.damaged.constData());
        QByteArray text = R"({"version":2,"me":7,)";
        // One field is swapped for its damaged value and the rest stay good, so the loss of any
        // other field shows up as a failure below.
        for (const auto& [field, value] : good) text += "\"" + field + "\":" + (field == c.field ? c.damaged : value) + ",";
        writeStore(text + chats + "}");
        const auto taken = [&](const char* field) { return c.field != field; };

        auto chat = restoredEngine();
        for (const auto& [key, count] : {std::pair{"here", 2}, {"circle:3", 1}, {"u5", 1}}) {
            ASSERT_TRUE(chat->conversation(key)) << key;
            EXPECT_EQ(chat->conversation(key)->lines().size(), count) << key;
        }
        // The chat u6 is missing in one case, where `threads` itself is the number 5. With
        // `edited` set to 5 the right side is true, and with the damaged thread list the left side
        // is.
        EXPECT_EQ(bool(chat->conversation("u6")), c.damaged != "5" || taken("threads"));
        // The thread of peer 8 is dropped whole and does not leave an empty chat behind.
        EXPECT_FALSE(chat->conversation("u8"));
        EXPECT_EQ(chat->sync().cursor(), taken("cursor") ? 41 : 0);
        EXPECT_EQ(chat->marks().pinnedBy(12), taken("pinnedBy") ? 7 : 0);
        EXPECT_EQ(chat->marks().isEdited(5), taken("edited"));

        waitForTask(chat->store().keepNow());
        const Json written = json::parse(storeText()).value_or(Json());
        // A damaged list is written back as an empty one, not left out and not copied, so the next
        // read finds the right type again.
        EXPECT_EQ(written.value("removedHere", Json()), taken("removedHere") ? Json::array({"u5:9"}) : Json::array());
        EXPECT_EQ(written.value("viewedOnce", Json()), taken("viewedOnce") ? Json::array({"v1"}) : Json::array());
        EXPECT_EQ(written.value("edited", Json()), taken("edited") ? Json::array({5}) : Json::array());
        // Reads the file just written, since a field could load well and still be lost by the
        // save.
        auto again = restoredEngine();
        for (const char* key : {"here", "circle:3", "u5"}) {
            ASSERT_TRUE(again->conversation(key)) << key;
            EXPECT_EQ(again->conversation(key)->lines().toVector(), chat->conversation(key)->lines().toVector()) << key;
        }
        EXPECT_EQ(again->marks().pinnedBy(12), taken("pinnedBy") ? 7 : 0);
    }
}

// A store that does not read at all is kept beside the store before the next write replaces
// it; one copy, the last one.
TEST_F(ChatStoreTest, AnUnreadableStoreIsCopiedAsideBeforeItIsReplaced) {
    const QString copy = folder.filePath(QStringLiteral("velto_chat.unreadable.json"));
    // Two broken texts in turn, so that the second round finds a copy already there and must
    // replace it.
    for (const QByteArray& text : {QByteArray("not json {\"key\":\"here\""), QByteArray("[\"second\"")}) {
        writeStore(text);
        DebugLineCapture lines;
        auto chat = restoredEngine();
        // The new chat gives the engine something to save; the copy has to be made before that
        // save overwrites the broken text.
        chat->conversationWith(6);
        waitForTask(chat->store().keepNow());
        EXPECT_TRUE(storeText().startsWith(R"({"version":2,"me":7,)"));
        QFile kept(copy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The copy holds the exact bytes of the broken store, nothing repaired or cut.
        EXPECT_EQ(kept.readAll(), text);
        EXPECT_TRUE(lines.contains(copy)) << lines.lines().join('\n').toStdString();
        // Listing by prefix also shows that no temporary file and no numbered second copy stays in
        // the folder.
        EXPECT_EQ(folder.entryList({QStringLiteral("velto_chat*")}, QDir::Files),
                  QStringList({QStringLiteral("velto_chat.json"), QStringLiteral("velto_chat.unreadable.json")}));
    }
}

// The store and the copy of an unreadable one hold the member's chats: only they may read them,
// also where the file was open to all before.
TEST_F(ChatStoreTest, TheStoreAndItsCopyAreOpenToTheMemberOnly) {
    // Qt reports the current user's rights in flags of their own, next to those of owner, group
    // and others. The mask drops them so that the comparison with `ownerOnly` is exact.
    constexpr auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::WriteOther | QFileDevice::ExeOther;
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto modeOf = [&](const QString& name) { return QFileInfo(folder.filePath(name)).permissions() & everyone; };
    writeStore("not json");
    // In Qt's hexadecimal flags, 0x6644 is read and write for owner and current user, and read for
    // group and others. The file starts open, so the checks show that a save narrows existing
    // rights and not just those of a new file.
    ASSERT_TRUE(QFile::setPermissions(storePath(), QFileDevice::Permissions(0x6644)));
    auto chat = restoredEngine();
    chat->conversationWith(6);
    waitForTask(chat->store().keepNow());
    EXPECT_EQ(modeOf("velto_chat.json"), ownerOnly);
    EXPECT_EQ(modeOf("velto_chat.unreadable.json"), ownerOnly);

    // A write straight to the file, when its temporary file cannot be made, closes it too.
    ASSERT_TRUE(QFile::setPermissions(storePath(), QFileDevice::Permissions(0x6644)));
    // A folder in the place of the temporary file makes it impossible to create, which forces the
    // save onto the direct write.
    ASSERT_TRUE(QDir().mkdir(storePath() + ".tmp"));
    chat->conversationWith(7);
    waitForTask(chat->store().keepNow());
    EXPECT_TRUE(storeText().contains(R"("key":"u7")"));
    EXPECT_EQ(modeOf("velto_chat.json"), ownerOnly);
}

TEST_F(ChatStoreTest, OlderFormGivesOneFriendChatPerThread) {
    // The older form has no version and lists its threads before `me`. Which lines are one's own
    // depends on `me`, so the reader cannot decide it in the order of the text.
    writeStore(R"({"threads":[{"peer":5,"unread":2,"lines":[)"
               R"({"id":1,"fromUserId":5,"sentAt":"2024-01-01T00:00:01","body":"a"},)"
               R"({"id":2,"fromUserId":7,"sentAt":"2024-01-01T00:00:02","body":"b"},)"
               R"({"id":3,"fromUserId":5,"sentAt":"2024-01-01T00:00:03","body":"c"},)"
               R"({"id":4,"fromUserId":5,"sentAt":"2024-01-01T00:00:04"}]}],"me":7})");
    auto chat = restoredEngine();
    const Conversation* friendChat = chat->conversation("u5");
    ASSERT_TRUE(friendChat);
    ASSERT_EQ(friendChat->lines().size(), 4);
    EXPECT_EQ(friendChat->lines()[0].id, "r1");
    EXPECT_EQ(friendChat->lines()[0].readAt, at(1));
    EXPECT_EQ(friendChat->lines()[1].id, "s2");
    EXPECT_TRUE(friendChat->lines()[1].fromMe);
    EXPECT_TRUE(friendChat->lines()[1].readAt);
    EXPECT_FALSE(friendChat->lines()[2].readAt);
    EXPECT_FALSE(friendChat->lines()[3].readAt);
    // A line without a body is kept with empty text. Dropping it would also put the unread count
    // out of step.
    EXPECT_EQ(friendChat->lines()[3].text, "");
    EXPECT_EQ(friendChat->unseen(), 2);
}

TEST_F(ChatStoreTest, BurstOfChangesIsWrittenOnce1500msAfterItsFirstChange) {
    auto chat = makeEngine();
    chat->conversationWith(5);
    // Starts the delay. Moving on by 1000 ms, adding r2 and moving on by 499 ms gives 1499 ms with
    // no file; the last millisecond brings the write. Had r2 restarted the delay, the file would
    // come at 2500 ms.
    putLines(*chat, "u5", {lineOf("r1", 1, 1)});
    time.advance(std::chrono::milliseconds(1000));
    chat->addLine("u5", lineOf("r2", 2, 2));
    time.advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(QFile::exists(storePath()));
    time.advance(std::chrono::milliseconds(1));
    // The write runs off the event loop; its end comes back as an event.
    ASSERT_TRUE(test::waitUntil([&] { return !chat->store().pending(); }));
    ASSERT_TRUE(QFile::exists(storePath()));
    const QByteArray first = storeText();
    EXPECT_TRUE(first.contains("\"r2\""));
    // With the file removed, a second write within the next five seconds would show as a new file.
    // Both changes went into the first one.
    QFile::remove(storePath());
    time.advance(std::chrono::seconds(5));
    EXPECT_FALSE(chat->store().pending());
    EXPECT_FALSE(QFile::exists(storePath()));
}

TEST_F(ChatStoreTest, HidingTheAppWritesAPendingChangeAtOnceAndSignOutDropsIt) {
    auto chat = makeEngine();
    chat->conversationWith(5);
    putLines(*chat, "u5", {lineOf("r1", 1, 1)});
    // The virtual clock is not moved here, so the file can only come from the lifecycle change and
    // not from the delay running out.
    chat->didChangeAppLifecycleState(AppLifecycleState::hidden);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(storePath()); }));

    putLines(*chat, "u5", {lineOf("r2", 1, 2)});
    // Clearing has to drop the waiting write as well as the file. A write left pending would put
    // the signed-out member's chats back on disk once the clock moves past its delay.
    waitForTask(chat->clear());
    time.advance(std::chrono::seconds(5));
    EXPECT_FALSE(chat->store().pending());
    EXPECT_FALSE(QFile::exists(storePath()));
    EXPECT_FALSE(chat->conversation("u5"));
}

TEST_F(ChatStoreTest, TextsWithBracketsQuotesAndEscapesReadBackWhole) {
    auto chat = makeEngine();
    chat->conversationWith(5);
    // Quotes inside texts, and backslashes before a text's closing quote (one, two, three).
    const QStringList texts{QStringLiteral("he said \"}],{[\" \\ \"conversations\":[ ok \U0001F600\n"),
                            QStringLiteral("ends in \\"), QStringLiteral("ends in \\\\"),
                            QStringLiteral("\\\\\\\"],\"x\":{")};
    std::vector<ChatLine> tricky;
    for (const QString& words : texts) {
        tricky.push_back(lineOf(QStringLiteral("r%1").arg(tricky.size() + 1), int(tricky.size()) + 1, qint64(tricky.size()) + 1));
        tricky.back().text = words;
    }
    putLines(*chat, "u5", tricky);
    // A second chat after the tricky one shows that the end of u5 was found at the right bracket.
    // A bracket or quote inside a text taken for structure would lose or damage u6.
    chat->conversationWith(6);
    putLines(*chat, "u6", {lineOf("r9", 9, 9)});
    waitForTask(chat->store().keepNow());
    const QByteArray text = storeText();
    auto again = restoredEngine();
    ASSERT_TRUE(again->conversation("u5") && again->conversation("u6"));
    // Whole lines are compared, so the escapes must come back exactly and not merely parse.
    EXPECT_EQ(again->conversation("u5")->lines().toVector(), tricky);
    EXPECT_EQ(again->conversation("u6")->lines().size(), 1);

    DebugLineCapture lines;
    // Cuts off the closing brackets of the last chat, the list and the store. The text of u5 is
    // still complete, yet a store that breaks off is refused as a whole and logged.
    writeStore(text.left(text.size() - 3));
    auto broken = restoredEngine();
    EXPECT_FALSE(broken->conversation("u5"));
    EXPECT_TRUE(lines.contains("chat kept: "));
}

// A read leaves the far ends of very long stored texts in the file. Wherever the cut falls (in a
// character, in an escape, in a run of backslashes), the rest reads as the whole text reads.
TEST(ChatStoreGaps, ATextReadWithoutItsGapsReadsAsTheWholeText) {
    // Both the gap finder and the parser get this limit, far below the length of the texts, so the
    // cut itself is what differs between the two readings.
    constexpr size_t longest = 10;
    const auto times = [](const std::string& piece, int count) {
        std::string made;
        for (int i = 0; i < count; ++i) made += piece;
        return made;
    };
    struct Case {
        const char* name;
        std::string stored;  // the long string's JSON text, quotes and escapes included
        // Being longer than `longest` is not enough for a gap: the last case, 1000 characters
        // against a limit of 10, is still read whole.
        bool gap = true;
    };
    // The cases with an extra leading `a` move each following character or escape by one byte, so
    // a cut that happens to fall between two of them in one case falls inside one in the other.
    const Case cases[] = {
        {"plain", "\"" + std::string(200'000, 'a') + "\""},
        {"two-byte characters", "\"" + times("\xc3\xa9", 100'000) + "\""},
        {"four-byte characters after an odd byte", "\"a" + times("\xf0\x9f\x98\x80", 50'000) + "\""},
        {"escaped line breaks", "\"" + times("\\n", 100'000) + "\""},
        {"escaped code points", "\"" + times("\\u00e9", 40'000) + "\""},
        {"escaped backslashes", "\"" + times("\\\\", 100'000) + "\""},
        {"escaped quotes", "\"" + times("\\\"", 100'000) + "\""},
        {"an odd byte before escaped backslashes", "\"a" + times("\\\\", 100'000) + "\""},
        {"escapes at the start, then plain", "\"" + times("\\u0041", 20) + std::string(200'000, 'a') + "\""},
        {"an escaped surrogate, which the one pass leaves to the full parser",
         "\"\\ud83d\\ude00" + std::string(200'000, 'a') + "\""},
        {"too short to leave anything out", "\"" + std::string(1000, 'a') + "\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fields on both sides of the long text show that reading picks up again behind its
        // closing quote. Without that, `after` would be lost or read as part of the name.
        const QByteArray whole = QByteArray::fromStdString(R"({"key":"u5","name":)" + c.stored + R"(,"after":[1,"x"]})");
        const std::vector<ChatStore::Gap> gaps = ChatStore::gapsOf(whole, longest);
        EXPECT_EQ(gaps.empty(), !c.gap);
        QByteArray without;
        qsizetype at = 0;
        // Gaps are given in rising order and as half-open ranges: the bytes from `from` up to but
        // not including `to` are left out, and copying goes on at `to`.
        for (const ChatStore::Gap& gap : gaps) {
            without += whole.mid(at, gap.from - at);
            at = gap.to;
        }
        without += whole.mid(at);
        EXPECT_EQ(chatjson::parseTextInOnePass(without, longest), chatjson::parseTextInOnePass(whole, longest));
    }
    // Two long texts in one value each leave a gap of their own.
    const std::string text = "\"" + std::string(100'000, 'b') + "\"";
    // After the first gap the finder has to carry on with the rest of the value. Each text keeps
    // its own start and end around its own gap.
    EXPECT_EQ(ChatStore::gapsOf(QByteArray::fromStdString("[" + text + "," + text + "]"), longest).size(), 2u);
}

// A line's text is kept only as far as its bound can reach, and reads as the whole text cut to
// that bound, whatever characters and escapes lie at the cut.
TEST_F(ChatStoreTest, AStoredLineOfMegabytesIsReadOnlyAsFarAsItsBoundReaches) {
    const auto times = [](const QString& piece, qsizetype size) {
        QString made;
        while (made.size() < size) made += piece;
        return made;
    };
    constexpr qsizetype MB = 1024 * 1024;
    // With 3999 letters in front, the `e` is the 4000th character and its 40 combining accents run
    // past the bound, so the cut falls within what a reader sees as one character.
    const QString before4000(3999, u'a');
    const QStringList texts{
        times(QStringLiteral("words of a hostile line "), 2 * MB),
        times(QStringLiteral("\u00e9t\u00e9 "), 2 * MB),
        times(QStringLiteral("\U0001F600"), 2 * MB),
        before4000 + QStringLiteral("e") + QString(40, QChar(0x0301)) + times(QStringLiteral("b"), 2 * MB),
        times(QStringLiteral("a \"quote\" and \\ and\n"), 2 * MB),
        times(QStringLiteral("\x01\x1f"), 2 * MB),
    };
    for (const QString& text : texts) {
        // Percent-encoded because some of the texts begin with control characters, which would
        // garble the output of a failed test.
        SCOPED_TRACE(text.left(30).toUtf8().toPercentEncoding().toStdString());
        ChatLine huge = lineOf("r1", 1, 1);
        huge.text = text;
        ConversationFields fields;
        fields.key = "u5";
        fields.userId = 5;
        fields.lines = ChatLines({huge, lineOf("r2", 2, 2)});
        // Encoding limits the number of lines and not the length of a text, so the two megabytes
        // reach the file and the bound has to work while reading.
        const QByteArray chatText = ChatStore::encode(Conversation(fields));
        const std::vector<ChatStore::Gap> gaps = ChatStore::gapsOf(chatText, size_t(received_bounds::bytesLimit) + 1);
        // One gap, for the long text. The other strings of the chat are short and must stay
        // complete.
        ASSERT_EQ(gaps.size(), 1u);
        // Far short of the megabyte other long strings keep, even where each character is escaped.
        EXPECT_LT(gaps[0].from, received_bounds::bytesLimit / 2);
        writeStore(QByteArray(R"({"version":2,"me":7,"conversations":[)") + chatText + "]}");
        // Reads the file directly, with no engine or account involved, so the result is what the
        // reader itself makes of the text.
        const std::optional<ChatStore::Read> read = ChatStore::readFile(storePath());
        ASSERT_TRUE(read);
        const Conversation* chat = read->conversations.find("u5");
        ASSERT_TRUE(chat);
        ASSERT_EQ(chat->lines().size(), 2);
        // The expected value comes from bounding the complete text, so leaving out the middle must
        // not move the cut by even one character.
        EXPECT_EQ(chat->lines()[0].text, received_bounds::bounded(text, received_bounds::textLimit));
        // The line behind the gap is compared whole, which fails if reading resumes at the wrong
        // byte.
        EXPECT_EQ(chat->lines()[1], lineOf("r2", 2, 2));
    }
}

// A store as the app wrote it before its conversations were written in pieces: every line and
// mark loads, and the next save keeps the form, with the untouched chat's text as it was.
TEST_F(ChatStoreTest, StoreWrittenBeforeLoadsWithEveryLineAndMark) {
    const QByteArray before =
        R"({"version":2,"me":7,"cursor":0,"dedupes":false,"pinnedBy":{},"edited":[],"removedHere":[],"viewedOnce":[],)"
        R"("conversations":[{"key":"u5","name":"","userId":5,"lines":[{"id":"s1","text":"text of s1",)"
        R"("at":"2024-01-01T00:01:00.000Z","fromMe":true,"serverId":1,"readAt":"2024-01-01T00:01:30.000Z",)"
        R"("deliveredAt":"2024-01-01T00:01:02.000Z","reactions":[{"userId":5,"emoji":"👍","times":2}]},)"
        R"({"id":"r2","text":"text of r2","at":"2024-01-01T00:02:00.000Z","fromMe":false,"serverId":2,)"
        R"("replyTo":{"fromMe":true,"text":"text of s1","serverId":1,"lineId":"s1"},"readAt":"2024-01-01T00:02:05.000Z"},)"
        R"({"id":"r3","text":"text of r3","at":"2024-01-01T00:03:00.000Z","fromMe":false,"serverId":3,)"
        R"("attachment":{"kind":"image","name":"photo.jpg","mime":"","bytes":0}},)"
        R"({"id":"s4","text":"text of s4","at":"2024-01-01T00:03:30.000Z","fromMe":true,"status":"failed",)"
        R"("heldDetail":"Not sent","clientId":"c4"}]},)"
        R"({"key":"u6","name":"","userId":6,"lines":[{"id":"r4","text":"text of r4","at":"2024-01-01T00:04:00.000Z",)"
        R"("fromMe":false,"serverId":4}]}]})";
    // The expected lines are built from offsets in seconds: 60 stands for 00:01:00, so delivery
    // two seconds later is 00:01:02 and reading thirty seconds later is 00:01:30, as in the stored
    // text.
    ChatLine mine = lineOf("s1", 60, 1, true);
    mine.deliveredAt = mine.at.plusSeconds(2);
    mine.readAt = mine.at.plusSeconds(30);
    mine.reactions = {{5, QStringLiteral("👍"), 2}};
    ChatLine theirs = lineOf("r2", 120, 2);
    theirs.readAt = theirs.at.plusSeconds(5);
    // The reply is made from the line it quotes, so its stored text, server id and line id must
    // match those of s1.
    theirs.replyTo = ChatReply::of(mine);
    ChatAttachment picture;
    picture.kind = QStringLiteral("image");
    picture.name = QStringLiteral("photo.jpg");
    ChatLine unseen = lineOf("r3", 180, 3);
    unseen.attachment = picture;
    // The failed line has no server id in the file, which reads as 0. It is told apart by its own
    // id and its client id.
    ChatLine failed = lineOf("s4", 210, 0, true);
    failed.status = ChatStatus::failed;
    failed.editExtras().heldDetail = QStringLiteral("Not sent");
    failed.editExtras().clientId = QStringLiteral("c4");

    writeStore(before);
    auto chat = restoredEngine();
    ASSERT_TRUE(chat->conversation("u5") && chat->conversation("u6"));
    const std::vector<ChatLine> expected{mine, theirs, unseen, failed};
    EXPECT_EQ(chat->conversation("u5")->lines().toVector(), expected);
    // Of the two received lines r2 has a read time and r3 has none. Own lines do not count, not
    // even the failed one.
    EXPECT_EQ(chat->conversation("u5")->unseen(), 1);
    EXPECT_EQ(chat->conversation("u6")->lines().toVector(), std::vector<ChatLine>{lineOf("r4", 240, 4)});

    chat->addLine("u6", lineOf("r5", 300, 5));
    waitForTask(chat->store().keepNow());
    const QByteArray after = storeText();
    // The comparison runs up to and including the comma before u6, so the head and the chat u5
    // must match byte for byte. From there on the text may differ, as u6 gained a line.
    const qsizetype u6 = before.indexOf(R"(,{"key":"u6")");
    EXPECT_TRUE(after.startsWith(before.left(u6 + 1))) << after.constData();
    const std::optional<Json> parsed = json::parse(after);
    ASSERT_TRUE(parsed);
    // Parsing and dumping again must give the same bytes: the pieces were joined without stray
    // spaces or commas and with the fields in their usual order.
    EXPECT_EQ(after, json::dump(*parsed));
    EXPECT_EQ((*parsed)["conversations"][1]["lines"].size(), 2u);
}

// A save after one change encodes that conversation only: the others are written with the text
// they were read from, here spaced and ordered as this app would not encode them.
TEST_F(ChatStoreTest, ASaveAfterOneChangeWritesTheOtherChatsAsTheyWereRead) {
    const QByteArray u5 =
        R"({"key": "u5", "userId": 5, "name": "", "lines": [{"id": "r1", "text": "text of r1", "fromMe": false,)"
        R"( "at": "2024-01-01T00:01:00.000Z", "serverId": 1}]})";
    writeStore(R"({"version":2,"me":7,"cursor":0,"conversations":[)" + u5 +
               R"(,{"key":"u6","name":"","userId":6,"lines":[{"id":"r4","text":"text of r4",)"
               R"("at":"2024-01-01T00:04:00.000Z","fromMe":false,"serverId":4}]}]})");
    auto chat = restoredEngine();
    ASSERT_TRUE(chat->conversation("u5") && chat->conversation("u6"));

    chat->addLine("u6", lineOf("r5", 300, 5));
    waitForTask(chat->store().keepNow());
    // A search for the exact bytes is needed here, as a freshly encoded u5 would read the same and
    // differ just in spacing and field order.
    EXPECT_TRUE(storeText().contains(u5)) << storeText().constData();
    // The copied piece also has to sit rightly between its neighbours, which a second read of the
    // file shows.
    auto again = restoredEngine();
    ASSERT_TRUE(again->conversation("u5") && again->conversation("u6"));
    EXPECT_EQ(again->conversation("u5")->lines().toVector(), chat->conversation("u5")->lines().toVector());
    EXPECT_EQ(again->conversation("u6")->lines().size(), 2);
}

// The unchanged chats are copied from the file the save replaces. When that file no longer holds
// what was read from it (another write put other texts at the same places, or it is gone), the
// save writes each chat as the engine holds it.
TEST_F(ChatStoreTest, ASaveAfterTheFileChangedBehindTheEngineWritesEveryChatWhole) {
    const QByteArray head = R"({"version":2,"me":7,"cursor":0,"conversations":[)";
    const auto chatOf = [](const char* key, const char* text) {
        return QByteArray(R"({"key":")") + key + R"(","name":"","lines":[{"id":"r1","text":")" + text +
               R"(","at":"2024-01-01T00:01:00.000Z","fromMe":false,"serverId":1}]})";
    };
    // "other" and "first" have the same length, so in the first case each chat lies at the same
    // place and the file has the same size. Comparing sizes or positions would miss the change;
    // the text itself has to be checked. The second case is a store too short to copy from.
    for (const QByteArray& behind : {head + chatOf("u5", "other") + "," + chatOf("u6", "other") + "]}", QByteArray("{}"),
                                     QByteArray()}) {
        writeStore(head + chatOf("u5", "first") + "," + chatOf("u6", "first") + "]}");
        auto chat = restoredEngine();
        ASSERT_TRUE(chat->conversation("u5") && chat->conversation("u6"));
        // A null array stands for the missing file. `isNull` is used because it tells that apart
        // from text that is merely empty.
        if (behind.isNull()) QFile::remove(chat->store().path());
        else writeStore(behind);

        chat->addLine("u6", lineOf("r5", 300, 5));
        waitForTask(chat->store().keepNow());
        auto again = restoredEngine();
        ASSERT_TRUE(again->conversation("u5") && again->conversation("u6")) << behind.constData();
        EXPECT_EQ(again->conversation("u5")->lines().toVector(), chat->conversation("u5")->lines().toVector());
        // The engine's own text wins over what was put in the file. A copy by position alone would
        // have brought back "other" for u5, which the engine never changed.
        EXPECT_EQ(again->conversation("u5")->lines()[0].text, "first");
        EXPECT_EQ(again->conversation("u6")->lines().size(), 2);
    }
}

// Chats made while the store is still being read stay, the stored ones join them in the file's
// order, and the saves after it copy what they did not change from the right places.
TEST_F(ChatStoreTest, ChatsMadeDuringTheReadStayAndLaterSavesKeepEveryStoredChat) {
    const auto chatOf = [](const char* key, const char* text) {
        return QByteArray(R"({"key":")") + key + R"(","name":"","lines":[{"id":"r1","text":")" + text +
               R"(","at":"2024-01-01T00:01:00.000Z","fromMe":false,"serverId":1}]})";
    };
    writeStore(R"({"version":2,"me":7,"cursor":0,"conversations":[)" + chatOf("u5", "five") + "," + chatOf("u6", "six") + "]}");
    account->deviceToken.clear();
    auto chat = makeEngine();
    // A QCoro task starts running when it is called and returns at its first wait, so the read is
    // under way here. The chat made next falls into that time, before the task is awaited.
    QCoro::Task<> starting = chat->start();
    chat->conversationWith(9);
    waitForTask(std::move(starting));

    chat->addLine("u6", lineOf("r2", 300, 2));
    waitForTask(chat->store().keepNow());
    const QByteArray saved = storeText();
    const qsizetype u9 = saved.indexOf(R"("key":"u9")"), u5 = saved.indexOf(R"("key":"u5")"), u6 = saved.indexOf(R"("key":"u6")");
    // The chat made during the read comes first and the stored ones follow in the file's order, so
    // both stored chats lie at new places in this file.
    EXPECT_TRUE(u9 >= 0 && u9 < u5 && u5 < u6) << saved.constData();
    // This second save copies u5 and u6 from the file just written, where u9 stands in front and
    // u6 has grown. Places remembered from the first read would now point into the wrong text.
    chat->addLine("u9", lineOf("r3", 360, 3));
    waitForTask(chat->store().keepNow());
    auto again = restoredEngine();
    // The expected texts cover one chat changed by the second save, one never changed and one
    // changed by the first.
    const std::pair<const char*, QStringList> expected[] = {
        {"u9", {"text of r3"}}, {"u5", {"five"}}, {"u6", {"six", "text of r2"}}};
    for (const auto& [key, texts] : expected) {
        ASSERT_TRUE(again->conversation(key)) << key;
        QStringList read;
        for (const ChatLine& line : again->conversation(key)->lines()) read.append(line.text);
        EXPECT_EQ(read, texts) << key;
    }
}

// A worker held off its core in the middle of an item does not hold up the others' results: a
// free thread runs that item again, and the first result of each item is the one given.
TEST(ChatStoreWorkers, AnItemHeldUpOnOneThreadIsRunAgainByAnother) {
    // Held by a shared pointer that each copy of the task owns. The held worker may still be using
    // the lock after the results are in and the test has moved on, so the gate must outlive the
    // test's own variables.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool heldOne = false;
        bool open = false;
        std::atomic<int> runs = 0;
    };
    auto gate = std::make_shared<Gate>();
    const auto caller = std::this_thread::get_id();
    std::vector<int> squares = store_workers::sideBySide<int>(40, [gate, caller](size_t i) {
        // Counted before the lock is taken, so a run counts as soon as it begins, including the
        // one that is then held.
        ++gate->runs;
        std::unique_lock held(gate->lock);
        // Without this wait the calling thread could finish all 40 items before a worker took one,
        // and nothing would be held up. It also means that the test needs at least one worker
        // thread to get past this point.
        if (std::this_thread::get_id() == caller) {
            // The calling thread starts once a worker is held.
            gate->changed.wait(held, [&] { return gate->heldOne; });
        } else if (!gate->heldOne) {
            // The first item a worker takes waits until the results are in.
            gate->heldOne = true;
            gate->changed.notify_all();
            gate->changed.wait(held, [&] { return gate->open; });
            // The held run ends after its item was already done by another thread. A -1 among the
            // results would show that a late result replaced the first one.
            return -1;
        }
        return int(i * i);
    });
    {
        // Reached while the worker is still held, which proves that the call did not wait for it.
        // The flag is set under the lock so that the worker cannot miss the change between its
        // check and its sleep.
        const std::lock_guard held(gate->lock);
        gate->open = true;
    }
    gate->changed.notify_all();
    ASSERT_EQ(squares.size(), 40u);
    for (size_t i = 0; i < squares.size(); ++i) EXPECT_EQ(squares[i], int(i * i)) << i;
    // 40 items and at least one repeat make 41. More are possible, since other items that are
    // still running may be repeated too.
    EXPECT_GE(gate->runs.load(), 41);

    // An exception thrown by an item is thrown to the caller.
    EXPECT_THROW(store_workers::sideBySide<int>(8, [](size_t i) -> int {
                     // One item of eight fails, on whichever thread takes it. The exception must
                     // arrive with its type kept and not end the program from inside a worker.
                     if (i == 5) throw std::runtime_error("broken");
                     return 0;
                 }),
                 std::runtime_error);
}
