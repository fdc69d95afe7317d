// Chosen pictures: shrinking, the per-account document, synchronising with the local test
// service, and noticing when their own picture changes.
#include "account/src/services/kept_json.h"
#include "members/src/chosen_pictures.h"
#include "members_test_support.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "tests/support/solid_picture.h"

#include <QImage>
#include <QSignalSpy>

namespace velto {
namespace {

using members_test::finish;

QByteArray picture(QSize size, QColor colour = Qt::darkCyan, const char* format = "PNG") {
    return testing_support::solidPicture(colour, size, format);
}

// Keeps the milliseconds in the text, because one test lists a choice 1500 ms newer than the local
// one and another 2500 ms newer.
std::string iso(Timestamp at) { return at.toUtc().toString(Qt::ISODateWithMs).toStdString(); }

TEST(ChosenPictureShrink, FitsTheLongerSideIntoTheLimitAsPng) {
    struct Case {
        QSize from;
        QSize to;
    };
    // 1000x500 is scaled by 256/1000 to 256x128, and 100x600 by 256/600, where 42.67 rounds to 43.
    // The last two already fit and keep their size, so small pictures are not enlarged.
    for (const Case test : {Case{{1000, 500}, {256, 128}}, Case{{100, 600}, {43, 256}}, Case{{100, 200}, {100, 200}},
                            Case{{256, 256}, {256, 256}}}) {
        const QByteArray shrunk = ChosenPictures::shrink(picture(test.from, Qt::darkCyan, "JPG"));
        QImage image;
        ASSERT_TRUE(image.loadFromData(shrunk, "PNG")) << test.from.width();
        EXPECT_NEAR(image.width(), test.to.width(), 1);
        EXPECT_NEAR(image.height(), test.to.height(), 1);
    }
    // Bytes that don't decode come back unchanged. The 30-byte cut ends inside the PNG header
    // chunk, which runs to byte 33.
    for (const QByteArray& notAPicture : {QByteArray("hello"), QByteArray(), picture({40, 40}).left(30)})
        EXPECT_EQ(ChosenPictures::shrink(notAPicture), notAPicture);
}

TEST(ChosenPictureRecord, ReadsOnlyWholeEntries) {
    ChosenPicture chosen{"abc", Timestamp::fromMillis(5000), "none", false, Timestamp::fromMillis(6000), "f00",
                         std::nullopt};
    const std::optional<ChosenPicture> back = ChosenPicture::fromJson(chosen.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->picture, "abc");
    EXPECT_EQ(back->chosenAt, chosen.chosenAt);
    EXPECT_FALSE(back->inUse);
    EXPECT_EQ(back->changedAt, chosen.changedAt);
    EXPECT_EQ(back->dismissed, "f00");
    EXPECT_EQ(back->updatedAt, std::nullopt);
    // A choice the service has not confirmed leaves the key out instead of writing null.
    // Synchronising tells unsent choices from sent ones by it.
    EXPECT_FALSE(chosen.toJson().contains("updatedAt"));
    // In turn: no picture, a time given as text, no note of their picture, and no object at all.
    // Each makes the whole entry unreadable.
    for (const Json& broken : {Json{{"at", 1}, {"theirs", "none"}}, Json{{"picture", "YQ=="}, {"at", "1"}, {"theirs", "none"}},
                               Json{{"picture", "YQ=="}, {"at", 1}}, Json("text")})
        EXPECT_FALSE(ChosenPicture::fromJson(broken)) << broken.dump();
    EXPECT_TRUE(ChosenPicture::fromJson(Json{{"picture", "YQ=="}, {"at", 1}, {"theirs", "none"}, {"inUse", "no"}})->inUse);
}

// Signs in the member whose choices are under test, with a friend to choose pictures for. The
// cache in `pictures` and the ChosenPictures from makeChosen() share the account and prefs of the
// base class. As a derived member the cache is destroyed before that base.
class ChosenPicturesTest : public members_test::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        friendId = otherMember("kim");
        me = signUp("robin");
        pictures = std::make_unique<MemberPictures>(*account, prefs, MemberPictureFiles(dir.filePath("support")));
    }
    std::unique_ptr<ChosenPictures> makeChosen() {
        return std::make_unique<ChosenPictures>(*account, prefs, *pictures);
    }
    // Loads and waits for the first synchronisation.
    std::unique_ptr<ChosenPictures> loaded() {
        // The read comes first because reads start a synchronisation by themselves; sync() then
        // gives the test something to await. Both together cost one list request, as the
        // 300-second test counts.
        auto chosen = makeChosen();
        chosen->of(friendId);
        finish(chosen->sync());
        return chosen;
    }
    QString documentKey() const { return KeptJson::accountKey(me, ChosenPictures::kDocument); }
    // Replaces one entry and writes the document back, so entries for several members add up. The
    // tests call it before loaded(), which then starts from them.
    void keepLocally(qint64 userId, const ChosenPicture& chosen) {
        Json document = KeptJson::read(prefs, documentKey()).value_or(Json::object());
        document[std::to_string(userId)] = chosen.toJson();
        KeptJson::write(prefs, documentKey(), document);
    }
    // Puts a choice straight into the test service's store, as if another device had uploaded it.
    // The service has ISO text under chosenAt, while the local document holds a number under `at`.
    // updatedAt gets the same time.
    void listOnService(qint64 userId, const QByteArray& bytes, Timestamp chosenAt) {
        service.store("chosen_pictures")[std::to_string(me)][std::to_string(userId)] =
            Json{{"picture", bytes.toBase64().toStdString()}, {"chosenAt", iso(chosenAt)}, {"updatedAt", iso(chosenAt)},
                 {"theirs", "none"}, {"inUse", true}, {"dismissed", nullptr}};
    }
    QString route(qint64 userId) const { return QStringLiteral("/api/chosen-pictures/%1").arg(userId); }

    qint64 friendId = 0;
    qint64 me = 0;
    std::unique_ptr<MemberPictures> pictures;
};

TEST_F(ChosenPicturesTest, AChoiceIsKeptUploadedAndReadBackOnAnotherDevice) {
    const QByteArray big = picture({600, 300});
    // After the first synchronisation: one still under way when the choice is made may upload
    // it as well, and the count of uploads below would depend on which came first.
    auto chosen = loaded();
    finish(chosen->choose(friendId, big));
    const QByteArray shrunk = *chosen->of(friendId);
    EXPECT_EQ(QImage::fromData(shrunk).size(), QSize(256, 128));
    EXPECT_TRUE(chosen->inUse(friendId));

    const auto puts = service.requestsTo("PUT", route(friendId));
    ASSERT_EQ(puts.size(), 1);
    const Json sent = *json::parse(puts.first().body);
    EXPECT_EQ(QByteArray::fromBase64(json::text(sent, "picture").toLatin1()), shrunk);
    EXPECT_EQ(json::text(sent, "theirs"), "none");
    EXPECT_TRUE(sent["dismissed"].is_null());
    const auto kept = ChosenPicture::fromJson((*KeptJson::read(prefs, documentKey()))[std::to_string(friendId)]);
    ASSERT_TRUE(kept && kept->updatedAt);

    // Their picture shows again; a second "use theirs" sends nothing more.
    finish(chosen->useTheirs(friendId));
    // One PUT came from the choice and one from the first call. The second changes nothing, so the
    // total stays at two.
    finish(chosen->useTheirs(friendId));
    // of() gives the picture to show and is empty while theirs is in use; kept() still has the
    // bytes, so the choice can be put back.
    EXPECT_EQ(chosen->of(friendId), std::nullopt);
    EXPECT_EQ(chosen->kept(friendId), shrunk);
    EXPECT_EQ(service.requestsTo("PUT", route(friendId)).size(), 2);

    // A device that never saw it downloads it from the list.
    KeptJson::write(prefs, documentKey(), std::nullopt);
    auto other = loaded();
    EXPECT_EQ(other->kept(friendId), shrunk);
    EXPECT_FALSE(other->inUse(friendId));
    EXPECT_EQ(service.requestsTo("GET", route(friendId)).size(), 1);
}

TEST_F(ChosenPicturesTest, AListedChoiceOnlyAMomentNewerIsNotDownloadedAgain) {
    const QByteArray local = picture({20, 20}, Qt::red);
    const QByteArray listed = picture({20, 20}, Qt::blue);
    const Timestamp at = Clock::nowUtc().plusSeconds(-3600);
    struct Case {
        const char* what;
        qint64 listedLaterMs;
        QByteArray want;
    };
    // At 1500 ms the local copy stays and no picture is requested; at 2500 ms the listed one is
    // fetched with one GET. The tolerance lies somewhere between the two.
    for (const Case& test : {Case{"a moment newer", 1500, local}, Case{"newer", 2500, listed}}) {
        SCOPED_TRACE(test.what);
        service.clearRequests();
        // The last field is set, so the entry counts as sent and is compared with the list instead
        // of being uploaded.
        keepLocally(friendId, ChosenPicture{local, at, "none", true, {}, {}, at});
        listOnService(friendId, listed, at.plusMillis(test.listedLaterMs));
        auto chosen = loaded();
        EXPECT_EQ(chosen->of(friendId), test.want);
        EXPECT_EQ(service.requestsTo("GET", route(friendId)).size(), test.want == listed ? 1 : 0);
    }
}

TEST_F(ChosenPicturesTest, AFailedOrEmptyDownloadKeepsTheLocalChoice) {
    const QByteArray local = picture({20, 20}, Qt::red);
    const Timestamp at = Clock::nowUtc().plusSeconds(-3600);
    keepLocally(friendId, ChosenPicture{local, at, "none", true, {}, {}, at});
    // An hour newer than the local choice, so a download is due and the fault below is met.
    listOnService(friendId, picture({20, 20}, Qt::blue), Clock::nowUtc());
    for (const int status : {200, 500}) {
        service.injectFault("GET", route(friendId), ServiceFault::answer(status).times(1));
        auto chosen = loaded();
        EXPECT_EQ(chosen->of(friendId), local) << status;
    }
}

TEST_F(ChosenPicturesTest, AChoiceMissingOnTheServiceIsUploadedOrDroppedByWhetherItWasEverSent) {
    const Timestamp at = Clock::nowUtc().plusSeconds(-60);
    const qint64 removedElsewhere = friendId + 50;
    // updatedAt decides the outcome. Without it the choice was never sent, so the sync uploads it.
    // With it the service once had the choice, so its absence means it was removed on another
    // device and the local copy goes.
    keepLocally(friendId, ChosenPicture{picture({10, 10}), at, "none", true, {}, {}, std::nullopt});
    keepLocally(removedElsewhere, ChosenPicture{picture({12, 12}), at, "none", true, {}, {}, at});
    auto chosen = loaded();
    EXPECT_EQ(service.requestsTo("PUT", route(friendId)).size(), 1);
    EXPECT_TRUE(chosen->kept(friendId));
    EXPECT_FALSE(chosen->kept(removedElsewhere));
    const Json document = *KeptJson::read(prefs, documentKey());
    EXPECT_FALSE(document.contains(std::to_string(removedElsewhere)));
    EXPECT_TRUE(ChosenPicture::fromJson(document[std::to_string(friendId)])->updatedAt);
}

TEST_F(ChosenPicturesTest, TheirNewPictureIsNoticedUntilDismissed) {
    auto chosen = makeChosen();
    setPicture(friendId, picture({30, 30}, Qt::green));
    finish(chosen->choose(friendId, picture({40, 40}, Qt::red)));  // fetched theirs on the way
    EXPECT_FALSE(chosen->theirsIsNew(friendId));

    // Unknown is not new: a fresh cache that never fetched them says nothing.
    MemberPictures freshCache(*account, prefs, MemberPictureFiles(dir.filePath("elsewhere")));
    // Same account and prefs, so the choice itself is found, but the cache has another folder and
    // has fetched nothing.
    ChosenPictures elsewhere(*account, prefs, freshCache);
    elsewhere.of(friendId);
    EXPECT_TRUE(elsewhere.inUse(friendId));
    EXPECT_FALSE(elsewhere.theirsIsNew(friendId));

    // They remove their picture: "none" differs from what the choice was made over.
    QSignalSpy changes(chosen.get(), &ChosenPictures::changed);
    removePicture(friendId);
    // Without this the cache would answer with the picture it fetched a moment ago and the removal
    // would go unseen.
    pictures->forget(friendId);
    finish(pictures->of(friendId));
    EXPECT_TRUE(chosen->theirsIsNew(friendId));
    EXPECT_TRUE(chosen->notice(friendId));
    EXPECT_TRUE(chosen->theirsChangedAt(friendId));
    EXPECT_GE(changes.count(), 1);

    // Dismissing quiets notice() but leaves theirsIsNew() true, because their picture still
    // differs from the one the choice was made over.
    finish(chosen->dismiss(friendId));
    EXPECT_TRUE(chosen->theirsIsNew(friendId));
    EXPECT_FALSE(chosen->notice(friendId));

    // The dismissal holds for the state it was made on, here no picture. Yellow differs from that,
    // so the notice returns.
    setPicture(friendId, picture({30, 30}, Qt::yellow));
    pictures->forget(friendId);
    finish(pictures->of(friendId));
    EXPECT_TRUE(chosen->notice(friendId));

    finish(chosen->useTheirs(friendId));
    // Taking the choice back into use records their yellow picture as the one it was made over,
    // which clears both the difference and its time.
    finish(chosen->useMine(friendId));  // back in use over their current picture
    EXPECT_FALSE(chosen->theirsIsNew(friendId));
    EXPECT_EQ(chosen->theirsChangedAt(friendId), std::nullopt);
}

TEST_F(ChosenPicturesTest, ReadsSynchroniseAtMostEvery300Seconds) {
    VirtualTime time;
    auto chosen = loaded();
    const auto lists = [this] { return service.requestsTo("GET", "/api/chosen-pictures").size(); };
    EXPECT_EQ(lists(), 1);
    // 299 s is still within the interval; the 2 s further down make 301 and let the next read ask
    // again.
    time.advance(std::chrono::seconds(299));
    chosen->of(friendId);
    settleEventLoop();
    EXPECT_EQ(lists(), 1);
    time.advance(std::chrono::seconds(2));
    chosen->of(friendId);
    chosen->kept(friendId);  // the synchronisation just started counts for this read too
    EXPECT_TRUE(members_test::waitUntil([&] {
        const auto all = service.requestsTo("GET", "/api/chosen-pictures");
        return all.size() == 2 && all.last().status != 0;
    }));
    settleEventLoop();
    EXPECT_EQ(lists(), 2);
}

TEST_F(ChosenPicturesTest, AnAccountChangeWhileAChoiceIsMadeSavesAndUploadsNothing) {
    auto chosen = loaded();
    // Their own picture is read slowly; meanwhile Robin signs out and Lee signs in.
    service.injectFault("GET", "/api/users/:id/picture", ServiceFault::delayed(std::chrono::milliseconds(400)).times(1));
    bool done = false;
    // A named lambda, because the coroutine uses this object's captures after its first
    // suspension, so the object has to outlive it.
    auto choosing = [&]() -> QCoro::Task<> {
        co_await chosen->choose(friendId, picture({40, 40}));
        done = true;
    };
    startTask("choose", choosing());
    ASSERT_TRUE(members_test::waitUntil([&] { return service.requestsTo("GET", "/api/users/" + QString::number(friendId) + "/picture").size() == 1; }));
    finish(account->logOut());
    const qint64 lee = signUp("lee");
    ASSERT_TRUE(members_test::waitUntil([&] { return done; }));
    EXPECT_EQ(chosen->kept(friendId), std::nullopt);
    EXPECT_TRUE(service.requestsTo("PUT", route(friendId)).isEmpty());
    // Checked under both accounts: the choice must not land late in the old one's document, nor in
    // that of the account signed in by then.
    for (const qint64 owner : {me, lee}) {
        const Json document = KeptJson::read(prefs, KeptJson::accountKey(owner, ChosenPictures::kDocument)).value_or(Json::object());
        EXPECT_FALSE(document.contains(std::to_string(friendId))) << owner;
    }
}

TEST_F(ChosenPicturesTest, ARefusedChangeIsSentAgainBeforeASyncCouldUndoIt) {
    auto chosen = loaded();
    finish(chosen->choose(friendId, picture({10, 10})));
    ASSERT_EQ(service.requestsTo("PUT", route(friendId)).size(), 1);

    service.injectFault("DELETE", route(friendId), ServiceFault::answer(500).times(1));
    auto removing = [&]() -> QCoro::Task<bool> {
        try {
            co_await chosen->remove(friendId);
        } catch (const std::exception&) {
            co_return false;
        }
        co_return true;
    };
    EXPECT_FALSE(finish(removing())) << "the member hears of the failure";
    EXPECT_EQ(chosen->kept(friendId), std::nullopt);
    // A new start on this device: the sync sends the removal first and keeps the choice gone.
    auto again = loaded();
    EXPECT_EQ(again->kept(friendId), std::nullopt);
    // The refused request and the repeat. The new object never saw the first call, so the pending
    // removal has to be kept on the device.
    EXPECT_EQ(service.requestsTo("DELETE", route(friendId)).size(), 2);
    EXPECT_FALSE(service.store("chosen_pictures")[std::to_string(me)].contains(std::to_string(friendId)));

    // A refused "use theirs" is not undone by a sync either, while the service still refuses it.
    finish(again->choose(friendId, picture({12, 12})));
    // Two refusals: the first meets useTheirs(), the second the first sync. The choice must stay
    // out of use although the service still has it as in use. The second sync then gets its PUT
    // through.
    service.injectFault("PUT", route(friendId), ServiceFault::answer(503).times(2));
    auto usingTheirs = [&]() -> QCoro::Task<bool> {
        try {
            co_await again->useTheirs(friendId);
        } catch (const std::exception&) {
            co_return false;
        }
        co_return true;
    };
    EXPECT_FALSE(finish(usingTheirs()));
    finish(again->sync());
    EXPECT_FALSE(again->inUse(friendId));
    finish(again->sync());
    EXPECT_FALSE(again->inUse(friendId));
    const auto puts = service.requestsTo("PUT", route(friendId));
    // The repeated change carries the switch alone, without the picture bytes.
    EXPECT_EQ(json::parse(puts.last().body).value_or(Json()), (Json{{"inUse", false}}));
    EXPECT_FALSE(service.store("chosen_pictures")[std::to_string(me)][std::to_string(friendId)]["inUse"].get<bool>());
}

TEST_F(ChosenPicturesTest, ChoicesBelongToTheSignedInAccount) {
    auto chosen = makeChosen();
    finish(chosen->choose(friendId, picture({10, 10})));
    finish(chosen->remove(friendId));
    EXPECT_EQ(service.requestsTo("DELETE", route(friendId)).size(), 1);
    finish(chosen->choose(friendId, picture({10, 10})));

    // Attached after the choices, so the one signal counted is that of the log-out.
    QSignalSpy changes(chosen.get(), &ChosenPictures::changed);
    finish(account->logOut());
    EXPECT_EQ(chosen->kept(friendId), std::nullopt);
    members_test::waitUntil([&] { return changes.count() > 0; });
    EXPECT_EQ(changes.count(), 1);
}

}  // namespace
}  // namespace velto
