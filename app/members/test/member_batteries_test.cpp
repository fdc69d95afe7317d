// Asking a friend's phone for a fresh battery reading against the test service, on virtual
// time: the refusals' sentences, the re-reads until the reading changes or 20 s pass, one ask
// per member at a time, and the single ask that does not wait.
#include "members/src/member_batteries.h"
#include "members_test_support.h"
#include "service_fault.h"
#include "toolkit_core/src/debug_line.h"
#include "wait_for_calls.h"

namespace velto {
namespace {

using members_test::finish;
using members_test::waitUntil;
using namespace std::chrono_literals;

// Starts a task and returns while it is still running. The outer optional is empty until the task
// ends. For ask() the inner value is itself optional, so `*said` tells whether it ended and
// `**said` is the sentence, if there is one.
template <typename T>
std::shared_ptr<std::optional<T>> begin(QCoro::Task<T> task) {
    auto outcome = std::make_shared<std::optional<T>>();
    // The task and the pointer are passed as parameters, which live in the coroutine frame.
    // Captures would be gone after this statement, along with the temporary lambda.
    [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> {
        *into = co_await running;
    }(std::move(task), outcome);
    return outcome;
}

QCoro::Task<> rereadNothing() { co_return; }

class MemberBatteriesTest : public members_test::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        sam = otherMember("sam");
        me = signUp("robin");
        batteries = std::make_unique<MemberBatteries>(*account, newClient());
        // Sam shares with Robin and has reported once.
        service.store("battery")[std::to_string(sam)] =
            Json{{"shares", Json{{std::to_string(me), true}}}, {"last", Json{{"percent", 50}, {"charging", false}}}};
    }
    // The batteries were built on the account, so they go before the base class tears down its own
    // things.
    void TearDown() override {
        batteries.reset();
        SignedInTest::TearDown();
    }
    int asks() const { return callsTo("POST", "/api/battery/ask"); }
    // Until the ask has been answered and read, before the clock may move.
    void answered() {
        // The count shows that the request arrived, not that its answer was handled. If the clock
        // moved before that, the wait for re-reads might not have begun. Fits tests with exactly
        // one ask so far.
        waitUntil([this] { return asks() == 1; });
        testing::waitForCalls();
    }

    VirtualTime time;
    qint64 sam = 0;
    qint64 me = 0;
    std::unique_ptr<MemberBatteries> batteries;
};

TEST_F(MemberBatteriesTest, RefusalsBecomeSentences) {
    const struct {
        int status;
        const char* sentence;
    } cases[] = {
        {404, "Their battery isn't shared with you."},
        {409, "None of their phones can be asked for it."},
        {429, "Asked a lot just now. Try again in a minute."},
        {503, "Battery sharing isn't available right now."},
        {500, "Could not ask their phone. Try again later."},
    };
    int rereads = 0;
    for (const auto& each : cases) {
        // A fault without times() stays in force, so the previous status has to be cleared first.
        service.clearFaults();
        service.injectFault("POST", "/api/battery/ask", ServiceFault::answer(each.status));
        const std::optional<QString> said = finish(batteries->ask(sam, [&]() -> QCoro::Task<> {
            ++rereads;
            co_return;
        }));
        EXPECT_EQ(said, QString(each.sentence)) << each.status;
        EXPECT_FALSE(batteries->asking(sam));
    }
    // A refusal ends the ask before the first re-read.
    EXPECT_EQ(rereads, 0);

    // The test service's own refusal for a member who does not share.
    service.clearFaults();
    service.store("battery")[std::to_string(sam)]["shares"] = Json::object();
    EXPECT_EQ(finish(batteries->ask(sam, rereadNothing)),
              QString("Their battery isn't shared with you."));
}

TEST_F(MemberBatteriesTest, AReadingThatNeverChangesEndsAfterTwentySeconds) {
    // The re-reads below leave this reading untouched, so the ask has to run out its time.
    batteries->set(sam, MemberBattery{50, std::nullopt, std::nullopt});
    int rereads = 0;
    QList<bool> asking;
    // Connected after set(), so the list holds just the signals of the ask: one when it starts and
    // one when it ends.
    QObject::connect(batteries.get(), &MemberBatteries::changed, [&] { asking.append(batteries->asking(sam)); });
    auto said = begin(batteries->ask(sam, [&]() -> QCoro::Task<> {
        ++rereads;
        co_return;
    }));
    EXPECT_TRUE(batteries->asking(sam));
    // A second ask while the first runs answers at once, without a request.
    EXPECT_EQ(finish(batteries->ask(sam, rereadNothing)),
              std::nullopt);
    answered();
    EXPECT_EQ(asks(), 1);
    time.advance(19s);
    EXPECT_FALSE(*said);
    // The counts fit a re-read every 2.5 s: the seventh falls at 17.5 s and the eighth at 20 s,
    // together with the end.
    EXPECT_EQ(rereads, 7);
    time.advance(1s);
    ASSERT_TRUE(*said);
    EXPECT_EQ(**said, QString("Their phone hasn't answered yet. It may be off or out of signal."));
    EXPECT_EQ(rereads, 8);
    EXPECT_EQ(asking, (QList<bool>{true, false}));
    EXPECT_EQ(json::integerOr(service.store("battery")[std::to_string(sam)], "asks"), 1);
}

TEST_F(MemberBatteriesTest, ANewReadingEndsTheAskAndFailedRereadsGoOn) {
    DebugLineCapture lines;
    int rereads = 0;
    auto said = begin(batteries->ask(sam, [&]() -> QCoro::Task<> {
        ++rereads;
        if (rereads == 1) throw std::runtime_error("offline");
        // The first re-read throws, which is logged and does not end the ask. The third, at 7.5 s,
        // brings a reading where there was none, and that counts as a change.
        if (rereads == 3) batteries->set(sam, MemberBattery{64, true, std::nullopt});
        co_return;
    }));
    answered();
    time.advance(7500ms);
    ASSERT_TRUE(*said);
    // Ended without a sentence, since the new reading speaks for itself.
    EXPECT_EQ(**said, std::nullopt);
    EXPECT_EQ(rereads, 3);
    EXPECT_FALSE(batteries->asking(sam));
    EXPECT_TRUE(lines.contains("battery ask reread: offline"));
}

TEST_F(MemberBatteriesTest, AskOnceDoesNotWait) {
    QList<bool> seen;
    QObject::connect(batteries.get(), &MemberBatteries::changed, [&] { seen.append(true); });
    // Finishes without the clock being moved; true means that the service took the ask.
    EXPECT_TRUE(finish(batteries->askOnce(sam)));
    service.injectFault("POST", "/api/battery/ask", ServiceFault::answer(429));
    DebugLineCapture lines;
    // A refusal gives false and a debug line here, not a sentence. Neither call signals a change,
    // so `seen` stays empty.
    EXPECT_FALSE(finish(batteries->askOnce(sam)));
    EXPECT_TRUE(lines.contains("battery ask: "));
    EXPECT_TRUE(seen.isEmpty());
}

}  // namespace
}  // namespace velto
