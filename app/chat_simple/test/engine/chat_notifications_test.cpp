/*
 * Drives the notification rules through the fixture's `notifications` object and checks them from
 * outside. Mutes, sounds and voicemail chats are written with the setters and read back through
 * the getters or straight from the stored lists in `prefs`. Notices have no return value to check,
 * so the display tests capture debug lines and count those that the notice layer printed. The
 * wording, notice id and payload tests call static functions with plain values and need no stored
 * state.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

using namespace velto;
using namespace velto::testing;

namespace {

class ChatNotificationsTest : public ChatEngineTest {
protected:
    // How many notices reached the notice layer (which only logs on this platform).
    static int shown(const DebugLineCapture& lines) {
        // Matches on the prefix, so other debug output in the same capture, such as the `chat
        // push: ` line of an unreadable push, does not raise the count.
        return int(std::count_if(lines.lines().begin(), lines.lines().end(),
                                 [](const QString& line) { return line.startsWith("notification: "); }));
    }

    // The message travels as JSON text inside the push, not as a nested object, so a case can also
    // pass text that does not parse. User 7 is the receiving account: a line from 7 counts as
    // one's own.
    static Json push(const char* message, const char* userId = "7") {
        Json data = {{"type", "sync"}, {"userId", userId}};
        data["message"] = message;
        return data;
    }
};

}  // namespace

TEST_F(ChatNotificationsTest, MuteEndsAndTheirStoredForm) {
    // The clock stands still until it is advanced, so the end given to `setMuted` and the one
    // computed for the comparison are the same millisecond.
    VirtualTime time;
    notifications.setMuted("u5", true, Clock::nowUtc().plusSeconds(60));
    notifications.setMuted("u6", true, std::nullopt);
    // An end is stored as `key|milliseconds`. A mute without an end, like that of u6, adds nothing
    // to this list and is known from the muted list alone.
    EXPECT_EQ(prefs.getTextList(ChatNotifications::muteEndsKey),
              QStringList({"u5|" + QString::number(Clock::nowUtc().plusSeconds(60).millis())}));
    EXPECT_EQ(notifications.mutedChats(), QSet<QString>({"u5", "u6"}));
    // Advancing by exactly the 60 seconds shows that the end is exclusive: at that very instant
    // the chat is no longer muted.
    time.advance(std::chrono::seconds(60));
    EXPECT_EQ(notifications.mutedChats(), QSet<QString>({"u6"}));
    EXPECT_TRUE(prefs.getTextList(ChatNotifications::mutedKey)->contains("u5"));  // kept until unmuted

    // Four entries are malformed in different ways: no separator, an end that is no number, an
    // empty end, and one separator too many. Each is skipped by itself, so u4 still reads.
    prefs.setTextList(ChatNotifications::muteEndsKey, {"u7", "u8|soon", "u9|", "u6|12|3", "u4|1000"});
    EXPECT_EQ(notifications.muteEnds().keys(), QStringList({"u4"}));
    notifications.setMuted("u6", false, std::nullopt);
    // The overwritten list holds no end for u5, while the muted list still names it, so an expired
    // mute turns back into one without an end.
    EXPECT_EQ(notifications.mutedChats(), QSet<QString>({"u5"}));  // its stored end is gone
}

TEST_F(ChatNotificationsTest, LineIsShownOnceUnlessMuted) {
    DebugLineCapture lines;
    // The repeat of line id 100 is dropped even though its words differ. A line without an id
    // cannot be recognised as a repeat, so it is shown, which makes two.
    waitForTask(notifications.showLine(5, 100, "hi"));
    waitForTask(notifications.showLine(5, 100, "hi again"));
    waitForTask(notifications.showLine(5, std::nullopt, "no id"));
    EXPECT_EQ(shown(lines), 2);
    notifications.setMuted("u5", true, std::nullopt);
    waitForTask(notifications.showLine(5, 101, "muted"));
    EXPECT_EQ(shown(lines), 2);
    // Ids land in 100000 to 999999: 100000 plus the user id modulo 900000, with a negative
    // remainder wrapped upwards. So 5 and 900005 both give 100005, and -1 gives 899999 + 100000 =
    // 999999.
    EXPECT_EQ(ChatNotifications::noticeIdOf(5), 100005);
    EXPECT_EQ(ChatNotifications::noticeIdOf(900005), 100005);
    EXPECT_EQ(ChatNotifications::noticeIdOf(-1), 999999);
}

TEST_F(ChatNotificationsTest, PushShowsOnlyFriendsUnreadPlainLines) {
    struct Case {
        const char* message;
        bool shows;
    };
    // Each case has an id of its own, because a line already shown is not shown again and a reused
    // id would make a silent case pass for the wrong reason.
    for (const Case& c : {Case{R"({"id":1,"fromUserId":5,"body":"hi"})", true},
                          Case{R"({"id":2,"fromUserId":7,"body":"own, other device"})", false},
                          Case{R"({"id":3,"fromUserId":5,"groupId":3,"body":"group"})", false},
                          Case{R"({"id":4,"fromUserId":5,"body":"BWREAD1 3"})", false},
                          Case{R"({"id":5,"fromUserId":5,"body":"BWFRQ1 9"})", true},
                          Case{R"({"id":6,"fromUserId":5,"body":"hi","notify":false})", false},
                          Case{R"({"id":7,"fromUserId":5,"body":"hi","readAt":"2024-01-01T00:00:00Z"})", false},
                          Case{R"({"id":8,"fromUserId":0,"body":"hi"})", false}}) {
        DebugLineCapture lines;
        waitForTask(notifications.showFromPush(push(c.message)));
        EXPECT_EQ(shown(lines), c.shows ? 1 : 0) << c.message;
    }
    DebugLineCapture lines;
    waitForTask(notifications.showFromPush(push("not json")));
    EXPECT_TRUE(lines.contains("chat push: "));
    EXPECT_EQ(shown(lines), 1);  // the notice without a readable message
    Json other = push(R"({"id":9,"fromUserId":5,"body":"hi"})");
    // The message itself would be shown, with a new id and a friend as sender, so the type alone
    // keeps it silent.
    other["type"] = "call";
    waitForTask(notifications.showFromPush(other));
    EXPECT_EQ(shown(lines), 1);
}

TEST_F(ChatNotificationsTest, WordsOfAPushedMessage) {
    // 300 characters is the longest body given whole. One more makes it 300 characters followed by
    // an ellipsis.
    const QString body300(300, QLatin1Char('x'));
    struct Case {
        Json message;
        QString words;
    };
    // The cases also fix the precedence: `hidden` wins over a body, and a marker is recognised
    // behind leading space. An attachment's kind comes from the first part of its type, found
    // under `mimeType` or `mime`; an attachment that is not an object falls back to the general
    // words.
    for (const Case& c : std::vector<Case>{
             {{{"hidden", true}, {"body", "secret"}}, "Sent a Guarantee read message"},
             {{{"body", " BWE2E1 abc"}}, "Sent a message"},
             {{{"body", "BWFRQ1 4"}}, "Sent you a friend request"},
             {{{"body", "https://x/JoinSession?id=1"}}, "Sharing session invite"},
             {{{"body", json::fromText(body300)}}, body300},
             {{{"body", json::fromText(body300 + "y")}}, body300 + QStringLiteral("…")},
             {{{"audio", Json::object()}}, "Sent a voice note"},
             {{{"location", Json::object()}}, "Shared a location"},
             {{{"attachment", "x"}}, "Sent a message"},
             {{{"attachment", {{"mimeType", "image/png"}}}}, "Sent a picture"},
             {{{"attachment", {{"mime", "video/mp4"}}}}, "Sent a video"},
             {{{"attachment", {{"mime", "application/pdf"}}}}, "Sent a file"}}) {
        EXPECT_EQ(ChatNotifications::wordsOf(c.message), c.words) << c.message.dump();
    }
}

TEST_F(ChatNotificationsTest, PayloadNamesAFriend) {
    // The number must be positive and follow the `chat:` prefix; anything else gives no friend
    // instead of an id of zero or less.
    EXPECT_EQ(ChatNotifications::peerOf("chat:42"), 42);
    for (const char* payload : {"chat:0", "chat:-3", "chat:x", "call:42", ""}) {
        EXPECT_FALSE(ChatNotifications::peerOf(payload)) << payload;
    }
}

TEST_F(ChatNotificationsTest, SoundsAndVoicemailChatsAreKept) {
    notifications.setSound("u5", QStringLiteral("none"));
    notifications.setSound("u6", QStringLiteral("phone:bell"));
    // Setting no sound removes the entry, so the map holds just the chats with a choice of their
    // own. The text "none" is such a choice and stays.
    notifications.setSound("u6", std::nullopt);
    EXPECT_EQ(notifications.sounds(), (QMap<QString, QString>{{"u5", "none"}}));
    // A stored sound that is not text is left out by itself and does not cost the other chats
    // theirs.
    prefs.setText(ChatNotifications::soundsKey, R"({"u5":"none","u6":3})");
    EXPECT_EQ(notifications.sounds().keys(), QStringList({"u5"}));
    notifications.setCallsToVoicemail("u5", true);
    notifications.setCallsToVoicemail("u6", true);
    notifications.setCallsToVoicemail("u5", false);
    EXPECT_EQ(notifications.callsToVoicemail(), QSet<QString>({"u6"}));
}
