// The mailbox that carries GStreamer's callbacks over to the UI loop.
#include "tests/support/wait_on_events.h"
#include "webrtc/src/gst/gst_mailbox.h"

#include <QCoreApplication>
#include <gmock/gmock.h>
#include <atomic>
#include <thread>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono_literals;

// Work posted from a streaming thread while the loop runs it comes once each and in order, also
// when a piece of it turns the loop (and so runs a round within a round); once shut, nothing.
TEST(GstMailbox, WorkRunsOnceInOrderAlsoWhenItTurnsTheLoop) {
    QObject owner;
    const auto mailbox = std::make_shared<GstMailbox>(&owner);
    constexpr int kPieces = 10000;
    std::vector<int> ran;
    std::atomic<int> done = 0;
    // Never more than 50 ahead of the loop, so that posting and running overlap throughout.
    std::thread streaming([&] {
        for (int i = 0; i < kPieces; ++i) {
            while (i - done.load() > 50) std::this_thread::yield();
            mailbox->post([&ran, &done, i] {
                ran.push_back(i);
                if (i % 100 == 0) QCoreApplication::processEvents();
                ++done;
            });
        }
    });
    const bool all = testing_support::waitOnEvents([&] { return ran.size() >= size_t(kPieces); }, 30s);
    streaming.join();
    ASSERT_TRUE(all) << ran.size();
    std::vector<int> expected(kPieces);
    for (int i = 0; i < kPieces; ++i) expected[size_t(i)] = i;
    EXPECT_EQ(ran, expected);

    mailbox->shut();
    mailbox->post([&ran] { ran.push_back(-1); });
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), size_t(kPieces));
}

}  // namespace
}  // namespace velto
