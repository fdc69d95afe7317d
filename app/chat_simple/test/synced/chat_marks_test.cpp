// Pinned chats, the marks queue and the chat style against the local test service.
#include "chat_simple/src/synced/chat_marks.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_simple/test/server/server_test_support.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/hooks.h"

#include <QDir>
#include <QTemporaryDir>

namespace velto::test {
namespace {

class ChatMarksTest : public ServiceFixture {
protected:
    // The test's account and mutes, each change of a mute kept.
    struct Host final : MarksHost {
        explicit Host(ChatMarksTest& test) : test(test) {}
        // Account 0 stands for signed out. It is read at each call, so a test can sign in midway
        // by setting signedIn.
        MarksAccount account() override { return MarksAccount{test.signedIn ? test.me : 0, test.token}; }
        QMap<QString, std::optional<Timestamp>> mutedChats() override { return test.muted; }
        // Each call is recorded, even one that changes nothing, so an empty list of mutes proves
        // that the sync left the mutes alone.
        void setMuted(const QString& chat, bool on, std::optional<Timestamp> until) override {
            test.mutes.append(chat);
            if (on) test.muted.insert(chat, until);
            else test.muted.remove(chat);
        }
        ChatMarksTest& test;
    } host{*this};
    // The marks borrow the preferences, the client and the pins, so they are created last.
    void SetUp() override {
        ServiceFixture::SetUp();
        prefs = std::make_unique<Preferences>(QDir(folder.path()).filePath("preferences.json"));
        pins = std::make_unique<ChatPins>(*prefs);
        marks = std::make_unique<ChatMarks>(*prefs, *api, *pins, host);
    }
    void TearDown() override {
        // A logged call has status 0 until it is answered. Waiting here keeps a late answer from
        // arriving while the objects it needs are being destroyed.
        EXPECT_TRUE(waitUntil([&] { return service.requests().isEmpty() || service.requests().last().status != 0; }));
    }
    QStringList markPuts() const {
        QStringList paths;
        // The prefix "/api/chats/marks/" has 17 characters, so mid(17) leaves the chat key. Failed
        // calls are counted too.
        for (const LoggedRequest& call : service.requests())
            if (call.method == "PUT" && call.path.startsWith("/api/chats/marks/")) paths.append(call.path.mid(17));
        return paths;
    }
    // Replaces the answer to one GET only; the next one is again served from the service's own
    // store.
    void serviceMarks(Json list) { answerNext("GET", "/api/chats/marks", Json{{"marks", std::move(list)}}); }

    QTemporaryDir folder;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ChatPins> pins;
    std::unique_ptr<ChatMarks> marks;
    bool signedIn = false;
    QMap<QString, std::optional<Timestamp>> muted;
    QStringList mutes;
};

TEST_F(ChatMarksTest, TogglingPinsFirstAndUnpins) {
    runToEnd(pins->load());
    pins->toggle("u1");
    pins->toggle("u2");
    EXPECT_EQ(pins->pinned(), QStringList({"u2", "u1"}));
    // Off and on again puts the chat back at the front, as the most recent pin.
    pins->toggle("u2");
    pins->toggle("u2");
    EXPECT_EQ(pins->pinned(), QStringList({"u2", "u1"}));
    pins->toggle("u1");
    EXPECT_EQ(pins->pinned(), QStringList({"u2"}));
    EXPECT_EQ(prefs->getTextList("velto_chat.pinned_chats"), QStringList({"u2"}));
    // Signed out, the marks wait.
    EXPECT_EQ(marks->unsent(), QStringList({"pin|u1", "pin|u2"}));
}

TEST_F(ChatMarksTest, FirstSyncUploadsThePinsOldestFirstThenTakesTheServicesOrder) {
    runToEnd(pins->load());
    // The list runs from newest to oldest, so the upload goes through it backwards: u1, then u2,
    // with the mute of g3 after them.
    pins->replace({"u2", "u1"});
    muted.insert("g3", std::nullopt);
    // An entry without the "kind|chat" form must not block the queue; it is gone after the sync.
    prefs->setTextList("velto_chat.marks.unsent", {"broken"});
    signedIn = true;
    runToEnd(marks->sync());
    EXPECT_EQ(markPuts(), QStringList({"u1", "u2", "g3"}));
    EXPECT_TRUE(marks->unsent().isEmpty());
    // The key ends in the account id, so the first upload is remembered for each member
    // separately.
    EXPECT_EQ(prefs->getBool("velto_chat.marks.uploaded.11"), true);
    // The service numbered the pins in the order they came: u2 is the most recent.
    EXPECT_EQ(pins->pinned(), QStringList({"u2", "u1"}));
    // The service lists the mute of g3 just as it was sent, so there is nothing to apply.
    EXPECT_TRUE(mutes.isEmpty());

    // The pins are ordered by pinnedAt, highest first: 9, 7, 5 gives b, c, a. As the first upload
    // is done, the service's list now wins over the local one.
    serviceMarks({Json{{"chat", "a"}, {"pinnedAt", 5}}, Json{{"chat", "b"}, {"pinnedAt", 9}}, Json{{"chat", "c"}, {"pinnedAt", 7}}});
    service.clearRequests();
    runToEnd(marks->sync());
    EXPECT_TRUE(markPuts().isEmpty());
    EXPECT_EQ(pins->pinned(), QStringList({"b", "c", "a"}));
    EXPECT_EQ(mutes, QStringList({"g3"}));  // the service no longer mutes it
}

TEST_F(ChatMarksTest, MuteEndsWithinFiveSecondsAreLeftAlone) {
    signedIn = true;
    // Marks the first upload as done, so the sync compares with the service's list instead of
    // sending the local mutes first.
    prefs->setBool("velto_chat.marks.uploaded.11", true);
    const Timestamp noon = Timestamp::fromMillis(1714564800000);
    muted.insert("u7", noon);
    // An end 4000 ms away from the local one is ignored; the 5000 ms difference below is already
    // enough to be taken over.
    serviceMarks({Json{{"chat", "u7"}, {"muted", true}, {"mutedUntil", noon.millis() + 4000}}});
    runToEnd(marks->sync());
    EXPECT_TRUE(mutes.isEmpty());
    serviceMarks({Json{{"chat", "u7"}, {"muted", true}, {"mutedUntil", noon.millis() + 5000}}});
    runToEnd(marks->sync());
    EXPECT_EQ(muted.value("u7"), noon.plusSeconds(5));

    // No "marks" list changes nothing; an empty one unpins and unmutes everything.
    answerNext("GET", "/api/chats/marks", Json::object());
    runToEnd(marks->sync());
    EXPECT_TRUE(muted.contains("u7"));
    pins->replace({"u7"});
    serviceMarks(Json::array());
    runToEnd(marks->sync());
    EXPECT_FALSE(muted.contains("u7"));
    EXPECT_TRUE(pins->pinned().isEmpty());
}

TEST_F(ChatMarksTest, AMarkIsSentAtOnceAndKeptWhenTheServiceFails) {
    signedIn = true;
    muted.insert("circle:4", Timestamp::fromMillis(1714564800000));
    // The pattern matches any chat key and fails one call, so the second attempt gets through.
    service.injectFault("PUT", "/api/chats/marks/:chat", ServiceFault::answer(500).times(1));
    marks->changed("mute", "circle:4");
    EXPECT_TRUE(waitUntil([&] { return markPuts().size() == 1; }));
    // The mark leaves the queue only after a successful answer, so a failed one can be sent later.
    EXPECT_EQ(marks->unsent(), QStringList({"mute|circle:4"}));
    marks->changed("mute", "circle:4");
    EXPECT_TRUE(waitUntil([&] { return marks->unsent().isEmpty(); }));
    // The colon in the key must survive the trip through the path.
    EXPECT_EQ(markPuts().last(), "circle:4") << "the service reads the key back";
    EXPECT_EQ(json::parse(service.requests().last().body), (Json{{"muted", true}, {"mutedUntil", 1714564800000}}));
    // The service then lists the chat's mute as this device sent it.
    prefs->setBool("velto_chat.marks.uploaded.11", true);
    // The listed end equals the local one, so the device's own mark coming back does not count as
    // a change.
    runToEnd(marks->sync());
    EXPECT_TRUE(mutes.isEmpty());
}

TEST_F(ChatMarksTest, StyleFollowsTheServiceUnlessAnInterfaceIsForced) {
    signedIn = true;
    // The account is asked for through the callback, so the style sees the current signedIn and
    // token.
    ChatStyle style(*prefs, *api, [this] { return StyleAccount{signedIn, token}; });
    runToEnd(style.load());
    EXPECT_FALSE(style.advanced());
    EXPECT_TRUE(style.keepYourselfAtTop());
    service.store("app_settings") = Json{{"11", {{"chatInterface", "advanced"}}}};
    runToEnd(style.sync());
    EXPECT_TRUE(style.advanced());
    EXPECT_EQ(prefs->getText("velto_chat.interface"), "advanced");

    {
        // The hook is shared by all ChatStyle objects, so it is put back at the end of this block.
        // While an interface is forced, sync() makes no request.
        ScopedRestore simple(ChatStyle::hooks, [](ChatStyle::Hooks& hooks) { hooks.forced = ChatInterface::simple; });
        service.clearRequests();
        runToEnd(style.sync());
        EXPECT_TRUE(service.requests().isEmpty());
        EXPECT_FALSE(style.advanced());
    }

    // An unsent choice is uploaded instead of read.
    prefs->setBool("velto_chat.interface.unsent", true);
    runToEnd(style.sync());
    // The value sent is still "advanced": forcing the simple interface did not overwrite the
    // stored choice.
    EXPECT_EQ(lastBody("PUT", "/api/user/app-settings"), (Json{{"chatInterface", "advanced"}}));
    // The flag is cleared once the upload succeeds, so later syncs read from the service again.
    EXPECT_EQ(prefs->getBool("velto_chat.interface.unsent"), false);
    style.setKeepYourselfAtTop(false);
    EXPECT_EQ(prefs->getBool("velto_chat.keep_yourself_at_top"), false);
}

}  // namespace
}  // namespace velto::test
