// The mailbox that carries GStreamer's callbacks over to the UI loop, and the slot that carries
// only the newest far picture, as the decoded buffer itself.
#include "tests/support/wait_on_events.h"
#include "webrtc/src/gst/gst_frame_slot.h"
#include "webrtc/src/gst/gst_mailbox.h"

#include <QCoreApplication>
#include <gmock/gmock.h>
#include <atomic>
#include <cstring>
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
                                                     [&widths](const VideoFrame& frame) { widths.push_back(frame.picture.width()); });
    std::thread streaming([&] {
        for (int i = 1; i <= 100; ++i) slot->put(VideoFrame{QImage(i, 1, QImage::Format_RGB32)});
    });
    streaming.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(widths, std::vector<int>{100});
    slot->put(VideoFrame{QImage(7, 1, QImage::Format_RGB32)});
    QCoreApplication::processEvents();
    EXPECT_EQ(widths, (std::vector<int>{100, 7}));
}

// A sample as the far video's sink hands it over: `bytes` of rows `stride` apart, the pixel at
// x, y of red 4x, green 5y and blue 7; caps of that size (none when `width` is 0). `freed` is
// set when the buffer goes.
GstSample* decodedSample(int width, int height, int stride, gsize bytes, bool* freed) {
    auto* data = static_cast<guint8*>(g_malloc0(bytes));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const gsize at = gsize(y) * gsize(stride) + gsize(x) * 4;
            if (at + 4 > bytes) continue;
            const QRgb pixel = qRgb(4 * x, 5 * y, 7);
            std::memcpy(data + at, &pixel, 4);
        }
    GstBuffer* buffer = gst_buffer_new_wrapped(data, bytes);
    gst_mini_object_weak_ref(GST_MINI_OBJECT(buffer), [](gpointer flag, GstMiniObject*) { *static_cast<bool*>(flag) = true; },
                             freed);
    GstCaps* caps = width > 0 ? gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, GstFrameSlot::paintFormat, "width",
                                                    G_TYPE_INT, width, "height", G_TYPE_INT, height, nullptr)
                              : gst_caps_new_empty_simple("video/x-raw");
    GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_caps_unref(caps);
    gst_buffer_unref(buffer);
    return sample;
}

// The picture is the buffer's own bytes, read with their rows' padding, and holds the buffer
// until its last copy goes.
TEST(GstFrameSlot, APictureIsItsDecodedBufferUntilTheLastCopyGoes) {
    gst_init(nullptr, nullptr);
    constexpr int stride = 64 * 4 + 16;
    bool freed = false;
    GstSample* sample = decodedSample(64, 48, stride, stride * 48, &freed);
    GstMapInfo map;
    ASSERT_TRUE(gst_buffer_map(gst_sample_get_buffer(sample), &map, GST_MAP_READ));
    const guint8* decoded = map.data;
    gst_buffer_unmap(gst_sample_get_buffer(sample), &map);
    VideoFrame frame = GstFrameSlot::pictureOf(sample);
    gst_sample_unref(sample);
    ASSERT_TRUE(frame.valid());
    EXPECT_EQ(frame.picture.constBits(), decoded);
    EXPECT_EQ(frame.picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(frame.picture.size(), QSize(64, 48));
    EXPECT_EQ(frame.picture.pixel(63, 47), qRgb(252, 235, 7));
    QImage kept = frame.picture;
    frame = {};
    EXPECT_FALSE(freed);
    kept = QImage();
    EXPECT_TRUE(freed);
}

// The buffer is only read: a view that draws on its picture draws on a copy, and the bytes the
// pipeline may still hand to another branch (the encoder of the member's own camera) stay as
// they came.
TEST(GstFrameSlot, DrawingOnAPictureLeavesItsBufferAsItCame) {
    gst_init(nullptr, nullptr);
    bool freed = false;
    GstSample* sample = decodedSample(8, 8, 8 * 4, 8 * 4 * 8, &freed);
    VideoFrame frame = GstFrameSlot::pictureOf(sample);
    ASSERT_TRUE(frame.valid());
    frame.picture.setPixel(2, 3, qRgb(1, 2, 3));
    EXPECT_EQ(frame.picture.pixel(2, 3), qRgb(1, 2, 3));
    GstMapInfo map;
    ASSERT_TRUE(gst_buffer_map(gst_sample_get_buffer(sample), &map, GST_MAP_READ));
    QRgb kept = 0;
    std::memcpy(&kept, map.data + 3 * 8 * 4 + 2 * 4, 4);
    gst_buffer_unmap(gst_sample_get_buffer(sample), &map);
    EXPECT_EQ(kept, qRgb(8, 15, 7));
    frame = {};
    gst_sample_unref(sample);
    EXPECT_TRUE(freed);
}

// A sample that does not say its size, or whose bytes end before its last row, is no picture,
// and holds nothing.
TEST(GstFrameSlot, ASampleShortOfItsRowsIsNoPicture) {
    gst_init(nullptr, nullptr);
    struct Case {
        const char* what;
        int width;
        int height;
        gsize bytes;
    };
    const Case cases[] = {
        {"no size", 0, 0, 1024},
        {"a pixel short", 64, 48, 64 * 4 * 48 - 4},
        {"wider than its bytes", 640, 48, 64 * 4 * 48},
    };
    for (const Case& c : cases) {
        bool freed = false;
        GstSample* sample = decodedSample(c.width, c.height, c.width * 4, c.bytes, &freed);
        EXPECT_FALSE(GstFrameSlot::pictureOf(sample).valid()) << c.what;
        gst_sample_unref(sample);
        EXPECT_TRUE(freed) << c.what;
    }
}

}  // namespace
}  // namespace velto
