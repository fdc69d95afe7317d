/*
 * Runs the sending of invitations against a local test service and checks who gets the session
 * code, how often, and what happens when a send fails. InviteDesk ties a signed-in host, a message
 * service with readable seals and an in-memory session together; its tests change the friends or
 * guests, call inviteJoiners and then look at the messages the service stored. Two records keep a
 * code from arriving twice: the sender's own, read through wasSent, and the client id the service
 * sees. The last test uses senders built without the desk's, to check the second record alone.
 */
#include "session_share/src/services/session_invites.h"

#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/message_service.h"
#include "services/session/in_memory_session.h"
#include "tests/support/test_service.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::InMemorySession;
using testing_support::waitOnEvents;

// Seals visibly: what the service keeps shows whether the body was sealed for its reader.
class VisibleKeys : public MessageKeys {
public:
    // The reader's id becomes part of the text: "hi" for user 22 is stored as "sealed for 22: hi".
    // A body sent unsealed, or sealed for someone else, would therefore fail the comparison in the
    // tests.
    QCoro::Task<QString> lockFor(qint64 userId, QString text) override {
        co_return QStringLiteral("sealed for %1: ").arg(userId) + text;
    }
    QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
    QString open(const QString& text, std::optional<qint64>) const override { return text; }
    QString openWithin(const QString& line, std::optional<qint64>) const override { return line; }
    bool isUnreadable(const QString&) const override { return false; }
};

// Serves both as the account's user and as a guest's user, so that a guest who is the host in
// person can be tested.
constexpr qint64 hostUser = 11;

// A host signed in to the test service as member 11, and the invitations it sends.
struct InviteDesk {
    // The order of these members matters, as they are destroyed from last to first: invites goes
    // before messages, which its functions hand out, and messages goes before the keys and api it
    // was built from.
    TestService service;
    std::unique_ptr<ApiClient> api;
    VisibleKeys keys;
    std::unique_ptr<MessageService> messages;
    QSet<qint64> friends;
    int refreshes = 0;
    std::unique_ptr<SessionInvites> invites;
    InMemorySession session;

    InviteDesk() {
        EXPECT_TRUE(service.start());
        // The account function below returns the same token and user id; change them together.
        service.devices().add(ServiceDevice{QStringLiteral("token-host"), hostUser, QStringLiteral("1")});
        api = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        messages = std::make_unique<MessageService>(*api, keys);
        // The functions look at the desk when they are called, not when they are set, so a test
        // can add a friend later and the next inviteJoiners sees it.
        invites = std::make_unique<SessionInvites>(SessionInvites::Services{
            .account = [] { return std::optional<DeviceAccount>(DeviceAccount{hostUser, 1, QStringLiteral("token-host"), {}}); },
            .messages = [this] { return messages.get(); },
            .refreshChats = [this]() -> QCoro::Task<> {
                ++refreshes;
                co_return;
            },
            .isFriend = [this](qint64 userId) { return friends.contains(userId); },
        });
    }

    QString code() const { return session.host->code()->encode(); }

    // The bodies of the messages the service keeps for that member.
    QStringList messagesTo(qint64 userId) {
        // Stays empty while the service holds no message array, so a test can ask before anything
        // was sent. Bodies are given as stored, with their seal.
        QStringList bodies;
        const Json& stored = service.store("messages");
        if (!stored.is_array()) return bodies;
        for (const Json& message : stored)
            if (json::integerOr(message, "toUserId") == userId) bodies.append(json::text(message, "body"));
        return bodies;
    }

    // Invites, then waits until the send has come back to this side.
    void inviteAndWait(const std::function<bool()>& done) {
        // inviteJoiners returns before its sends have ended, so the caller names the sign that
        // shows the end: a refresh after success, a debug line after failure.
        invites->inviteJoiners(*session.host);
        EXPECT_TRUE(waitOnEvents(done, 5s));
        session.settle();
    }
};

TEST(SessionInvites, OnlyFriendsWhoJoinedGetTheCodeAndOnlyOnce) {
    InviteDesk desk;
    // hostUser is listed as a friend on purpose, so friendship cannot be what holds the code back
    // from the guest "Me". 30 is left out until later.
    desk.friends = {22, 23, 24, 25, hostUser};
    desk.session.handGuest(QStringLiteral("Nobody"), QStringLiteral("dev-0"), false, 0);
    desk.session.handGuest(QStringLiteral("Me"), QStringLiteral("dev-me"), false, hostUser);
    desk.session.handGuest(QStringLiteral("Stranger"), QStringLiteral("dev-s"), false, 30);
    desk.session.handGuest(QStringLiteral("Gone"), QStringLiteral("dev-g"), false, 24);
    desk.session.handGuest(QStringLiteral("Had it"), QStringLiteral("dev-h"), false, 25);
    desk.session.handGuest(QStringLiteral("Ana"), QStringLiteral("dev-a"), false, 22);
    // Index 3 is "Gone", the fourth guest handed in; a guest added before it would shift the
    // target.
    desk.session.handGuests[3]->link->close();
    desk.session.settle();
    // Marks 25 as served without any request, which is why the count of posts below is 1 and not
    // 2.
    desk.invites->noteSent(desk.code(), 25);

    desk.inviteAndWait([&] { return desk.refreshes == 1; });
    const QString invitation = SessionInvites::joinAgainLead + u'\n' + desk.code();
    EXPECT_EQ(desk.messagesTo(22), QStringList{"sealed for 22: " + invitation});
    for (const qint64 nothing : {qint64(0), hostUser, qint64(30), qint64(24), qint64(25)})
        EXPECT_TRUE(desk.messagesTo(nothing).isEmpty()) << nothing;
    EXPECT_EQ(desk.service.requestsTo("POST", "/api/messages").size(), 1);
    EXPECT_TRUE(desk.invites->wasSent(desk.code(), 22));
    EXPECT_EQ(desk.refreshes, 1);

    // The next change sends nothing again.
    desk.invites->inviteJoiners(*desk.session.host);
    // Nothing should be sent here, so there is no event to wait for; settling gives a stray send
    // time to show up before the count.
    desk.session.settle();
    EXPECT_EQ(desk.service.requestsTo("POST", "/api/messages").size(), 1);

    // The stranger became a friend in the session: the code goes out then.
    desk.friends.insert(30);
    desk.inviteAndWait([&] { return desk.refreshes == 2; });
    EXPECT_EQ(desk.messagesTo(30), QStringList{"sealed for 30: " + invitation});
}

TEST(SessionInvites, AFailedSendIsNotRecordedAndGoesOutOnTheNextChange) {
    InviteDesk desk;
    desk.friends = {22};
    desk.session.handGuest(QStringLiteral("Ana"), QStringLiteral("dev-a"), false, 22);
    // The fault answers one request only, so the second round below reaches the working service.
    desk.service.injectFault("POST", "/api/messages", ServiceFault::answer(500).times(1));
    DebugLineCapture lines;
    desk.inviteAndWait([&] { return lines.contains(QStringLiteral("session code to 22: ")); });
    EXPECT_TRUE(lines.contains(QStringLiteral("session code to 22: "))) << lines.lines().join(u'\n').toStdString();
    EXPECT_FALSE(desk.invites->wasSent(desk.code(), 22));
    EXPECT_TRUE(desk.messagesTo(22).isEmpty());

    desk.inviteAndWait([&] { return desk.refreshes == 1; });
    EXPECT_EQ(desk.messagesTo(22).size(), 1);
}

TEST(SessionInvites, TheSameCodeToTheSamePersonIsKeptOnceByTheService) {
    InviteDesk desk;
    const QString code = desk.code();
    // Both rounds must end without an error and with wasSent true, so a duplicate the service
    // already holds counts as sent. refreshChats and isFriend are not set: send has to work
    // without them, and it does not ask whether 22 is a friend.
    for (int round = 0; round < 2; ++round) {
        // A fresh sender, as after a restart: only the client id keeps the second one out.
        SessionInvites fresh(SessionInvites::Services{
            .account = [] { return std::optional<DeviceAccount>(DeviceAccount{hostUser, 1, QStringLiteral("token-host"), {}}); },
            .messages = [&desk] { return desk.messages.get(); },
        });
        auto sending = testing_support::watch(fresh.send(22, code));
        waitOnEvents([&] { return sending->done; }, 2s);
        EXPECT_FALSE(sending->error);
        EXPECT_TRUE(fresh.wasSent(code, 22));
    }
    EXPECT_EQ(desk.messagesTo(22), QStringList{"sealed for 22: " + SessionInvites::defaultLead + u'\n' + code});

    // Only the account function is set, so the refusal has to come before the message service is
    // needed.
    SessionInvites signedOut(SessionInvites::Services{.account = [] { return std::optional<DeviceAccount>(); }});
    auto refused = testing_support::watch(signedOut.send(22, code));
    waitOnEvents([&] { return refused->done; }, 2s);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(testing_support::sentenceOf(refused->error), SessionInvites::notSignedIn);
}

}  // namespace
}  // namespace velto
