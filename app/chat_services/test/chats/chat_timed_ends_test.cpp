/*
 * Plays an account to ChatTimedEnds and moves a virtual clock, to check when stored ends fire,
 * what a damaged document loses and what is written back. The fake serves its current user's
 * documents and keeps the change callback it is given, so a test switches users by setting userId
 * and then calling that callback. A due end goes to the handler of its kind: success drops the
 * end, failure leaves it for another try. A passed end waits for the clock to be advanced, so
 * checks before and after an advance see different states.
 */
#include "chat_services/src/chats/chat_timed_ends.h"

#include "account/src/services/kept_json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <limits>
#include <map>
#include <stdexcept>

namespace velto {
namespace {

using namespace std::chrono_literals;

// An account whose documents live in a map, and whose changes the test makes.
struct FakeAccount {
    qint64 userId = 0;
    std::map<QString, Json> documents;
    std::function<void()> changed;

    struct Account final : ChatTimedEnds::Account {
        explicit Account(FakeAccount& fake) : fake(fake) {}
        qint64 userId() override { return fake.userId; }
        void follow(std::function<void()> onChange) override { fake.changed = std::move(onChange); }
        std::optional<Json> read(const QString& key) override {
            const auto found = fake.documents.find(key);
            if (found == fake.documents.end()) return std::nullopt;
            return found->second;
        }
        void write(const QString& key, const Json& value) override { fake.documents[key] = value; }
        // Bound to the FakeAccount that holds this view, so a copied FakeAccount would still read
        // and write the original's documents.
        FakeAccount& fake;
    } seen{*this};
    ChatTimedEnds::Account& account() { return seen; }
    Json& documentOf(qint64 user) { return documents[KeptJson::accountKey(user, ChatTimedEnds::documentName)]; }
};

QCoro::Task<> fails(qint64) {
    throw std::runtime_error("service down");
    // Never reached, but it makes the function a coroutine: the exception travels in the task and
    // comes out at the await instead of at the call.
    co_return;
}

class ChatTimedEndsTest : public ::testing::Test {
protected:
    VirtualTime time;
    FakeAccount account;
    ChatTimedEnds ends{account.account()};
    std::vector<qint64> ended;

    ChatTimedEnds::Handler recorder() {
        return [this](qint64 userId) -> QCoro::Task<> {
            ended.push_back(userId);
            co_return;
        };
    }
};

TEST_F(ChatTimedEndsTest, APassedEndFiresRightAfterLoadAndClearingTheLastWritesAnEmptyDocument) {
    const qint64 past = time.now().millis() - 3600'000;
    account.documentOf(5) = Json::parse(R"({"voicemail": {"12": 0, "x": 1, "13": "soon"}, "offline": 7})");
    account.documentOf(5)["voicemail"]["12"] = double(past) + 0.75;  // a real number loses its fraction
    account.userId = 5;
    ends.handlers["voicemail"] = recorder();
    ends.start();
    // Read before the clock moves: a passed end is still held after start() and goes only once its
    // handler has run.
    EXPECT_EQ(ends.end("voicemail", 12)->millis(), past);
    EXPECT_FALSE(ends.end("voicemail", 13));
    time.advance(0ms);
    EXPECT_EQ(ended, std::vector<qint64>{12});
    EXPECT_FALSE(ends.end("voicemail", 12));
    EXPECT_EQ(account.documentOf(5).dump(), "{}");
}

TEST_F(ChatTimedEndsTest, ADamagedEndDropsItsEntryAndTheRestLoad) {
    const qint64 later = time.now().millis() + 3600'000;
    // An end must also fit 64 bits as microseconds: 9,300,000,000,000,000 fits as milliseconds but
    // becomes 9.3e18 when multiplied by 1000, above the largest signed value of about 9.22e18.
    // 1e17 fails the same way, and the 1e300 cases do not fit even before that.
    const struct {
        const char* name;
        Json damaged;
    } cases[] = {
        {"NaN", Json(std::numeric_limits<double>::quiet_NaN())},
        {"past 64 bits", Json(1e300)},
        {"past 64 bits below", Json(-1e300)},
        {"infinite", Json(std::numeric_limits<double>::infinity())},
        {"an unsigned past 64 bits", Json(std::numeric_limits<quint64>::max())},
        {"past microseconds in 64 bits", Json(1e17)},
        {"a whole number past microseconds", Json(qint64(9'300'000'000'000'000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatTimedEnds fresh{account.account()};
        account.userId = 0;
        account.documentOf(6) = Json::object();
        // The damaged end sits beside a sound one of the same kind, so dropping the whole kind
        // would fail the checks on 22.
        account.documentOf(6)["offline"]["21"] = c.damaged;
        account.documentOf(6)["offline"]["22"] = later;
        account.userId = 6;
        fresh.start();
        EXPECT_FALSE(fresh.end("offline", 21));
        ASSERT_TRUE(fresh.end("offline", 22));
        EXPECT_EQ(fresh.end("offline", 22)->millis(), later);
    }
}

TEST_F(ChatTimedEndsTest, AFailingOrMissingHandlerIsRetriedEveryMinuteWithOneLinePerTry) {
    account.userId = 5;
    ends.start();
    DebugLineCapture lines;
    ends.handlers["offline"] = fails;
    ends.set("offline", 12, time.now().plusMillis(1000));
    ends.set("calm", 13, time.now().plusMillis(1000));  // no handler for this kind yet
    // This advance reaches the end and makes the first try, the next one the retry a minute later:
    // two lines.
    time.advance(1s);
    time.advance(60s);
    EXPECT_EQ(lines.lines().count(QStringLiteral("timed end offline 12: service down")), 2);
    EXPECT_TRUE(ends.end("offline", 12));

    ends.handlers["offline"] = recorder();
    ends.handlers["calm"] = recorder();
    time.advance(60s);
    EXPECT_EQ(ended, (std::vector<qint64>{12, 13}));
    EXPECT_FALSE(ends.end("offline", 12));
    EXPECT_FALSE(ends.end("calm", 13));
}

TEST_F(ChatTimedEndsTest, FollowsTheAccount) {
    account.documentOf(5) = Json::parse(R"({"voicemail": {"12": 1999999999999}})");
    account.documentOf(6) = Json::parse(R"({"offline": {"44": 1999999999999}})");
    account.userId = 5;
    ends.start();
    int told = 0;
    // Connected after start(), so only the two account switches are counted.
    QObject::connect(&ends, &ChatTimedEnds::changed, [&] { ++told; });
    account.userId = 6;
    account.changed();
    EXPECT_FALSE(ends.end("voicemail", 12));
    EXPECT_TRUE(ends.end("offline", 44));
    account.userId = 0;
    account.changed();
    EXPECT_FALSE(ends.end("offline", 44));
    EXPECT_EQ(told, 2);
    ends.set("offline", 44, std::nullopt);  // signed out: nothing is written
    EXPECT_EQ(account.documentOf(6).dump(), R"({"offline":{"44":1999999999999}})");
}

}  // namespace
}  // namespace velto
