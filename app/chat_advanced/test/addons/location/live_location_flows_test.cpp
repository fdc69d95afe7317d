// The live-location flows against the test service: stopping from the message action, the
// share-back sheet for a friend who shares for 8 hours, the failed tries of sharing back, the
// share a mutual agreement calls for, and sharing with two friends from the map's sheet.
#include "chat_advanced/src/addons/location/live_location_flows.h"
#include "chat_advanced/src/location/live_location_pace.h"
#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_advanced/test/location/engine_share_host.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "places/test/fake_geolocation.h"
#include "routes/message_store.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

namespace velto::testing {
namespace {

// Stores a task's answer where the test can look at it while the flow waits for taps. The target
// stays empty until the flow has ended, so "not finished" and "answered false" can be told apart.
QCoro::Task<> keep(std::optional<bool>* into, QCoro::Task<bool> task) {
    const bool value = co_await task;
    *into = value;
}

class LiveLocationFlowsTest : public ChatPageTest {
protected:
    // The flows are not handed a sharer, so the fixture's own one is registered for them here. The
    // position gives every test a ready fix unless it sets a failure.
    LiveLocationFlowsTest() {
        LiveLocationSharer::use(&sharer);
        where.next.latitude = 51.5;
        where.next.longitude = -0.12;
        where.next.accuracy = 9;
    }
    // The body of a destructor runs before the members are destroyed, so nothing can reach the
    // sharer once it is gone.
    ~LiveLocationFlowsTest() override { LiveLocationSharer::use(nullptr); }

    // A handle as used outside a chat page. What a flow says to the member is collected in said
    // instead of being shown.
    ChatHandle outside(const QString& key) {
        ChatHandle handle = ChatHandle::outsideChat(key, root.get());
        handle.chat = chat.get();
        handle.say = [this](const QString& text) { said << text; };
        return handle;
    }
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within = std::chrono::seconds(20)) {
        return ScreenProbe(root.get()).waitFor(condition, within);
    }
    // Sheets and dialogs open some time after the step before, so this waits for the control and
    // then clicks it. It returns false when the control never appears or cannot be clicked.
    bool press(const QString& label, QAccessible::Role role = QAccessible::NoRole) {
        ScreenProbe probe(root.get());
        return probe.waitFor([&] { return probe.find(label, role) != nullptr; }) && probe.click(label, role);
    }
    // Returns a pointer to the conversation's own line, or null when no line has that id. The
    // conversation must exist. Copy the line before doing anything that may change the
    // conversation.
    const ChatLine* lineOf(const QString& key, qint64 serverId) const {
        for (const ChatLine& line : chat->conversation(key)->lines())
            if (line.serverId == serverId) return &line;
        return nullptr;
    }
    // A friend's live location held back from the member, for that many minutes.
    ChatLine withheldFrom(qint64 friendId, qint64 minutes) {
        // The message is set up on both sides, since the flow reads the line in the chat and the
        // calls it makes go to the service.
        const Json& stored = messagestore::add(
            service, Json{{"fromUserId", friendId}, {"toUserId", me}, {"body", ""},
                          {"location", Json{{"latitude", 48.85}, {"longitude", 2.35}, {"live", true},
                                            {"liveUntil", QDateTime::currentDateTimeUtc().addSecs(minutes * 60).toString(Qt::ISODateWithMs).toStdString()}}}});
        const qint64 id = json::integerOr(stored, "id");
        service.store("messages");
        // add gave a const reference, so the message is looked up again to get a pointer it can be
        // changed through. The mark is stored under the member's id as text.
        Json* message = messagestore::find(service, id);
        (*message)["locationWithheldFrom"][std::to_string(me)] = true;
        ChatLine line;
        line.id = QStringLiteral("r%1").arg(id);
        line.serverId = id;
        line.fromUserId = friendId;
        line.at = Clock::nowUtc();
        // No place is set on the member's copy, just that it is withheld and how long it runs. 480
        // minutes give an end 28,800 seconds from now.
        ChatLocation held;
        held.withheld = true;
        held.live = true;
        held.liveMinutes = minutes;
        held.liveUntil = Clock::nowUtc().plusSeconds(minutes * 60);
        line.location = held;
        chat->conversationWith(friendId);
        chat->addLine(Conversation::keyFor(friendId), line);
        return line;
    }

    places_test::FakeGeolocation where;
    LiveLocationPace pace{&prefs};
    EngineShareHost host{chat, QStringLiteral("token-7")};
    // Takes the host and the pace declared above, so it must come after them; it is then also
    // destroyed before them.
    LiveLocationSharer sharer{host, &pace};
    QStringList said;
};

TEST_F(LiveLocationFlowsTest, TheMessageActionStopsTheShareAndOnlyShowsForOwnLiveLines) {
    chat->conversationWith(5);
    // A share of 60 minutes. Sending it does not by itself make this sharer follow it, so the test
    // calls start with the line the chat now holds.
    const auto sent = waitForTask(chat->voiceAndLocations().sendLocation("u5", 51.5, -0.1, 8.0, QString(), 60));
    ASSERT_TRUE(sent);
    waitForCalls();
    const ChatLine line = *lineOf("u5", sent->serverId);
    sharer.start("u5", line);
    const ChatMessageAction action = liveflows::stopSharingAction();
    EXPECT_EQ(action.label, "Stop sharing location");
    EXPECT_TRUE(action.offered(outside("u5"), line));
    // The same line with just the sender changed: the friend's live location must not offer a way
    // to stop it.
    ChatLine theirs = line;
    theirs.fromMe = false;
    EXPECT_FALSE(action.offered(outside("u5"), theirs));

    startTask("stop", action.run(root.get(), outside("u5"), line));
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said, QStringList{"Stopped sharing your location."});
    EXPECT_FALSE(sharer.isSharing(line.serverId));
    // The line is read from the chat again because the copy above still has its old live state.
    // With the checks around it, the stop is seen in the sharer, in the chat and on the service.
    EXPECT_FALSE(action.offered(outside("u5"), *lineOf("u5", line.serverId)));
    EXPECT_FALSE(json::flag(messagestore::find(service, line.serverId)->at("location"), "live"));
}

TEST_F(LiveLocationFlowsTest, SharingBackToAnEightHourShareOffersOnlyThatLengthAndCountsFailedTries) {
    const ChatLine theirs = withheldFrom(5, 480);
    where.failure = GeolocationError(GeolocationError::Kind::timeout, "no fix");
    // One whole attempt: open the sheet, check its rows, pick the enabled length, read the dialog,
    // close it and wait for the flow to answer false. The flow ends after OK is pressed, so the
    // answer cannot be awaited earlier.
    const auto tryOnce = [&](const QString& expected) {
        std::optional<bool> seen;
        startTask(QStringLiteral("share back"), keep(&seen, liveflows::shareLocationBack(root.get(), QStringLiteral("u5"), theirs, *chat)));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<VeltoMenuSheet*>() != nullptr; }));
        auto* sheet = root->findChild<VeltoMenuSheet*>();
        EXPECT_EQ(sheet->rowTitles(), (QStringList{"Share live for 8 hours", "Share live for 15 minutes", "Share live for 1 hour",
                                                    "Share live for 24 hours", "Share live until I stop"}))
            << "the only enabled row first, the others under the reason";
        ScreenProbe probe(root.get());
        EXPECT_TRUE(probe.shows("To change the length, stop and share again."));
        ASSERT_TRUE(press("Share live for 8 hours"));
        ASSERT_TRUE(waitUntil([&] { return probe.texts().join(u'\n').contains(expected); })) << probe.describe().toStdString();
        ASSERT_TRUE(press("OK", QAccessible::Button));
        ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }));
        EXPECT_FALSE(*seen);
    };
    tryOnce("Tries left: 2 of 3.");
    tryOnce("Tries left: 1 of 3.");
    // After two failed attempts the service has not been told anything; the report belongs to the
    // third.
    EXPECT_TRUE(service.requestsTo("POST", QStringLiteral("/api/messages/%1/location/unable").arg(theirs.serverId)).isEmpty());
    tryOnce("Try once more.");
    const auto unable = service.requestsTo("POST", QStringLiteral("/api/messages/%1/location/unable").arg(theirs.serverId));
    ASSERT_EQ(unable.size(), 1) << "the third failed fix tells the service once";
    EXPECT_EQ(json::parse(unable.front().body).value_or(Json()), (Json{{"tries", 3}}));
    // The count is kept by message id outside the flow, which is how three separate calls add up
    // to 3.
    EXPECT_EQ(liveflows::shareBackTries(theirs.id), 3);
}

TEST_F(LiveLocationFlowsTest, AMutualAgreementStartsAShareUntilStoppedOrKeepsTheOneThatRuns) {
    chat->conversationWith(6);
    // An empty answer is expected here and also below, where a share already runs.
    EXPECT_EQ(waitForTask(liveflows::startLiveForMutual(nullptr, 6, *chat)), std::nullopt);
    waitForCalls();
    const Json posted = *json::parse(service.requestsTo("POST", "/api/messages").last().body);
    // -1 in place of a number of minutes asks for a share without an end, as the untilStopped
    // check on the chat's line confirms.
    EXPECT_EQ(posted["location"]["liveMinutes"], -1);
    const ChatLine* mine = chat->conversation("u6")->myLiveLocation(Clock::nowUtc());
    ASSERT_TRUE(mine);
    EXPECT_TRUE(sharer.isSharing(mine->serverId));
    EXPECT_TRUE(mine->location->untilStopped(Clock::nowUtc()));
    EXPECT_EQ(waitForTask(liveflows::startLiveForMutual(nullptr, 6, *chat)), std::nullopt);
    EXPECT_EQ(service.requestsTo("POST", "/api/messages").size(), 1) << "a share that runs is kept";
}

TEST_F(LiveLocationFlowsTest, AddPeopleSharesWithTwoPickedFriends) {
    ScopedRestore<VeltoChat::Hooks> names(VeltoChat::hooks);
    VeltoChat::hooks.friendLabel = [](qint64 userId) { return std::optional<QString>(QStringLiteral("Friend %1").arg(userId)); };
    VeltoChat::hooks.labelOf = [](qint64 userId) { return QStringLiteral("Friend %1").arg(userId); };
    // Each friend gets a conversation, a name and one line, so that all three have a chat to share
    // into. Friend 8 is then passed as someone who already sees the location.
    for (qint64 friendId : {5, 6, 8}) {
        chat->conversationWith(friendId);
        chat->updateConversation(Conversation::keyFor(friendId), [friendId](const Conversation& conversation) {
            ConversationChanges changes;
            changes.name = QStringLiteral("Friend %1").arg(friendId);
            return conversation.copyWith(changes);
        });
        ChatLine hello;
        hello.id = QStringLiteral("hello-%1").arg(friendId);
        hello.text = QStringLiteral("hello");
        hello.at = Clock::nowUtc();
        chat->addLine(Conversation::keyFor(friendId), hello);
    }
    std::optional<bool> shared;
    startTask(QStringLiteral("add people"), keep(&shared, liveflows::shareLiveLocationWith(root.get(), QSet<qint64>{8}, *chat)));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Share your live location with\u2026"); }))
        << probe.describe().toStdString() << NotificationBar::showing("Everyone you chat with already sees your live location.");
    EXPECT_FALSE(probe.shows("Friend 8")) << "who already sees it is left out";
    // The role picks the row's check box, so that other text with the same name is not clicked.
    ASSERT_TRUE(press("Friend 5", QAccessible::CheckBox)) << probe.describe().toStdString();
    ASSERT_TRUE(press("Friend 6", QAccessible::CheckBox));
    ASSERT_TRUE(press("Next", QAccessible::Button));
    ASSERT_TRUE(press("Share live for 1 hour"));
    // Two shares are sent one after the other or together before the flow answers, so this wait is
    // longer than the usual 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return shared.has_value(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(*shared);
    for (const QString key : {"u5", "u6"}) {
        const ChatLine* mine = chat->conversation(key)->myLiveLocation(Clock::nowUtc());
        ASSERT_TRUE(mine) << key.toStdString();
        EXPECT_TRUE(sharer.isSharing(mine->serverId));
    }
    // The number is that of the friends just picked; friend 8 is not counted again.
    EXPECT_TRUE(NotificationBar::showing("Sharing your location live with 2 more people."));
}

}  // namespace
}  // namespace velto::testing
