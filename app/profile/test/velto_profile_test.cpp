// The own profile against the test service: following the account (kept state first, nothing
// of the last account after a change), what each change sends and that it reads again, and the
// picture and past-picture rules.
#include "account/src/services/kept_json.h"
#include "app/profile/test/own_profile_fixture.h"
#include "toolkit_core/src/tasks.h"

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;

// Each test starts with a signed-in robin whose profile has been read. The counter follows the
// profile object that exists at set-up; a profile that a test makes later is not counted.
class VeltoProfileTest : public testing_support::OwnProfileFixture {
protected:
    void SetUp() override {
        OwnProfileFixture::SetUp();
        // The connection is made on the object itself, so the fixture's own set-up has to run
        // first.
        QObject::connect(profile.get(), &VeltoProfile::changed, [this] { ++told; });
    }
    // Gives a default Json when no PATCH was sent or its body does not parse, so a comparison with
    // the expected object fails and nothing is read from an empty list.
    Json lastPatch() const {
        const auto patches = service.requestsTo("PATCH", "/api/user");
        return patches.isEmpty() ? Json() : json::parse(patches.last().body).value_or(Json());
    }

    int told = 0;
};

// Fills the picture and the visibility lists before signing out, because the checks for emptiness
// would prove nothing on a profile that never held them.
TEST_F(VeltoProfileTest, SigningOutEmptiesEverythingAndSigningInReadsItAgain) {
    EXPECT_EQ(profile->profile()->publicNickname, "Name robin");
    EXPECT_EQ(profile->displayName(), "Name robin");
    EXPECT_TRUE(finish(profile->setPicture("PNG1"))->error == nullptr);
    finish(profile->loadVisibilityLists());
    EXPECT_FALSE(profile->visibilityLists().isEmpty());

    // Forgets the signals of the set-up and of the changes above. How many a sign-out sends is
    // left open; at least one is needed for views to redraw.
    told = 0;
    finish(account->logOut());
    EXPECT_FALSE(profile->profile().has_value());
    EXPECT_FALSE(profile->picture().has_value());
    EXPECT_TRUE(profile->visibilityLists().isEmpty());
    EXPECT_EQ(profile->displayName(), "");
    EXPECT_GE(told, 1);
    // Drops the sign-out's own calls from the log, so that any request found below comes from
    // refresh().
    service.clearRequests();
    finish(profile->refresh());
    EXPECT_TRUE(service.requests().isEmpty()) << "signed out: nothing is read";

    finish(account->signIn("robin", book().loginNumber, "pw-robin"));
    // Having a profile is not enough: the picture is compared next, so the wait also covers the
    // rest of the loading.
    ASSERT_TRUE(waitUntil([&] { return profile->profile().has_value() && !profile->loading(); }));
    EXPECT_EQ(profile->picture(), QByteArray("PNG1"));
}

// Two refreshes overlap here: the older reads the user and then hangs on its picture, while the
// newer starts and reads changed data. The state must end as the newer one found it, whatever the
// older one still brings.
TEST_F(VeltoProfileTest, TheAnswerOfAnOlderRefreshArrivingLastChangesNothing) {
    finish(profile->setPicture("PNG1"));
    // The service must already report a picture, or the refresh below would have no picture read
    // to hold back.
    ASSERT_TRUE(waitUntil([&] { return !profile->loading() && profile->profile()->pictureSet; }));
    // The older refresh's picture read is held back; meanwhile the picture goes, the name
    // changes and a newer refresh reads both.
    service.injectFault("GET", "/api/users/:id/picture", ServiceFault::delayed(std::chrono::milliseconds(500)).times(1));
    bool newerStarted = false;
    // Runs when the older refresh's user read has been answered. Changing the book at that moment
    // gives the older refresh the old name and picture flag, and the newer one the new values.
    QObject::connect(&service, &TestService::requestAnswered, profile.get(), [&](int index) {
        const LoggedRequest& answered = service.requests().at(index);
        if (newerStarted || answered.method != "GET" || answered.path != "/api/user") return;
        // Set before the newer refresh starts, whose own read of the user would otherwise come
        // through here and start a third.
        newerStarted = true;
        book().currentPicture.reset();
        book().profile["public_nickname"] = "Robin Newer";
        startTask("newer refresh", profile->refresh());
    });
    finish(profile->refresh());
    ASSERT_TRUE(newerStarted);
    // The finish() above waits for the older refresh only; this wait covers the newer one, which
    // was started without being awaited.
    ASSERT_TRUE(waitUntil([&] { return !profile->loading(); }));
    EXPECT_EQ(profile->profile()->publicNickname, "Robin Newer");
    EXPECT_FALSE(profile->profile()->pictureSet);
    EXPECT_FALSE(profile->picture().has_value());
}

// Sam has a picture and kim has none, so both kinds of remembered answer are tested: the bytes and
// the mark for no picture. Each must last through repeated calls and end with the sign-out.
TEST_F(VeltoProfileTest, AfterASignOutTheNextAccountReadsMembersPicturesFromTheService) {
    qint64 samId = 0;
    otherMember(samId, "sam");
    qint64 kimId = 0;
    otherMember(kimId, "kim");
    BookAccount& sam = *AccountBook::of(service)->byId(samId);
    sam.pictures.append(BookPicture{1, QByteArray("SAM1"), AccountBook::nowText()});
    // Points at the picture added just above by its id, 1.
    sam.currentPicture = 1;
    const QString samPicture = QStringLiteral("/api/users/%1/picture").arg(samId);
    const QString kimPicture = QStringLiteral("/api/users/%1/picture").arg(kimId);
    EXPECT_EQ(*finish(pictures->of(samId))->value, QByteArray("SAM1"));
    EXPECT_EQ(*finish(pictures->of(kimId))->value, std::nullopt);  // marked as having none
    finish(pictures->of(samId));
    finish(pictures->of(kimId));
    ASSERT_EQ(callsTo("GET", samPicture), 1);
    ASSERT_EQ(callsTo("GET", kimPicture), 1);

    finish(account->logOut());
    EXPECT_EQ(pictures->now(samId), std::nullopt);
    signUp("lee");
    EXPECT_EQ(*finish(pictures->of(samId))->value, QByteArray("SAM1"));
    finish(pictures->of(kimId));
    // The log is not cleared in this test, so the counts add up: one read before the sign-out and
    // one for the new account make 2.
    EXPECT_EQ(callsTo("GET", samPicture), 2);
    EXPECT_EQ(callsTo("GET", kimPicture), 2);
}

TEST_F(VeltoProfileTest, ANewStartShowsWhatThisDeviceKeptWhenTheServiceCannotAnswer) {
    finish(profile->setPicture("PNG1"));
    ASSERT_TRUE(waitUntil([&] { return !profile->loading() && profile->profile()->pictureSet; }));
    // With the old object gone, the new one can show only what was kept outside it, in the objects
    // that both are given.
    profile.reset();
    service.injectFault("GET", "/api/user", ServiceFault::answer(503));
    VeltoProfile restarted(*account, prefs, *pins, *pictures);
    // The error shows that the read was tried and failed, so the values checked below cannot have
    // come from it.
    ASSERT_TRUE(waitUntil([&] { return restarted.error().has_value() && !restarted.loading(); }));
    ASSERT_TRUE(restarted.profile().has_value());
    EXPECT_EQ(restarted.profile()->publicNickname, "Name robin");
    EXPECT_EQ(restarted.picture(), QByteArray("PNG1"));
    // Gives the fixture a profile again in place of the one taken away above.
    profile = std::make_unique<VeltoProfile>(*account, prefs, *pins, *pictures);
}

// Pairs each change with the exact body it must send: text is trimmed, a handle loses its leading
// @, and a cleared value goes as an explicit null instead of being left out.
TEST_F(VeltoProfileTest, EachChangeSendsOneFieldAndReadsTheProfileAgainUnlessItWasRefused) {
    struct Case {
        // A function and not a ready task, because a QCoro task starts running when it is made:
        // the whole table would send its calls before the loop could clear the log for each case.
        std::function<QCoro::Task<>()> change;
        Json sent;
    };
    const std::vector<Case> cases{
        {[&] { return profile->setNickname("   "); }, Json{{"public_nickname", nullptr}}},
        {[&] { return profile->setNickname("  Robin R "); }, Json{{"public_nickname", "Robin R"}}},
        {[&] { return profile->setHandle("@robin2 "); }, Json{{"public_handle", "robin2"}}},
        {[&] { return profile->setPreferredColour(std::nullopt); }, Json{{"preferred_colour", nullptr}}},
        {[&] { return profile->setPictureVisibility("zavevid"); }, Json{{"picture_visibility", "zavevid"}}},
    };
    for (const Case& c : cases) {
        service.clearRequests();
        EXPECT_TRUE(finish(c.change())->error == nullptr);
        EXPECT_EQ(lastPatch(), c.sent);
        EXPECT_EQ(service.requestsTo("GET", "/api/user").size(), 1) << json::dump(c.sent).toStdString();
    }
    // The loop left the nickname as "Robin R", so an empty one here shows that the null was stored
    // and read back.
    finish(profile->setNickname(" "));
    EXPECT_FALSE(profile->profile()->publicNickname.has_value()) << "a nickname of blanks clears it";

    service.clearRequests();
    // A refused change leaves the service as it was, so the error is handed back and no new read
    // follows.
    service.injectFault("PATCH", "/api/user", ServiceFault::answer(422, Json{{"error", "That handle is taken."}}));
    EXPECT_TRUE(finish(profile->setHandle("taken"))->error != nullptr);
    EXPECT_TRUE(service.requestsTo("GET", "/api/user").isEmpty());
}

// Sets two cases apart: a picture read that fails says nothing about the picture, so the old bytes
// stay, while a profile that reports no picture removes them.
TEST_F(VeltoProfileTest, ThePictureFollowsTheServicesFlagAndAFailedPictureReadKeepsTheOldOne) {
    finish(profile->setPicture("PNG1"));
    ASSERT_TRUE(waitUntil([&] { return !profile->loading() && profile->profile()->pictureSet; }));
    EXPECT_EQ(profile->picture(), QByteArray("PNG1"));
    const auto uploads = service.requestsTo("POST", "/api/user/picture");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads.first().body.contains("filename=\"picture.jpg\""));

    service.injectFault("GET", QStringLiteral("/api/users/%1/picture").arg(robinId), ServiceFault::answer(500));
    finish(profile->refresh());
    EXPECT_EQ(profile->picture(), QByteArray("PNG1"));
    // The failed picture read does not count as an error of the profile, whose own read succeeded.
    EXPECT_FALSE(profile->error().has_value());

    book().currentPicture.reset();  // the service no longer has one
    finish(profile->refresh());
    EXPECT_FALSE(profile->picture().has_value());
}

// Follows past pictures through the cache: two fetches of one id make one call, a picture that
// cannot be fetched can still be chosen, and deleting one drops its bytes.
TEST_F(VeltoProfileTest, PastPicturesAreFetchedOnceAndOneTheServiceLostIsStillPutBack) {
    finish(profile->setPicture("PNG1"));
    finish(profile->setPicture("PNG2"));
    ASSERT_TRUE(waitUntil([&] { return !profile->loading(); }));
    const QList<PastPicture> past = *finish(profile->pastPictures())->value;
    ASSERT_EQ(past.size(), 2);
    service.clearRequests();
    // The first entry is the older upload, PNG1, and the last is PNG2, which is also the current
    // picture.
    EXPECT_EQ(*finish(profile->pastPicture(past.first().id))->value, QByteArray("PNG1"));
    EXPECT_EQ(*finish(profile->pastPicture(past.first().id))->value, QByteArray("PNG1"));
    EXPECT_EQ(service.requestsTo("GET", QStringLiteral("/api/user/picture/history/%1").arg(past.first().id)).size(), 1);

    // A picture whose bytes are gone: the use call still goes, the held picture waits for the read.
    service.injectFault("GET", QStringLiteral("/api/user/picture/history/%1").arg(past.last().id), ServiceFault::answer(404));
    // Holds the profile read that follows the use call, so the picture can be checked before that
    // read answers. The five minutes are never waited out, as answerDelayed() releases it.
    service.injectFault("GET", "/api/user", ServiceFault::delayed(std::chrono::minutes(5)).times(1));
    EXPECT_TRUE(finish(profile->usePastPicture(past.last().id))->error == nullptr);
    EXPECT_EQ(service.requestsTo("POST", QStringLiteral("/api/user/picture/history/%1/use").arg(past.last().id)).size(), 1);
    EXPECT_EQ(profile->picture(), QByteArray("PNG2"));
    // Waits until the read has reached the service; releasing earlier would find nothing to
    // release.
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    service.answerDelayed();
    ASSERT_TRUE(waitUntil([&] { return !profile->loading(); }));

    finish(profile->deletePastPicture(past.first().id));
    service.clearRequests();
    finish(profile->pastPicture(past.first().id));
    // The bytes were cached by the two fetches above, so a new call shows that the deletion
    // removed them.
    EXPECT_EQ(service.requestsTo("GET", QStringLiteral("/api/user/picture/history/%1").arg(past.first().id)).size(), 1)
        << "a deleted picture leaves the cache";
}

}  // namespace
}  // namespace velto
