/*
 * Reads from a StreamQueue on one end of an in-memory link while the test sends frames from the
 * other end. A call to next takes the oldest kept frame, while expect waits for one type and
 * leaves the other frames for next. A bye fails a waiting expect with a sentence, and a closed
 * link fails both kinds of waiter. The tests settle the event loop between sending and checking,
 * so that frames and results have arrived.
 */
#include "session_share/src/services/session/stream_queue.h"

#include "link_test_support.h"
#include "session_share/src/models/wire_reader.h"
#include "tests/support/memory_peer_link.h"
#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::sentenceOf;
using testing_support::watch;
using test::MemoryPeerLink;

// The number is the frame's text, which makes the order of several frames visible in a comparison.
WireMessage textFrame(int n) { return WireMessage::message(QStringLiteral("hub"), QString::number(n), QString()); }

TEST(StreamQueue, ExpectKeepsOtherFramesAsideForTheMainLoopInOrder) {
    auto [near, far] = MemoryPeerLink::pair();
    StreamQueue queue(*near);
    // These two arrive before anyone waits, so expect has to pass over frames already kept as well
    // as those that come later.
    far->send(textFrame(1));
    far->send(WireMessage::ping());
    settleEventLoop();
    auto welcome = watch(queue.expect(WireType::welcome));
    far->send(textFrame(2));
    far->send(WireMessage::welcome(QStringLiteral("p1"), QStringLiteral("Hosty"), false, false, {}));
    far->send(textFrame(3));
    settleEventLoop();
    ASSERT_TRUE(welcome->done);
    EXPECT_EQ(WireReader(*welcome->value).id(), QStringLiteral("p1"));

    QList<WireMessage> loop;
    // Yields 1, ping, 2 and 3; the welcome is missing because expect took it. Each call is done
    // without settling, since its frame is already there.
    for (int n = 0; n < 4; ++n) {
        auto next = watch(queue.next());
        ASSERT_TRUE(next->done);
        loop.append(*next->value);
    }
    EXPECT_EQ(loop, (QList<WireMessage>{textFrame(1), WireMessage::ping(), textFrame(2), textFrame(3)}));
}

TEST(StreamQueue, ExpectFailsOnByeWithItsReasonAndKeepsWhatCameBefore) {
    // A bye without a reason ends the sentence with a full stop; with one, the reason follows a
    // colon.
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, "The other device ended the session."},
        {QStringLiteral("token mismatch"), "The other device ended the session: token mismatch"}};
    for (const auto& [reason, sentence] : cases) {
        auto [near, far] = MemoryPeerLink::pair();
        StreamQueue queue(*near);
        auto welcome = watch(queue.expect(WireType::welcome));
        far->send(textFrame(1));
        far->send(WireMessage::bye(reason));
        settleEventLoop();
        ASSERT_TRUE(welcome->done);
        EXPECT_EQ(sentenceOf(welcome->error), sentence);
        // The text frame came before the bye, so it can still be read after expect has failed.
        auto next = watch(queue.next());
        ASSERT_TRUE(next->done);
        EXPECT_EQ(*next->value, textFrame(1));
    }
}

TEST(StreamQueue, WaitersFailInOrderWhenTheStreamEnds) {
    auto [near, far] = MemoryPeerLink::pair();
    StreamQueue queue(*near);
    // A next and an expect wait at the same time, and the closed link has to end both, or one of
    // them would hang.
    auto first = watch(queue.next());
    auto second = watch(queue.expect(WireType::hello));
    far->closeNow();
    settleEventLoop();
    ASSERT_TRUE(first->done && second->done);
    EXPECT_EQ(sentenceOf(first->error), StreamQueue::disconnectedText);
    EXPECT_EQ(sentenceOf(second->error), StreamQueue::disconnectedText);
    // A reader who comes after the end fails at once with the same sentence, without another turn
    // of the event loop.
    auto later = watch(queue.next());
    EXPECT_EQ(sentenceOf(later->error), StreamQueue::disconnectedText);
}

}  // namespace
}  // namespace velto
