// Sessions through the service's relay, end to end: client drivers on 127.0.0.1 whose own
// addresses put them on another network than the host, or whose host advertises an address
// nobody can reach, meet through the relay of the test service program.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

QString relayCards(const char* name) { return QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(name); }

SessionOptions relayOptions(const QString& name, const QString& lanAddress) {
    SessionOptions options;
    options.name = name;
    options.lanAddress = lanAddress;
    return options;
}

class SessionRelayEndToEnd : public MembersFixture {
protected:
    void SetUp() override {
        MembersFixture::SetUp();
        ASSERT_TRUE(service.control("/test/relay/pace", Json{{"pollAfterMs", 20}, {"idleTimeoutSeconds", 30}}));
    }
};

TEST_F(SessionRelayEndToEnd, AGuestFromAnotherNetworkComesThroughTheRelayAndOneOnTheLanJoinsBeside) {
    auto host = device();
    auto gus = device();
    auto ida = device();
    ASSERT_TRUE(host->ready() && gus->ready() && ida->ready());
    host->sessionContacts(relayCards("session_host.vcf"));
    gus->sessionContacts(relayCards("session_guest1.vcf"));
    ida->sessionContacts(relayCards("session_guest2.vcf"));

    const SessionState hosting = host->sessionHost(relayOptions("Hosty", "127.0.0.1"));
    ASSERT_EQ(hosting.phase, "waitingForPeer") << hosting.error.toStdString();
    EXPECT_TRUE(hosting.relayHosting);

    // 127.0.1.5 is not the host's network: the relay comes before any dial of the host's port.
    const SessionState gusJoined = gus->sessionJoin(hosting.code, relayOptions("Gus", "127.0.1.5"));
    ASSERT_EQ(gusJoined.phase, "live") << gusJoined.error.toStdString();
    EXPECT_EQ(gusJoined.tried, QStringList{"relay"});
    EXPECT_EQ(gusJoined.route, "relay");

    const SessionState idaJoined = ida->sessionJoin(hosting.code, relayOptions("Ida", "127.0.0.9"));
    ASSERT_EQ(idaJoined.phase, "live") << idaJoined.error.toStdString();
    EXPECT_EQ(idaJoined.route, "lan");

    const auto onHost = host->sessionWhere([](const SessionState& state) {
        return state.mutual.size() == 2 && state.mutual.last().holders.size() == 2;
    });
    ASSERT_TRUE(onHost);
    EXPECT_EQ(onHost->mutualHolders(), (QStringList{"Blake Rivers:p1", "Casey Moon:p1,p2"}));
    // Ida's digest reached Gus through the host and the relay, after the host's own.
    const auto onGus = gus->sessionWhere([](const SessionState& state) {
        return !state.mutual.isEmpty() && state.mutual.last().holders.size() == 2;
    });
    ASSERT_TRUE(onGus);
    EXPECT_EQ(onGus->mutualHolders(), (QStringList{"Blake R.:hub", "Casey:hub,p2"}));

    host->sessionLeave();
    EXPECT_TRUE(gus->sessionWhere([](const SessionState& state) { return state.ended; }));
}

TEST_F(SessionRelayEndToEnd, AHostNobodyCanDialIsReachedThroughTheRelayLast) {
    auto host = device();
    auto gus = device();
    ASSERT_TRUE(host->ready() && gus->ready());
    host->sessionContacts(relayCards("session_host.vcf"));
    gus->sessionContacts(relayCards("session_guest1.vcf"));

    // The code says 127.0.0.2 while the server listens on 127.0.0.1 only.
    const SessionState hosting = host->sessionHost(relayOptions("Hosty", "127.0.0.2"));
    ASSERT_EQ(hosting.phase, "waitingForPeer") << hosting.error.toStdString();
    const SessionState gusJoined = gus->sessionJoin(hosting.code, relayOptions("Gus", "127.0.0.1"));
    ASSERT_EQ(gusJoined.phase, "live") << gusJoined.error.toStdString();
    EXPECT_EQ(gusJoined.tried, (QStringList{"lan", "relay"}));
    EXPECT_EQ(gusJoined.route, "relay");
}

}  // namespace
}  // namespace velto
