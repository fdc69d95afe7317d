// The session flows as a member meets them, with client drivers on 127.0.0.1 as the other
// devices: joining by code and link, hosting over a hosted session, the questions on the way,
// leaving and ending.
#include "session_share/src/ui/session_flows.h"

#include "session_flow_fixture.h"
#include "session_share/src/services/session_short_links.h"
#include "session_share/src/services/transport/host_session.h"
#include "session_share/src/services/transport/relay_endpoints.h"
#include "toolkit/src/ui/toggle_switch.h"

#include <QAccessible>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace velto {
namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// Runs the join, host and exit flows against the test service, with separate driver processes as
// the other people. A test starts a flow with run, answers its questions through choose and press,
// and waits for the outcome or for the session's phase. It then reads the result from the shared
// holder, the count of opened tabs and the banners. The base set-up has to come first, because it
// starts the service that the short links talk to and fills in the flow services to which the link
// lookup is added.
class SessionFlowsTest : public SessionFlowTest {
protected:
    void SetUp() override {
        SessionFlowTest::SetUp();
        links = std::make_unique<SessionShortLinks>(service.baseUrl());
        // The lookup captures this fixture, so it must not outlive it; the base's ScopedRestore
        // puts the former flow services back when the fixture goes.
        sessionFlowServices().codeFor = [this](QString text) { return links->codeFor(std::move(text)); };
    }
    std::unique_ptr<SessionShortLinks> links;
};

TEST_F(SessionFlowsTest, JoiningByCodeOrLinkGoesLiveAndTextsThatStandForNoSessionSaySo) {
    auto host = peer();
    ASSERT_TRUE(host);
    const SessionState hosting = host->sessionHost(named("Hosty"));
    ASSERT_EQ(hosting.phase, "waitingForPeer") << hosting.error.toStdString();
    auto linking = watch(links->create(hosting.code));
    ASSERT_TRUE(probe.waitFor([&] { return linking->done; }));
    ASSERT_TRUE(linking->value) << "no link";
    const QString link = *linking->value;
    // Just the id parameter is taken from the link. For a query holding id=abc the text is "abc",
    // which names the link but no longer carries the key needed to read the code behind it.
    const QString shortId = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("id"));

    struct Case {
        const char* name;
        QString text;
        QString banner;  // empty: joins
    };
    // The first two texts stand for the same session and must both join it. The last two fail for
    // different reasons and each has its own banner: an id that lacks its key, and a text that is
    // no code at all.
    const std::vector<Case> cases = {
        {"a code", hosting.code, {}},
        {"a link with its key", link, {}},
        {"a short id without the key", shortId, SessionShortLinks::missingKey},
        {"no session at all", QStringLiteral("hello there"), session_flows::notACode},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // Each case starts outside any session. Without this the link case would still be in the
        // session joined by the code before it, and would just switch tabs instead of asking.
        holder.end();
        if (!one.banner.isEmpty()) {
            // A text that leads nowhere must end the flow with its banner and no question, leaving
            // no session behind.
            auto flow = run(joinSessionFrom(window.home, one.text));
            EXPECT_TRUE(bannerSoon(one.banner));
            ASSERT_TRUE(probe.waitFor([&] { return flow->done; }));
            EXPECT_EQ(current(), nullptr);
            continue;
        }
        // The counter runs on over all cases, so each one compares with the value at its own
        // start.
        const int tabs = tabsOpened;
        auto flow = run(joinSessionFrom(window.home, one.text));
        ASSERT_TRUE(showsSoon(QStringLiteral("Join the sharing session")));
        EXPECT_EQ(current(), nullptr);  // nothing changes before every question is answered
        choose(QStringLiteral("Join"));
        ASSERT_TRUE(probe.waitFor([&] { return currentPhase(SessionPhase::live); }, 30s))
            << (current() ? current()->errorText().toStdString() : "no session");
        // The held code is the host's full code even when the member came by link, which shows
        // that the link was resolved to it.
        EXPECT_EQ(holder.heldGuestCode(), hosting.code);
        EXPECT_GT(tabsOpened, tabs);

        // The code of the session one is in only switches to the Connect tab.
        SessionController* joined = current();
        // Counted afresh because the join has already opened a tab. Entering the same code again
        // must add exactly one, keep the same controller and ask nothing.
        const int live = tabsOpened;
        auto again = run(joinSessionFrom(window.home, hosting.code));
        ASSERT_TRUE(probe.waitFor([&] { return again->done; }));
        EXPECT_EQ(tabsOpened, live + 1);
        EXPECT_EQ(current(), joined);
        EXPECT_FALSE(probe.shows(QStringLiteral("Join the sharing session")));
    }
    holder.end();
    host->quit();
}

TEST_F(SessionFlowsTest, TheChoicesAreNamedSwitchesKeptForNextTimeAndCancellingLeavesNoSession) {
    // The two saved choices differ on purpose: if the dialog mixed up its switches, remember would
    // show on and share would show off.
    ConnectHistory::saveChoice(false);
    ConnectHistory::saveShareNames(true);
    // The flag picks the wording: true asks about starting a session, and false, further down,
    // about joining one.
    auto asking = watch(askRememberConnections(window.home, true));
    ASSERT_TRUE(showsSoon(QStringLiteral("Start a sharing session")));
    const auto switches = window.window.findChildren<ToggleSwitch*>();
    ASSERT_EQ(switches.size(), 2) << probe.describe().toStdString();
    // The order is that of the children in the window, so the accessible names checked next also
    // confirm which switch is which.
    ToggleSwitch* remember = switches[0];
    ToggleSwitch* share = switches[1];
    EXPECT_EQ(remember->accessibleName(), QStringLiteral("Let others here remember we have contacts ve vudari"));
    EXPECT_EQ(share->accessibleName(), QStringLiteral("Show the others my names for contacts we share"));
    EXPECT_FALSE(remember->isOn());
    EXPECT_TRUE(share->isOn());
    EXPECT_EQ(share->accessibleDescription(),
              QStringLiteral("Off: they see only their own names for the contacts you both have."));
    // The click turns remember from off to on, so the answer is {true, true}. Confirming also
    // saves it, and lastChoice then gives true where false was stored at the start.
    QTest::mouseClick(remember, Qt::LeftButton);
    press(QStringLiteral("Start"));
    ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
    EXPECT_EQ(*asking->value, std::optional<SessionChoices>(SessionChoices{true, true}));
    EXPECT_TRUE(ConnectHistory::lastChoice());

    auto cancelled = watch(askRememberConnections(window.home, false));
    ASSERT_TRUE(showsSoon(QStringLiteral("Join the sharing session")));
    press(QStringLiteral("Cancel"));
    ASSERT_TRUE(probe.waitFor([&] { return cancelled->done; }));
    // The outcome has a value, so the dialog did finish, but the choice inside is empty. The flows
    // take that as cancelled and open no session.
    EXPECT_EQ(*cancelled->value, std::nullopt);
}

TEST_F(SessionFlowsTest, HostingOverAnEmptyHostedSessionEndsItSilentlyAndOverAStartedOneAsksFirst) {
    hostHere();
    SessionController* first = current();
    // Tokens are compared rather than controllers, because a new controller could be given the
    // address of the old one. The token is copied while the first session still exists.
    const QString firstToken = first->code()->token;
    // Nobody joined: the new one replaces it without a word.
    hostHere();
    EXPECT_NE(current()->code()->token, firstToken);
    EXPECT_FALSE(probe.shows(QStringLiteral("You are still hosting a sharing session")));

    auto gus = peer("session_guest1.vcf");
    ASSERT_TRUE(gus);
    // With Gus present the session counts as started, and from here on hosting again must ask
    // before it touches the session.
    joinHere(*gus, QStringLiteral("Gus"));
    SessionController* started = current();
    const int tabs = tabsOpened;
    auto again = run(startHostingSession(window.home));
    ASSERT_TRUE(showsSoon(QStringLiteral("You are still hosting a sharing session")));
    // The count is of guests: Gus alone makes "1 person", without the host.
    EXPECT_TRUE(probe.shows(QStringLiteral("1 person is in it. Resume hosting it, or end it before you start or join another.")));
    press(QStringLiteral("Resume hosting"));
    ASSERT_TRUE(probe.waitFor([&] { return again->done; }));
    EXPECT_EQ(current(), started);
    // Resuming keeps the same controller and only brings its tab forward, so exactly one more
    // opening is counted.
    EXPECT_EQ(tabsOpened, tabs + 1);

    // "End session" asks to end it for good, naming who is in it.
    auto ending = run(startHostingSession(window.home));
    // This button ends nothing yet. It leads to a second question, and Escape there must leave the
    // hosted session as it was.
    press(QStringLiteral("End session"));
    ASSERT_TRUE(showsSoon(QStringLiteral("Permanently end the sharing session?")));
    EXPECT_TRUE(probe.shows(QStringLiteral("Are you sure? This disconnects Gus. The session ends for good: its code and "
                                           "link stop working, and nobody can join it again.")));
    EXPECT_TRUE(probe.shows(QStringLiteral("Tap outside to stay in the session")));
    probe.press(Qt::Key_Escape);  // stays
    ASSERT_TRUE(probe.waitFor([&] { return ending->done; }));
    EXPECT_EQ(current(), started);
    gus->quit();
}

TEST_F(SessionFlowsTest, JoiningWhileHostingPeopleAsksToLeaveThemAndStayKeepsHosting) {
    hostHere();
    auto gus = peer("session_guest1.vcf");
    auto other = peer();
    ASSERT_TRUE(gus && other);
    joinHere(*gus, QStringLiteral("Gus"));
    const SessionState theirs = other->sessionHost(named("Ida"));
    ASSERT_EQ(theirs.phase, "waitingForPeer");
    SessionController* mine = current();

    // Joining another session would end the hosted one for Gus too, so the flow asks first and
    // names the other host, taken from the code.
    auto staying = run(joinSessionFrom(window.home, theirs.code));
    ASSERT_TRUE(showsSoon(QStringLiteral("Leave this session and join theirs?")));
    EXPECT_TRUE(probe.shows(QStringLiteral("1 person is in the session you are hosting. Joining Ida's ends yours for "
                                           "everyone.")));
    press(QStringLiteral("Stay"));
    ASSERT_TRUE(probe.waitFor([&] { return staying->done; }));
    EXPECT_EQ(current(), mine);
    EXPECT_TRUE(holder.hostingOpen());

    // Two questions follow each other: whether to give up the hosted session, then the choices for
    // the one to join.
    auto leaving = run(joinSessionFrom(window.home, theirs.code));
    press(QStringLiteral("Leave and join"));
    choose(QStringLiteral("Join"));
    ASSERT_TRUE(probe.waitFor([&] { return currentPhase(SessionPhase::live); }, 30s));
    // The phase alone does not tell which session is live; the member role shows that it is the
    // joined one and no longer the one hosted here.
    EXPECT_EQ(current()->role(), SessionRole::member);
    gus->quit();
    other->quit();
}

TEST_F(SessionFlowsTest, LeavingAGuestSessionForAnotherAndThenCancellingLeavesNoSession) {
    auto first = peer();
    auto second = peer("session_guest1.vcf");
    ASSERT_TRUE(first && second);
    const SessionState one = first->sessionHost(named("Hosty"));
    const SessionState two = second->sessionHost(named("Ida"));
    auto joining = run(joinSessionFrom(window.home, one.code));
    choose(QStringLiteral("Join"));
    ASSERT_TRUE(probe.waitFor([&] { return currentPhase(SessionPhase::live); }, 30s));

    // The member is already a guest elsewhere, so the question about leaving comes before the
    // choices for the new session.
    auto switching = run(joinSessionFrom(window.home, two.code));
    ASSERT_TRUE(showsSoon(QStringLiteral("Leave the session you are in?")));
    EXPECT_TRUE(probe.shows(QStringLiteral("You are in Hosty's sharing session. Leave it for this one?")));
    press(QStringLiteral("Leave it"));
    ASSERT_TRUE(showsSoon(QStringLiteral("Join the sharing session")));
    press(QStringLiteral("Cancel"));
    ASSERT_TRUE(probe.waitFor([&] { return switching->done; }));
    // The old session is left as soon as "Leave it" is answered, not when the new one is joined.
    // Cancelling at the choices therefore leaves the member in neither.
    EXPECT_EQ(current(), nullptr);
    first->quit();
    second->quit();
}

TEST_F(SessionFlowsTest, EndingAHostedSessionAndLeavingAGuestOneSayWhatHappened) {
    hostHere();
    auto gus = peer("session_guest1.vcf");
    ASSERT_TRUE(gus);
    joinHere(*gus, QStringLiteral("Gus"));
    // exitSession picks its question by the role: for a host it is about ending the session for
    // everyone, and for a guest, further down, about leaving it.
    auto ending = run(exitSession(window.home));
    ASSERT_TRUE(showsSoon(QStringLiteral("Permanently end the sharing session?")));
    press(QStringLiteral("End permanently"));
    ASSERT_TRUE(probe.waitFor([&] { return ending->done; }));
    EXPECT_EQ(current(), nullptr);
    EXPECT_TRUE(bannerSoon(session_flows::ended));
    // Ending must reach the guests as well: Gus's own process has to report its session as ended.
    ASSERT_TRUE(gus->sessionWhere([](const SessionState& state) { return state.ended; }));

    auto host = peer();
    ASSERT_TRUE(host);
    const SessionState hosting = host->sessionHost(named("Hosty"));
    // No session is left here after the ending, so the flow goes straight to the choices.
    auto joining = run(joinSessionFrom(window.home, hosting.code));
    choose(QStringLiteral("Join"));
    ASSERT_TRUE(probe.waitFor([&] { return currentPhase(SessionPhase::live); }, 30s));
    auto leaving = run(exitSession(window.home));
    ASSERT_TRUE(showsSoon(QStringLiteral("Leave the sharing session?")));
    EXPECT_TRUE(probe.shows(QStringLiteral("You stop seeing the mutual contacts and the people here. You can rejoin from "
                                           "your chats' \"Click to join sharing session\".")));
    // The error-coloured button is the default: Enter leaves.
    probe.press(Qt::Key_Return);
    ASSERT_TRUE(probe.waitFor([&] { return leaving->done; }));
    EXPECT_EQ(current(), nullptr);
    EXPECT_TRUE(bannerSoon(session_flows::left));
    gus->quit();
    host->quit();
}

TEST_F(SessionFlowsTest, TwoHostsOnTheRelayWhoScanEachOtherMeetInOneOfTheirSessions) {
    auto other = peer();
    ASSERT_TRUE(other);
    // Their token is drawn again until it begins in the middle of the alphabet's order, so a
    // session hosted here falls on either side of it within a few tries: a token near either
    // end would leave one side to chance.
    QString alphabet = HostSession::tokenAlphabet;
    // In the sorted copy indexOf gives a character's rank in the same order that the comparison of
    // tokens uses further down.
    std::sort(alphabet.begin(), alphabet.end());
    SessionState theirs;
    QString theirToken;
    for (int tries = 0; tries < 40; ++tries) {
        // A driver that already hosts has to leave before it can draw another token; on the first
        // try there is nothing to leave.
        if (tries > 0) other->sessionLeave();
        theirs = other->sessionHost(named("Ida"));
        ASSERT_EQ(theirs.phase, "waitingForPeer");
        theirToken = SessionPayload::tryDecode(theirs.code)->token;
        const qsizetype place = alphabet.indexOf(theirToken.front());
        // The middle half is accepted. With an alphabet of 32 characters, for example, places 8 to
        // 23 would pass: 32 / 4 = 8 is included and 32 * 3 / 4 = 24 is not. If no try hits it, the
        // last session drawn is used.
        if (place >= alphabet.size() / 4 && place < alphabet.size() * 3 / 4) break;
    }
    ASSERT_TRUE(theirs.relayHosting);
    // The relay picks the host by the two tokens: both sides of its answer, with a session
    // hosted here again until its token falls on each side.
    for (const bool keepHosting : {true, false}) {
        SCOPED_TRACE(keepHosting ? "this device hosts" : "they host");
        for (int tries = 0; tries < 40; ++tries) {
            holder.end();
            hostHere();
            // The smaller token keeps hosting. If ours begins with a character that sorts before
            // theirs, the comparison is true, which suits the first round; the second round draws
            // until it is false.
            if ((current()->code()->token < theirToken) == keepHosting) break;
        }
        // The loop can also stop because its tries ran out, so the side is checked before anything
        // relies on it.
        ASSERT_EQ(current()->code()->token < theirToken, keepHosting);
        // The relay has to know this session before the scan, since the decision rests on both
        // tokens being hosted there.
        ASSERT_TRUE(probe.waitFor([&] { return current()->relayHosting().has_value(); }, 20s));
        SessionController* mine = current();
        auto scanning = run(joinSessionFrom(window.home, theirs.code));
        // The device that keeps hosting gets a banner and no question, and its session stays as it
        // was. On the other side the usual choices appear and the device joins as a member.
        if (keepHosting) {
            ASSERT_TRUE(probe.waitFor([&] { return scanning->done; }, 10s));
            EXPECT_TRUE(bannerSoon(RelayEndpoints::stayHost));
            EXPECT_EQ(current(), mine);
            EXPECT_TRUE(holder.hostingOpen());
        } else {
            choose(QStringLiteral("Join"));
            ASSERT_TRUE(probe.waitFor([&] { return currentPhase(SessionPhase::live); }, 30s))
                << (current() ? current()->errorText().toStdString() : "no session");
            EXPECT_EQ(current()->role(), SessionRole::member);
            EXPECT_EQ(holder.heldGuestCode(), theirs.code);
        }
    }
    holder.end();
    other->quit();
}

TEST_F(SessionFlowsTest, EndingForGoodNamesUpToThreePeopleAndCountsMore) {
    struct Case {
        QStringList present;
        QString middle;
    };
    // An empty list drops the sentence altogether, three people are still listed by name, and the
    // fourth turns the list into a count. The trailing space belongs to the middle part, so no
    // double space is left when it is empty.
    const std::vector<Case> cases = {
        {{}, {}},
        {{"Ann", "Bo", "Cy"}, QStringLiteral("This disconnects Ann, Bo and Cy. ")},
        {{"Ann", "Bo", "Cy", "Di"}, QStringLiteral("This disconnects 4 people. ")},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.present.join(u',').toStdString());
        // The question is opened directly with made-up names, so no session or driver is needed.
        auto asking = watch(session_questions::endForGood(window.home, one.present));
        ASSERT_TRUE(showsSoon(QStringLiteral("Are you sure? ") + one.middle +
                              QStringLiteral("The session ends for good: its code and link stop working, and nobody can "
                                             "join it again.")))
            << probe.describe().toStdString();
        probe.press(Qt::Key_Escape);
        ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
        // Escape gives a plain false rather than an empty answer, so dismissing the question means
        // not ending the session.
        EXPECT_EQ(asking->value, std::optional<bool>(false));
    }
}

// Commas separate all but the last two names, which are joined by "and" with no comma before it;
// an empty list gives an empty string.
TEST(SessionNames, JoinsNamesAsASentenceDoes) {
    EXPECT_EQ(sessionNames({}), QString());
    EXPECT_EQ(sessionNames({"Ann"}), QStringLiteral("Ann"));
    EXPECT_EQ(sessionNames({"Ann", "Bo"}), QStringLiteral("Ann and Bo"));
    EXPECT_EQ(sessionNames({"Ann", "Bo", "Cy"}), QStringLiteral("Ann, Bo and Cy"));
}

}  // namespace
}  // namespace velto
