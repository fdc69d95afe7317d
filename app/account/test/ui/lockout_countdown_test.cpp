// Reading a lockout from a refusal, the countdown's words, and the row calling back once on the
// virtual clock.
#include "account/src/ui/lockout_countdown.h"
#include "api_client/src/api_exception.h"
#include "toolkit_core/src/clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velto {
namespace {

using namespace std::chrono_literals;

// Covers the path from a refused log-in to the countdown a member sees: a refusal is turned into
// an end time, the end time into words, and the row repeats those words as the clock moves. This
// helper builds the refusals, with the body and the retry header set separately so that either can
// be left out. The clock is virtual or passed in, so times are compared exactly.
ApiException refusal(int status, Json data, std::optional<std::chrono::seconds> retryAfter = std::nullopt) {
    ApiException error(ApiError::rateLimited, "Slow down.", status);
    error.data = std::move(data);
    error.retryAfter = retryAfter;
    return error;
}

TEST(LockedOutUntil, ReadsTheServicesTimeThenItsRetryHeaderThenAMinute) {
    // Virtual time stands still until it is advanced, so this moment and the one used inside
    // lockedOutUntil are equal to the millisecond.
    VirtualTime time;
    const Timestamp now = Clock::nowUtc();
    struct Case {
        const char* what;
        ApiException error;
        std::optional<qint64> seconds;
    };
    // The body's 300 seconds win over the header's 20, the header's 45 count when the body has no
    // time, and 60 stands in when neither does. Without lockedOut or with a status other than 429
    // there is no lockout, even when a time is given.
    const Case cases[] = {
        {"the answer's seconds", refusal(429, Json{{"lockedOut", true}, {"retryAfterSeconds", 300}}, 20s), 300},
        {"the retry header", refusal(429, Json{{"lockedOut", true}}, 45s), 45},
        {"no time given", refusal(429, Json{{"lockedOut", true}}), 60},
        {"a 429 without lockedOut", refusal(429, Json{{"retryAfterSeconds", 30}}, 30s), std::nullopt},
        {"another status", refusal(403, Json{{"lockedOut", true}}), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Timestamp> until = lockedOutUntil(c.error);
        // Compared before the value is read, so a case that expects no time never dereferences an
        // empty optional.
        ASSERT_EQ(until.has_value(), c.seconds.has_value()) << c.what;
        if (until) {
            EXPECT_EQ(*until, now.plusSeconds(*c.seconds)) << c.what;
        }
    }
    // An error that is not an ApiException and an empty exception pointer both mean no lockout, so
    // a caller can pass on whatever it caught.
    EXPECT_FALSE(lockedOutUntil(std::runtime_error("no answer")));
    EXPECT_FALSE(lockedOutUntil(std::exception_ptr()));
}

TEST(LockoutText, TakesTheTimeLeftUpToWholeSecondsAndMinutes) {
    const Timestamp now = Timestamp::fromMillis(1000000);
    // Rounding goes up, first to seconds and then to minutes from 60 seconds on. So 61000 ms is 61
    // seconds and becomes 2 minutes, 59200 ms becomes 60 seconds and reads 1 minute, and 59000 ms
    // stays 59 seconds. Zero or less is over.
    const std::pair<qint64, const char*> cases[] = {
        {61000, "Too many wrong tries. Try again in 2 minutes."},
        {60000, "Too many wrong tries. Try again in 1 minute."},
        {59200, "Too many wrong tries. Try again in 1 minute."},
        {59000, "Too many wrong tries. Try again in 59 seconds."},
        {400, "Too many wrong tries. Try again in 1 second."},
        {0, "You can try again now."},
        {-5000, "You can try again now."},
    };
    for (const auto& [leftMs, words] : cases) EXPECT_EQ(lockoutText(now.plusMillis(leftMs), now), words) << leftMs;
}

TEST(LockoutCountdown, CountsDownOnTheClockAndCallsBackOnceWhenOver) {
    VirtualTime time;
    int done = 0;
    // With 2500 ms left the row says 3 seconds. After 1 s there are 1500 ms left, which reads 2,
    // and after 2 s more the end is 500 ms past.
    LockoutCountdown row(Clock::nowUtc().plusMillis(2500), [&] { ++done; });
    EXPECT_EQ(row.text(), "Too many wrong tries. Try again in 3 seconds.");
    row.show();
    time.advance(1s);
    EXPECT_EQ(row.text(), "Too many wrong tries. Try again in 2 seconds.");
    time.advance(2s);
    EXPECT_EQ(row.text(), "You can try again now.");
    EXPECT_EQ(done, 1);
    // Moves well past the end to show that the row does not call back again.
    time.advance(5s);
    EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace velto
