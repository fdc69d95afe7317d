// Friend requests: reading the service's records, sending, answering (also while the service
// is unreachable), the kept copy and the account they belong to.
#include "account/src/services/friend_requests.h"
#include "account/src/services/kept_json.h"
#include "api_client/src/shared_http.h"
#include "member_test_support.h"
#include "routes/message_store.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/hooks.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;

TEST(FriendRequest, ReadsOnlyRequestsWithIdsAndTrimsNames) {
    struct Case {
        const char* name;
        Json value;
        bool reads;
    };
    // Both ids may come as numbers or as digits in a text, but both must be there, and 0 is not
    // accepted as a member.
    const std::vector<Case> cases = {
        {"plain", Json{{"id", 1}, {"userId", 2}}, true},
        {"ids as texts", Json{{"id", "12"}, {"userId", "7"}}, true},
        {"no id", Json{{"userId", 2}}, false},
        {"user 0", Json{{"id", 1}, {"userId", 0}}, false},
        {"id not a number", Json{{"id", "x"}, {"userId", 2}}, false},
        {"not an object", Json::array(), false},
    };
    for (const Case& test : cases) EXPECT_EQ(FriendRequest::fromJson(test.value).has_value(), test.reads) << test.name;

    // A nickname of spaces becomes no nickname, the PIN loses its outer spaces, and an empty
    // status is read as pending.
    const auto request = *FriendRequest::fromJson(
        Json{{"id", "12"}, {"userId", 7}, {"publicNickname", "  "}, {"publicPin", " T42 "}, {"status", ""}});
    EXPECT_EQ(request.id, 12);
    EXPECT_EQ(request.publicNickname, std::nullopt);
    EXPECT_EQ(request.publicPin, "T42");
    EXPECT_EQ(request.status, "pending");
    // The way back is not a plain copy: ids are written as numbers even if they came as texts, and
    // the missing nickname is left out instead of written as null.
    EXPECT_EQ(request.toJson(), (Json{{"id", 12}, {"userId", 7}, {"status", "pending"}, {"publicPin", "T42"}}));
}

// Robin is the member signed in on this device. Sam is known by id and token alone, and acts
// through `network`, a plain Qt client apart from the one the app's services use.
class FriendRequestsTest : public testing_support::SignedInTest {
protected:
    // Sam sends Robin (this device) a request by the REST call itself.
    void samAsks(qint64 robin) {
        QNetworkRequest request(QUrl(service.baseUrl() + "/api/friendrequests"));
        request.setRawHeader("Authorization", ("Bearer " + samToken).toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Returns after the reply is finished, so a start() that follows finds the request already
        // at the service.
        QNetworkReply* reply = network.post(request, json::dump(Json{{"userId", robin}, {"via", "profile"}}));
        waitUntil([&] { return reply->isFinished(); });
        reply->deleteLater();
    }
    // Waits for the first load to end; before that, incoming() and outgoing() need not show what
    // the service has.
    void startedFor(FriendRequests& requests) {
        requests.start();
        waitUntil([&] { return !requests.loading(); });
    }

    QNetworkAccessManager network;
    AppLifecycle lifecycle;
    qint64 samId = 0;
    QString samToken;
};

TEST_F(FriendRequestsTest, ADeclineWhileTheServiceIsUnreachableIsReportedAndTheRequestComesBack) {
    // The hooks are static and outlive this test. Without the restore, the lambda set below would
    // stay behind with a reference to the local `befriended`.
    ScopedRestore friendRequestsHooks(FriendRequests::hooks);
    samToken = otherMember(samId, "sam");
    const qint64 robin = signUp("robin");
    samAsks(robin);
    FriendRequests requests(*account, prefs, lifecycle);
    startedFor(requests);
    ASSERT_EQ(requests.incoming().size(), 1);
    const FriendRequest asked = requests.incoming().first();
    EXPECT_EQ(asked.userId, samId);
    EXPECT_EQ(requests.from(samId), asked);

    // Matches whatever the method is and drops the call without an answer, for the repeats as
    // well, until clearFaults().
    service.injectFault("*", "/api/friendrequests/:id/decline", ServiceFault::drop());
    {
        VirtualTime time;  // the client's repeats wait 5 s and 10 s: not in real time
        // Watched, not finished: the decline must still be running when the empty list is checked,
        // and it cannot end until the loop below moves the clock.
        auto declining = testing_support::watch(requests.decline(asked));
        EXPECT_TRUE(requests.incoming().isEmpty());  // at once
        // The repeats wait 15 s together (5 + 10), so 200 steps of one second leave ample room,
        // while the limit keeps a decline that never ends from hanging the test.
        for (int i = 0; i < 200 && !declining->done; ++i) {
            // Each try ends at the service before the clock moves on to the next.
            ASSERT_TRUE(QTest::qWaitFor([] { return SharedHttp::client().busy() == 0; }, 10000));
            time.advance(std::chrono::seconds(1));
        }
        // Asserted first, because rethrowing an empty exception_ptr is undefined. The rethrow is
        // what lets the type be checked.
        ASSERT_TRUE(declining->error);
        EXPECT_THROW(std::rethrow_exception(declining->error), ApiException);
    }
    // The refresh after the failure brought it back while the service still lists it.
    waitUntil([&] { return requests.incoming().size() == 1; });
    EXPECT_EQ(requests.incoming().size(), 1);

    service.clearFaults();
    int befriended = 0;
    // Tells which member became a friend; the accept below must report Sam's id, not the id of the
    // request.
    FriendRequests::hooks.onNewFriend = [&](qint64 userId, const QString&) { befriended = int(userId); };
    ASSERT_TRUE(finish(requests.accept(requests.incoming().first()))->done);
    EXPECT_EQ(befriended, samId);
    EXPECT_TRUE(requests.incoming().isEmpty());  // accepted requests are not incoming
}

TEST_F(FriendRequestsTest, SendingByPinAndTheKeptCopyOfEachAccount) {
    ScopedRestore friendRequestsHooks(FriendRequests::hooks);
    samToken = otherMember(samId, "sam");
    const qint64 robin = signUp("robin");
    FriendRequests requests(*account, prefs, lifecycle);
    startedFor(requests);

    // Sam's first PIN, as the service hands it out.
    QNetworkRequest pinRequest(QUrl(service.baseUrl() + "/api/user/pins"));
    pinRequest.setRawHeader("Authorization", ("Bearer " + samToken).toUtf8());
    QNetworkReply* reply = network.get(pinRequest);
    waitUntil([&] { return reply->isFinished(); });
    const QString samPin = json::toText(json::parse(reply->readAll())->at("pins").at(0).at("pin"));
    reply->deleteLater();

    int befriended = 0;
    FriendRequests::hooks.onNewFriend = [&](qint64, const QString&) { ++befriended; };
    // Sends the PIN the way a person might type it: "T42" would go out as " t 42 ". It has to be
    // normalised before it can match.
    EXPECT_EQ(*finish(requests.sendByPin(" " + samPin.toLower().insert(1, " ") + " "))->value, "pending");
    // A pending request makes nobody a friend yet, so the hook stays silent.
    EXPECT_EQ(befriended, 0);
    ASSERT_EQ(requests.outgoing().size(), 1);
    EXPECT_EQ(requests.sentTo(samId)->userId, samId);
    // Looks the request up by a loosely typed PIN: the first character is replaced by "t ", which
    // relies on the service's PINs starting with T.
    EXPECT_EQ(requests.sentToPin("t " + samPin.mid(1))->userId, samId);
    // The copy is stored under a key made from Robin's id, which is what keeps it apart from other
    // accounts on this device.
    const auto kept = KeptJson::read(prefs, KeptJson::accountKey(robin, FriendRequests::kKept));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->at("outgoing").size(), 1u);

    // Another member on this device never sees Robin's requests, kept or not.
    finish(account->logOut(true, false));
    EXPECT_TRUE(requests.outgoing().isEmpty());
    // Writes Robin's copy again after the sign-out, so it is sure to be in the store when Kim
    // signs in and nothing but the account in the key keeps it from her.
    KeptJson::write(prefs, KeptJson::accountKey(robin, FriendRequests::kKept), kept);
    signUp("kim");
    // Checked twice: right after the sign-up, when a kept copy could show, and again once Kim's
    // own load has ended. The same object follows the change of account without another start().
    EXPECT_TRUE(requests.outgoing().isEmpty());
    waitUntil([&] { return !requests.loading(); });
    EXPECT_TRUE(requests.outgoing().isEmpty());
}

TEST_F(FriendRequestsTest, APendingRequestTellsTheAskedMemberByALineAndOneThatMakesFriendsDoesNot) {
    samToken = otherMember(samId, "sam");
    const qint64 robin = signUp("robin");
    // Reads the service's messages afresh at each call and picks out the lines that tell of a
    // request by how their body begins.
    const auto requestLines = [&] {
        QList<Json> lines;
        for (const Json& message : messagestore::messages(service)) {
            if (json::text(message, "body").startsWith("BWFRQ1 ")) lines.append(message);
        }
        return lines;
    };
    FriendRequests requests(*account, prefs, lifecycle);
    startedFor(requests);
    EXPECT_EQ(*finish(requests.send(samId))->value, "pending");
    const QList<Json> told = requestLines();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(json::integerOr(told[0], "fromUserId"), robin);
    EXPECT_EQ(json::integerOr(told[0], "toUserId"), samId);
    bool isId = false;
    // The prefix is 7 characters long with its space, so sliced(7) leaves the id: "BWFRQ1 12"
    // gives 12. Text that is no number gives 0 and clears isId.
    EXPECT_GT(json::text(told[0], "body").sliced(7).toLongLong(&isId), 0) << json::text(told[0], "body").toStdString();
    EXPECT_TRUE(isId) << "the line names the request by its id";

    samAsks(robin);  // Robin asked first: they are friends now, and nobody needs telling
    EXPECT_EQ(requestLines().size(), 1);
}

TEST_F(FriendRequestsTest, KeptRequestsShowAtOnceNewestFirst) {
    const qint64 robin = signUp("robin");
    // Request 1 is accepted and so not incoming. Request 4 is a day newer than 3, and 2 has no
    // time and goes last, which gives 4, 3, 2.
    const Json kept{{"incoming",
                     {Json{{"id", 1}, {"userId", 5}, {"status", "accepted"}},
                      Json{{"id", 2}, {"userId", 6}},
                      Json{{"id", 3}, {"userId", 7}, {"createdAt", "2024-01-01T10:00:00Z"}},
                      Json{{"id", 4}, {"userId", 8}, {"createdAt", "2024-01-02T10:00:00Z"}}}},
                    {"outgoing", Json::array()}};
    KeptJson::write(prefs, KeptJson::accountKey(robin, FriendRequests::kKept), kept);
    // Set before start(), so the service cannot be the source of the list: what shows must come
    // from the kept copy.
    service.injectFault("GET", "/api/friendrequests", ServiceFault::answer(500));
    FriendRequests requests(*account, prefs, lifecycle);
    requests.start();
    // Read straight after start(), before the event loop has run, so the kept requests must be
    // there when start() returns.
    QList<qint64> order;
    for (const FriendRequest& request : requests.incoming()) order.append(request.id);
    EXPECT_EQ(order, (QList<qint64>{4, 3, 2}));
    waitUntil([&] { return !requests.loading(); });
    EXPECT_EQ(requests.incoming().size(), 3);  // a failed refresh keeps them
}

}  // namespace
}  // namespace velto
