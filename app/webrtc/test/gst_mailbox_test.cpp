// The mailbox that carries GStreamer's callbacks over to the UI loop, and the slot that carries
// only the newest far picture.
#include "tests/support/wait_on_events.h"
#include "webrtc/src/gst/gst_frame_slot.h"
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

// A hundred pictures put while the loop is held reach it as one, the newest; a picture after
// that one was taken comes again.
TEST(GstFrameSlot, PicturesPutWhileTheLoopIsHeldArriveAsTheNewestOne) {
    QObject owner;
    std::vector<int> widths;
    const auto slot = std::make_shared<GstFrameSlot>(std::make_shared<GstMailbox>(&owner),
                                                     [&widths](const VideoFrame& frame) { widths.push_back(frame.width); });
    std::thread streaming([&] {
        for (int i = 1; i <= 100; ++i) slot->put(VideoFrame{i, 1, 4 * i, QByteArray(4 * i, 'x')});
    });
    streaming.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(widths, std::vector<int>{100});
    slot->put(VideoFrame{7, 1, 28, QByteArray(28, 'x')});
    QCoreApplication::processEvents();
    EXPECT_EQ(widths, (std::vector<int>{100, 7}));
}

}  // namespace
}  // namespace velto
