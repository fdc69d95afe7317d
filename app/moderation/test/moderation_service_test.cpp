/*
 * Exercises the moderation client against a local test service. A typical test seeds reports,
 * makes one call through the fixture's moderation object, lets finish run it to its end, and then
 * checks both the parsed answer and the request that the service logged. Seeded ids count up from
 * 1 in seeding order, which is why expectations can name them directly. makeModerator switches the
 * signed-in account's rights on the service while a test runs. The last two tests are about
 * pictures: account headers go to the service's own address and to no other local server.
 */
#include "moderation_fixture.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace velto::testing_support {
namespace {

Json memberReport(qint64 id, const char* kind, const char* subject, bool open = true) {
    return Json{{"reason", "spam"}, {"kind", kind}, {"subject", subject}, {"status", open ? "open" : "closed"},
                {"reported", {{"userId", id}}}};
}

using ModerationServiceTest = ModerationTest;

TEST_F(ModerationServiceTest, PagesNewestFirstByNext) {
    // The five reports get ids 1 to 5. With a limit of 2 the pages are therefore 5 and 4, then 3
    // and 2, then 1 alone.
    for (int i = 0; i < 5; ++i) seed(memberReport(40 + i, "status", "status:1"));
    auto first = finish(moderation->reports("open", std::nullopt, 2));
    ASSERT_TRUE(first->value) << sentenceOf(first).toStdString();
    ASSERT_EQ(first->value->reports.size(), 2);
    EXPECT_EQ(first->value->reports[0].id, 5);
    // The cursor is the id of the last report on the page, and the service leaves that id out of
    // the following one: after 5 and 4 it is 4, and the next page starts at 3.
    EXPECT_EQ(first->value->next, 4);
    auto second = finish(moderation->reports("open", first->value->next, 2));
    EXPECT_EQ(second->value->reports[0].id, 3);
    // Only id 1 is older than 2, so this page is shorter than the limit and carries no cursor,
    // which is how the caller learns that the list has ended.
    auto last = finish(moderation->reports("open", 2, 2));
    ASSERT_EQ(last->value->reports.size(), 1);
    EXPECT_FALSE(last->value->next);
    const LoggedRequest asked = service.requestsTo("GET", "/api/moderation/reports").value(1);
    EXPECT_EQ(asked.query.queryItemValue("status"), "open");
    EXPECT_EQ(asked.query.queryItemValue("limit"), "2");
    EXPECT_EQ(asked.query.queryItemValue("before"), "4");
    // The first call had no cursor, so the parameter has to be missing altogether, not sent empty.
    EXPECT_FALSE(service.requestsTo("GET", "/api/moderation/reports").value(0).query.hasQueryItem("before"));
}

TEST_F(ModerationServiceTest, ListsWhatMembersReported) {
    qint64 otherId = 0;
    const QString otherToken = otherMember(otherId, "reporter");
    ApiClient client(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    ApiClient::PostOptions asOther;
    asOther.token = otherToken;
    // Filing through the members' endpoint instead of seed() lets the service derive the fields
    // itself: statusId "77" comes back as kind "status" with subject "status:77", and the reporter
    // is known from the token alone.
    finish(client.post("/api/reports",
                       Json{{"userId", staffId}, {"reason", "harassment"}, {"statusId", "77"}, {"content", "mean words"}},
                       asOther));
    auto listed = finish(moderation->reports("all"));
    ASSERT_TRUE(listed->value);
    ASSERT_EQ(listed->value->reports.size(), 1);
    const ModerationReport& report = listed->value->reports[0];
    EXPECT_EQ(report.kind, "status");
    EXPECT_EQ(report.subject, "status:77");
    EXPECT_EQ(report.content, "mean words");
    EXPECT_EQ(report.reporter.userId, otherId);
    EXPECT_EQ(report.reported.userId, staffId);
    EXPECT_TRUE(report.exists);
}

TEST_F(ModerationServiceTest, RequestBodiesAsTheServiceReadsThem) {
    const qint64 open = seed(memberReport(41, "status", "status:5"));
    const qint64 closed = seed(memberReport(42, "member", "", false));

    // A note of nothing but blanks is dropped, so the body checked below has an outcome and no
    // note key. The next close has its note trimmed from "  noted  " to "noted".
    auto closing = finish(moderation->close(open, "   ", "handled"));
    ASSERT_TRUE(closing->value) << sentenceOf(closing).toStdString();
    EXPECT_EQ(closing->value->status, "closed");
    EXPECT_EQ(closing->value->outcome, "handled");
    ASSERT_TRUE(finish(moderation->close(closed, "  noted  ", "dismissed"))->value);
    // No hours means suspended until lifted.
    ASSERT_TRUE(finish(moderation->suspend(41, std::nullopt, "spam", open))->value);
    ASSERT_TRUE(finish(moderation->suspend(42, 168, "rude"))->value);
    ASSERT_TRUE(finish(moderation->unsuspend(41))->value);
    ASSERT_TRUE(finish(moderation->takeDown("status:5", "scam", open))->value);

    const auto closes = bodiesTo(QStringLiteral("/api/moderation/reports/%1/close").arg(open));
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes[0], (Json{{"outcome", "handled"}}));
    EXPECT_EQ(bodiesTo(QStringLiteral("/api/moderation/reports/%1/close").arg(closed))[0],
              (Json{{"outcome", "dismissed"}, {"note", "noted"}}));
    const Json untilLifted = bodiesTo("/api/moderation/users/41/suspend").value(0);
    // A missing key and a null one are different bodies. This proves that the key was sent before
    // its value is looked at.
    ASSERT_TRUE(untilLifted.contains("hours"));
    EXPECT_TRUE(untilLifted["hours"].is_null());
    EXPECT_EQ(untilLifted["reportId"], open);
    // This suspension named no report. Comparing the whole object also proves that no reportId key
    // was sent.
    EXPECT_EQ(bodiesTo("/api/moderation/users/42/suspend").value(0), (Json{{"hours", 168}, {"reason", "rude"}}));
    EXPECT_EQ(bodiesTo("/api/moderation/users/41/unsuspend").value(0), Json::object());
    EXPECT_EQ(bodiesTo("/api/moderation/takedown").value(0),
              (Json{{"subject", "status:5"}, {"reason", "scam"}, {"reportId", open}}));

    // Later answers show what was done.
    auto reread = finish(moderation->reports("all", open + 1, 1));
    // The cursor is exclusive, so asking for one report before open + 1, here before 2, gives
    // exactly id 1 even though report 2 is newer.
    ASSERT_TRUE(reread->value);
    const ModerationReport& report = reread->value->reports.value(0);
    EXPECT_EQ(report.id, open);
    EXPECT_TRUE(report.takenDown);
    // Member 41 was suspended and then unsuspended above, so the flag has to be down again.
    EXPECT_FALSE(report.reported.suspended);
}

TEST_F(ModerationServiceTest, FailuresReachTheCallerAsSentences) {
    makeModerator(staffId, false);
    auto refused = finish(moderation->reports("open"));
    EXPECT_FALSE(refused->value);
    EXPECT_FALSE(sentenceOf(refused).isEmpty());
    // That text is what sentenceOf gives for an error of another type, so the two checks together
    // prove that an ApiException with a sentence arrived.
    EXPECT_NE(sentenceOf(refused), "not an ApiException");
    makeModerator(staffId, true);
    service.injectFault("POST", "/api/moderation/takedown", ServiceFault::answer(500));
    auto failed = finish(moderation->takeDown("status:1", "x", 1));
    EXPECT_FALSE(failed->value);
    EXPECT_NE(sentenceOf(failed), "not an ApiException");
}

TEST_F(ModerationServiceTest, AMemberWhoIsNotAModeratorChangesNothing) {
    const qint64 open = seed(memberReport(41, "status", "status:5"));
    makeModerator(staffId, false);
    struct Case {
        const char* what;
        std::function<QString()> call;  // the sentence it failed with; empty when it did not fail
    };
    // The calls are wrapped in lambdas so that each one runs inside the loop, under the trace that
    // names it.
    const QList<Case> cases{
        {"close", [&] { return sentenceOf(finish(moderation->close(open, "noted", "handled"))); }},
        {"suspend", [&] { return sentenceOf(finish(moderation->suspend(41, 24, "spam", open))); }},
        {"unsuspend", [&] { return sentenceOf(finish(moderation->unsuspend(41))); }},
        {"take-down", [&] { return sentenceOf(finish(moderation->takeDown("status:5", "scam", open))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), "Moderators only.");
    }

    ApiClient client(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    auto actions = finish(client.get("/test/moderation/actions"));
    ASSERT_TRUE(actions->value);
    // The service keeps its own record of actions. An empty object shows that none of the four
    // refused calls left a mark there.
    EXPECT_EQ(*actions->value, Json::object());
    // Reading the list needs the rights back. The report is then checked as a moderator would see
    // it.
    makeModerator(staffId, true);
    auto reread = finish(moderation->reports("all"));
    ASSERT_TRUE(reread->value);
    const ModerationReport& report = reread->value->reports.value(0);
    EXPECT_EQ(report.id, open);
    EXPECT_EQ(report.status, "open");
    EXPECT_FALSE(report.takenDown);
    EXPECT_FALSE(report.reported.suspended);
}

// A second local server that keeps the headers of the one request it gets.
class HeaderCatcher : public QTcpServer {
public:
    HeaderCatcher() {
        // No port is given, so the system picks a free one and url() reads it back through
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // A request may arrive in several pieces. The bytes are gathered until the blank
                // line that ends the headers, and only then is the answer written.
                received += socket->readAll();
                if (!received.contains("\r\n\r\n")) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 3\r\nConnection: close\r\n\r\nPNG");
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/elsewhere.png").arg(serverPort()); }
    QByteArray received;
};

TEST_F(ModerationServiceTest, OnlyTheServiceOwnAddressGetsTheAccountHeaders) {
    QTemporaryDir files;
    QFile picture(files.filePath("p.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("own picture");
    // Closing writes out buffered bytes, so the file is complete before the service is asked for
    // it.
    picture.close();
    service.store("media files")["p.png"] = Json{{"path", picture.fileName().toStdString()}, {"mime", "image/png"}};

    auto own = finish(moderation->picture(service.baseUrl() + "/api/media/p.png"));
    ASSERT_TRUE(own->value);
    EXPECT_EQ(*own->value, "own picture");
    const LoggedRequest asked = service.requestsTo("GET", "/api/media/p.png").value(0);
    const auto header = [&asked](const QByteArray& name) {
        for (const auto& [key, value] : asked.headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return QByteArray();
    };
    EXPECT_EQ(header("Authorization"), "Bearer " + account->account()->deviceToken.toUtf8());
    // Seeing the headers here gives the absence checks below their meaning: a client that sent
    // them nowhere would pass those too.
    EXPECT_FALSE(header("X-Device-Key").isEmpty());

    HeaderCatcher elsewhere;
    auto foreign = finish(moderation->picture(elsewhere.url()));
    ASSERT_TRUE(foreign->value);
    EXPECT_EQ(*foreign->value, "PNG");
    // Everything is lowered because header names may come in any case. The token has to be lowered
    // as well before it is searched for.
    const QByteArray sent = elsewhere.received.toLower();
    // Proves that a request was caught, since the absence checks would also pass on an empty
    // buffer.
    EXPECT_TRUE(sent.startsWith("get /elsewhere.png"));
    EXPECT_FALSE(sent.contains("authorization"));
    EXPECT_FALSE(sent.contains("x-device-key"));
    EXPECT_FALSE(sent.contains("x-brimwell-id"));
    EXPECT_FALSE(sent.contains(account->account()->deviceToken.toLower().toUtf8()));
}

TEST_F(ModerationServiceTest, OwnAddressMeansSchemeHostAndPort) {
    const QUrl base(service.baseUrl());
    EXPECT_TRUE(moderation->ownsAddress(QUrl(service.baseUrl() + "/x.png")));
    // Each refused address differs from the base in one part: first the port, then the scheme,
    // then a host that merely begins with the right characters and would pass a prefix comparison.
    EXPECT_FALSE(moderation->ownsAddress(QUrl(QStringLiteral("http://127.0.0.1:%1/x.png").arg(base.port() + 1))));
    EXPECT_FALSE(moderation->ownsAddress(QUrl(QStringLiteral("https://127.0.0.1:%1/x.png").arg(base.port()))));
    EXPECT_FALSE(moderation->ownsAddress(QUrl(QStringLiteral("http://127.0.0.1.evil.example:%1/x.png").arg(base.port()))));
}

}  // namespace
}  // namespace velto::testing_support
