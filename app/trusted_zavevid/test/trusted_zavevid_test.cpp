// The trusted-friends setup against the test service: the calls add makes, what a save sends,
// and how answers with missing or wrong values are applied.
#include "app/account/test/member_test_support.h"
#include "trusted_zavevid/src/trusted_zavevid.h"

namespace velto {
namespace {

using testing_support::finish;

class TrustedZavevidTest : public testing_support::SignedInTest {
protected:
    // Signing up makes requests of its own; clearing them last lets a test count from zero.
    void SetUp() override {
        SignedInTest::SetUp();
        robinId = signUp("robin");
        trusted = std::make_unique<TrustedZavevid>(*account, newClient());
        service.clearRequests();
    }
    // The methods used on the setup path, in the order they were sent. Requests to other paths are
    // left out.
    QStringList calls() const {
        QStringList seen;
        for (const LoggedRequest& logged : service.requests()) {
            if (logged.path == "/api/locate/setup") seen.append(logged.method);
        }
        return seen;
    }
    // Gives an empty value when nothing was put or the body cannot be parsed, so a comparison
    // fails instead of reading from an empty list.
    Json lastPut() const {
        const auto puts = service.requestsTo("PUT", "/api/locate/setup");
        return puts.isEmpty() ? Json() : json::parse(puts.last().body).value_or(Json());
    }

    qint64 robinId = 0;
    std::unique_ptr<TrustedZavevid> trusted;
};

TEST_F(TrustedZavevidTest, AddBeforeAnyLoadReadsFirstThenSavesTheListWithTheNewFriendAndNothingForOneAlreadyTrusted) {
    // The stored count of 3 has to come back in the PUT below, which shows that add keeps what it
    // read.
    service.store("locate_setup") = Json{{std::to_string(robinId), {{"helpers", {501}}, {"required", 3}}}};
    EXPECT_FALSE(trusted->trusts(501));  // nothing known before the first answer

    auto added = finish(trusted->add(502));
    EXPECT_TRUE(added->value);
    EXPECT_EQ(calls(), (QStringList{"GET", "PUT"}));
    EXPECT_EQ(lastPut(), (Json{{"helpers", {501, 502}}, {"required", 3}}));  // no times
    EXPECT_TRUE(trusted->trusts(502));

    service.clearRequests();
    finish(trusted->add(501));
    EXPECT_TRUE(calls().isEmpty());
}

// Two answers are applied and three are refused, so the change signal is counted twice in all.
TEST_F(TrustedZavevidTest, AnAnswerIsAppliedKeyByKeyAndAnyWrongValueChangesNothing) {
    int told = 0;
    QObject::connect(trusted.get(), &TrustedZavevid::changed, [&] { ++told; });
    // A fraction is cut off, not rounded: 7.9 becomes 7. The answer has no access time, so that
    // one stays at 60.
    trusted->apply(Json{{"helpers", {7.9, 8}}, {"required", 4}, {"waitMinutes", 45}});
    EXPECT_EQ(trusted->helpers(), (QList<qint64>{7, 8}));
    EXPECT_EQ(trusted->required(), 4);
    EXPECT_EQ(trusted->waitMinutes(), 45);
    EXPECT_EQ(trusted->accessMinutes(), 60);
    EXPECT_TRUE(trusted->loaded());

    trusted->apply(Json{{"required", nullptr}});  // no list: empty; no count: kept
    EXPECT_TRUE(trusted->helpers().isEmpty());
    EXPECT_EQ(trusted->required(), 4);
    EXPECT_EQ(told, 2);

    // The 9 before the wrong entry must not get in either.
    EXPECT_THROW(trusted->apply(Json{{"helpers", {9, "ten"}}}), std::runtime_error);
    EXPECT_TRUE(trusted->helpers().isEmpty());
    // A bad count or time after a good list leaves the helpers as they were too.
    EXPECT_THROW(trusted->apply(Json{{"helpers", {9}}, {"required", "two"}}), std::runtime_error);
    EXPECT_TRUE(trusted->helpers().isEmpty());
    EXPECT_THROW(trusted->apply(Json{{"helpers", {9}}, {"accessMinutes", "soon"}}), std::runtime_error);
    EXPECT_TRUE(trusted->helpers().isEmpty());
    EXPECT_EQ(trusted->required(), 4);
    EXPECT_EQ(told, 2);
}

TEST_F(TrustedZavevidTest, AFailedSaveKeepsWhatWasThere) {
    // Only the wait is given, so the body carries no access time.
    finish(trusted->save({501, 502}, 1, 15));
    EXPECT_EQ(lastPut(), (Json{{"helpers", {501, 502}}, {"required", 1}, {"waitMinutes", 15}}));
    EXPECT_EQ(trusted->waitMinutes(), 15);
    service.injectFault("PUT", "/api/locate/setup", ServiceFault::answer(500));
    // Tries to empty the list; both helpers must still be there after the 500.
    auto failed = finish(trusted->save({}, 1));
    EXPECT_TRUE(failed->error != nullptr);
    EXPECT_EQ(trusted->helpers(), (QList<qint64>{501, 502}));
}

}  // namespace
}  // namespace velto
