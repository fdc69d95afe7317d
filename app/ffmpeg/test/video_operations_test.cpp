#include "ffmpeg/src/video_operations.h"
#include "generated_media.h"

#include "ffmpeg/src/caption_picture.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/camera_media_exception.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

TEST(VideoOperations, TrimRenderAndFilterMakeWhatTheyPromise) {
    GeneratedMedia media;
    const QString silent = media.video("silent clip.mp4", 1.0, "160x120", false);
    const QString song = media.tone("song.wav", 1.0);

    const QString muted = waitForTask(trimVideo(media.video("with sound.mp4", 1.0), milliseconds(0), milliseconds(800), true));
    EXPECT_FALSE(waitForTask(FFmpegRunner::instance().probe(muted)).firstStream("audio"));

    // The source has no sound to mix with: the mix plan fails and the song replaces it.
    VideoRender render{silent, milliseconds(0), milliseconds(800), true, false, std::nullopt, song, 0.8};
    const QString withSong = waitForTask(renderVideo(render));
    EXPECT_TRUE(waitForTask(FFmpegRunner::instance().probe(withSong)).firstStream("audio"));

    render.song.reset();
    render.picture = tgaFromRgba(QByteArray(160 * 120 * 4, '\x7f'), 160, 120);
    const QString covered = waitForTask(renderVideo(render));
    EXPECT_TRUE(waitForTask(FFmpegRunner::instance().probe(covered)).firstStream("video"));

    const QString cropped = waitForTask(filterVideo(silent, "crop=80:60"));
    EXPECT_EQ(waitForTask(FFmpegRunner::instance().probe(cropped)).firstStream("video")->width, 80);
    try {
        waitForTask(filterVideo(silent, "nosuchfilter"));
        ADD_FAILURE();
    } catch (const CameraMediaException& error) {
        EXPECT_TRUE(error.message().startsWith("Could not filter the video: ")) << error.what();
    }
}
