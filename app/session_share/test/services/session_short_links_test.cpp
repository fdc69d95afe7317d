/*
 * Checks both directions of a short link against a local test service: create() posts a code and
 * gives a link, and resolve() and codeFor() lead back from an id or link to the code. The session
 * key travels only in the link's fragment, so the service stores a code without it and codeFor()
 * puts the two together again. The failure tests inject one fault at a time and compare the
 * sentence of the ShortLinkException. runToEnd drives each task on the event loop, and sentenceOf
 * turns its failure into text.
 */
#include "session_share/src/services/session_short_links.h"

#include "app/account/test/account_test_support.h"
#include "session_share/src/models/session_payload.h"
#include "tests/support/test_service.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::finish;

const QString linkKey = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");

// The task's value, run on the event loop; its failure rethrown.
template <typename T>
T runToEnd(QCoro::Task<T> task) {
    // The failure is rethrown before the value is looked at, so callers see its own type. A task
    // that has neither raises a runtime_error, which sentenceOf does not catch, so a hanging call
    // cannot pass as "(none)".
    auto outcome = finish(std::move(task));
    EXPECT_TRUE(outcome->done);
    if (outcome->error) std::rethrow_exception(outcome->error);
    if (!outcome->value) throw std::runtime_error("the task did not end");
    return std::move(*outcome->value);
}

QString linkedCode(const QString& key = linkKey) {
    SessionPayload payload;
    payload.host = QStringLiteral("192.168.1.4");
    payload.port = 4040;
    payload.salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ=");
    payload.token = QStringLiteral("ABCDEFGH");
    payload.hostName = QStringLiteral("Hosty");
    payload.countryCode = QStringLiteral("1");
    payload.sessionKey = key;
    return payload.encode();
}

class ShortLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test uses links while
        // it is null.
        ASSERT_TRUE(service.start());
        // The one-second limit has to stay below the 5 s of the delayed faults, or those cases
        // would not time out.
        links = std::make_unique<SessionShortLinks>(service.baseUrl(), 1s);
    }

    // The sentence the call failed with, or "(none)" when it did not fail.
    template <typename T>
    QString sentenceOf(QCoro::Task<T> task) {
        try {
            runToEnd(std::move(task));
        } catch (const ShortLinkException& failure) {
            return failure.sentence();
        }
        return QStringLiteral("(none)");
    }

    Json postedBody() const {
        // Reads the latest post; no post, or a body that is not JSON, gives a null Json instead of
        // an exception.
        const auto posts = service.requestsTo("POST", "/JoinSession");
        return posts.isEmpty() ? Json() : json::parse(posts.last().body).value_or(Json());
    }

    TestService service;
    std::unique_ptr<SessionShortLinks> links;
};

TEST_F(ShortLinksTest, ALinkCarriesTheKeyInItsFragmentAndTheServiceNeverSeesIt) {
    const QString code = linkedCode();
    const QString link = runToEnd(links->create(code));
    EXPECT_TRUE(link.startsWith(service.baseUrl() + QStringLiteral("/j?id="))) << link.toStdString();
    EXPECT_TRUE(link.endsWith(QStringLiteral("#") + linkKey));

    const auto posts = service.requestsTo("POST", "/JoinSession");
    ASSERT_EQ(posts.size(), 1);
    // Searches the raw body, so the key would be found in whichever field it was sent.
    EXPECT_FALSE(posts[0].body.contains(linkKey.toLatin1()));
    // What is posted is itself a code that decodes, with the same token but an empty session key.
    const auto posted = SessionPayload::tryDecode(json::text(postedBody(), "link"));
    ASSERT_TRUE(posted);
    EXPECT_TRUE(posted->sessionKey.isEmpty());
    EXPECT_EQ(posted->token, QStringLiteral("ABCDEFGH"));

    // The same code again is not asked of the service again.
    EXPECT_EQ(runToEnd(links->create(code)), link);
    EXPECT_EQ(service.requestsTo("POST", "/JoinSession").size(), 1);

    // The link leads back to the whole code, key and all; the service kept none.
    EXPECT_EQ(runToEnd(links->codeFor(link)), std::optional<QString>(code));
    // The bare id, without the fragment, shows what the service alone can give. resolve() returns
    // the code without its key and takes the id in lower case; codeFor() fails with missingKey
    // instead of handing out a code without a key. A whole code comes back trimmed, and a text
    // that is neither gives nullopt, not a failure.
    const QString id = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("id"));
    EXPECT_EQ(runToEnd(links->resolve(id.toLower())), posted->encode());
    EXPECT_EQ(sentenceOf(links->codeFor(id)), SessionShortLinks::missingKey);
    EXPECT_EQ(runToEnd(links->codeFor(QStringLiteral("  ") + code)), std::optional<QString>(code));
    EXPECT_EQ(runToEnd(links->codeFor(QStringLiteral("hello"))), std::nullopt);
}

TEST_F(ShortLinksTest, CreateFailuresGiveTheirSentences) {
    struct Case {
        const char* name;
        std::optional<ServiceFault> fault;
        QString code;
        QString sentence;
    };
    // A success status is not enough: 201 without JSON and 200 with an empty url both count as
    // unexpected. A time-out and a dropped connection share one sentence.
    const std::vector<Case> cases = {
        {"not a code", std::nullopt, QStringLiteral("mc1:nope"), SessionShortLinks::notACode},
        {"too many", ServiceFault::answer(429), linkedCode(), SessionShortLinks::tooManyLinks},
        {"another status", ServiceFault::answer(503), linkedCode(),
         QStringLiteral("The service could not save the link (503).")},
        {"not JSON", ServiceFault::answer(201), linkedCode(), SessionShortLinks::unexpected},
        {"no url", ServiceFault::answer(200, Json{{"url", ""}}), linkedCode(), SessionShortLinks::unexpected},
        {"held past the time-out", ServiceFault::delayed(5s), linkedCode(), SessionShortLinks::unreachable},
        {"dropped", ServiceFault::drop(), linkedCode(), SessionShortLinks::unreachable},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // The rows share the same code, and links are remembered per object, so a new object makes
        // sure each row really asks the service.
        SessionShortLinks fresh(service.baseUrl(), 1s);
        // Every call of the case meets the fault: the lanes try a dropped request once more.
        if (one.fault) service.injectFault("POST", "/JoinSession", *one.fault);
        EXPECT_EQ(sentenceOf(fresh.create(one.code)), one.sentence);
        // A fault set without times() stays in force, so it would spill into the next row.
        service.clearFaults();
    }
    // A failure is not kept: the next try asks again and gets its link.
    SessionShortLinks fresh(service.baseUrl(), 1s);
    service.injectFault("POST", "/JoinSession", ServiceFault::answer(429).times(1));
    EXPECT_EQ(sentenceOf(fresh.create(linkedCode())), SessionShortLinks::tooManyLinks);
    EXPECT_FALSE(runToEnd(fresh.create(linkedCode())).isEmpty());
}

TEST_F(ShortLinksTest, ResolveFailuresGiveTheirSentences) {
    struct Case {
        const char* name;
        std::optional<ServiceFault> fault;
        QString sentence;
    };
    // The first row needs no fault: no link is created in this test, so the service does not know
    // the id.
    const std::vector<Case> cases = {
        {"unknown id", std::nullopt, SessionShortLinks::expired},
        {"too many", ServiceFault::answer(429), SessionShortLinks::tooManyRequests},
        {"another status", ServiceFault::answer(500), QStringLiteral("The service could not open that link (500).")},
        {"no link", ServiceFault::answer(200, Json{{"other", 1}}), SessionShortLinks::unexpected},
        {"held past the time-out", ServiceFault::delayed(5s), SessionShortLinks::unreachable},
        {"dropped", ServiceFault::drop(), SessionShortLinks::unreachable},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        if (one.fault) service.injectFault("GET", "/JoinSession", *one.fault);
        // One object and one id serve all the rows, so a remembered failure would show up as the
        // wrong sentence in the next row.
        EXPECT_EQ(sentenceOf(links->resolve(QStringLiteral("ABCDEFGHIJKLM"))), one.sentence);
        service.clearFaults();
    }
    const auto asked = service.requestsTo("GET", "/JoinSession");
    // last() must not be called on an empty list, hence the fatal check.
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().query.queryItemValue(QStringLiteral("id")), QStringLiteral("ABCDEFGHIJKLM"));
}

}  // namespace
}  // namespace velto
