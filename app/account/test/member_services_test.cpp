// The smaller member services: PINs and handles, appear offline, presence and phone wake-ups,
// mutual locations and login practice.
#include "account/src/services/appear_offline.h"
#include "account/src/services/kept_json.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/member_picture_news.h"
#include "account/src/services/member_presences.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/public_handle.h"
#include "account/src/services/velto_pins.h"
#include "account/src/services/visibility_list.h"
#include "member_test_support.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"

#include <QSignalSpy>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;

TEST(PublicHandle, SaysWhatIsWrong) {
    const QString range = "Use 2 to 64 letters, numbers, dots, underscores or hyphens.";
    const QString digit = "A public handle can't start with a number.";
    struct Case {
        QString handle;
        std::optional<QString> current;
        std::optional<QString> problem;
    };
    // The first case loses its spaces and its @ and is left with two letters, the shortest
    // allowed; 64 letters pass and 65 do not. The last holds a forbidden "!", yet passes because
    // it equals the current handle apart from case: members may keep what they have.
    const std::vector<Case> cases = {
        {" @ab ", {}, {}},
        {"a", {}, range},
        {QString(65, 'a'), {}, range},
        {QString(64, 'a'), {}, {}},
        {"robin smith", {}, range},
        {"9lives", {}, digit},
        {"Ro.b_in-1", {}, {}},
        {"@ROBIN!", QString("robin!"), {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(PublicHandle::problem(test.handle, test.current), test.problem) << test.handle.toStdString();
}

TEST(VeltoPinsText, NormalisesAndLinks) {
    // A text that reads as a PIN loses its spaces and gets a capital T; another one, such as
    // "robin", is returned with its case untouched.
    EXPECT_EQ(VeltoPins::normalize(" t 123 "), "T123");
    EXPECT_EQ(VeltoPins::normalize("robin"), "robin");
    EXPECT_EQ(VeltoPins::inviteLink("http://127.0.0.1:5", " t 42").toString(), "http://127.0.0.1:5/add/T42");
    // The text "true" is not the boolean, so T1 counts as not requested. The entry whose pin is a
    // number is skipped.
    const Json list = Json::array({Json{{"pin", "T1"}, {"requested", "true"}}, Json{{"pin", 5}}, Json{{"pin", "T2"}, {"requested", true}}});
    const auto pins = PublicPin::listFrom(&list);
    EXPECT_EQ(pins, (QList<PublicPin>{{"T1", false}, {"T2", true}}));
}

class MemberServicesTest : public testing_support::SignedInTest {};

TEST_F(MemberServicesTest, PinsComeFromTheServiceAndStayWithTheirAccount) {
    const qint64 me = signUp("robin");
    VeltoPins pins(*account, prefs);
    // Nothing asked for the PINs: creating the object while signed in is enough to start the load.
    waitUntil([&] { return !pins.loading() && pins.first(); });
    const QString first = *pins.first();
    // Compares the normalised form, so lower case and stray spaces still match.
    EXPECT_TRUE(pins.isMine(" " + first.toLower().insert(1, "  ") + " "));
    EXPECT_EQ(pins.requestedLeft(), 2);
    const QString more = *finish(pins.request())->value;
    EXPECT_FALSE(more.isEmpty());
    EXPECT_EQ(pins.pins().last(), (PublicPin{more, true}));
    // The new PIN is in the list as soon as request() ends, but the number left is checked after
    // the load that may still be running: 2 before, 1 after.
    waitUntil([&] { return !pins.loading(); });
    EXPECT_EQ(pins.requestedLeft(), 1);
    EXPECT_TRUE(KeptJson::read(prefs, KeptJson::accountKey(me, VeltoPins::kKept)));

    // A failed refresh sets error() and keeps the 2 PINs known so far, the first one and the
    // requested one.
    service.injectFault("GET", "/api/user/pins", ServiceFault::answer(500, Json{{"error", "down"}}).times(1));
    finish(pins.refresh());
    EXPECT_TRUE(pins.error());
    EXPECT_EQ(pins.pins().size(), 2);

    finish(account->logOut(true, false));
    EXPECT_FALSE(pins.first());
    signUp("kim");
    // Asked before and after Kim's own load, because Robin's PIN could slip in from the kept copy
    // or from an answer that comes late.
    EXPECT_FALSE(pins.isMine(first));
    waitUntil([&] { return !pins.loading(); });
    EXPECT_FALSE(pins.isMine(first));
}

TEST_F(MemberServicesTest, AppearOfflineKeepsItsStateForItsOwnAccount) {
    qint64 sam = 0;
    otherMember(sam, "sam");
    const qint64 me = signUp("robin");
    AppearOffline offline(*account, prefs);
    finish(offline.load());
    EXPECT_FALSE(offline.hidesFrom(sam));

    ASSERT_TRUE(finish(offline.setToPeer(sam, true, 2))->done);
    EXPECT_TRUE(offline.hidesFrom(sam));
    // Reads the stored state for a given account without an AppearOffline object. Asked for a
    // different account id, it answers false instead of using Robin's state.
    EXPECT_TRUE(finish(AppearOffline::hidesFromStored(prefs, me, sam))->value.value());
    EXPECT_FALSE(finish(AppearOffline::hidesFromStored(prefs, me + 100, sam))->value.value());
    ASSERT_TRUE(finish(offline.setEveryone(true))->done);
    // Hiding from everyone never includes the member themselves, while an id that was not set by
    // itself, like 12345, is covered.
    EXPECT_FALSE(offline.hidesFrom(me));
    EXPECT_TRUE(offline.hidesFrom(12345));

    // Mutual locations: the service refuses while Robin appears offline to Sam.
    MutualLocations locations(*account, offline, newClient());
    const auto refused = finish(locations.agree(sam, nullptr, "Sam"));
    ASSERT_TRUE(refused->error);
    EXPECT_THROW(std::rethrow_exception(refused->error), ApiException);
    // One call has to undo both settings: the one for everyone and the one for Sam, since either
    // would go on hiding Robin.
    ASSERT_TRUE(finish(offline.showTo(sam))->done);
    EXPECT_FALSE(offline.everyone());
    EXPECT_EQ(offline.toPeer(sam), false);
    EXPECT_TRUE(offline.hiddenFrom().isEmpty());

    // Another account never takes Robin's stored state.
    offline.remember(77, true);
    finish(account->logOut(true, false));
    signUp("kim");
    finish(offline.load());
    EXPECT_FALSE(offline.hidesFrom(77));
}

TEST_F(MemberServicesTest, AYesStartsTheLiveShareAndAStopEndsIt) {
    // The hooks are static, and the lambdas below hold references to this test's lists, so they
    // must be gone when it ends.
    ScopedRestore mutualLocationsHooks(MutualLocations::hooks);
    qint64 sam = 0;
    const QString samToken = otherMember(sam, "sam");
    signUp("robin");
    AppearOffline offline(*account, prefs);
    MutualLocations locations(*account, offline, newClient());
    QList<qint64> started, ended;
    // Returning nullopt means there is nothing to tell the member, and agree() hands that on as
    // its own result.
    MutualLocations::hooks.startLiveShare = [&](QObject*, qint64 id) -> QCoro::Task<std::optional<QString>> {
        started.append(id);
        co_return std::nullopt;
    };
    MutualLocations::hooks.endLiveShares = [&](qint64 id) { ended.append(id); };
    EXPECT_EQ(*finish(locations.agree(sam, nullptr, "Sam"))->value, std::nullopt);
    EXPECT_EQ(started, QList<qint64>{sam});
    EXPECT_EQ(locations.asked(), QSet<qint64>{sam});
    EXPECT_TRUE(locations.loaded());

    // A live share that fails after the yes is told, not thrown.
    MutualLocations::hooks.startLiveShare = [&](QObject*, qint64) -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("no location");
        // Not reached, but it makes the lambda a coroutine. The exception is then kept in the task
        // and comes out where it is awaited, not at the call.
        co_return std::nullopt;
    };
    EXPECT_EQ(*finish(locations.agree(sam, nullptr, "Sam"))->value,
              "Your yes is saved, but your location is not being sent yet.");

    // Makes the next reading of the mutual locations fail; the live share with Sam must be ended
    // all the same.
    service.injectFault("GET", "/api/location/mutual", ServiceFault::answer(500).times(1));
    ASSERT_TRUE(finish(locations.stop(sam))->done);
    EXPECT_EQ(ended, QList<qint64>{sam});
}

TEST(MutualLocationSets, ReadIdsLeniently) {
    // "12" is read as a number and "x" is dropped. A value that is not a list gives an empty set,
    // and a whole that is not an object gives an empty VisibilityList.
    const Json value{{"only", {"12", 13, "x"}}, {"except", "nope"}};
    EXPECT_EQ(VisibilityList::fromJson(value), (VisibilityList{{12, 13}, {}}));
    EXPECT_EQ(VisibilityList::fromJson(Json::array()), VisibilityList());
}

TEST(MemberPresencesTest, ReadsPresencesAndNotifiesOnRealChangesOnly) {
    // Holds the clock still, so that the checks at the very edge of a day cannot shift by a second
    // while the test runs.
    VirtualTime time;
    const QDateTime now = Clock::nowUtc().toUtc();
    EXPECT_EQ(MemberPresences::presenceOf(QString("now")), MemberPresence::now);
    // 86400 s is exactly one day and still counts as today; one second more is away. A time 10
    // minutes ahead also counts as today, which covers a clock that runs a little behind.
    EXPECT_EQ(MemberPresences::presenceOf(now.addSecs(-86400).toString(Qt::ISODate)), MemberPresence::today);
    EXPECT_EQ(MemberPresences::presenceOf(now.addSecs(-86401).toString(Qt::ISODate)), MemberPresence::away);
    EXPECT_EQ(MemberPresences::presenceOf(now.addSecs(600).toString(Qt::ISODate)), MemberPresence::today);
    EXPECT_EQ(MemberPresences::presenceOf(QString("soon")), std::nullopt);
    EXPECT_EQ(MemberPresences::presenceOf(QString()), std::nullopt);

    MemberPresences presences;
    QSignalSpy changed(&presences, &MemberPresences::changed);
    // Three calls, one signal: the second repeats the first, and the third stores nothing for a
    // member of whom nothing was known.
    presences.set(5, QString("now"), std::nullopt);
    presences.set(5, QString("now"), std::nullopt);
    presences.set(6, std::nullopt, std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(presences.of(5), MemberPresence::now);
    EXPECT_EQ(presences.reachedOf(5), std::nullopt);

    MemberPictureNews news;
    QList<qint64> heard;
    QObject::connect(&news, &MemberPictureNews::changed, [&](const MemberPictureChange& change) { heard.append(change.userId); });
    // Ids of 0 and below belong to no member and are passed over without a signal.
    news.changedAt({{0, std::nullopt}, {4, Clock::nowUtc()}, {-1, std::nullopt}});
    EXPECT_EQ(heard, QList<qint64>{4});
}

TEST_F(MemberServicesTest, WakesInBatchesAndNotTwiceWithinTenMinutes) {
    const qint64 me = signUp("robin");
    PhoneWaker waker(*account, newClient());
    // Robin's own id, the 0 and the second 1000 are left out. The loop adds 1000 to 1449, which is
    // 450 ids, sent as 200 + 200 + 50.
    QList<qint64> ids{me, 0, me};
    for (qint64 id = 1000; id < 1450; ++id) ids.append(id);
    ids.append(1000);
    const auto woken = finish(waker.wake(ids));
    EXPECT_TRUE(woken->value->isEmpty());  // no such members on the test service
    const auto batches = service.requestsTo("POST", "/api/presence/wake");
    ASSERT_EQ(batches.size(), 3);
    std::vector<size_t> sizes;
    for (const auto& batch : batches) sizes.push_back(json::parse(batch.body)->at("userIds").size());
    EXPECT_EQ(sizes, (std::vector<size_t>{200, 200, 50}));
    // Nobody was woken the first time, yet these two are not asked for again: having been asked is
    // what counts, so the number of calls stays 3.
    EXPECT_TRUE(finish(waker.wake({1000, 1001}))->value->isEmpty());
    EXPECT_EQ(service.requestsTo("POST", "/api/presence/wake").size(), 3);

    // Only integer ids count among those the service says it woke.
    service.injectFault("POST", "/api/presence/wake",
                        ServiceFault::answer(200, Json{{"woken", Json::array({1e300, 7, 2.5, -1e300, 8})}}));
    // 2.5 is no whole number. 1e300 and -1e300 are, but they lie far outside qint64, where a plain
    // cast would be undefined.
    EXPECT_EQ(*finish(waker.wake({7, 8}))->value, (QList<qint64>{7, 8}));

    QList<qint64> answered;
    QObject::connect(&waker, &PhoneWaker::answers, [&](qint64 id) { answered.append(id); });
    waker.answered(0);
    waker.answered(9);
    EXPECT_EQ(answered, QList<qint64>{9});
}

// Puts a recording banner in place of the real one, so the tests can read what LoginPractice
// shows. The two ScopedRestore members are built before SetUp() changes the static hooks and put
// the old ones back when the fixture is destroyed, after TearDown().
class LoginPracticeTest : public testing_support::SignedInTest {
    ScopedRestore<VeltoAccount::Hooks> veltoAccountHooks{VeltoAccount::hooks};
    ScopedRestore<LoginPractice::Hooks> loginPracticeHooks{LoginPractice::hooks};
protected:
    // The sticky banner and the passing notice as the test reads them.
    struct Banner final : VeltoAccount::Banner {
        explicit Banner(LoginPracticeTest& test) : test(test) {}
        bool showSticky(const QString& text, std::optional<VeltoAccount::BannerAction> action) override {
            test.banner = text;
            test.bannerAction = action;
            return true;
        }
        bool showing(const QString& text) const override { return test.banner == text; }
        void hide(const QString& text) override {
            // Hides the banner only while it shows that very text, so one part of the app cannot
            // take down what another has put up since.
            if (test.banner == text) test.banner.reset();
        }
        void showPassing(const QString& text) override { test.notice = text; }
        // `shown` is built before `banner`, `bannerAction` and `notice`, so its constructor may
        // bind this reference but must not touch them.
        LoginPracticeTest& test;
    } shown{*this};
    void SetUp() override {
        SignedInTest::SetUp();
        // The hook holds a plain pointer to a member of the fixture, so it must not be used once
        // the fixture is gone.
        VeltoAccount::hooks.banner = &shown;
    }
    void TearDown() override {
        SignedInTest::TearDown();
    }
    std::optional<QString> banner;
    std::optional<VeltoAccount::BannerAction> bannerAction;
    std::optional<QString> notice;
    AppLifecycle lifecycle;
};

TEST_F(LoginPracticeTest, WelcomesANewMemberUntilAPracticeWorks) {
    const qint64 me = signUp("robin");
    LoginPractice practice(*account, prefs, lifecycle);
    ASSERT_TRUE(finish(practice.welcome("Robin"))->done);
    // The login number in the text is expected to be the id that signUp() returned.
    const QString welcome = "Welcome, Robin! Your login number is #" + QString::number(me) +
                            ": keep it to yourself. Give out a public pin instead. Practice logging in, so you know you can.";
    EXPECT_EQ(banner, welcome);
    ASSERT_TRUE(bannerAction);
    EXPECT_EQ(bannerAction->label, "Practice Logging In");

    // The practice page: a practice that still leaves one due keeps the name, no "Well done".
    LoginPractice::hooks.openPracticePage = []() -> QCoro::Task<bool> { co_return true; };
    ASSERT_TRUE(finish(practice.practise())->done);
    EXPECT_FALSE(notice);
    EXPECT_TRUE(prefs.getText(LoginPractice::kWelcomeName));

    // A good practice on the page.
    LoginPractice::hooks.openPracticePage = [this]() -> QCoro::Task<bool> {
        co_await account->practiceLogin("robin", "", "pw-robin");
        co_return true;
    };
    ASSERT_TRUE(finish(practice.practise())->done);
    EXPECT_EQ(notice, "Well done: you can log in with your login number, login handle and password.");
    EXPECT_FALSE(banner);
    EXPECT_FALSE(prefs.getText(LoginPractice::kWelcomeName));
}

TEST_F(LoginPracticeTest, ADueAgainAnswerAsksAgainAndASignOutHidesTheBanner) {
    const qint64 me = signUp("robin");
    // Set after the sign-up and before LoginPractice exists, so its first check already finds a
    // practice due.
    service.store("login_practice")[std::to_string(me)] = Json{{"practised", false}, {"lastSignInAt", "2024-01-01T00:00:00Z"}};
    // A name kept from the welcome is present, yet the text expected below is the one for
    // practising again, not the welcome.
    prefs.setText(LoginPractice::kWelcomeName, "Robin");
    LoginPractice practice(*account, prefs, lifecycle);
    ASSERT_TRUE(finish(practice.check())->done);
    EXPECT_EQ(banner, "It's time to practice logging in again.");
    // Someone else's banner stays when the check says not due.
    banner = "Saved";
    service.store("login_practice")[std::to_string(me)] = Json{{"practised", true}};
    // start() checks again by itself. With the practice done, due() turns false, and hiding its
    // own text leaves "Saved" alone.
    practice.start();
    waitUntil([&] { return !practice.due(); });
    EXPECT_EQ(banner, "Saved");
    finish(account->logOut(true, false));
    // The sign-out must also clear what LoginPractice believes it is showing, or its text would
    // carry over to the next member.
    EXPECT_FALSE(practice.shownText());
}

}  // namespace
}  // namespace velto
