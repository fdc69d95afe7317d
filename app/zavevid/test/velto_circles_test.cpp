// Circles against the test service: where a logged action lands, what becomes of entries the
// service refuses or cannot take yet, the kept list and history of each account, the made-up
// first entry, and the picture fetches.
#include "account/src/services/kept_json.h"
#include "app/account/test/member_test_support.h"
#include "wait_for_calls.h"
#include "zavevid/src/velto_circles.h"

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;

// Each test starts with a signed-in member whose circles have been loaded from the test service.
class CirclesTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        robinId = signUp("robin");
        circles = makeCircles();
        finish(circles->load());
    }
    // A new object over the same account and prefs but with its own client stands in for a
    // restarted app: what it knows can come only from the device or the service.
    std::unique_ptr<VeltoCircles> makeCircles() { return std::make_unique<VeltoCircles>(*account, prefs, newClient()); }
    // Creates a circle through the service. A failure is noted but does not stop the test, which
    // then goes on with an empty circle.
    FriendCircle make(const QString& name, QList<qint64> members) {
        auto made = finish(circles->create(name, members));
        EXPECT_TRUE(made->value.has_value());
        return made->value.value_or(FriendCircle{});
    }
    // What reached the service for one circle, as opposed to written(), which is what the member
    // sees, with entries that were never taken.
    QList<LoggedRequest> eventPosts(qint64 circleId) const {
        return service.requestsTo("POST", QStringLiteral("/api/circles/%1/events").arg(circleId));
    }
    // Leaves out the entry for the circle's creation, so the counts are of logged actions alone.
    QList<CircleEvent> written(qint64 circleId) {
        QList<CircleEvent> events;
        for (const CircleEvent& event : circles->eventsOf(circleId)) {
            if (event.kind != QLatin1String("created")) events.append(event);
        }
        return events;
    }

    qint64 robinId = 0;
    std::unique_ptr<VeltoCircles> circles;
};

// A circle gets the entry only when it has members and all of them are among the people concerned.
// For 501, 502 and 503 that holds for Family; climbing also has 504, and Nobody must not slip
// through for having no one missing.
TEST_F(CirclesTest, AnActionIsLoggedOnlyInTheCirclesMadeUpOfThePeopleConcerned) {
    const FriendCircle family = make("Family", {501, 502});
    const FriendCircle climbing = make("climbing", {502, 503, 504});
    const FriendCircle empty = make("Nobody", {});
    finish(circles->refreshEvents(family.id));
    finish(circles->refreshEvents(climbing.id));
    ASSERT_EQ(circles->circles().size(), 3);
    EXPECT_EQ(circles->circles().first().name, "climbing");  // by name in lower case

    finish(circles->logFor({501, 502, 503}, "battery", "Shared my battery with each"));
    // An action that concerns nobody is logged nowhere, so Family still has a single post below.
    finish(circles->logFor({}, "battery", "Shared my battery with each"));

    ASSERT_EQ(eventPosts(family.id).size(), 1);
    EXPECT_TRUE(eventPosts(climbing.id).isEmpty());  // only part of that circle
    EXPECT_TRUE(eventPosts(empty.id).isEmpty());
    const Json body = json::parse(eventPosts(family.id).first().body).value_or(Json());
    // The members sent are those of the circle, 501 and 502. The 503 who was also concerned is not
    // mentioned to it.
    EXPECT_EQ(body, (Json{{"kind", "battery"}, {"text", "Shared my battery with each"}, {"data", {{"members", {501, 502}}}}}));

    const QList<CircleEvent> events = written(family.id);
    ASSERT_EQ(events.size(), 1);
    EXPECT_GT(events.first().id, 0);  // taken by the service
    EXPECT_EQ(events.first().members(), (QList<qint64>{501, 502}));
    // The circle's own last event follows the new entry without the circles being loaded again.
    ASSERT_TRUE(circles->byId(family.id)->lastEvent.has_value());
    EXPECT_EQ(circles->byId(family.id)->lastEvent->kind, "battery");
}

TEST_F(CirclesTest, ARefusedEntryStaysOnThisDeviceWhileOneThatFoundNoServiceIsSentAtTheNextLoad) {
    const FriendCircle family = make("Family", {501});
    finish(circles->refreshEvents(family.id));

    // A 422 is a final no: the entry is kept under the local id and is not sent again. The 503
    // further down only puts the entry off, and it stays pending.
    service.injectFault("POST", "/api/circles/:id/events", ServiceFault::answer(422).times(1));
    finish(circles->log(family.id, "trusted", "Made each a trusted friend", {501}));
    ASSERT_EQ(written(family.id).size(), 1);
    EXPECT_EQ(written(family.id).first().id, CircleEvent::kLocal);

    // Enough faults for eight requests, so a repeated try would not get through by itself and
    // leave nothing pending.
    service.injectFault("POST", "/api/circles/:id/events", ServiceFault::answer(503).times(8));
    finish(circles->log(family.id, "blocked", "Blocked each", {501}));
    ASSERT_EQ(written(family.id).size(), 2);
    EXPECT_TRUE(written(family.id).last().pending());
    service.clearFaults();
    // Cleared so that the posts counted below are those of the new object alone.
    service.clearRequests();

    // A new process reads the kept history and sends only what is still pending.
    circles = makeCircles();
    finish(circles->load());
    // Waits for two things, because the post reaches the service before its answer has been worked
    // into the entry.
    waitUntil([&] { return eventPosts(family.id).size() == 1 && !written(family.id).last().pending(); });
    ASSERT_EQ(eventPosts(family.id).size(), 1);
    EXPECT_EQ(json::parse(eventPosts(family.id).first().body).value_or(Json())["kind"], "blocked");
    EXPECT_GT(written(family.id).last().id, 0);

    // The service's history replaces what was kept; the refused entry goes with it.
    finish(circles->refreshEvents(family.id));
    QStringList kinds;
    for (const CircleEvent& event : circles->eventsOf(family.id)) kinds.append(event.kind);
    EXPECT_EQ(kinds, (QStringList{"created", "blocked"}));
}

// One circle's post is held back while another circle gets an entry. That entry stays pending even
// after the first send has ended, and goes out with the next refresh of its own circle.
TEST_F(CirclesTest, AnEntryWrittenWhileAnotherCircleSendsWaitsForItsOwnCircleToSendAgain) {
    const FriendCircle a = make("A", {501});
    const FriendCircle b = make("B", {502});
    finish(circles->refreshEvents(a.id));
    finish(circles->refreshEvents(b.id));
    service.injectFault("POST", QStringLiteral("/api/circles/%1/events").arg(a.id), ServiceFault::delayed(std::chrono::minutes(5)).times(1));
    auto sendingA = circles->log(a.id, "sent", "Sent each a photo", {501});
    // Watched instead of finished: the answer is held, so waiting for it here would block the rest
    // of the test.
    auto outcomeA = testing_support::watch(std::move(sendingA));
    // The entry for B must be written while A's post is under way, so the test goes on only once
    // the service has seen that post.
    waitUntil([&] { return !service.requestsTo("POST", QStringLiteral("/api/circles/%1/events").arg(a.id)).isEmpty(); });
    finish(circles->log(b.id, "sent", "Sent each a photo", {502}));
    EXPECT_TRUE(written(b.id).first().pending());
    service.answerDelayed();
    waitUntil([&] { return outcomeA->done; });
    EXPECT_TRUE(eventPosts(b.id).isEmpty());

    // The refresh sends what is pending for B, and the entry is settled by the time it ends.
    finish(circles->refreshEvents(b.id));
    EXPECT_EQ(eventPosts(b.id).size(), 1);
    EXPECT_FALSE(written(b.id).first().pending());
}

// The late answer was put together before the entry existed. Taking it as the whole history would
// make an entry vanish that the service has already accepted.
TEST_F(CirclesTest, AnEntryTakenWhileTheHistoryIsFetchedStaysWhenTheOlderAnswerLands) {
    const FriendCircle family = make("Family", {501});
    finish(circles->refreshEvents(family.id));
    service.clearRequests();
    service.injectFault("GET", QStringLiteral("/api/circles/%1/events").arg(family.id),
                        ServiceFault::late(std::chrono::milliseconds(300)).times(1));
    auto fetching = testing_support::watch(circles->refreshEvents(family.id));
    // Without this wait the entry could reach the service before the fetch does, and the answer
    // would then already hold it.
    waitUntil([&] { return !service.requestsTo("GET", QStringLiteral("/api/circles/%1/events").arg(family.id)).isEmpty(); });
    // The service takes the entry after it has read the history it is about to answer with.
    finish(circles->log(family.id, "blocked", "Blocked each", {501}));
    ASSERT_EQ(written(family.id).size(), 1);
    ASSERT_GT(written(family.id).first().id, 0);
    waitUntil([&] { return fetching->done; });
    ASSERT_EQ(written(family.id).size(), 1);
    EXPECT_EQ(written(family.id).first().kind, "blocked");

    // The next answer holds it, and it is there once.
    finish(circles->refreshEvents(family.id));
    EXPECT_EQ(written(family.id).size(), 1);
}

TEST_F(CirclesTest, EachAccountSeesItsOwnKeptCirclesAndAHistoryWithoutItsStartShowsAMadeUpOne) {
    const qint64 kept = robinId;
    // The kept list is read leniently. A name that is no text becomes empty, and of the members
    // only the positive whole numbers stay, 502.0 among them, which gives 501 and 502. Items
    // without a usable id or that are no object are dropped, so one circle is left of four.
    KeptJson::write(prefs, KeptJson::accountKey(kept, "circles"),
                    Json::parse(R"([{"id": 7, "name": 5, "members": [501, 0, -3, "x", 502.0],
                                     "createdAt": "2024-03-01T10:00:00Z"},
                                    {"id": 0, "name": "no id"}, "not a circle", {"name": "none"}])"));
    // Entry 4 has no kind and entry 5 no time, so both are dropped. Entry 3 stays, and a start is
    // made up before it from the circle's createdAt, which makes two.
    KeptJson::write(prefs, KeptJson::accountKey(kept, "circle_events_7"),
                    Json::parse(R"([{"id": 3, "kind": "battery", "at": "2024-03-02T10:00:00Z"},
                                    {"id": 4, "kind": "", "at": "2024-03-02T10:00:00Z"},
                                    {"id": 5, "kind": "sent"}])"));
    // The service must fail here, or its own list would take the place of the kept one that is
    // being tested.
    service.injectFault("GET", "/api/circles", ServiceFault::answer(503));
    circles = makeCircles();
    finish(circles->load());
    ASSERT_EQ(circles->circles().size(), 1);
    const FriendCircle circle = circles->circles().first();
    EXPECT_EQ(circle.id, 7);
    EXPECT_EQ(circle.name, "");
    EXPECT_EQ(circle.members, (QList<qint64>{501, 502}));
    const QList<CircleEvent> events = circles->eventsOf(7);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].kind, "created");
    EXPECT_EQ(events[0].at, QDateTime::fromString("2024-03-01T10:00:00Z", Qt::ISODate));
    EXPECT_EQ(events[1].id, 3);

    // Another member signs in on this device: their own (empty) circles, nothing of Robin's.
    service.clearFaults();
    finish(account->logOut());
    signUp("kim");
    finish(circles->load());
    EXPECT_TRUE(circles->circles().isEmpty());
    EXPECT_EQ(circles->eventsOf(7).size(), 1);  // only the made-up start
}

TEST_F(CirclesTest, APictureIsFetchedOncePerTimeAndKeptForTheNextProcess) {
    const FriendCircle family = make("Family", {501});
    EXPECT_FALSE(circles->pictureOf(family.id).has_value());  // no picture time: nothing asked
    const QString picturePath = QStringLiteral("/api/circles/%1/picture").arg(family.id);

    // The service says there is a picture, but has none: asked once, not again for that time.
    Json& held = service.store("circles")[std::to_string(robinId)][std::to_string(family.id)];
    // Written straight into the service's store, to get a picture time with no picture behind it.
    // The load after it brings that time to the circles.
    held["circle"]["pictureAt"] = "2024-03-01T10:00:00Z";
    finish(circles->load());
    // The first question only sets the fetch going. The second, after the empty answer, must not
    // start another for the same time.
    circles->pictureOf(family.id);
    waitUntil([&] { return callsTo("GET", picturePath) == 1; });
    circles->pictureOf(family.id);
    // A second fetch would be on its way by now: let it reach the service.
    settleEventLoop();
    testing::waitForCalls();
    EXPECT_EQ(callsTo("GET", picturePath), 1);

    auto set = finish(circles->setPicture(family.id, QByteArray("png bytes")));
    ASSERT_TRUE(set->value && set->value->pictureAt);
    EXPECT_EQ(circles->pictureOf(family.id), QByteArray("png bytes"));

    service.clearRequests();
    // With the requests cleared and a new object, a count of 0 shows that the bytes came from the
    // device.
    circles = makeCircles();
    finish(circles->load());
    EXPECT_EQ(circles->pictureOf(family.id), QByteArray("png bytes"));  // from the device
    EXPECT_EQ(callsTo("GET", picturePath), 0);

    finish(circles->removePicture(family.id));
    EXPECT_FALSE(circles->pictureOf(family.id).has_value());
}

TEST_F(CirclesTest, AFailedChangeChangesNothingHereAndADeleteForgetsTheCircle) {
    const FriendCircle family = make("  Family  ", {501});
    EXPECT_EQ(family.name, "Family");
    service.injectFault("PUT", "/api/circles/:id", ServiceFault::answer(500));
    // Nothing given for the members means they are left as they are. The failure comes back as an
    // error in the result, and the kept name must not have run ahead of the service.
    auto failed = finish(circles->change(family.id, QStringLiteral("Kin"), std::nullopt));
    EXPECT_TRUE(failed->error != nullptr);
    EXPECT_EQ(circles->byId(family.id)->name, "Family");
    service.clearFaults();

    // Names are trimmed on a change just as on creation, so "Kin " is stored as "Kin".
    auto renamed = finish(circles->change(family.id, QStringLiteral("Kin "), QList<qint64>{501, 502}));
    ASSERT_TRUE(renamed->value.has_value());
    EXPECT_EQ(circles->byId(family.id)->name, "Kin");
    EXPECT_EQ(circles->byId(family.id)->members, (QList<qint64>{501, 502}));

    finish(circles->remove(family.id));
    EXPECT_FALSE(circles->byId(family.id).has_value());
    // The deleted circle's history has to go from the device as well, not just from the loaded
    // list.
    EXPECT_FALSE(KeptJson::read(prefs, KeptJson::accountKey(robinId, "circle_events_" + QString::number(family.id))));
}

}  // namespace
}  // namespace velto
