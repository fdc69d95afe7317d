// Confirming a session friendship on the service: when it stops at once, how often and how far
// apart it tries again (on the virtual clock), and what it marks among the people met.
#include "session_share/src/services/session/zavevidhips.h"

#include "api_client/src/api_exception.h"
#include "link_test_support.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::watch;

// What each try of the service does: answer mutual or not, or fail with this.
struct Answer {
    // When set, this is thrown and mutual is not looked at.
    std::exception_ptr failure{};
    bool mutual = false;
};

// The status decides what follows: after 404 or 403 the confirmer stops, after 500 it tries again.
Answer refused(int status) {
    return {std::make_exception_ptr(ApiException(ApiError::refused, QStringLiteral("No."), status))};
}
Answer timedOut() { return {std::make_exception_ptr(TimeoutException("no answer within 10000 ms"))}; }

struct ConfirmCase {
    const char* name;
    qint64 own;
    std::vector<Answer> answers;
    bool result;
    // Whole virtual seconds from the start of the confirmation to each try; an empty list means
    // the service was never asked.
    QList<qint64> triedAtSeconds;
    bool onServer;
};

class ZavevidhipsConfirm : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ZavevidhipsConfirm, TriesAsTheServiceAnswers) {
    const ConfirmCase& given = GetParam();
    VirtualTime time;
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
    TrustedContacts trusted(prefs);
    TrustedContact met;
    // The record is keyed by device, not by phone number, so the confirmation of member 9 has to
    // find it through userId.
    met.number = QStringLiteral("device:bo");
    met.userId = 9;
    met.isFriend = true;
    QCoro::waitFor(trusted.remember(met));

    const qint64 start = Clock::nowUtc().millis();
    QList<qint64> tried;
    std::size_t next = 0;
    Zavevidhips friendships({.ownUserId = [&] { return given.own; },
                             .confirmMutual = [&](qint64) -> QCoro::Task<bool> {
                                 tried.append((Clock::nowUtc().millis() - start) / 1000);
                                 // The last answer repeats once the list is used up. A single
                                 // timedOut therefore serves all three tries, while {refused(500),
                                 // mutual} gives the error first and the yes on the second try.
                                 const Answer answer = given.answers.at(std::min(next++, given.answers.size() - 1));
                                 if (answer.failure) std::rethrow_exception(answer.failure);
                                 co_return answer.mutual;
                             },
                             .remove = {},
                             .contacts = &trusted});
    DebugLineCapture lines;
    auto confirming = watch(friendships.confirm(9));
    // Steps of one second let each try be noted in the second it falls due, and settling lets the
    // confirmer resume before the clock moves on. Sixty seconds leave room for the last try at 35.
    for (int second = 0; second < 60 && !confirming->done; ++second) {
        time.advance(1s);
        settleEventLoop();
    }
    ASSERT_TRUE(confirming->done);
    EXPECT_EQ(*confirming->value, given.result);
    EXPECT_EQ(tried, given.triedAtSeconds);
    EXPECT_EQ(trusted.records().first().onServer, given.onServer);
    // A confirmed record also keeps which of the user's own accounts it was confirmed for, here 7;
    // otherwise the field stays 0.
    EXPECT_EQ(trusted.records().first().serverAccount, given.onServer ? given.own : 0);
}

// Result and onServer can differ: an ask that is taken but not yet mutual returns true and leaves
// the record unmarked. Repeated time-outs give tries at 0, then 0 + 5 = 5, then 5 + 30 = 35. An
// own id of 0 means signed out, so no try is made even though a yes is ready.
INSTANTIATE_TEST_SUITE_P(
    Table, ZavevidhipsConfirm,
    ::testing::Values(
        ConfirmCase{"MutualAtOnce", 7, {{{}, true}}, true, {0}, true},
        ConfirmCase{"NotMutualYetStillTaken", 7, {{{}, false}}, true, {0}, false},
        ConfirmCase{"NotFoundStopsAtOnce", 7, {refused(404)}, false, {0}, false},
        ConfirmCase{"ForbiddenStopsAtOnce", 7, {refused(403)}, false, {0}, false},
        ConfirmCase{"ThreeTimeOutsFiveAndThirtySecondsApart", 7, {timedOut()}, false, {0, 5, 35}, false},
        ConfirmCase{"AServerErrorIsTriedAgain", 7, {refused(500), {{}, true}}, true, {0, 5}, true},
        ConfirmCase{"SignedOutAsksNothing", 0, {{{}, true}}, false, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Zavevidhips, RemovingEndsItOnTheServiceFirstAndKeepsTheRecordsWhenThatFails) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
    TrustedContacts trusted(prefs);
    // Two records belong to the same member 9, one by device and one by number, so the removal has
    // to cover both for isFriend by user id to turn false.
    for (const char* key : {"device:bo", "+15550001111"}) {
        TrustedContact met;
        met.number = QString::fromLatin1(key);
        met.userId = 9;
        met.isFriend = true;
        QCoro::waitFor(trusted.remember(met));
    }
    bool failing = true;
    Zavevidhips friendships({.ownUserId = [] { return qint64(7); },
                             .confirmMutual = {},
                             .remove = [&](qint64) -> QCoro::Task<> {
                                 // While this throws, the error has to reach the caller of remove
                                 // and the local records must stay, or the two sides would
                                 // disagree about the friendship.
                                 if (failing) throw ApiException(ApiError::unreachable, QStringLiteral("Offline."));
                                 co_return;
                             },
                             .contacts = &trusted});
    const auto refused = testing_support::finish(friendships.remove(9));
    ASSERT_TRUE(refused->done);
    EXPECT_TRUE(refused->error);
    EXPECT_TRUE(trusted.isFriend(QString(), 9));
    failing = false;
    // The same call succeeds once the service answers. The member is then also remembered as
    // unfriended, which is more than no longer being a friend.
    ASSERT_TRUE(testing_support::finish(friendships.remove(9))->value);
    EXPECT_FALSE(trusted.isFriend(QString(), 9));
    EXPECT_TRUE(trusted.wasUnfriended(9));
}

}  // namespace
}  // namespace velto
