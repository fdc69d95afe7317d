/*
 * Tests reactions, reveals and pokes on one received line. Taps show on the line at once but are
 * gathered, and one request goes out when no further tap has come for 800 ms; the service's answer
 * then replaces the reactions shown. The tests move a virtual clock to both sides of that limit,
 * and queue each answer before the clock reaches the moment of sending. Reveals and pokes are
 * awaited directly.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "toolkit_core/src/clock.h"

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

template <typename Base>
class ReactionsFixture : public Base {
protected:
    void SetUp() override {
        chat = this->makeEngine();
        chat->conversationWith(5);
        ChatLine theirs = lineOf("r12", 1, 12);
        // The friend's reaction is there from the start, so a test can tell whether an answer
        // replaced the list or was merged into it.
        theirs.reactions = {ChatReaction{5, QStringLiteral("😀"), 2}};
        // Base is a template parameter, so the inherited helper has to be named through it.
        Base::putLines(*chat, "u5", {theirs});
    }

    // Reads the chat's last line, which is r12 as long as a test has added nothing after it.
    QList<ChatReaction> reactions() const { return chat->conversation("u5")->lines().back().reactions; }

    std::unique_ptr<VeltoChat> chat;
};

// Reactions, reveals and pokes on the fake service and the virtual clock.
using ChatReactionsTest = ReactionsFixture<ChatEngineFakeTest>;
// What goes over the wire to the local service.
using ChatReactionsServiceTest = ReactionsFixture<ChatEngineTest>;

const QString thumbs = QStringLiteral("👍");

}  // namespace

TEST_F(ChatReactionsServiceTest, QuickTapsOnOneLineMakeOneCall) {
    VirtualTime time;
    answerNext("PUT", "/api/messages/12/reactions", 200,
               Json{{"reactions", Json::array({Json{{"userId", 7}, {"emoji", thumbs.toStdString()}, {"times", 5}}})}});
    std::vector<QCoro::Task<>> taps;
    for (int tap = 0; tap < 5; ++tap) {
        // Taps fall at 0, 200, 400, 600 and 800 ms. Counted from the first tap, the window would
        // be over before the fifth was made; each tap starts it anew, so the send is due at 1600
        // ms.
        if (tap > 0) time.advance(200ms);
        taps.push_back(chat->reactions().tapReaction("u5", "r12", thumbs));
    }
    // Nothing has been sent yet: the five taps are shown ahead of the service's answer.
    EXPECT_EQ(reactions(), QList<ChatReaction>({ChatReaction{5, QStringLiteral("😀"), 2}, ChatReaction{7, thumbs, 5}}));
    time.advance(799ms);
    EXPECT_TRUE(service.requestsTo("PUT", "/api/messages/12/reactions").isEmpty());
    time.advance(1ms);
    // Each of the five tasks ends with the shared request.
    for (auto& tap : taps) waitForTask(std::move(tap));
    const auto calls = service.requestsTo("PUT", "/api/messages/12/reactions");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(*json::parse(calls[0].body), Json({{"emojis", Json::array({"BWE2E1 u5:[\"👍×5\"]"})}}));
    // The answer lists member 7 alone, so the friend's reaction disappears: the answer is taken as
    // the full list.
    EXPECT_EQ(reactions(), QList<ChatReaction>({ChatReaction{7, thumbs, 5}}));
}

TEST_F(ChatReactionsTest, TapsStopAtTheirCap) {
    chat->updateLine("u5", "r12", [](const ChatLine& line) -> std::optional<ChatLine> {
        ChatLine capped = line;
        // Starts at the cap, so one more tap would make 1000000 if it were counted.
        capped.reactions = {ChatReaction{7, thumbs, 999999}};
        return capped;
    });
    auto tap = chat->reactions().tapReaction("u5", "r12", thumbs);
    EXPECT_EQ(reactions().back().times, 999999);
    answerNext("setReactions", 200, Json{{"reactions", Json::array()}});
    time.advance(800ms);
    waitForTask(std::move(tap));
    // The tap still leads to a request, which carries the capped count.
    EXPECT_EQ(lastCall("setReactions")["times"], Json({{thumbs.toStdString(), 999999}}));
}

TEST_F(ChatReactionsTest, AFailedGatheredSendShowsTheServicesReactionsAgain) {
    answerNext("setReactions", 500, Json{{"error", "Try later."}});
    // After the failed send the engine asks for the line's reactions. That answer removes the
    // thumb shown early, and the caller still gets the error.
    answerNext("reactions", 200,
               Json{{"reactions", Json::array({Json{{"userId", 5}, {"emoji", "😀"}, {"times", 2}}})}});
    auto tap = chat->reactions().tapReaction("u5", "r12", thumbs);
    time.advance(800ms);
    EXPECT_THROW(waitForTask(std::move(tap)), ApiException);
    EXPECT_EQ(reactions(), QList<ChatReaction>({ChatReaction{5, QStringLiteral("😀"), 2}}));
}

TEST_F(ChatReactionsTest, AnEmptySetClearsTheMembersReactions) {
    answerNext("setReactions", 200, Json{{"reactions", Json::array()}});
    // Empty lists are sent as an empty array and not skipped, since that is how the member's
    // reactions are taken back.
    waitForTask(chat->reactions().react("u5", "r12", {}, {}));
    EXPECT_EQ(fake.callsTo("setReactions")[0].args["emojis"], Json::array());
    EXPECT_TRUE(reactions().isEmpty());
}

TEST_F(ChatReactionsTest, ARevealWithoutATimeIsStampedNow) {
    // The body is sealed for member 7 and must be shown opened. The answer gives no time;
    // comparing with now() is exact because the virtual clock stands still.
    answerNext("reveal", 200, Json{{"body", "BWE2E1 u7:the secret"}});
    waitForTask(chat->reactions().reveal("u5", "r12"));
    const ChatLine& shown = chat->conversation("u5")->lines().back();
    EXPECT_EQ(shown.text, "the secret");
    EXPECT_EQ(shown.extras().revealedAt, time.now());
}

TEST_F(ChatReactionsTest, APokeThatArrivedFirstAddsNoSecondLine) {
    answerNext("sendPing", 200, Json{{"id", 40}});
    waitForTask(chat->reactions().ping(5, "hey"));
    const ChatLines& lines = chat->conversation("u5")->lines();
    // Looked up by its id, "s" plus the service's 40, so the check does not depend on where the
    // line was placed.
    const auto poke = std::find_if(lines.begin(), lines.end(), [](const ChatLine& line) { return line.id == "s40"; });
    ASSERT_NE(poke, lines.end());
    EXPECT_TRUE(poke->ping);
    EXPECT_TRUE(poke->fromMe);
    EXPECT_EQ(fake.callsTo("sendPing")[0].args["to"], 5);
    EXPECT_EQ(fake.callsTo("sendPing")[0].args["ping"], true);

    // The service gives the same id again, as if the line had already come in another way. The
    // count stays 2: r12 and the one poke.
    answerNext("sendPing", 200, Json{{"id", 40}});
    waitForTask(chat->reactions().ping(5, "hey"));
    EXPECT_EQ(chat->conversation("u5")->lines().size(), 2);
}
