// The flows that need the member's account, with drivers on 127.0.0.1 as the other devices and
// the account's calls answered here: the name question, inviting a chat partner, befriending a
// scanned code's host and answering a friend's scanned profile code.
#include "session_share/src/ui/session_flows.h"

#include "api_client/src/api_exception.h"
#include "session_flow_fixture.h"
#include "session_share/src/services/session_invites.h"
#include "session_share/src/ui/session_invite_card.h"
#include "ui/src/dialogs/velto_text_dialog.h"

#include <QTest>
#include <stdexcept>

namespace velto {
namespace {

using namespace testing_support;
using namespace std::chrono_literals;

QCoro::Task<> done() { co_return; }
// The error is thrown inside the coroutine, so it is kept in the task and comes out where the flow
// awaits it, as with a real call that fails.
QCoro::Task<> failing(std::exception_ptr error) {
    std::rethrow_exception(error);
    // Never reached, but it is what makes this function a coroutine. Without it the rethrow would
    // leave through the call itself and no task would be returned.
    co_return;
}

class SessionMemberFlowsTest : public SessionFlowTest {
protected:
    // The base fixture is set up first, then the shared services are filled for a signed-in member
    // with a public name, user id 7 and the PIN T700. Tests replace single services afterwards;
    // since services is a reference, every change is seen by the flows at once.
    void SetUp() override {
        SessionFlowTest::SetUp();
        SessionFlowServices& services = sessionFlowServices();
        services.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 1, "token-7", {}}); };
        // The trimmed text itself counts as the code, so a test can hand in the output of encode()
        // directly, and "hello" gets as far as the decoding.
        services.codeFor = [](QString text) -> QCoro::Task<std::optional<QString>> { co_return text.trimmed(); };
        services.nickname = [] { return std::optional<QString>(QStringLiteral("Robin")); };
        services.pinsKnown = [] { return true; };
        services.isOwnPin = [](const QString& pin) { return pin == QLatin1String("T700"); };
        // Each line is noted as pin|body, for example "T4001|" followed by the encoded signal, so
        // one string comparison checks both the receiver and the content.
        services.sendLine = [this](QString pin, QString body) {
            lines.append(pin + u'|' + body);
            return done();
        };
        // The invitation is noted before the failure is looked at, so one that fails is in the
        // list too.
        services.invite = [this](qint64 userId, QString code) {
            invites.append(QString::number(userId) + u'|' + code);
            return inviteFailure ? failing(inviteFailure) : done();
        };
        // Only the host's name is noted, once for each call, so the length of the list tells how
        // often the service was asked. The false in the outcome goes with the sentence that the
        // flow then shows.
        services.befriendHost = [this](SessionPayload payload) -> QCoro::Task<BefriendOutcome> {
            befriended.append(payload.hostName);
            co_return BefriendOutcome{false, payload.hostName + QStringLiteral(" is your friend now.")};
        };
    }

    QStringList lines;
    QStringList invites;
    QStringList befriended;
    // Null means that invitations succeed; once a test sets it, every later invitation fails with
    // this error.
    std::exception_ptr inviteFailure;
};

TEST_F(SessionMemberFlowsTest, AMemberWithoutAPublicNameIsAskedForOneAndAFailedSaveStopsTheFlow) {
    struct Case {
        const char* name;
        // What the service does with the typed name: finish, or fail with an error the flow has to
        // turn into a banner.
        std::function<QCoro::Task<>(QString)> save;
        QString banner;  // empty: saved
    };
    const std::vector<Case> cases = {
        {"saved", [](QString) { return done(); }, {}},
        {"refused by the service",
         [](QString) { return failing(std::make_exception_ptr(ApiException(ApiError::refused, "That name is taken.", 409))); },
         QStringLiteral("That name is taken.")},
        {"another failure", [](QString) { return failing(std::make_exception_ptr(std::runtime_error("disk full"))); },
         session_flows::nameNotSaved},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        QStringList saved;
        // A nickname of blanks is present but counts as no public name, so the flow has to ask
        // before it hosts.
        sessionFlowServices().nickname = [] { return std::optional<QString>(QStringLiteral("  ")); };
        // The name is noted before the outcome of the case is played, so the check at the end of
        // the pass holds for failed saves as well.
        sessionFlowServices().setNickname = [&saved, save = one.save](QString name) {
            saved.append(name);
            return save(name);
        };
        // The flow stays suspended at its question while the test types and presses; the handle
        // tells when it has finished.
        auto hosting = run(startHostingSession(window.home));
        ASSERT_TRUE(showsSoon(QStringLiteral("What would you like your friends to see as your name when you join a "
                                             "session? It is kept in your profile.")));
        probe.type(QStringLiteral("Your name"), QStringLiteral("Robin"));
        press(QStringLiteral("Save"));
        // Only a saved name leads on to the start dialog. Hosting opens real sockets and gets 20
        // seconds, while a refused name ends the flow without that dialog.
        if (one.banner.isEmpty()) {
            choose(QStringLiteral("Start"));
            ASSERT_TRUE(probe.waitFor([&] { return hosting->done; }, 20s));
            EXPECT_TRUE(holder.hostingOpen());
        } else {
            ASSERT_TRUE(probe.waitFor([&] { return hosting->done; }));
            // Only the beginning is compared, so a banner may add the reason after its fixed
            // words. For a refusal by the service the beginning is the service's own message; for
            // any other error it is nameNotSaved.
            EXPECT_TRUE(probe.waitFor([&] { return NotificationBar::lastLoggedText().startsWith(one.banner); }))
                << NotificationBar::lastLoggedText().toStdString();
            EXPECT_EQ(current(), nullptr);
        }
        EXPECT_EQ(saved, QStringList{QStringLiteral("Robin")});
        // The first case leaves a session open. It has to end here, or the next pass would not
        // start from a member who has none.
        holder.end();
    }
    // Cancelling the question stops the flow too.
    auto hosting = run(startHostingSession(window.home));
    // The nickname service still answers with blanks from the last case, so the same question
    // comes up again.
    ASSERT_TRUE(showsSoon(QStringLiteral("Your name")));
    press(QStringLiteral("Cancel"));
    ASSERT_TRUE(probe.waitFor([&] { return hosting->done; }));
    EXPECT_EQ(current(), nullptr);
}

TEST_F(SessionMemberFlowsTest, InvitingHostsFirstWhenNeededAndTheInvitationsCardJoinsTheDriver) {
    // No session is open yet, so the flow first shows the start dialog, and the invitation goes
    // out only once there is a code to send.
    auto inviting = run(inviteChatToSession(window.home, 42));
    choose(QStringLiteral("Start"));
    ASSERT_TRUE(probe.waitFor([&] { return inviting->done; }, 20s));
    EXPECT_TRUE(bannerSoon(session_flows::invited));
    ASSERT_TRUE(current() && current()->code());
    const QString code = current()->code()->encode();
    // User id 42 and the code of the session just opened: the partner must get this very code, not
    // one made separately.
    EXPECT_EQ(invites, QStringList{QStringLiteral("42|") + code});
    EXPECT_EQ(tabsOpened, 0);  // hosting for an invitation stays on the chat

    // The line the partner gets gives a card whose code brings them in.
    SessionInviteCard* card = SessionInviteCard::forText(SessionInvites::defaultLead + u'\n' + code, window.home);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->rest(), SessionInvites::defaultLead);
    // Tapped here, on the host's own device, the card only switches to the Connect tab.
    card->show();
    // The card recognises the code of the session hosted here and does not try to join it; the tab
    // count going from 0 to 1 is the sign of that.
    QTest::mouseClick(card->panel(), Qt::LeftButton);
    EXPECT_TRUE(probe.waitFor([&] { return tabsOpened == 1; }));
    // The driver plays the invited partner and joins the session that the code belongs to.
    auto guest = peer("session_guest1.vcf");
    ASSERT_TRUE(guest);
    joinHere(*guest, QStringLiteral("Gus"));
    delete card;

    // An open session is used as it is; a failed send says why.
    inviteFailure = std::make_exception_ptr(std::runtime_error("Not signed in."));
    // No start dialog is answered this time: the session is still open, so the flow goes straight
    // to sending.
    auto again = run(inviteChatToSession(window.home, 43));
    ASSERT_TRUE(probe.waitFor([&] { return again->done; }));
    EXPECT_TRUE(probe.waitFor([&] {
        return NotificationBar::lastLoggedText().startsWith(session_flows::inviteFailed);
    })) << NotificationBar::lastLoggedText().toStdString();
    // Two entries, although the second invitation failed, because the service notes the call
    // first. The last one carries the same code as before, which shows that no new session was
    // opened.
    EXPECT_EQ(invites.size(), 2);
    EXPECT_EQ(invites.last(), QStringLiteral("43|") + code);
    guest->quit();
}

TEST_F(SessionMemberFlowsTest, AnInvitationWithoutASessionThatOpensSaysItDidNotOpen) {
    // Cancelling the start dialog leaves no code, so the flow must finish with the notOpened
    // banner and without asking the service to invite anyone.
    auto inviting = run(inviteChatToSession(window.home, 42));
    ASSERT_TRUE(showsSoon(QStringLiteral("Start a sharing session")));
    press(QStringLiteral("Cancel"));
    ASSERT_TRUE(probe.waitFor([&] { return inviting->done; }, 10s));
    EXPECT_TRUE(bannerSoon(session_flows::notOpened));
    EXPECT_TRUE(invites.isEmpty());
}

TEST_F(SessionMemberFlowsTest, BefriendingFromACodeOffersToJoinAndKnowsTheOwnSession) {
    auto host = peer();
    ASSERT_TRUE(host);
    // Here the driver is the host and this device reads its code. The phase waitingForPeer means
    // that the code exists and nobody has joined yet.
    const SessionState hosting = host->sessionHost(named("Hosty"));
    ASSERT_EQ(hosting.phase, "waitingForPeer");

    // The host is befriended before the question about mutual contacts appears, so "Not now" turns
    // down only the session and the friendship stays.
    auto notNow = run(befriendFromSessionCode(window.home, hosting.code));
    ASSERT_TRUE(showsSoon(QStringLiteral("See the contacts you both have?")));
    EXPECT_TRUE(probe.shows(QStringLiteral("Hosty is your friend now.\n\nJoin Hosty's sharing session to see the contacts "
                                           "you have ve vudari. Neither of you sees the rest of the other's contacts.")));
    press(QStringLiteral("Not now"));
    ASSERT_TRUE(probe.waitFor([&] { return notNow->done; }));
    EXPECT_TRUE(bannerSoon(QStringLiteral("Hosty is your friend now.")));
    EXPECT_EQ(current(), nullptr);

    // The same code a second time, now accepted: the flow goes on to the join dialog and on to a
    // live session with the driver.
    auto viewing = run(befriendFromSessionCode(window.home, hosting.code));
    press(QStringLiteral("View mutual contacts"));
    choose(QStringLiteral("Join"));
    ASSERT_TRUE(probe.waitFor([&] { return currentPhase(SessionPhase::live); }, 30s));
    // One entry for each of the two runs, the declined one included.
    EXPECT_EQ(befriended, (QStringList{"Hosty", "Hosty"}));

    // The code of one's own hosted session: no call at all.
    holder.end();
    hostHere();
    // One's own code is recognised by the open session before any call, so the count of befriended
    // hosts stays at 2.
    auto own = run(befriendFromSessionCode(window.home, current()->code()->encode()));
    ASSERT_TRUE(probe.waitFor([&] { return own->done; }));
    EXPECT_TRUE(bannerSoon(session_flows::ownSession));
    EXPECT_EQ(befriended.size(), 2);

    // Text that does not decode ends the flow with a banner and no dialog.
    auto nothing = run(befriendFromSessionCode(window.home, QStringLiteral("hello")));
    ASSERT_TRUE(probe.waitFor([&] { return nothing->done; }));
    EXPECT_TRUE(bannerSoon(session_flows::notACode));
    host->quit();
}

TEST_F(SessionMemberFlowsTest, AScannedProfileCodeHostsAndTellsThatFriendUnlessSignedOutOrOwn) {
    // With no account there is nobody to send the line as, so the flow only shows a banner: it
    // neither hosts nor sends.
    sessionFlowServices().account = [] { return std::optional<DeviceAccount>(); };
    auto signedOut = run(profileCodeScanned(window.home, QStringLiteral("T4001")));
    ASSERT_TRUE(probe.waitFor([&] { return signedOut->done; }));
    EXPECT_TRUE(bannerSoon(session_flows::profileScannedSignedOut));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(current(), nullptr);

    // The account is put back, so from here on the scan comes from a signed-in member, who hosts
    // first and then sends.
    sessionFlowServices().account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 1, "token-7", {}}); };
    auto scanned = run(profileCodeScanned(window.home, QStringLiteral("T4001")));
    choose(QStringLiteral("Start"));
    ASSERT_TRUE(probe.waitFor([&] { return scanned->done; }, 20s));
    ASSERT_TRUE(current() && current()->code());
    const QString code = current()->code()->encode();
    EXPECT_EQ(lines, QStringList{QStringLiteral("T4001|") + ProfileScanSignal::encode(std::nullopt)})
        << "no friend: the line goes without the code";

    // Scanning one's own profile code sends nothing; the hosted session is used as it is.
    lines.clear();
    // T700 is the PIN that SetUp declares as the member's own. The list was cleared just before,
    // so an empty list proves that this scan sent nothing.
    auto own = run(profileCodeScanned(window.home, QStringLiteral("T700")));
    ASSERT_TRUE(probe.waitFor([&] { return own->done; }));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(current()->code()->encode(), code);

    // A failed line goes only to the debug log.
    sessionFlowServices().sendLine = [](QString, QString) {
        return failing(std::make_exception_ptr(std::runtime_error("offline")));
    };
    // The error of sendLine must be caught inside the flow: the flow finishes and its handle holds
    // no error.
    auto failed = run(profileCodeScanned(window.home, QStringLiteral("T4002")));
    ASSERT_TRUE(probe.waitFor([&] { return failed->done; }));
    EXPECT_FALSE(failed->error);
}

// A finished task with a ready result, for services that answer yes or no.
QCoro::Task<bool> answer(bool value) { co_return value; }

// The code holds the session key: only a friend whose devices can be sealed for gets it, sealed
// to their user id; everyone else gets the line without it.
TEST_F(SessionMemberFlowsTest, AScannedProfileCodeGoesSealedToAFriendWithKeysOnly) {
    struct Case {
        const char* name;
        // With 41 the PIN T4001 belongs to user 41; with 0 the lookup finds nobody.
        qint64 friendId;  // 0: the PIN is no friend's
        bool sealable;
        bool codeSent;
    };
    const std::vector<Case> cases = {
        {"a friend with keys", 41, true, true},
        {"a friend without keys", 41, false, false},
        {"no friend", 0, true, false},
    };
    QStringList sealed;
    // Hosting once before the loop gives all the cases the same code and keeps the start dialog
    // out of them.
    hostHere();
    const QString code = current()->code()->encode();
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        lines.clear();
        sealed.clear();
        sessionFlowServices().friendWithPin = [friendId = one.friendId](const QString& pin) {
            return pin == QLatin1String("T4001") ? friendId : qint64(0);
        };
        // False means that nothing was sealed or sent. For user 41 without keys this leaves sealed
        // empty, and the flow has to fall back to the plain line, whose signal carries no code.
        sessionFlowServices().sendSealedLine = [&sealed, sealable = one.sealable](qint64 userId, QString body) {
            if (sealable) sealed.append(QString::number(userId) + u'|' + body);
            return answer(sealable);
        };
        auto scanned = run(profileCodeScanned(window.home, QStringLiteral("T4001")));
        ASSERT_TRUE(probe.waitFor([&] { return scanned->done; }));
        // A friend with keys gets only the sealed line, never a plain one beside it. The other two
        // cases end alike, with the plain line and the same banner that a signed-out member sees.
        if (one.codeSent) {
            EXPECT_EQ(sealed, QStringList{QStringLiteral("41|") + ProfileScanSignal::encode(code)});
            EXPECT_TRUE(lines.isEmpty());
            EXPECT_TRUE(bannerSoon(session_flows::profileScanned));
        } else {
            EXPECT_TRUE(sealed.isEmpty());
            EXPECT_EQ(lines, QStringList{QStringLiteral("T4001|") + ProfileScanSignal::encode(std::nullopt)});
            EXPECT_TRUE(bannerSoon(session_flows::profileScannedSignedOut));
        }
        // The raw key must not stand readable in any line. The sealed body does carry the code,
        // but there the key is part of the encoded payload.
        for (const QString& line : lines + sealed) EXPECT_FALSE(line.contains(current()->code()->sessionKey));
    }
}

}  // namespace
}  // namespace velto
