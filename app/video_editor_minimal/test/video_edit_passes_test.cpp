/*
 * Makes real copies of one short generated clip with FFmpeg and measures them: lengths, streams,
 * frame sizes, pixels and the number of ffmpeg runs. Each test starts from whole(), an edit that
 * changes nothing, sets what it is about and hands it to made(), which waits for the finished
 * path. The clip is shared by the suite, so a test must not change or remove it. Pictures are
 * compared by their mean difference with some room, because encoding again alters pixels a little.
 */
#include "video_editor_minimal/src/video_edit_passes.h"
#include "app/video_editor_advanced/test/edited_media.h"
#include "counted_ffmpeg.h"

#include "ffmpeg/src/caption_picture.h"
#include "platform/src/json.h"
#include "media/src/camera_media_exception.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace velto;

namespace {

using std::chrono::milliseconds;

class EditPasses : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        media_ = new GeneratedMedia;
        source_ = media_->video("source.mp4", 3, "320x240");
    }
    static void TearDownTestSuite() { delete media_; }

    // 3,000 ms is the full length of the clip, so this edit has nothing to trim and needs no pass
    // by itself.
    static VideoEdit whole() { return VideoEdit::opened(3000); }

    static QString made(const VideoEdit& edit, std::optional<QByteArray> picture = std::nullopt) {
        return waitForTask(makeEditedVideo(source_, edit, std::move(picture)));
    }

    static QSize sizeOf(const QString& path) {
        const MediaInformation information = waitForTask(FFmpegRunner::instance().probe(path));
        const ProbedStream* video = information.firstStream("video");
        if (!video) return {};
        // A missing side counts as 0, and a file without a video stream gives an invalid size, so
        // neither can match an expected one.
        return QSize(video->width.value_or(0), video->height.value_or(0));
    }

    static double audioLengthOf(const QString& path) {
        const MediaInformation information = waitForTask(FFmpegRunner::instance().probe(path));
        const ProbedStream* audio = information.firstStream("audio");
        // Reads the sound stream's own length in seconds, so a song that outlasts the picture or
        // stops early shows up. Without sound it is 0.
        return audio ? json::text(audio->properties, "duration").toDouble() : 0;
    }

    static inline GeneratedMedia* media_ = nullptr;
    static inline QString source_;
};

// The mean difference of two pictures' channels inside `area`.
double difference(const QImage& one, const QImage& other, QRect area) {
    // `area` must not be empty and must lie inside both pictures. The result runs from 0 to 255: a
    // single pixel that differs by 30 in red alone gives 30 / 3 = 10.
    double total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return total / (3.0 * area.width() * area.height());
}

}  // namespace

TEST_F(EditPasses, TrimKeepsTheRangeAndMuteDropsTheSound) {
    VideoEdit edit = whole();
    edit.range = VideoEdit::Range{500, 2000};
    const QString trimmed = made(edit);
    EXPECT_NEAR(durationOf(trimmed), 1.5, 0.1);
    EXPECT_TRUE(hasStream(trimmed, "audio"));

    edit.mute = true;
    const QString silent = made(edit);
    EXPECT_NEAR(durationOf(silent), 1.5, 0.1);
    EXPECT_FALSE(hasStream(silent, "audio"));
    EXPECT_TRUE(QFileInfo::exists(source_));
}

TEST_F(EditPasses, ASongAloneOrOverTheOwnSoundLastsTheTrimmedLength) {
    // The song lasts 5 s and the range 2 s, so the song has to be cut in both cases.
    const QString song = media_->tone("song.m4a", 5, 880);
    for (bool keepSound : {true, false}) {
        VideoEdit edit = whole();
        edit.range = VideoEdit::Range{1000, 3000};
        edit.song = song;
        edit.keepSound = keepSound;
        edit.songVolume = 0.5;
        const QString result = made(edit);
        EXPECT_NEAR(audioLengthOf(result), 2.0, 0.1) << keepSound;
        EXPECT_NEAR(durationOf(result), 2.0, 0.15) << keepSound;
    }
}

TEST_F(EditPasses, TurnsSwapTheSizeAndCropsAreEven) {
    struct Case {
        int turns;
        std::optional<QRectF> crop;
        QSize size;
    };
    // Sides go down to an even number, not to the nearest one: 105.6 would otherwise become 106.
    const std::vector<Case> cases{
        {1, std::nullopt, {240, 320}},
        {2, std::nullopt, {320, 240}},
        {3, std::nullopt, {240, 320}},
        // 320 × 0.33 = 105.6 → 104; 240 × 0.51 = 122.4 → 122.
        {0, QRectF(0.1, 0.2, 0.33, 0.51), {104, 122}},
        // The crop is of the turned picture: 240 × 0.5 by 320 × 0.25.
        {1, QRectF(0.25, 0.5, 0.5, 0.25), {120, 80}},
    };
    for (const Case& c : cases) {
        VideoEdit edit = whole();
        edit.turns = c.turns;
        edit.crop = c.crop;
        EXPECT_EQ(sizeOf(made(edit)), c.size) << c.turns;
    }
}

TEST_F(EditPasses, MirrorFlipsThePicture) {
    VideoEdit edit = whole();
    edit.mirror = VideoEdit::Mirror::selfie;
    const QString mirrored = made(edit);
    const QImage source = frameAt(*media_, source_, 1.05, "mirror_source.png").mirrored(true, false);
    const QImage result = frameAt(*media_, mirrored, 1.05, "mirror_result.png");
    ASSERT_EQ(result.size(), source.size());
    EXPECT_LT(difference(source, result, result.rect()), 6);
    // The counter-check: without it, a source that looks much the same when flipped would pass the
    // comparison above even if nothing was mirrored.
    EXPECT_GT(difference(frameAt(*media_, source_, 1.05, "plain.png"), result, result.rect()), 20);
}

TEST_F(EditPasses, WordsPictureCoversTheFrame) {
    // A red box in the top left quarter of a picture of the output's shape, at twice its size.
    QImage layer(640, 480, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds whatever was in its memory, so it has to be cleared before drawing.
    layer.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so painting is over before
    // the layer is converted.
    QPainter(&layer).fillRect(QRect(40, 40, 200, 120), QColor(220, 0, 0));
    const std::optional<QByteArray> picture = wordsPictureOf(layer);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(wordsPictureOf(QImage()));

    VideoEdit edit = whole();
    // The picture is handed on only when the edit needs a render, and this caption is what asks
    // for one. The words' text is not drawn by the passes; what shows is the red box.
    edit.captions.push_back({"Box"});
    const QString result = made(edit, picture);
    const QImage frame = frameAt(*media_, result, 1.0, "words.png");
    // At half size the box from (40, 40), 200 × 120, lands at (20, 20), 100 × 60, so (60, 40) is
    // inside it. The area compared below lies outside and must still look like the source.
    const QRgb inBox = frame.pixel(60, 40);
    EXPECT_GT(qRed(inBox), 180);
    EXPECT_LT(qGreen(inBox), 60);
    EXPECT_LT(qBlue(inBox), 60);
    EXPECT_LT(difference(frame, frameAt(*media_, source_, 1.0, "words_source.png"), QRect(200, 150, 100, 80)), 6);
}

TEST_F(EditPasses, SpokenCaptionsShowOnlyInsideTheirCue) {
    VideoEdit edit = whole();
    edit.spoken = std::vector<TimedWords>{TimedWords(milliseconds(500), milliseconds(1500), "Hello there")};
    const QString result = made(edit);
    const int top = captionStripTop(320, 240);
    const QRect band(0, top, 320, 240 - top);
    const auto bandDifference = [&](double seconds, const char* name) {
        return difference(frameAt(*media_, source_, seconds, QString(name) + "_source.png"),
                          frameAt(*media_, result, seconds, QString(name) + ".png"), band);
    };
    // The cue runs from 0.5 to 1.5 s, so 1.0 s is inside it and 2.5 s is after it.
    const double inside = bandDifference(1.0, "inside"), outside = bandDifference(2.5, "outside");
    // Letters cover just part of the band, so the two moments are compared with each other and not
    // with a fixed number.
    EXPECT_GT(inside, 4 * outside) << inside << " " << outside;
    EXPECT_LT(outside, 2);
}

TEST_F(EditPasses, OnlyTheNeededPassesRun) {
    struct Case {
        const char* what;
        std::function<void(VideoEdit&)> change;
        int runs;
    };
    const std::vector<Case> cases{
        {"nothing", [](VideoEdit&) {}, 0},
        {"mirror", [](VideoEdit& e) { e.mirror = VideoEdit::Mirror::vertical; }, 1},
        {"trim", [](VideoEdit& e) { e.range->end = 2000; }, 1},
        {"turn and trim", [](VideoEdit& e) { e.turns = 1; e.range->start = 1000; }, 2},
    };
    for (const Case& c : cases) {
        VideoEdit edit = whole();
        c.change(edit);
        // Made anew for each case, so the count starts at zero and the PATH is restored before the
        // next one.
        CountedFFmpeg counted;
        const QString result = made(edit);
        EXPECT_EQ(counted.runs(), c.runs) << c.what;
        // Without a pass the answer is the source's own path; with one it has to be another file.
        EXPECT_EQ(result == source_, c.runs == 0) << c.what;
        EXPECT_TRUE(QFileInfo(result).isFile()) << c.what;
    }
}

TEST_F(EditPasses, AFailedRenderLeavesNoFilteredFile) {
    VideoEdit edit = whole();
    edit.mirror = VideoEdit::Mirror::selfie;
    // No file is made at this path, so the mirror pass succeeds and the render pass fails on the
    // song, with a filtered file already written.
    edit.song = media_->path("no such song.m4a");
    const QDir results(AppFolders::temporary() + "/camera");
    // Earlier tests may have left results in this folder, so only names that are new after the
    // failure are looked at.
    const QStringList before = results.entryList(QDir::Files);
    try {
        made(edit);
        FAIL() << "the render should fail";
    } catch (const CameraMediaException& failure) {
        EXPECT_EQ(failure.message(), "Could not make the video.");
    }
    // What is left of the failed passes is only the empty names the media layer took for them.
    for (const QString& name : results.entryList(QDir::Files)) {
        if (before.contains(name)) continue;
        EXPECT_EQ(QFileInfo(results.filePath(name)).size(), 0) << name.toStdString();
    }
}
