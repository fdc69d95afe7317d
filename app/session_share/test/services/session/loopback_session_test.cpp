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

// The longest a wait may take in real time, since these sessions run over real sockets and not on
// the virtual clock. A wait ends as soon as its condition holds.
constexpr auto loopbackWait = 10s;

QCoro::Task<std::optional<QString>> advertise(QString address) { co_return address; }

// Stands in for the relay on the joining side, so that a guest who cannot reach the host directly
// fails with a known reason and without any outside service.
class RefusingRelay : public RelayJoiner {
public:
    QCoro::Task<std::unique_ptr<PeerLink>> join(SessionPayload, std::function<void(QString)>, QString) override {
        throw RelayRefusal(QStringLiteral("the service turned the join down"), 4410);
        // Never reached, but the co_return makes this function a coroutine. The refusal therefore
        // surfaces when the task is awaited, not from the call itself.
        co_return std::unique_ptr<PeerLink>();
    }
};

std::unique_ptr<SessionController> loopbackController(const QString& name, const QString& device,
                                                      const QString& advertised,
                                                      const QString& card = testing_support::InMemorySession::defaultCard) {
    SessionControllerSetup setup;
    setup.name = name;
    setup.deviceId = device;
    setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
    setup.lanAddress = [advertised] { return advertise(advertised); };
    setup.relay = std::make_shared<RefusingRelay>();
    setup.contactsFile = testing_support::vcfSource(card);
    return std::make_unique<SessionController>(std::move(setup));
}

TEST(LoopbackSession, TwoGuestsReachTheHostOverWebSockets) {
    auto host = loopbackController(QStringLiteral("Hosty"), QStringLiteral("dev-h"), QStringLiteral("127.0.0.1"));
    watch(host->startHosting());
    // The host's code is dereferenced below, so hosting has to be set up first.
    ASSERT_TRUE(waitOnEvents([&] { return host->detailText() == QStringLiteral("Waiting for someone to scan"); }, loopbackWait));

    auto ana = loopbackController(QStringLiteral("Ana"), QStringLiteral("dev-a"), QStringLiteral("127.0.0.1"));
    auto ben = loopbackController(QStringLiteral("Ben"), QStringLiteral("dev-b"), QStringLiteral("127.0.0.1"));
    watch(ana->joinSession(*host->code()));
    watch(ben->joinSession(*host->code()));
    ASSERT_TRUE(waitOnEvents(
        [&] { return ana->phase() == SessionPhase::live && ben->phase() == SessionPhase::live; }, loopbackWait));
    // Both guests join at the same time and either may be seated first, so the seats are compared
    // as a set.
    EXPECT_EQ(QSet<QString>({ana->ownSeatId(), ben->ownSeatId()}), QSet<QString>({"p1", "p2"}));
    EXPECT_EQ(host->participants().size(), 2);

    watch(host->leave());
    EXPECT_TRUE(waitOnEvents([&] { return ana->isEnded() && ben->isEnded(); }, loopbackWait));
}

// Who holds each mutual contact, as "name:seat,seat".
QStringList holders(const MatchResult& result) {
    QStringList rows;
    for (const MutualContact& contact : result.mutual) {
        QStringList seats;
        // The numbers in `contact.peers` are positions in `result.peers`, not seats, so each is
        // looked up there. After a peer leaves, positions can shift while seats keep their
        // meaning.
        for (int position : contact.peers) seats.append(QString::number(result.peers[position].seat));
        rows.append(contact.entry.name + u':' + seats.join(u','));
    }
    return rows;
}

TEST(LoopbackSession, ThreeDevicesLearnTheContactsTheyShare) {
    using testing_support::vcard;
    // C is on all three cards and B on those of the host and Ana. A, D and E each have one holder,
    // so they must not show up in any result.
    const QString a{"+15550000001"}, b{"+15550000002"}, c{"+15550000003"}, d{"+15550000004"}, e{"+15550000005"};
    auto host = loopbackController("Hosty", "dev-h", "127.0.0.1", vcard({{"A", a}, {"B", b}, {"C", c}}));
    watch(host->startHosting());
    ASSERT_TRUE(waitOnEvents([&] { return host->detailText() == QStringLiteral("Waiting for someone to scan"); }, loopbackWait));
    auto ana = loopbackController("Ana", "dev-a", "127.0.0.1", vcard({{"B", b}, {"C", c}, {"D", d}}));
    watch(ana->joinSession(*host->code()));
    // Ben joins only once Ana is live, which fixes the seats: Ana has 1 and Ben 2. The expected
    // rows depend on it.
    ASSERT_TRUE(waitOnEvents([&] { return ana->phase() == SessionPhase::live; }, loopbackWait));
    auto ben = loopbackController("Ben", "dev-b", "127.0.0.1", vcard({{"C", c}, {"E", e}}));
    watch(ben->joinSession(*host->code()));

    // Being live is not enough, as a device can be live after comparing with just one other. Each
    // must have compared with both others before the rows are final.
    auto settled = [&] {
        return host->contacts().result() && host->contacts().result()->peers.size() == 2 && ana->contacts().result() &&
               ana->contacts().result()->peers.size() == 2 && ben->contacts().result() && ben->contacts().result()->peers.size() == 2;
    };
    ASSERT_TRUE(waitOnEvents(settled, loopbackWait));
    // Seat 0 is the host. Each device lists the other holders and not itself, so C reads "1,2" at
    // the host, "0,2" at Ana and "0,1" at Ben.
    EXPECT_EQ(holders(*host->contacts().result()), (QStringList{"B:1", "C:1,2"}));
    EXPECT_EQ(holders(*ana->contacts().result()), (QStringList{"B:0", "C:0,2"}));
    EXPECT_EQ(holders(*ben->contacts().result()), (QStringList{"C:0,1"}));
    EXPECT_EQ(ana->contacts().result()->peerNames(), QStringLiteral("Hosty and Ben"));
    EXPECT_EQ(ben->contacts().result()->peerNames(), QStringLiteral("Hosty and Ana"));

    ben->dispose();
    // The host and Ana learn of Ben's going separately, so both are awaited. C stays mutual
    // because the two of them still hold it, now without seat 2.
    ASSERT_TRUE(waitOnEvents([&] { return ana->contacts().result()->peers.size() == 1 && host->contacts().result()->peers.size() == 1; },
                             loopbackWait));
    EXPECT_EQ(holders(*host->contacts().result()), (QStringList{"B:1", "C:1"}));
    EXPECT_EQ(holders(*ana->contacts().result()), (QStringList{"B:0", "C:0"}));
    QStringList present;
    // Only present entries are compared, so the check holds whether or not Ben's entry is still
    // listed. Ana's own seat is not in her list.
    for (const Participant& seen : ana->participants())
        if (seen.present) present.append(seen.id);
    EXPECT_EQ(present, (QStringList{"hub"}));
    EXPECT_EQ(ana->phase(), SessionPhase::live);
    watch(host->leave());
    EXPECT_TRUE(waitOnEvents([&] { return ana->isEnded(); }, loopbackWait));
}

TEST(LoopbackSession, AHostAdvertisingAnotherAddressIsUnreachable) {
    auto host = loopbackController(QStringLiteral("Hosty"), QStringLiteral("dev-h"), QStringLiteral("127.0.0.2"));
    watch(host->startHosting());
    ASSERT_TRUE(waitOnEvents([&] { return host->detailText() == QStringLiteral("Waiting for someone to scan"); }, loopbackWait));
    ASSERT_EQ(host->code()->host, QStringLiteral("127.0.0.2"));

    auto ana = loopbackController(QStringLiteral("Ana"), QStringLiteral("dev-a"), QStringLiteral("127.0.0.1"));
    auto joining = watch(ana->joinSession(*host->code()));
    // The join has to give up on both the network and the relay, so it gets twice the usual wait.
    ASSERT_TRUE(waitOnEvents([&] { return joining->done; }, 2 * loopbackWait));
    EXPECT_EQ(ana->phase(), SessionPhase::failed);
    // The text in brackets is the message RefusingRelay throws, which shows that the relay's
    // reason reaches the user.
    EXPECT_EQ(ana->errorText(),
              QStringLiteral("Could not reach Hosty on this network or through the service (the service turned the join "
                             "down). Check both phones are online, or that the session is still open, and try again."));
    EXPECT_TRUE(host->participants().isEmpty());
}

}  // namespace
}  // namespace velto
