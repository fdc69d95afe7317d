/*
 * Runs the media probe and the slideshow maker on real generated files and checks the results by
 * probing the output again or reading a decoded frame. GeneratedMedia supplies the inputs, and
 * waitForTask turns each asynchronous call into a plain value. Failure takes two forms: probeMedia
 * answers nullopt, while makeSlideshow throws a CameraMediaException.
 */
#include "video_editor_advanced/src/media_imports.h"
#include "edited_media.h"

#include "media/src/camera_media_exception.h"
#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// Turns a failure into a value that can be compared: the exception's message, or a null string
// when the slideshow is made. An unexpected success therefore fails the comparison too. Other
// exception types pass through to the test.
QString slideshowFailure(std::vector<std::pair<QString, double>> photos) {
    try {
        waitForTask(makeSlideshow(std::move(photos)));
    } catch (const CameraMediaException& failure) {
        return failure.message();
    }
    return {};
}

}  // namespace

TEST(ProbeMedia, TellsVideoCoversSoundAndNothing) {
    GeneratedMedia media;
    const QString tone = media.tone("tone.wav", 1);
    const QString cover = picture(media, "cover.png", QSize(32, 32), Qt::red);
    // The cover goes in as a video stream marked attached_pic, so the file does hold a picture
    // stream, yet hasVideo must come out false.
    const QString song = media.make("song.m4a", {"-i", tone, "-i", cover, "-map", "0", "-map", "1", "-c:a", "aac", "-c:v", "mjpeg",
                                                 "-disposition:v:0", "attached_pic"});
    const QString empty = media.make("empty.wav", {"-f", "lavfi", "-i", "anullsrc", "-t", "0"});
    QFile text(media.path("notes.mp4"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not moving pictures");
    text.close();

    const auto video = waitForTask(probeMedia(media.video("clip.mp4", 1.0)));
    ASSERT_TRUE(video);
    EXPECT_NEAR(video->duration, 1, 0.1);
    EXPECT_TRUE(video->hasVideo);
    EXPECT_TRUE(video->hasAudio);
    const auto sound = waitForTask(probeMedia(song));
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->hasVideo);
    EXPECT_TRUE(sound->hasAudio);

    EXPECT_EQ(waitForTask(probeMedia(empty)), std::nullopt);
    EXPECT_EQ(waitForTask(probeMedia(cover)), std::nullopt);
    // Created after the other probes, so the line looked for comes from the text file's probe.
    DebugLineCapture lines;
    EXPECT_EQ(waitForTask(probeMedia(media.path("notes.mp4"))), std::nullopt);
    EXPECT_TRUE(lines.contains("probe media: "));
}

TEST(MakeSlideshow, OneOrMorePhotosMakeA720pVideoWithoutSound) {
    GeneratedMedia media;
    const QString wide = picture(media, "wide.png", QSize(400, 100), Qt::red);
    const QString tall = picture(media, "tall.png", QSize(90, 300), Qt::green);
    const QString square = picture(media, "square.png", QSize(50, 50), Qt::blue);
    struct Case {
        std::vector<std::pair<QString, double>> photos;
        double length;
    };
    // The second case adds up to 1.0 + 0.5 + 1.5 = 3.0 s, and its mixed shapes must still share
    // one 1280x720 frame.
    for (const Case& c : {Case{{{wide, 2.0}}, 2.0}, Case{{{wide, 1.0}, {tall, 0.5}, {square, 1.5}}, 3.0}}) {
        const QString made = waitForTask(makeSlideshow(c.photos));
        const MediaInformation information = waitForTask(FFmpegRunner::instance().probe(made));
        const ProbedStream* stream = information.firstStream("video");
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->width, 1280);
        EXPECT_EQ(stream->height, 720);
        EXPECT_EQ(json::text(stream->properties, "r_frame_rate"), "24/1");
        EXPECT_FALSE(information.firstStream("audio"));
        EXPECT_NEAR(durationOf(made), c.length, 0.1);
    }

    // Fitted on black: the wide red photo fills the width, with bars above and below.
    const QImage first = frameAt(media, waitForTask(makeSlideshow({{wide, 1.0}})), 0.5, "first.png");
    // 400x100 scaled to 1280 wide is 320 high and covers rows 200 to 520, so row 360 is red and
    // row 20 is black.
    EXPECT_GT(qRed(first.pixel(640, 360)), 200);
    EXPECT_LT(qRed(first.pixel(640, 20)), 30);
}

TEST(MakeSlideshow, FailsWithItsSentenceAndLeavesNoFile) {
    // Taken first, so files left by other tests do not count.
    const int before = madeEditFiles();
    EXPECT_EQ(slideshowFailure({}), "Could not create the slideshow.");
    EXPECT_EQ(slideshowFailure({{"/no/such/photo.png", 1.0}}), "Could not create the slideshow.");
    EXPECT_EQ(madeEditFiles(), before);
}
