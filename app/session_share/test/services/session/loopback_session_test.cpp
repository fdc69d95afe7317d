// Controllers that meet over real WebSockets on 127.0.0.1, all in this one process.
#include "session_share/src/services/session/session_controller.h"

#include "in_memory_session.h"
#include "link_test_support.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/models/relay_refusal.h"
#include "tests/support/wait_on_events.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::waitOnEvents;
using testing_support::watch;
using namespace std::chrono_literals;

constexpr auto socketWait = 10s;

QCoro::Task<std::optional<QString>> advertise(QString address) { co_return address; }

class RefusingRelay : public RelayJoiner {
public:
    QCoro::Task<std::unique_ptr<PeerLink>> join(SessionPayload, std::function<void(QString)>, QString) override {
        throw RelayRefusal(QStringLiteral("the service turned the join down"), 4410);
        co_return std::unique_ptr<PeerLink>();
    }
};

std::unique_ptr<SessionController> loopbackController(const QString& name, const QString& device,
                                                      const QString& advertised) {
    SessionControllerSetup setup;
    setup.name = name;
    setup.deviceId = device;
    setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
    setup.lanAddress = [advertised] { return advertise(advertised); };
    setup.relay = std::make_shared<RefusingRelay>();
    setup.contactsFile = testing_support::vcfSource(testing_support::InMemorySession::defaultCard);
    return std::make_unique<SessionController>(std::move(setup));
}

TEST(LoopbackSession, TwoGuestsReachTheHostOverWebSockets) {
    auto host = loopbackController(QStringLiteral("Hosty"), QStringLiteral("dev-h"), QStringLiteral("127.0.0.1"));
    watch(host->startHosting());
    ASSERT_TRUE(waitOnEvents([&] { return host->detailText() == QStringLiteral("Waiting for someone to scan"); }, socketWait));

    auto ana = loopbackController(QStringLiteral("Ana"), QStringLiteral("dev-a"), QStringLiteral("127.0.0.1"));
    auto ben = loopbackController(QStringLiteral("Ben"), QStringLiteral("dev-b"), QStringLiteral("127.0.0.1"));
    watch(ana->joinSession(*host->code()));
    watch(ben->joinSession(*host->code()));
    ASSERT_TRUE(waitOnEvents(
        [&] { return ana->phase() == SessionPhase::live && ben->phase() == SessionPhase::live; }, socketWait));
    EXPECT_EQ(QSet<QString>({ana->ownSeatId(), ben->ownSeatId()}), QSet<QString>({"p1", "p2"}));
    EXPECT_EQ(host->participants().size(), 2);

    watch(host->leave());
    EXPECT_TRUE(waitOnEvents([&] { return ana->isEnded() && ben->isEnded(); }, socketWait));
}

TEST(LoopbackSession, AHostAdvertisingAnotherAddressIsUnreachable) {
    auto host = loopbackController(QStringLiteral("Hosty"), QStringLiteral("dev-h"), QStringLiteral("127.0.0.2"));
    watch(host->startHosting());
    ASSERT_TRUE(waitOnEvents([&] { return host->detailText() == QStringLiteral("Waiting for someone to scan"); }, socketWait));
    ASSERT_EQ(host->code()->host, QStringLiteral("127.0.0.2"));

    auto ana = loopbackController(QStringLiteral("Ana"), QStringLiteral("dev-a"), QStringLiteral("127.0.0.1"));
    auto joining = watch(ana->joinSession(*host->code()));
    ASSERT_TRUE(waitOnEvents([&] { return joining->done; }, 2 * socketWait));
    EXPECT_EQ(ana->phase(), SessionPhase::failed);
    EXPECT_EQ(ana->errorText(),
              QStringLiteral("Could not reach Hosty on this network or through the service (the service turned the join "
                             "down). Check both phones are online, or that the session is still open, and try again."));
    EXPECT_TRUE(host->participants().isEmpty());
}

}  // namespace
}  // namespace velto
