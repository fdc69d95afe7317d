#include "ffmpeg/src/video_operations.h"
#include "generated_media.h"

#include "ffmpeg/src/caption_picture.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "ffmpeg/src/media_probes.h"
#include "media/src/camera_media_exception.h"
#include "toolkit_core/src/tasks.h"

#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

namespace {

// A picture of the frame's size, opaque red in its top half and clear below.
QByteArray topHalfRed(int width, int height) {
    QByteArray rgba(width * height * 4, '\0');
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x) {
            char* pixel = rgba.data() + (y * width + x) * 4;
            pixel[0] = char(255);
            pixel[3] = char(255);
        }
    return tgaFromRgba(rgba, width, height);
}

QImage frameAt(GeneratedMedia& media, const QString& video, const QString& name) {
    return QImage(media.make(name, {"-ss", "0.3", "-i", video, "-frames:v", "1"})).convertToFormat(QImage::Format_RGB888);
}

}  // namespace

TEST(VideoOperations, TrimRenderAndFilterMakeWhatTheyPromise) {
    GeneratedMedia media;
    const QString silent = media.video("silent clip.mp4", 1.0, "160x120", false);
    const QString song = media.tone("song.wav", 1.0);

    const QString muted = waitForTask(trimVideo(media.video("with sound.mp4", 1.0), milliseconds(200), milliseconds(800), true));
    const MediaInformation mutedInformation = waitForTask(FFmpegRunner::instance().probe(muted));
    EXPECT_FALSE(mutedInformation.firstStream("audio"));
    EXPECT_TRUE(mutedInformation.firstStream("video"));
    EXPECT_NEAR(double(waitForTask(videoLength(muted)).value_or(milliseconds(0)).count()), 600, 120);
    const QString kept = waitForTask(trimVideo(media.video("with sound two.mp4", 1.0), milliseconds(0), milliseconds(500), false));
    EXPECT_TRUE(waitForTask(FFmpegRunner::instance().probe(kept)).firstStream("audio"));

    // The source has no sound to mix with: the mix plan fails and the song replaces it.
    VideoRender render{silent, milliseconds(0), milliseconds(800), true, false, std::nullopt, song, 0.8};
    const QString withSong = waitForTask(renderVideo(render));
    EXPECT_TRUE(waitForTask(FFmpegRunner::instance().probe(withSong)).firstStream("audio"));

    render.song.reset();
    render.picture = topHalfRed(160, 120);
    const QString covered = waitForTask(renderVideo(render));
    const QImage source = frameAt(media, silent, "source.png");
    const QImage frame = frameAt(media, covered, "covered.png");
    ASSERT_EQ(frame.size(), QSize(160, 120));
    const QRgb top = frame.pixel(80, 20);
    EXPECT_GT(qRed(top), 200);
    EXPECT_LT(qGreen(top) + qBlue(top), 80);
    const QRgb below = frame.pixel(80, 100), sourceBelow = source.pixel(80, 100);  // the clear half shows the video
    EXPECT_LT(std::abs(qRed(below) - qRed(sourceBelow)) + std::abs(qGreen(below) - qGreen(sourceBelow)) +
                  std::abs(qBlue(below) - qBlue(sourceBelow)),
              60);

    const QString cropped = waitForTask(filterVideo(silent, "crop=80:60"));
    EXPECT_EQ(waitForTask(FFmpegRunner::instance().probe(cropped)).firstStream("video")->width, 80);
    try {
        waitForTask(filterVideo(silent, "nosuchfilter"));
        ADD_FAILURE();
    } catch (const CameraMediaException& error) {
        EXPECT_TRUE(error.message().startsWith("Could not filter the video: ")) << error.what();
    }
}

TEST(VideoOperations, ACallMixOfEmptySidesIsNone) {
    GeneratedMedia media;
    const QString video = media.make("empty call.mp4", {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-f", "lavfi",
                                                        "-i", "anullsrc=r=44100:cl=mono", "-t", "0", "-c:v", "mpeg4"});
    const QString sound = media.make("empty side.wav", {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0"});
    EXPECT_EQ(waitForTask(mixCallVideo(video, sound)), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(video));
    EXPECT_TRUE(QFileInfo::exists(sound));

    const QString real = media.video("call.mp4", 0.5);
    const QString other = media.tone("other side.wav", 0.5);
    EXPECT_TRUE(waitForTask(mixCallVideo(real, other)));
}
