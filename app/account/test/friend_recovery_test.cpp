// Friend-assisted recovery against the test service: the whole exchange from the asking device
// through the friends' answers to the new password, who may see the video, and how the asks,
// statuses and answers of the service are read.
#include "account/src/services/friend_recovery.h"
#include "member_test_support.h"
#include "routes/account_book.h"

namespace velto {
namespace {

using testing_support::finish;

// Robin, signed in on this device, is one of the two helpers. Kim, the owner, and Sam exist just
// as accounts in the service's book, with a device token each. So `recovery` plays both the asking
// device and a friend's device, while Sam's and Kim's own calls go straight to the service with
// their tokens.
class FriendRecoveryTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        robinId = signUp("robin");  // this device: one of the owner's trusted friends
        recovery = std::make_unique<FriendRecovery>(*account, newClient());
        AccountBook& book = *AccountBook::of(service);
        BookAccount& owner = book.create();
        owner.handle = "kim";
        owner.passwords = {BookPassword{1, "old-password", {}, AccountBook::nowText()}};
        // What the tests need later is copied into members before the next book.create(), so
        // nothing here relies on `owner` staying valid while the book grows.
        ownerId = owner.userId;
        ownerNumber = owner.loginNumber;
        ownerToken = book.signInDevice(owner, "kims-phone").token;
        BookAccount& sam = book.create();
        sam.handle = "sam";
        samId = sam.userId;
        samToken = book.signInDevice(sam, "sams-phone").token;
        // Written straight into the service's store instead of being set up through calls. With 2
        // required out of 2 helpers, one yes is not enough, and the 10 minutes make a confirmed
        // reset wait before it is done.
        service.store("locate_setup") =
            Json{{std::to_string(ownerId), {{"helpers", {robinId, samId}}, {"required", 2}, {"waitMinutes", 10}}}};
        // Forgets the traffic of the sign-up, so that request counts start with the test's own
        // calls.
        service.clearRequests();
    }

    // The spaces are deliberate: those around the handle and after the login number must be
    // trimmed away, the one after the password must survive.
    RecoveryRequest ask(const QString& hint = {}) const {
        return RecoveryRequest{hint, " kim ", ownerNumber + " ", "new password ", {"VIDEO", "video/webm"}};
    }
    // A call of another member's device, straight to the service.
    void postAs(const QString& token, const QString& path, const Json& body) const {
        ApiClient::PostOptions options;
        options.token = token;
        auto sent = finish(newClient()->post(path, body, options));
        EXPECT_TRUE(sent->error == nullptr) << path.toStdString();
    }
    // A reference into the service's own record, keyed by the id as text: writing through it
    // changes what the service answers next.
    Json& reset(qint64 id) { return service.store("friend_recovery")["resets"][std::to_string(id)]; }

    qint64 robinId = 0, ownerId = 0, samId = 0;
    QString ownerNumber, ownerToken, samToken;
    std::unique_ptr<FriendRecovery> recovery;
};

// Follows one reset through its states: pending until both friends said yes, waiting while the
// owner's devices could still object, then done with the password changed.
TEST_F(FriendRecoveryTest, AnAskIsConfirmedByTheFriendsWaitsOutTheOwnersDevicesAndSetsTheNewPassword) {
    auto sent = finish(recovery->send(ask("  ")));
    ASSERT_TRUE(sent->value) << "send failed";
    const RecoverySent record = *sent->value;
    EXPECT_EQ(record.asked, 2);
    EXPECT_EQ(record.required, 2);
    const auto posts = service.requestsTo("POST", "/api/recovery/zavevid");
    ASSERT_EQ(posts.size(), 1);
    // Header names are compared in lower case because HTTP ignores their case. Robin is signed in
    // here, so there is a token that could have been sent by mistake.
    for (const auto& [name, value] : posts.first().headers)
        EXPECT_NE(name.toLower(), "authorization") << "the asking device sends no token";
    const Json body = json::parse(posts.first().body).value_or(Json());
    // Compares the whole body, so an extra field fails as well as a wrong one. The video travels
    // as base64 text: "VIDEO" becomes "VklERU8=".
    EXPECT_EQ(body, (Json{{"loginNumber", ownerNumber.toStdString()}, {"loginHandle", "kim"}, {"password", "new password "},
                          {"video", QByteArray("VIDEO").toBase64().toStdString()}, {"videoType", "video/webm"}}))
        << "trimmed login, the password as typed, no blank hint";

    auto polled = finish(recovery->status(record.id, record.secret));
    EXPECT_EQ(polled->value->status, "pending");
    EXPECT_FALSE(polled->value->over());
    EXPECT_TRUE(polled->value->askExpiresAt.has_value());
    EXPECT_TRUE(finish(recovery->status(record.id, "guess"))->error != nullptr) << "the secret is checked";

    // refresh() raises the signal once and answer() once more through its own reading, which gives
    // the 2 checked below; fetching the video in between adds nothing.
    int told = 0;
    QObject::connect(recovery.get(), &FriendRecovery::changed, [&] { ++told; });
    finish(recovery->refresh());
    ASSERT_EQ(recovery->openAsks().size(), 1);
    EXPECT_EQ(recovery->openAsks().first().name, "kim");
    EXPECT_EQ(recovery->openAsks().first().userId, ownerId);
    auto video = finish(recovery->video(record.id));
    // Two layers: the outer optional is filled when the task ended without throwing, the inner one
    // when there is a video.
    ASSERT_TRUE(video->value && video->value->has_value());
    EXPECT_EQ((*video->value)->bytes, "VIDEO");
    EXPECT_EQ((*video->value)->type, "video/webm");

    // One yes of the two required. The ask leaves openAsks() because this member has now answered,
    // not because the reset is over.
    finish(recovery->answer(record.id, true));
    EXPECT_EQ(told, 2) << "an answer reads the asks again";
    EXPECT_TRUE(recovery->openAsks().isEmpty());
    // Sam's is the second yes, and it is what moves the reset to "waiting" and gives it an end
    // time.
    postAs(samToken, QStringLiteral("/api/recovery/zavevid/%1/answer").arg(record.id), Json{{"approve", true}});
    polled = finish(recovery->status(record.id, record.secret));
    EXPECT_EQ(polled->value->status, "waiting");
    EXPECT_TRUE(polled->value->waitEndsAt.has_value());

    // Moves the end of the wait into the past instead of sitting out 10 minutes; the next status
    // read then answers "done".
    reset(record.id)["waitEndsAt"] = "2020-01-01T00:00:00.000Z";
    polled = finish(recovery->status(record.id, record.secret));
    EXPECT_EQ(polled->value->status, "done");
    EXPECT_TRUE(polled->value->over());
    EXPECT_EQ(AccountBook::of(service)->byId(ownerId)->passwords.first().password, "new password ");
}

TEST_F(FriendRecoveryTest, OnlyTheFriendsAskedSeeTheVideoAndTheOwnersDevicesCancel) {
    const RecoverySent record = *finish(recovery->send(ask()))->value;
    // Shrinks the setup after the ask has gone out. The running reset still lists both friends and
    // 2 required below, so it goes by what held when it was asked.
    service.store("locate_setup")[std::to_string(ownerId)]["helpers"] = {samId};
    BookAccount& stranger = AccountBook::of(service)->create();
    const QString strangerToken = AccountBook::of(service)->signInDevice(stranger, "strangers-phone").token;
    auto seen = finish(newClient()->getRaw(QStringLiteral("/api/recovery/zavevid/%1/video").arg(record.id), strangerToken));
    EXPECT_TRUE(seen->error != nullptr) << "a member not asked gets no video";

    // The owner's other device sees the reset running and cancels it; asking is locked then.
    FriendRecovery ownerSide(*account, newClient());
    // The lambda needs a name: its coroutine reaches the fixture through the captures, which live
    // in the lambda object, so that object must outlast the wait in finish(). The token is passed
    // by hand because `account` belongs to Robin.
    auto owner = [&]() -> QCoro::Task<Json> {
        ApiClient::GetOptions options;
        options.token = ownerToken;
        co_return co_await newClient()->get(QStringLiteral("/api/recovery/zavevid/asks"), options);
    };
    const Json aboutMe = *finish(owner())->value;
    ASSERT_EQ(aboutMe["aboutMe"].size(), 1u);
    const RecoveryAbout about = RecoveryAbout::fromJson(aboutMe["aboutMe"][0]);
    // Sam's account was given just a handle and is listed by it; Robin, made through signUp(), is
    // listed as "Name robin".
    EXPECT_EQ(about.zavevid, (QStringList{"Name robin", "sam"}));
    EXPECT_EQ(about.required, 2);
    postAs(ownerToken, QStringLiteral("/api/recovery/zavevid/%1/cancel").arg(record.id), Json::object());
    EXPECT_EQ(finish(recovery->status(record.id, record.secret))->value->status, "cancelled");
    EXPECT_TRUE(finish(recovery->send(ask()))->error != nullptr);
}

TEST_F(FriendRecoveryTest, ReadsKeepTheListsOnFailureAndSendNothingWhileSignedOut) {
    // Starts the service's numbering at 9, so the id checked at the end can only have come from
    // its answer.
    service.store("friend_recovery") = Json{{"next", 9}, {"resets", Json::object()}};
    const RecoverySent record = *finish(recovery->send(ask()))->value;
    finish(recovery->refresh());
    ASSERT_EQ(recovery->asked().size(), 1);
    int told = 0;
    QObject::connect(recovery.get(), &FriendRecovery::changed, [&] { ++told; });
    // The failed read throws to its caller, yet asked() keeps what was read before and `changed`
    // stays silent.
    service.injectFault("GET", "/api/recovery/zavevid/asks", ServiceFault::answer(500));
    EXPECT_TRUE(finish(recovery->refresh())->error != nullptr);
    EXPECT_EQ(recovery->asked().size(), 1);
    EXPECT_EQ(told, 0);

    finish(account->logOut());
    // Drops the two earlier reads from the count, so the 0 below speaks for the signed-out refresh
    // alone. `told` stays 0 too: neither the sign-out nor that refresh raises `changed`.
    service.clearRequests();
    finish(recovery->refresh());
    EXPECT_EQ(callsTo("GET", "/api/recovery/zavevid/asks"), 0);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(record.id, 9);
}

TEST(FriendRecoveryReading, AsksResetsStatusesAndVideoTypesReadAsTheServiceMeansThem) {
    // A fractional id is cut to 4. A missing answer stays unset, which differs from an answer of
    // false.
    const RecoveryAsk ask = RecoveryAsk::fromJson(Json{{"id", 4.7}, {"status", "pending"}});
    EXPECT_EQ(ask.id, 4);
    EXPECT_EQ(ask.name, "A friend");
    EXPECT_FALSE(ask.myAnswer.has_value());
    // The id has no default: as text, or left out, it makes the reading throw.
    EXPECT_THROW(RecoveryAsk::fromJson(Json{{"id", "4"}}), std::runtime_error);
    EXPECT_THROW(RecoveryAbout::fromJson(Json{{"status", "pending"}}), std::runtime_error);

    // An unreadable time counts as no time, and the number 2 among the names becomes the text "2".
    const RecoveryAbout about = RecoveryAbout::fromJson(Json{{"id", 1}, {"waitEndsAt", "not a time"}, {"zavevid", {"a", 2}}});
    EXPECT_FALSE(about.waitEndsAt.has_value());
    EXPECT_EQ(about.zavevid, (QStringList{"a", "2"}));

    // Without a status the reset counts as pending, so an asking device does not take an empty
    // answer for the end.
    const RecoveryStatus none = RecoveryStatus::fromJson(Json::object());
    EXPECT_EQ(none.status, "pending");
    EXPECT_FALSE(none.over());
    for (const char* over : {"done", "declined", "cancelled", "expired"})
        EXPECT_TRUE(RecoveryStatus::fromJson(Json{{"status", over}}).over()) << over;
    EXPECT_FALSE(RecoveryStatus::fromJson(Json{{"status", "waiting"}}).over());

    // Parameters after the semicolon are cut off, and an empty header falls back to video/mp4.
    const std::vector<std::pair<QByteArray, QString>> types{
        {"video/webm; codecs=vp9", "video/webm"}, {"video/mp4", "video/mp4"}, {"", "video/mp4"}};
    for (const auto& [header, type] : types) EXPECT_EQ(FriendRecovery::videoType(header), type) << header.toStdString();
}

TEST_F(FriendRecoveryTest, OnlyUnansweredPendingAsksAreOpenAndOnlyPendingOrWaitingResetsRun) {
    // Ask 2 was answered with a no, which is still an answer, and ask 3 is past pending, so
    // neither is open. The text entry is no ask and is dropped, which leaves 3 in asked().
    service.injectFault("GET", "/api/recovery/zavevid/asks", ServiceFault::answer(200, Json{
            {"asked", {{{"id", 1}, {"status", "pending"}}, {{"id", 2}, {"status", "pending"}, {"myAnswer", false}},
                       {{"id", 3}, {"status", "waiting"}}, "not an ask"}},
            {"aboutMe", {{{"id", 5}, {"status", "waiting"}}, {{"id", 6}, {"status", "declined"}}, {{"id", 7}, {"status", "pending"}}}}}));
    finish(recovery->refresh());
    EXPECT_EQ(recovery->asked().size(), 3);
    ASSERT_EQ(recovery->openAsks().size(), 1);
    EXPECT_EQ(recovery->openAsks().first().id, 1);
    // Reset 6 was declined and no longer runs; 5 and 7 keep the service's order.
    ASSERT_EQ(recovery->running().size(), 2);
    EXPECT_EQ(recovery->running()[0].id, 5);
    EXPECT_EQ(recovery->running()[1].id, 7);
}

TEST_F(FriendRecoveryTest, ASendAnswerWithoutCountsTakesTheDefaults) {
    // The answer has neither count, and its secret is a number, which is read as the text "77".
    service.injectFault("POST", "/api/recovery/zavevid", ServiceFault::answer(200, Json{{"id", 3}, {"secret", 77}}));
    const RecoverySent record = *finish(recovery->send(ask()))->value;
    EXPECT_EQ(record.required, 2);
    EXPECT_EQ(record.asked, 0);
    EXPECT_EQ(record.secret, "77");
}

}  // namespace
}  // namespace velto
