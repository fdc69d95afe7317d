// An outside fetch connects to the very address the guard checked: a host that answers a public
// address to the check and a private one later cannot steer the request to the private one.
#include "platform/src/outside_fetch.h"
#include "platform/src/public_address_guard.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Lets the event loop run until `done`, for at most `within`.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds within = std::chrono::seconds(5)) {
    const QDeadlineTimer deadline(within);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Keeps what each request asked the network layer for.
class WatchedClient : public QNetworkAccessManager {
public:
    QList<QNetworkRequest> asked;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        asked << request;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

TEST(OutsideFetch, ConnectsToTheAddressThatPassedTheCheckAndNeverToALaterAnswer) {
    VirtualTime time;
    QTcpServer inside;
    ASSERT_TRUE(inside.listen(QHostAddress::LocalHost));
    const quint16 port = inside.serverPort();
    // "localhost" first answers a public (documentation) address, then the loopback one.
    int lookups = 0;
    ScopedRestore resolverBack(PublicAddressGuard::resolver, PublicAddressGuard::Resolver(
        [&lookups](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress>{QHostAddress(++lookups == 1 ? "192.0.2.10" : "127.0.0.1")};
        }));

    for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")}) {
        lookups = 0;
        WatchedClient client;
        OutsideRequest request;
        request.userAgent = "test";
        request.quietFor = std::chrono::seconds(8);
        const QUrl link(scheme + "://localhost:" + QString::number(port) + "/page");
        std::optional<bool> failed;
        startTask("fetch", [](QNetworkAccessManager& client, QUrl link, OutsideRequest request,
                              std::optional<bool>* failed) -> QCoro::Task<> {
            try {
                auto asking = outsideAnswer(client, link, request);
                co_await asking;
                *failed = false;
            } catch (const OutsideFetchFailure&) {
                *failed = true;
            }
        }(client, link, request, &failed));
        ASSERT_TRUE(runUntil([&] { return !client.asked.isEmpty() || failed; }));
        ASSERT_EQ(client.asked.size(), 1) << scheme.toStdString();
        const QNetworkRequest& asked = client.asked.front();
        EXPECT_EQ(asked.url().host(), "192.0.2.10") << scheme.toStdString();
        EXPECT_EQ(asked.url().port(), port);
        EXPECT_EQ(asked.rawHeader("Host"), "localhost:" + QByteArray::number(port)) << "the link's own host for the server";
        if (scheme == QLatin1String("https")) {
            EXPECT_EQ(asked.peerVerifyName(), "localhost") << "and for its certificate";
        }
        // The documentation address never answers: the fetch ends at its quiet limit.
        time.advance(std::chrono::seconds(9));
        ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
        EXPECT_TRUE(*failed);
        EXPECT_EQ(lookups, 1) << "the host is looked up once, for the check";
        EXPECT_FALSE(inside.hasPendingConnections()) << "nothing reached the loopback server";
    }
}

}  // namespace
}  // namespace velto
