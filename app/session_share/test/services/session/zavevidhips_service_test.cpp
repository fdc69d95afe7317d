// Confirming a session friendship with the test service over HTTP on 127.0.0.1: the mutual rule
// (a first ask remembered, the second making friends), a member the service does not know and
// a refusal stopping at once, and a service that does not answer tried three times on the
// virtual clock.
#include "session_share/src/services/session/zavevidhips.h"

#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "link_test_support.h"
#include "platform/src/preferences.h"
#include "routes/account_book.h"
#include "service_fault.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::watch;

const QString mutualPath = QStringLiteral("/api/zavevid/mutual");

// Two members of the test service, each with a device and a confirmer of their own.
struct MutualService {
    TestService service;
    bool started = service.start();
    qint64 ann = AccountBook::of(service)->create().userId;
    qint64 bo = AccountBook::of(service)->create().userId;
    ApiClient api{SharedHttp::client(), service.baseUrl(), 10s};

    MutualService() {
        service.devices().add(ServiceDevice{QStringLiteral("token-ann"), ann, QStringLiteral("ann-device")});
        service.devices().add(ServiceDevice{QStringLiteral("token-bo"), bo, QStringLiteral("bo-device")});
    }
    std::unique_ptr<Zavevidhips> confirmer(qint64 own, const QString& token) {
        return std::make_unique<Zavevidhips>(Zavevidhips::Services{
            .ownUserId = [own] { return own; },
            .confirmMutual = [this, token](qint64 userId) -> QCoro::Task<bool> {
                ApiClient::PostOptions options;
                options.token = token;
                auto asking = api.post(mutualPath, Json{{"userId", userId}}, options);
                const Json answer = co_await asking;
                co_return json::flag(answer, "mutual");
            },
            .remove = {},
            .contacts = {}});
    }
    int asks() const { return int(service.requestsTo(QStringLiteral("POST"), mutualPath).size()); }
};

// Runs the confirmation on the virtual clock, a second at a time; its answer.
std::optional<bool> confirmed(VirtualTime& time, Zavevidhips& friendships, qint64 userId) {
    auto confirming = watch(friendships.confirm(userId));
    // Each virtual second leaves the real answers on 127.0.0.1 a moment to arrive.
    for (int second = 0; second < 120 && !confirming->done; ++second) {
        if (!QTest::qWaitFor([&] { return confirming->done; }, 50)) time.advance(1s);
    }
    return confirming->value;
}

TEST(ZavevidhipsService, TheSecondAskMakesFriendsAndRefusalsOrSilenceEndTheTries) {
    VirtualTime time;
    MutualService mutual;
    ASSERT_TRUE(mutual.started);
    auto ann = mutual.confirmer(mutual.ann, QStringLiteral("token-ann"));
    auto bo = mutual.confirmer(mutual.bo, QStringLiteral("token-bo"));
    DebugLineCapture lines;

    // Both asks are taken; the second one makes them friends.
    EXPECT_EQ(confirmed(time, *ann, mutual.bo), true);
    EXPECT_EQ(confirmed(time, *bo, mutual.ann), true);
    EXPECT_EQ(mutual.asks(), 2);

    struct Case {
        const char* name;
        std::optional<ServiceFault> fault;
        qint64 userId;
        int tries;
    };
    const Case cases[] = {
        {"a member the service does not know", std::nullopt, 999, 1},
        {"refused", ServiceFault::answer(403, Json{{"error", "not allowed"}}), mutual.bo, 1},
        {"no answer", ServiceFault::delayed(120s), mutual.bo, 3},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        if (one.fault) mutual.service.injectFault(QStringLiteral("POST"), mutualPath, *one.fault);
        lines.clear();
        const qint64 started = Clock::nowUtc().millis();
        EXPECT_EQ(confirmed(time, *ann, one.userId), false);
        // One line for each failed try (the client may repeat a call within a try).
        EXPECT_EQ(lines.lines().filter(QStringLiteral("friend on server: ")).size(), one.tries) << lines.lines().join('\n').toStdString();
        if (one.tries == 3) {
            EXPECT_GE((Clock::nowUtc().millis() - started) / 1000, 3 * 10 + 5 + 30);
        }
        mutual.service.clearFaults();
    }
}

}  // namespace
}  // namespace velto
