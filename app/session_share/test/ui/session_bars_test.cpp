// The session chip over the holder's states: none while hosting alone, the hosting chip with the
// present count once someone joined, none while a session page shows or the home is down, the
// guest's way back, and the rejoin of a guest session left behind.
#include "session_share/src/ui/session_bars.h"

#include "link_test_support.h"
#include "navigator_window.h"
#include "services/session/in_memory_session.h"
#include "session_share/src/services/velto_sessions.h"
#include "tests/support/memory_peer_link.h"
#include "toolkit_core/src/deferred.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using test::MemoryPeerLink;

class SessionBarsTest : public ::testing::Test {
protected:
    // The hooks are shared by the whole process. The restore member below is built before this
    // body runs, so it is in place before they are replaced.
    SessionBarsTest() {
        VeltoSessions::hooks.openTab = [this] { ++tabsOpened; };
        VeltoSessions::hooks.joinFrom = [this](const QString& code) { joins.append(code); };
        VeltoSessions::hooks.showBanner = [](const QString&, std::optional<VeltoSessions::BannerAction>) { return true; };
    }
    // Ends the session while all members still exist. Left to the members' own destruction, the
    // holder would outlive the hosts in outside and the list of links, both declared after it.
    ~SessionBarsTest() override {
        holder.end();
        settle();
    }

    // The host is given for a guest who is to join it; a controller that hosts can leave it out.
    SessionControllerSetup setupFor(const QString& name, QPointer<SessionController> host = {}) {
        SessionControllerSetup setup;
        setup.name = name;
        setup.deviceId = name + QStringLiteral("-device");
        setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
        setup.lanAddress = [] { return answerAddress(QStringLiteral("127.0.0.1")); };
        // Ignores the address in the payload and the timeout: the guest is wired to the given host
        // in memory, so no network connection is made.
        setup.lanConnect = [this, host](SessionPayload, std::chrono::milliseconds) { return connectTo(host); };
        setup.contactsFile = vcfSource(InMemorySession::defaultCard);
        return setup;
    }
    // Creates both ends of a link, gives one to the host and returns the other to the guest. The
    // hub's end is noted before it is moved away, so a test can cut the connection later. With the
    // host gone, that end is destroyed when the coroutine finishes.
    QCoro::Task<std::unique_ptr<PeerLink>> connectTo(QPointer<SessionController> host) {
        auto [guestEnd, hubEnd] = MemoryPeerLink::pair();
        hubEnds.push_back(hubEnd.get());
        if (host) host->acceptGuest(std::move(hubEnd));
        co_return std::unique_ptr<PeerLink>(std::move(guestEnd));
    }
    // Hosts inside the holder, the way the app's own session does, so the chip reflects it.
    SessionController* hostHere() {
        SessionController* controller = holder.make();
        holder.take(controller);
        watch(controller->startHosting());
        InMemorySession::contactsRead(*controller);
        settle();
        return controller;
    }
    // Hosts outside the holder, which stays free for the guest session whose chip is being tested.
    SessionController* hostElsewhere() {
        outside.push_back(std::make_unique<SessionController>(setupFor(QStringLiteral("Hosty"))));
        watch(outside.back()->startHosting());
        InMemorySession::contactsRead(*outside.back());
        settle();
        return outside.back().get();
    }
    void join(SessionController* guest, SessionController* host) {
        // The code is dereferenced without a check, so the host must already be hosting; both host
        // helpers settle before they return.
        watch(guest->joinSession(*host->code()));
        InMemorySession::contactsRead(*guest);
        settle();
    }
    void settle() {
        // A timer may queue an event, and an event may defer more work, so one pass can leave
        // something undone. The repeated passes let such chains run out without any real waiting.
        for (int pass = 0; pass < 4; ++pass) {
            time.advance(0ms);
            settleEventLoop();
            Deferred::drain();
        }
    }
    // The chip's label and spoken label, or "none".
    QString shown() {
        const std::optional<PinnedChip> chip = SessionBars::chipOf(holder);
        return chip ? chip->label + QStringLiteral(" / ") + chip->semanticsLabel : QStringLiteral("none");
    }

    VirtualTime time;
    ScopedRestore<VeltoSessions::Hooks> restore{VeltoSessions::hooks};
    VeltoSessions holder{VeltoSessions::Setup{
        .controllerSetup = [this] { return setupFor(QStringLiteral("Hosty")); },
        .hostPin = [] { return QStringLiteral("@hosty"); },
        .history = [] { return nullptr; },
    }};
    std::vector<std::unique_ptr<SessionController>> outside;
    std::vector<QPointer<MemoryPeerLink>> hubEnds;
    int tabsOpened = 0;
    QStringList joins;
};

TEST_F(SessionBarsTest, AHostsChipCountsThePresentPeopleOnceSomeoneJoinedAndOpensTheTab) {
    SessionController* host = hostHere();
    // Hosting alone is not worth a chip; it appears with the first guest.
    EXPECT_EQ(shown(), "none");
    outside.push_back(std::make_unique<SessionController>(setupFor(QStringLiteral("Ana"), host)));
    join(outside.back().get(), host);
    EXPECT_EQ(shown(), "Hosting (1 joined) / You are hosting a sharing session (1 joined). Resume hosting");
    // Compared as a difference, since the hook may have been called before the tap.
    const int opened = tabsOpened;
    SessionBars::chipOf(holder)->onTap();
    EXPECT_EQ(tabsOpened, opened + 1);

    QObject page;
    // Any object can stand for a page that shows the session. The chip goes while it is reported
    // as showing and returns when the report is withdrawn.
    holder.screenShowing(&page, true);
    settle();
    EXPECT_EQ(shown(), "none");
    holder.screenShowing(&page, false);
    settle();
    EXPECT_NE(shown(), "none");
    // Without a way to open the tab a tap would do nothing, so there must be no chip either,
    // although the session goes on.
    VeltoSessions::hooks.openTab = nullptr;
    EXPECT_EQ(shown(), "none");
}

TEST_F(SessionBarsTest, AGuestFindsTheWayBackAndRejoinsASessionLeftBehind) {
    NavigatorWindow window;
    SessionController* host = hostElsewhere();
    SessionController* guest = new SessionController(setupFor(QStringLiteral("Ana"), host));
    // The code given here differs from the one really used to join, so the check at the end can
    // tell that rejoining uses the code kept by the holder.
    holder.take(guest, QStringLiteral("mc1:held"));
    join(guest, host);
    EXPECT_EQ(shown(), "Return To Sharing Connections / You are in a sharing session. Back to session");
    const int opened = tabsOpened;
    SessionBars::chipOf(holder)->onTap();
    EXPECT_EQ(tabsOpened, opened + 1);

    // Cuts the connection from the host's side. Ana's is the one link made in this test, so it is
    // the last in the list.
    hubEnds.back()->closeNow();
    settle();
    ASSERT_TRUE(guest->isEnded());
    EXPECT_EQ(shown(), "Rejoin session / You left a sharing session. Rejoin");
    SessionBars::chipOf(holder)->onTap();
    // The tap hands the kept code to the join hook, which just records it. That is why the holder
    // ends up empty instead of with a new session.
    settle();
    EXPECT_EQ(joins, QStringList{"mc1:held"});
    EXPECT_EQ(holder.current(), nullptr);
}

TEST_F(SessionBarsTest, TheSourceAsksTheHolderAgainOnEveryChange) {
    // Created once, before any session exists, and used throughout: build() must read the holder's
    // state at the time of the call and not keep what it saw here.
    PinnedChipSource source = SessionBars::chipSourceOf(holder);
    EXPECT_EQ(source.listenable, &holder);
    EXPECT_FALSE(source.build(nullptr));
    SessionController* host = hostHere();
    outside.push_back(std::make_unique<SessionController>(setupFor(QStringLiteral("Ana"), host)));
    join(outside.back().get(), host);
    ASSERT_TRUE(source.build(nullptr));
    EXPECT_EQ(source.build(nullptr)->label, "Hosting (1 joined)");
}

}  // namespace
}  // namespace velto
