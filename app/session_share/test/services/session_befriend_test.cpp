/*
 * Plays both sides of making friends through a scanned session code, against a fake friends
 * service. The guest's side looks at the host's profile and asks to confirm by PIN; if neither
 * settles it, it sends the host a chat line with a proof and looks again for a while. The host's
 * side checks such a line against the token of its hosted session, then confirms the guest and
 * shows a banner. The last test covers profile scan lines, which show a banner or, when they carry
 * a session code, ask whether to join.
 */
#include "session_share/src/services/session_befriend.h"

#include "api_client/src/api_exception.h"
#include "chat_simple/src/server/server_message.h"
#include "link_test_support.h"
#include "services/session/in_memory_session.h"
#include "session_share/src/services/velto_sessions.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::InMemorySession;
using testing_support::watch;

// The two ids must differ, because a proof is made for one member and the host drops lines that
// come from its own account.
constexpr qint64 guestUser = 31;
constexpr qint64 hostMember = 12;

// The friends service as the guest or the host sees it: what it answers, and what was asked.
struct Friendships {
    // When false, the account is empty and the guest is told to log in before any profile look is
    // made.
    bool signedIn = true;
    qint64 me = guestUser;
    bool mutualAtFirst = false;
    bool confirmsByPin = false;
    // The profile turns mutual once this many profile looks were made (0: never).
    int mutualFromLook = 0;
    std::exception_ptr failure;  // thrown by the first profile look
    int looks = 0;
    QStringList lines;  // "pin body"
    QList<qint64> confirmed;
    // The next this many confirmations throw, counting down to 0. A failed one is not added to
    // confirmed, so that list holds successes only.
    int failConfirms = 0;
    int refreshes = 0;
    QStringList banners;
    // Not owned; null means no session is being hosted.
    const SessionController* hosted = nullptr;
    QSet<qint64> unfriended;

    // The callbacks capture this object, so it has to outlive the SessionZaveviDcan built from
    // them. The tests declare it first for that reason.
    SessionZaveviDcan::Services services() {
        return SessionZaveviDcan::Services{
            .account = [this] {
                return signedIn ? std::optional<DeviceAccount>(DeviceAccount{me, 1, QStringLiteral("token"), {}})
                                : std::nullopt;
            },
            .isMine = [](const QString& pin) { return pin == QLatin1String("@mine"); },
            .profileByHandle = [this](QString) -> QCoro::Task<Json> {
                // Counted before a possible throw, so a look that fails still shows as 1 in the
                // expected looks.
                ++looks;
                if (failure) std::rethrow_exception(failure);
                // With mutualFromLook at 3, looks 1 and 2 say no and look 3 says yes.
                // mutualAtFirst concerns the first look alone.
                const bool mutual = (looks == 1 && mutualAtFirst) || (mutualFromLook > 0 && looks >= mutualFromLook);
                co_return Json{{"mutualZavevid", mutual}};
            },
            .confirmMutualByPin = [this](QString) -> QCoro::Task<bool> { co_return confirmsByPin; },
            .confirmMutual = [this](qint64 userId) -> QCoro::Task<bool> {
                if (failConfirms > 0) {
                    --failConfirms;
                    throw std::runtime_error("service down");
                }
                confirmed.append(userId);
                co_return true;
            },
            .refreshFriends = [this]() -> QCoro::Task<> {
                ++refreshes;
                co_return;
            },
            .sendLine = [this](QString pin, QString body) -> QCoro::Task<> {
                lines.append(pin + u' ' + body);
                co_return;
            },
            .labelOf = [](qint64 userId) { return QStringLiteral("Member ") + QString::number(userId); },
            .wasUnfriended = [this](qint64 userId) { return unfriended.contains(userId); },
            .hostedSession = [this] { return hosted; },
            .showBanner = [this](const QString& text) {
                banners.append(text);
                return true;
            },
        };
    }
};

// The token is fixed so that a test can work out the expected proof by itself. An empty pin gives
// a code that does not say who the host is.
SessionPayload hostCode(const QString& pin = QStringLiteral("@host")) {
    SessionPayload payload;
    payload.token = QStringLiteral("ABCDEFGH");
    payload.hostName = QStringLiteral("Hosty");
    payload.hostPin = pin;
    return payload;
}

TEST(SessionBefriend, TheGuestGetsOneSentenceForEveryOutcome) {
    // The proof is made from the session token and the guest's own id, and the line sent to the
    // host has to carry exactly this one.
    const QString proof = SessionZaveviDcan::proof(QStringLiteral("ABCDEFGH"), guestUser);
    struct Case {
        const char* name;
        std::function<void(Friendships&)> given;
        SessionPayload code;
        BefriendOutcome outcome;
        int looks;
        QStringList lines;
    };
    const auto service404 = std::make_exception_ptr(ApiException(ApiError::missing, QStringLiteral("gone"), 404));
    const auto service500 =
        std::make_exception_ptr(ApiException(ApiError::server, QStringLiteral("The service had a problem."), 500));
    const auto offline = std::make_exception_ptr(std::runtime_error("no route"));
    // The looks show how far each case gets: 0 when account or PIN settles it, 1 when the first
    // look or the PIN confirmation does, and 4 when the host stays silent, one look before the
    // line and three after. A line is sent in the last two cases only. The own PIN is the one
    // outcome with the flag true and nothing to say.
    const std::vector<Case> cases = {
        {"not signed in", [](Friendships& f) { f.signedIn = false; }, hostCode(),
         {false, "Log in to make Hosty your friend."}, 0, {}},
        {"no PIN", {}, hostCode(""),
         {false, "This code does not say who Hosty is, so they become your friend when you join the session."}, 0, {}},
        {"own PIN", {}, hostCode("@mine"), {true, ""}, 0, {}},
        {"already friends", [](Friendships& f) { f.mutualAtFirst = true; }, hostCode(),
         {false, "You and Hosty are already friends."}, 1, {}},
        {"both asked already", [](Friendships& f) { f.confirmsByPin = true; }, hostCode(),
         {false, "Hosty is your friend now."}, 1, {}},
        {"host not found", [&](Friendships& f) { f.failure = service404; }, hostCode(),
         {false, "The host of this session was not found."}, 1, {}},
        {"a service sentence", [&](Friendships& f) { f.failure = service500; }, hostCode(),
         {false, "The service had a problem."}, 1, {}},
        {"no service", [&](Friendships& f) { f.failure = offline; }, hostCode(),
         {false, "Could not reach the service to make Hosty your friend."}, 1, {}},
        {"the host confirms in time", [](Friendships& f) { f.mutualFromLook = 3; }, hostCode(),
         {false, "Hosty is your friend now."}, 3, {"@host BWSFR1 " + proof}},
        {"the host does not confirm", {}, hostCode(),
         {false, "Friend request sent to Hosty. You are friends as soon as they say yes."}, 4, {"@host BWSFR1 " + proof}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        VirtualTime time;
        Friendships friendships;
        if (one.given) one.given(friendships);
        SessionZaveviDcan dcan(friendships.services());
        DebugLineCapture lines;
        auto asking = watch(dcan.befriendHost(one.code));
        // Seven virtual seconds have to be enough for the looks after the line; a guest still
        // waiting by then fails the assertion below.
        for (int second = 0; second < 7 && !asking->done; ++second) {
            time.advance(1s);
            settleEventLoop();
        }
        ASSERT_TRUE(asking->done);
        EXPECT_EQ(asking->value, std::optional<BefriendOutcome>(one.outcome)) << asking->value->said.toStdString();
        EXPECT_EQ(friendships.looks, one.looks);
        EXPECT_EQ(friendships.lines, one.lines);
        // Only the plain runtime error is written to the debug log. The 404 and the 500 arrive as
        // ApiException and are told to the guest without a log line.
        EXPECT_EQ(lines.contains(QStringLiteral("session friend scan: ")), std::string(one.name) == "no service");
    }
}

TEST(SessionBefriend, TheHostConfirmsAValidProofOnce) {
    InMemorySession session;
    Friendships host;
    host.me = hostMember;
    host.hosted = session.host.get();
    SessionZaveviDcan dcan(host.services());
    const QString token = session.host->code()->token;
    // Builds the line a guest would send. The two trailing spaces must not spoil the proof.
    auto line = [](qint64 from, const QString& proof) {
        ServerMessage message;
        message.fromUserId = from;
        message.body = SessionZaveviDcan::linePrefix + proof + QStringLiteral("  ");
        return message;
    };
    auto settle = [&] { session.settle(); };

    ServerMessage chat;
    chat.fromUserId = guestUser;
    chat.body = QStringLiteral("hello");
    // False leaves an ordinary chat message to others. A line with the prefix returns true even
    // when nothing comes of it, so it is not treated as chat.
    EXPECT_FALSE(dcan.take(chat));
    // Taken and dropped: a proof for another member, the member's own line.
    EXPECT_TRUE(dcan.take(line(guestUser, SessionZaveviDcan::proof(token, 99))));
    // This proof fits the token and the sender; it is dropped only because the sender is the
    // host's own account.
    EXPECT_TRUE(dcan.take(line(hostMember, SessionZaveviDcan::proof(token, hostMember))));
    settle();
    EXPECT_TRUE(host.confirmed.isEmpty());

    // The first confirmation fails; a later line tries again, and the same line once more does nothing.
    host.failConfirms = 1;
    DebugLineCapture lines;
    // The failure is logged and shows no banner, and it must not mark the guest as done, or the
    // next line could not try again.
    EXPECT_TRUE(dcan.take(line(guestUser, SessionZaveviDcan::proof(token, guestUser))));
    settle();
    EXPECT_TRUE(lines.contains(QStringLiteral("session friend scan yes: service down")));
    EXPECT_TRUE(host.banners.isEmpty());
    EXPECT_TRUE(dcan.take(line(guestUser, SessionZaveviDcan::proof(token, guestUser))));
    settle();
    // The guest is confirmed by now, so the repeated line adds neither a second confirmation nor a
    // second banner.
    EXPECT_TRUE(dcan.take(line(guestUser, SessionZaveviDcan::proof(token, guestUser))));
    settle();
    EXPECT_EQ(host.confirmed, QList<qint64>{guestUser});
    EXPECT_EQ(host.banners, QStringList{"Member 31 scanned your session's code and is your friend now."});

    // An unfriended guest is not confirmed.
    host.unfriended.insert(40);
    EXPECT_TRUE(dcan.take(line(40, SessionZaveviDcan::proof(token, 40))));
    settle();
    EXPECT_EQ(host.confirmed, QList<qint64>{guestUser});

    // No hosted session: nothing.
    host.hosted = nullptr;
    EXPECT_TRUE(dcan.take(line(41, SessionZaveviDcan::proof(token, 41))));
    settle();
    EXPECT_EQ(host.confirmed, QList<qint64>{guestUser});
}

TEST(SessionBefriend, AProfileScanLineAsksToJoinOrShowsTheBanner) {
    // The hooks are shared by the whole program and are set below to lambdas holding references to
    // this test's locals. Restoring them on exit keeps later tests from calling into variables
    // that are gone.
    ScopedRestore<VeltoSessions::Hooks> restore(VeltoSessions::hooks);
    QStringList banners;
    QStringList asked;
    QStringList joined;
    VeltoSessions::hooks.showBanner = [&](const QString& text, std::optional<VeltoSessions::BannerAction> action) {
        // A banner with an action is recorded with its label in brackets, which tells the two
        // kinds apart in the comparison below.
        banners.append(text + (action ? QStringLiteral(" [") + action->label + u']' : QString()));
        return true;
    };
    // Records the question and agrees, so the join is expected to follow.
    VeltoSessions::hooks.confirm = [&](VeltoSessions::Question question) -> QCoro::Task<bool> {
        asked.append(question.words);
        co_return true;
    };
    VeltoSessions::hooks.joinFrom = [&](const QString& code) { joined.append(code); };
    VeltoSessions holder(VeltoSessions::Setup{
        .ownUserId = [] { return hostMember; },
        .chatName = [](qint64) { return QStringLiteral("Ana"); },
    });
    // Without a code the signal only says that the profile was scanned; with one it also invites
    // to a session.
    auto from = [](qint64 userId, const std::optional<QString>& code) {
        ServerMessage message;
        message.fromUserId = userId;
        message.body = ProfileScanSignal::encode(code);
        return message;
    };

    ServerMessage chat;
    chat.body = QStringLiteral("hello");
    EXPECT_FALSE(holder.takeProfileScan(chat));
    // The member's own line is taken, so it does not appear as chat, but it shows no banner.
    EXPECT_TRUE(holder.takeProfileScan(from(hostMember, std::nullopt)));
    EXPECT_TRUE(banners.isEmpty());

    EXPECT_TRUE(holder.takeProfileScan(from(guestUser, std::nullopt)));
    // The banner offers to start a session only once there is a tab to open, so the same signal
    // gives a plain banner before this line and one with an action after it.
    VeltoSessions::hooks.openTab = [] {};
    EXPECT_TRUE(holder.takeProfileScan(from(guestUser, std::nullopt)));
    EXPECT_EQ(banners, (QStringList{ProfileScanSignal::sentence, ProfileScanSignal::sentence + " [Start a session]"}));

    // The encoded payload carries a session key as well, which hostCode leaves unset.
    SessionPayload payload = hostCode();
    payload.sessionKey = QStringLiteral("k");
    const QString code = payload.encode();
    EXPECT_TRUE(holder.takeProfileScan(from(guestUser, code)));
    // The question is answered in a coroutine, so the join may come only after the event loop has
    // run.
    settleEventLoop();
    EXPECT_EQ(asked, QStringList{"Ana scanned your QR code and invites you to their sharing session, to see the contacts "
                                 "you have ve vudari."});
    // The code has to reach joinFrom unchanged. The banner count stays at 2, because an invitation
    // asks instead of showing a banner.
    EXPECT_EQ(joined, QStringList{code});
    EXPECT_EQ(banners.size(), 2);
}

}  // namespace
}  // namespace velto
