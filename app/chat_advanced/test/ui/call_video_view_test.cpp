// The video view offscreen: pictures of its track are drawn to cover it, mirrored for the
// self view, and a picture whose bytes do not hold its rows is dropped.
#include "chat_advanced/src/ui/call_video_view.h"

#include <gtest/gtest.h>

namespace velto::test {
namespace {

// A picture red on its left half and blue on its right.
VideoFrame halves(int width, int height, int stride) {
    VideoFrame frame{width, height, stride, QByteArray(stride * height, '\0')};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* pixel = frame.rgba.data() + y * stride + x * 4;
            pixel[0] = x < width / 2 ? char(255) : 0;
            pixel[2] = x < width / 2 ? 0 : char(255);
            pixel[3] = char(255);
        }
    return frame;
}

QColor seenAt(QWidget& view, QPoint at) { return view.grab().toImage().pixelColor(at); }

TEST(CallVideoView, DrawsItsTracksPicturesToCoverItAndMirrorsTheSelfView) {
    auto track = std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("remote"));
    CallVideoView far(false);
    CallVideoView self(true);
    for (CallVideoView* view : {&far, &self}) {
        view->resize(200, 100);
        view->showTrack(track);
    }
    track->deliverFrame(halves(64, 48, 64 * 4 + 16));  // rows padded beyond the pixels
    ASSERT_FALSE(far.picture().isNull());
    EXPECT_EQ(far.picture().size(), QSize(64, 48));
    EXPECT_EQ(seenAt(far, {20, 50}), QColor(255, 0, 0));
    EXPECT_EQ(seenAt(far, {180, 50}), QColor(0, 0, 255));
    EXPECT_EQ(seenAt(self, {20, 50}), QColor(0, 0, 255));  // mirrored

    // Bytes short of the rows they claim: the last good picture stays.
    VideoFrame broken = halves(64, 48, 64 * 4);
    broken.width = 640;
    broken.stride = 640 * 4;
    track->deliverFrame(broken);
    EXPECT_EQ(far.picture().size(), QSize(64, 48));
    // Another track: the old one's pictures no longer count.
    far.showTrack(std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("remote")));
    track->deliverFrame(halves(32, 32, 128));
    EXPECT_TRUE(far.picture().isNull());
}

}  // namespace
}  // namespace velto::test
