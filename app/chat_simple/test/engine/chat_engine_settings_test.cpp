/*
 * Checks the settings kept per chat: mutes and their ends, disappearing time, voicemail and
 * auto-delay. The fixture collects the marks queued for changed settings, so a test can tell a
 * mute made by the member, which is marked, from one that came from the service. Mute ends run on
 * the virtual clock and are read from the engine and from the notifications object, where a newly
 * started engine also finds them.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "toolkit_core/src/clock.h"

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

template <typename Base>
class SettingsFixture : public Base {
protected:
    void SetUp() override {
        chat = this->makeEngine();
        // Notes each change as kind and key, such as "mute u5", so both the number and the order
        // of marks can be compared.
        VeltoChat::hooks.markChanged = [this](const QString& kind, const QString& key) { marks.append(kind + QLatin1Char(' ') + key); };
    }
    bool muted(const QString& key) const { return chat->conversation(key)->fields().muted; }

    std::unique_ptr<VeltoChat> chat;
    QStringList marks;
};

// Mutes and their ends, on the fake service and the virtual clock.
using ChatSettingsTest = SettingsFixture<ChatEngineFakeTest>;
// The settings the local service keeps per conversation.
using ChatSettingsServiceTest = SettingsFixture<ChatEngineTest>;

}  // namespace

TEST_F(ChatSettingsTest, AnHourLongMuteEndsByItselfAndQueuesBothMarks) {
    chat->conversationWith(5);
    ChatSettings::MuteOptions forAnHour;
    forAnHour.forHow = 1h;
    waitForTask(chat->chatSettings().setMuted("u5", true, forAnHour));
    EXPECT_TRUE(muted("u5"));
    EXPECT_EQ(chat->chatSettings().muteEnd("u5"), time.now().plusSeconds(3600));
    EXPECT_EQ(notifications.muteEnds().value("u5"), time.now().plusSeconds(3600));
    EXPECT_EQ(marks, QStringList({"mute u5"}));

    time.advance(59min);
    EXPECT_TRUE(muted("u5"));
    // The 59 minutes and this one make the full 3600 s; the mute has to hold until this step and
    // end on it without a further call.
    time.advance(1min);
    EXPECT_FALSE(muted("u5"));
    EXPECT_FALSE(chat->chatSettings().muteEnd("u5"));
    EXPECT_FALSE(notifications.mutedChats().contains("u5"));
    // The end queues a mark of its own with the same text, as the mark names the chat and not its
    // new state.
    EXPECT_EQ(marks, QStringList({"mute u5", "mute u5"}));
}

TEST_F(ChatSettingsTest, MutesWithoutAnEndOrWithAPastEnd) {
    chat->conversationWith(5);
    waitForTask(chat->chatSettings().setMuted("u5", true));
    EXPECT_TRUE(muted("u5"));
    EXPECT_FALSE(chat->chatSettings().muteEnd("u5"));

    ChatSettings::MuteOptions past;
    // An end ten seconds ago is accepted: the chat is muted at first and released when due work
    // runs, here on a step of zero.
    past.until = time.now().plusSeconds(-10);
    waitForTask(chat->chatSettings().setMuted("u5", true, past));
    EXPECT_TRUE(muted("u5"));
    time.advance(0ms);
    EXPECT_FALSE(muted("u5"));
}

TEST_F(ChatSettingsTest, MarksFromTheServiceApplyToChatsNotHereYet) {
    waitForTask(chat->chatSettings().setMuted("u9", true));  // sent by the member: no such chat, nothing happens
    EXPECT_TRUE(marks.isEmpty());
    EXPECT_FALSE(notifications.mutedChats().contains("u9"));

    ChatSettings::MuteOptions fromService;
    // With send off the change counts as the service's own: it is kept under the key even with no
    // chat there, and no mark is queued back.
    fromService.send = false;
    fromService.forHow = 2h;
    waitForTask(chat->chatSettings().setMuted("u9", true, fromService));
    EXPECT_EQ(chat->chatSettings().muteEnd("u9"), time.now().plusSeconds(7200));
    EXPECT_TRUE(notifications.mutedChats().contains("u9"));
    EXPECT_TRUE(marks.isEmpty());
}

TEST_F(ChatSettingsTest, StoredMuteEndsAreFollowedAtTheFirstStart) {
    writeStore(R"({"me":7,"conversations":[{"key":"u5","userId":5,"muted":true},{"key":"u6","userId":6,"muted":true}]})");
    // The store holds just the muted flag; the ends come from the notifications. With one end 60 s
    // ahead and one 60 s past, u6 is released right after the start and u5 a minute later.
    notifications.setMuted("u5", true, time.now().plusSeconds(60));
    notifications.setMuted("u6", true, time.now().plusSeconds(-60));
    account->deviceToken.clear();
    auto restored = makeEngine();
    waitForTask(restored->start());
    time.advance(0ms);
    EXPECT_FALSE(restored->conversation("u6")->fields().muted);
    EXPECT_EQ(restored->chatSettings().muteEnd("u5"), time.now().plusSeconds(60));
    time.advance(60s);
    EXPECT_FALSE(restored->conversation("u5")->fields().muted);
}

TEST_F(ChatSettingsTest, TheMembersDisappearingTimeStandsOverTheServiceAnswer) {
    struct Case {
        qint64 asked;
        qint64 kept;
    };
    // The service answers 12 both times. Asking for 24 keeps 24, but asking for 0 takes the 12
    // from the answer.
    for (const Case& c : {Case{0, 12}, Case{24, 24}}) {
        fake.answerNext("setSettings", FakeMessageTransport::Outcome::answering(Json{{"disappearHours", 12}, {"callsToVoicemail", true}}));
        waitForTask(chat->chatSettings().setSettings(5, Json{{"disappearHours", c.asked}}));
        EXPECT_EQ(lastCall("setSettings"), (Json{{"userId", 5}, {"changes", {{"disappearHours", c.asked}}}}));
        EXPECT_EQ(chat->conversation("u5")->fields().disappearHours, c.kept) << c.asked;
    }
    // The requests did not ask for this; the value comes from the service's answer.
    EXPECT_TRUE(chat->chatSettings().callsToVoicemail("u5"));
    EXPECT_TRUE(notifications.callsToVoicemail().contains("u5"));
}

TEST_F(ChatSettingsServiceTest, VoicemailHoursGoOnlyWithVoicemailOn) {
    // The 4 hours are dropped from the body when voicemail is turned off, so only the second
    // request carries them.
    waitForTask(chat->chatSettings().setCallsToVoicemail(5, false, 4));
    waitForTask(chat->chatSettings().setCallsToVoicemail(5, true, 4));
    const auto calls = service.requestsTo("PUT", "/api/conversations/5/settings");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(*json::parse(calls[0].body), Json({{"callsToVoicemail", false}}));
    EXPECT_EQ(*json::parse(calls[1].body), Json({{"callsToVoicemail", true}, {"callsToVoicemailHours", 4}}));
}

TEST_F(ChatSettingsTest, AutoDelayOfAGroupStaysOnThisDevice) {
    // Has to be written before restoredEngine, whose engine takes g3 from it and replaces the one
    // SetUp made.
    writeStore(R"({"me":7,"conversations":[{"key":"g3","groupId":3}]})");
    chat = restoredEngine();
    waitForTask(chat->chatSettings().setAutoDelay("g3", 5));
    EXPECT_EQ(chat->conversation("g3")->fields().autoDelayMinutes, 5);
    chat->conversationWith(5);
    waitForTask(chat->chatSettings().setAutoDelay("u5", 3));
    // Only the friend chat's setting went to the service.
    const auto calls = fake.callsTo("setSettings");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].args, (Json{{"userId", 5}, {"changes", {{"autoDelayMinutes", 3}}}}));
}
