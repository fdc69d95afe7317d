/*
 * Checks that friendlyError turns an exception or a plain string into the one sentence a user
 * reads. A table covers service errors by status, local error types and bare message texts, each
 * wrapped as an exception_ptr by sentenceOf. Another test counts the debug lines written for one
 * error object. The last one feeds in errors that really arise, from a time limit run on virtual
 * time and from a connection to a closed local port.
 */
#include "api_client/src/api_exception.h"
#include "api_client/src/lane_client.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/described_error.h"
#include "ui/src/friendly_error.h"
#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTest>
#include <stdexcept>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// The service client's error, as a refused call throws it.
ApiException ServiceError(int status, const QString& text, bool blocked = false) {
    // With blocked set, the table expects the text itself to win over the status: 0 alone reads as
    // no connection, but 0 with blocked shows "Your account is blocked."
    ApiException error(ApiError::refused, text, status);
    error.blocked = blocked;
    return error;
}
struct TimeoutError : std::runtime_error, DescribedError {
    TimeoutError() : std::runtime_error("operation expired") {}
    bool isTimeout() const override { return true; }
};
struct SocketError : std::runtime_error, DescribedError {
    SocketError() : std::runtime_error("os error 10054") {}
    bool isNetworkFailure() const override { return true; }
};
// Its text is only "no" and it has no DescribedError base, so the type itself is all that marks it
// as a permission problem.
struct PermissionDeniedError : std::runtime_error {
    PermissionDeniedError() : std::runtime_error("no") {}
};

// The template keeps the thrown type whole. make_exception_ptr copies by static type, so a
// std::exception parameter here would slice off the DescribedError half.
template <typename E>
QString sentenceOf(E error) {
    return friendlyError(std::make_exception_ptr(error));
}

}  // namespace

TEST(FriendlyError, GivesTheSentenceForEachKindOfError) {
    using namespace friendly_error;
    struct Case {
        QString got;
        QString want;
    } cases[] = {
        {sentenceOf(ServiceError(404, "Chat 7 not found")), gone},
        {sentenceOf(ServiceError(422, "That name is taken.")), "That name is taken."},
        {sentenceOf(ServiceError(422, "FormatException: bad")), fallback},
        {sentenceOf(ServiceError(422, "Exception: connection refused")), noConnection},
        {sentenceOf(ServiceError(0, "Your account is blocked.", true)), "Your account is blocked."},
        {sentenceOf(ServiceError(500, "Blocked by staff.", true)), "Blocked by staff."},
        {sentenceOf(ServiceError(0, "x")), noConnection},
        {sentenceOf(ServiceError(401, "x")), loggedOut},
        {sentenceOf(ServiceError(403, "x")), notAllowed},
        {sentenceOf(ServiceError(408, "x")), tooLong},
        {sentenceOf(ServiceError(504, "x")), tooLong},
        {sentenceOf(ServiceError(502, "x")), serverProblem},
        {sentenceOf(TimeoutError()), tooLong},
        {sentenceOf(std::runtime_error("Request timed out")), tooLong},
        {sentenceOf(SocketError()), noConnection},
        {sentenceOf(std::runtime_error("Connection Reset by peer")), noConnection},
        {sentenceOf(std::runtime_error("AccessDenied while opening")), permission},
        {sentenceOf(PermissionDeniedError()), permission},
        {sentenceOf(std::runtime_error("Saved")), fallback},
        {friendlyError(QString("Pick a chat first.")), "Pick a chat first."},
        {friendlyError(QString(201, 'a')), fallback},
        {friendlyError(std::exception_ptr()), fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FriendlyError, SameErrorObjectIsWrittenOnce) {
    DebugLineCapture capture;
    // One exception_ptr is kept and passed twice, since a second make_exception_ptr would create a
    // different error object.
    auto error = std::make_exception_ptr(std::runtime_error("disk full"));
    friendlyError(error);
    friendlyError(error);
    EXPECT_EQ(capture.lines().filter("error: disk full").size(), 1);
}

namespace {

QCoro::Task<> answerThatNeverComes() {
    // Nobody else holds this completion, so the wait can end only by being given up from outside.
    auto never = std::make_shared<Completion<int>>();
    co_await never->wait();
}

}  // namespace

TEST(FriendlyError, TheTimeLimitAndARefusedConnectionGiveTheirSentences) {
    std::exception_ptr timedOut;
    {
        VirtualTime time;
        // The lambda captures nothing and takes the pointer as a parameter. Parameters are copied
        // into the coroutine's frame, while the closure itself is gone before the coroutine
        // resumes.
        startTask("test", [](std::exception_ptr* into) -> QCoro::Task<> {
            try {
                co_await withTimeLimit(answerThatNeverComes(), 3s);
            } catch (...) {
                *into = std::current_exception();
            }
        }(&timedOut));
        time.advance(3s);
    }
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(friendlyError(timedOut), friendly_error::tooLong);

    // Nothing listens on a port that was just given back.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    LaneClient lanes;
    std::exception_ptr refused;
    startTask("test", [](LaneClient* lanes, QUrl url, std::exception_ptr* into) -> QCoro::Task<> {
        try {
            co_await lanes->get(url);
        } catch (...) {
            *into = std::current_exception();
        }
    }(&lanes, QUrl(QString("http://127.0.0.1:%1/api/ping").arg(port)), &refused));
    // Waiting this way keeps the event loop running, which the network reply needs, and returns as
    // soon as the error is stored; ten seconds is only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(refused); }, 10000));
    EXPECT_EQ(friendlyError(refused), friendly_error::noConnection);
}
