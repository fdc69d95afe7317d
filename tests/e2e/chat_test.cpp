// The chat engine end to end: the test service program and client drivers A and B. A's line
// reaches B's chat over the message socket and comes back delivered; a line sent while the
// service does not answer goes out once when it answers again; a driver killed while it
// writes its chat store reads the store back at its next start. (How fast a line crosses the
// socket is measured by bench/socket_delivery_bench.)
#include "members_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace velto {
namespace {

class ChatEndToEnd : public MembersFixture {
protected:
    // The messages the service holds from one member to another, control lines left out.
    int linesBetween(qint64 from, qint64 to) {
        int count = 0;
        for (const Json& message : service.read("/test/messages").value("messages", Json::array())) {
            const bool between = json::integerOr(message, "fromUserId") == from && json::integerOr(message, "toUserId") == to;
            if (between && json::text(message, "body").startsWith("BWE2E1 ")) ++count;
        }
        return count;
    }
    // Waits until the service has dropped a call that posted a message during the outage.
    bool outageDroppedAPost() {
        return pollUntil([&] { return json::integerOr(service.read("/test/chat/outage"), "droppedPosts") > 0; }, kProcessWait);
    }
};

TEST_F(ChatEndToEnd, LineReachesTheFriendOverTheSocketAndComesBackDelivered) {
    auto a = member("ana");
    auto b = member("ben");
    ASSERT_TRUE(a && b);
    const qint64 aId = a->userId();
    const qint64 bId = b->userId();

    // No poll is answered meanwhile: the line can only come over B's socket.
    ASSERT_TRUE(service.control("/test/fault", Json{{"method", "GET"}, {"path", "/api/messages"}, {"kind", "drop"}}));
    a->chatSend(bId, "hello ben");
    const Json arrived = b->chatWait(chatWith(aId), "hello ben");
    EXPECT_FALSE(json::flag(arrived, "fromMe"));
    EXPECT_GT(json::integerOr(arrived, "serverId"), 0);
    ASSERT_TRUE(service.control("/test/faults/clear", Json::object()));

    const Json delivered = a->chatWait(chatWith(bId), "hello ben", LineWait{.delivered = true});
    EXPECT_FALSE(json::member(delivered, "deliveredAt")->is_null());
    EXPECT_EQ(linesBetween(aId, bId), 1);
}

TEST_F(ChatEndToEnd, LineSentWhileTheServiceIsDownGoesOutOnceWhenItIsBack) {
    auto a = member("ana");
    auto b = member("ben");
    ASSERT_TRUE(a && b);
    const qint64 aId = a->userId();
    const qint64 bId = b->userId();
    // The engine learns from a first answer that the service drops repeated sends.
    a->chatSend(bId, "before");

    ASSERT_TRUE(service.control("/test/chat/outage", Json{{"on", true}}));
    a->chatSendWithoutWaiting(bId, "during the outage");
    ASSERT_TRUE(outageDroppedAPost()) << a->log();
    ASSERT_TRUE(service.control("/test/chat/outage", Json{{"on", false}}));
    b->chatWait(chatWith(aId), "during the outage", LineWait{.limit = std::chrono::seconds(60)});
    a->chatWait(chatWith(bId), "during the outage", LineWait{.delivered = true, .limit = std::chrono::seconds(60)});
    EXPECT_EQ(linesBetween(aId, bId), 2);
}

TEST_F(ChatEndToEnd, DriverKilledWhileWritingItsStoreReadsTheLastWholeStoreBack) {
    QTemporaryDir homeA;
    auto a = device(homeA.path());
    a->signUp("ana");
    auto b = member("ben", Joined::signedUp);
    ASSERT_TRUE(b);
    const qint64 bId = b->userId();
    a->chatStart();
    for (int i = 0; i < 20; ++i) a->chatSend(bId, QStringLiteral("line %1").arg(i));
    a->chatKeep();
    for (int i = 20; i < 40; ++i) a->chatSend(bId, QStringLiteral("line %1").arg(i));
    a->chatKeepWithoutWaiting();
    a.reset();  // killed while that write may be under way

    const QString store = QDir(homeA.path()).filePath("support/velto_chat.json");
    ASSERT_TRUE(json::readJsonFile(store)) << "the store is not whole";
    auto again = device(homeA.path());
    again->account();
    again->chatStart();
    qint64 lines = 0;
    const Json list = again->chatList();  // named: a range-for keeps no temporary alive
    for (const Json& conversation : list["conversations"]) {
        if (json::text(conversation, "key") == chatWith(bId)) lines = json::integerOr(conversation, "lines");
    }
    EXPECT_GE(lines, 20);
}

}  // namespace
}  // namespace velto
