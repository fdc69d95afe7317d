// The posts near this device against the test service, with the device's place given by a fake
// location source: the query, the distances read back, the problems and the answers it skips.
#include "broadcast/src/services/nearby_broadcasts.h"

#include "app/account/test/member_test_support.h"
#include "app/places/test/fake_geolocation.h"
#include "places/src/device_location.h"
#include "routes/broadcast_book.h"

#include <QSignalSpy>
#include <cmath>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;
using testing_support::watch;

// Robin is signed in and looks for posts, and Sam writes them. The fake location is set to one
// fixed spot before each test, and tests change it through location.
class NearbyTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        otherMember(samId, "sam");
        robinId = signUp("robin");
        nearby = std::make_unique<NearbyBroadcasts>(*account, newClient());
        location.next.latitude = kLatitude;
        location.next.longitude = kLongitude;
    }
    void TearDown() override {
        // A test may stop with a call still held. Clearing the faults and answering it lets the
        // call end before nearby goes, and nearby goes before the base class takes down the
        // account it was made with.
        service.clearFaults();
        service.answerDelayed();
        nearby.reset();
        SignedInTest::TearDown();
    }
    qint64 postAt(double latitude, double longitude, const QString& audience = "public") {
        return broadcast_book::add(service, samId,
                                   Json{{"title", "here"}, {"audience", audience.toStdString()},
                                        {"latitude", latitude}, {"longitude", longitude}});
    }
    QList<qint64> ids() const {
        QList<qint64> found;
        for (const Broadcast& post : nearby->posts()) found.append(post.id);
        return found;
    }
    void answerWith(const Json& body) {
        // Clearing first makes the new answer replace the one set before it.
        service.clearFaults();
        service.injectFault("GET", "/api/statuses/nearby", ServiceFault::answer(200, body));
    }

    // These have more decimals than the query sends, which makes the rounding visible: 51.50001234
    // goes out as 51.5000 and −0.12345678 as −0.1235.
    static constexpr double kLatitude = 51.50001234;
    static constexpr double kLongitude = -0.12345678;
    places_test::FakeGeolocation location;
    std::unique_ptr<NearbyBroadcasts> nearby;
    qint64 samId = 0;
    qint64 robinId = 0;
};

TEST_F(NearbyTest, AsksForFiftyMilesAroundTheDeviceAndReadsTheDistancesNearestFirst) {
    // It lies 0.4 degrees north, about 28 miles at some 69 miles to a degree, so it is inside the
    // 50. The post at 53.5 is two degrees away, about 138 miles. The further post is made first,
    // so the order cannot come from the order of making.
    const qint64 further = postAt(51.9, -0.1);
    const qint64 nearest = postAt(51.51, -0.12);
    postAt(53.5, -0.12);                     // well past 50 miles
    postAt(51.5, -0.12, "zavevid");          // near, but not a public post
    broadcast_book::end(service, postAt(51.5, -0.12));

    finish(nearby->refresh());
    const QList<LoggedRequest> calls = service.requestsTo("GET", "/api/statuses/nearby");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].query.queryItemValue("latitude"), "51.5000");
    EXPECT_EQ(calls[0].query.queryItemValue("longitude"), "-0.1235");
    EXPECT_EQ(calls[0].query.queryItemValue("miles"), "50");

    EXPECT_FALSE(nearby->problem().has_value()) << nearby->problem().value_or("").toStdString();
    EXPECT_FALSE(nearby->loading());
    ASSERT_EQ(ids(), (QList<qint64>{nearest, further}));
    // Measured from the rounded place in the query, since that is what the service was given, and
    // turned from metres into miles.
    const double miles = distanceMetres(51.5000, -0.1235, 51.9, -0.1) / 1609.344;
    ASSERT_TRUE(nearby->posts()[1].distanceMiles.has_value());
    EXPECT_NEAR(*nearby->posts()[1].distanceMiles, miles, 0.01);
}

// Whatever goes wrong, the posts already held stay and problem() says why. An answer that can be
// read replaces them, even when that leaves the list empty.
TEST_F(NearbyTest, ProblemsKeepThePostsAndOddAnswersAreReadAsFarAsTheyGo) {
    const qint64 kept = postAt(51.51, -0.12);
    finish(nearby->refresh());
    ASSERT_EQ(ids(), QList<qint64>{kept});

    location.on = false;
    finish(nearby->refresh());
    EXPECT_EQ(nearby->problem(), LocationProblem::serviceOff().message);
    EXPECT_EQ(ids(), QList<qint64>{kept});
    EXPECT_FALSE(nearby->loading());
    location.on = true;

    service.injectFault("GET", "/api/statuses/nearby", ServiceFault::answer(500));
    finish(nearby->refresh());
    ASSERT_TRUE(nearby->problem().has_value());
    // A failed call keeps its own message. The prefix is for an answer that arrived but could not
    // be read, as in the next step.
    EXPECT_FALSE(nearby->problem()->startsWith("Could not read posts near you: "));
    EXPECT_EQ(ids(), QList<qint64>{kept});

    answerWith(Json{{"statuses", 3}});
    finish(nearby->refresh());
    ASSERT_TRUE(nearby->problem().has_value());
    EXPECT_TRUE(nearby->problem()->startsWith("Could not read posts near you: ")) << nearby->problem()->toStdString();
    EXPECT_EQ(ids(), QList<qint64>{kept});

    // Of the four entries, two are no objects and one has an id that is no number. They are
    // skipped without a problem, and post 41 is kept.
    answerWith(Json{{"statuses", Json::array({1, "post", Json{{"id", "none"}}, Json{{"id", 41}, {"title", "fine"}}})}});
    finish(nearby->refresh());
    EXPECT_FALSE(nearby->problem().has_value());
    EXPECT_EQ(ids(), QList<qint64>{41});

    // A missing list counts as no posts, unlike the list of the wrong kind above, which is a
    // problem.
    answerWith(Json{{"other", true}});
    finish(nearby->refresh());
    EXPECT_FALSE(nearby->problem().has_value());
    EXPECT_TRUE(nearby->posts().isEmpty());
}

// The second refresh is dropped and not remembered: after the first ends there has been one
// request, with no further pass.
TEST_F(NearbyTest, ARefreshWhileOneRunsReturnsAtOnce) {
    service.injectFault("GET", "/api/statuses/nearby", ServiceFault::delayed(std::chrono::minutes(5)));
    auto first = watch(nearby->refresh());
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    EXPECT_TRUE(nearby->loading());
    auto second = watch(nearby->refresh());
    EXPECT_TRUE(second->done);
    service.clearFaults();
    service.answerDelayed();
    ASSERT_TRUE(waitUntil([&] { return first->done; }));
    EXPECT_EQ(service.requestsTo("GET", "/api/statuses/nearby").size(), 1);
    EXPECT_FALSE(nearby->loading());
}

// The spy is made after the log-out, so it counts signals from the refresh alone. With no account
// the refresh ends before it changes anything, loading() included.
TEST_F(NearbyTest, SignedOutItMakesNoCallAndTellsNobody) {
    finish(account->logOut(true, false));
    QSignalSpy told(nearby.get(), &NearbyBroadcasts::changed);
    finish(nearby->refresh());
    EXPECT_EQ(told.count(), 0);
    EXPECT_TRUE(service.requestsTo("GET", "/api/statuses/nearby").isEmpty());
    EXPECT_FALSE(nearby->loading());
}

}  // namespace
}  // namespace velto
