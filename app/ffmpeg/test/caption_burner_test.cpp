/*
 * Checks caption burning from the arithmetic up: the strip's place, the TGA bytes, the drawn
 * picture, the cut into one-minute parts and the picture list FFmpeg reads. The later tests burn
 * real videos and compare frames of source and result inside and outside the strip. They also
 * count the work folders left in the camera folder, since a finished burn removes its folder and a
 * failed one keeps it for the next run to resume from. That count covers the whole temporary
 * folder, so a folder left by one test would disturb the others.
 */
#include "ffmpeg/src/caption_burner.h"
#include "generated_media.h"

#include "ffmpeg/src/caption_picture.h"
#include "ffmpeg/src/media_probes.h"
#include "ffmpeg/src/ffmpeg_operations.h"
#include "media/src/camera_media_exception.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(CaptionStrip, FitsThreeLinesAboveTheBottomMargin) {
    struct Case {
        int width, height, strip, top;
    };
    // The strip reaches down to the frame's bottom edge, so height and top add up to the frame:
    // 384 + 696 = 1080.
    const Case cases[] = {{1920, 1080, 384, 696}, {1080, 1920, 451, 1469}, {160, 120, 43, 77}};
    for (const auto& c : cases) {
        EXPECT_EQ(captionStripHeight(c.width, c.height), c.strip) << c.width << "x" << c.height;
        EXPECT_EQ(captionStripTop(c.width, c.height), c.top);
    }
}

TEST(Tga, HeaderThenTopDownBgraPixels) {
    // Red and blue change places and alpha stays last: 0a 14 1e 28 comes out as 1e 14 0a 28. The
    // size is an 18-byte header and two pixels of 4 bytes, 26 in all.
    const QByteArray tga = tgaFromRgba(QByteArray("\x0a\x14\x1e\x28\x32\x3c\x46\x50", 8), 2, 1);
    const QByteArray expected("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x20\x28\x1e\x14\x0a\x28\x46\x3c\x32\x50", 26);
    EXPECT_EQ(tga, expected);
    // A width above 255 shows the byte order: 300 is 0x012c, written low byte first as 2c 01.
    EXPECT_EQ(tgaFromRgba(QByteArray(300 * 2 * 4, '\0'), 300, 2).mid(12, 4), QByteArray("\x2c\x01\x02\x00", 4));
}

TEST(CaptionPicture, IsTransparentButForTheCaptionBox) {
    const QByteArray blank = captionPicture("  ", 320, 240);
    const int strip = captionStripHeight(320, 240);
    ASSERT_EQ(blank.size(), 18 + 320 * strip * 4);
    // Words of spaces alone draw no box, so each byte after the header is zero.
    EXPECT_EQ(blank.mid(18).count('\0'), 320 * strip * 4);

    const QByteArray caption = captionPicture("hello there", 320, 240);
    ASSERT_EQ(caption.size(), blank.size());
    // The image borrows the bytes of caption without a copy, so caption has to outlive it. On a
    // little-endian machine ARGB32 lies in memory as the BGRA of the file.
    const QImage pixels(reinterpret_cast<const uchar*>(caption.constData() + 18), 320, strip, QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(pixels.pixel(2, 2)), 0);                       // outside the box
    // The box ends above a bottom margin of 8 % of the frame: int(0.08 * 240) = 19 rows, and 3
    // more reach into the box. Its alpha is 0.6 x 255 = 153.
    EXPECT_EQ(qAlpha(pixels.pixel(160, strip - int(0.08 * 240) - 3)), 153);  // the box, 60 % black
    bool white = false;
    for (int x = 0; x < 320 && !white; ++x)
        for (int y = 0; y < strip && !white; ++y) white = qRed(pixels.pixel(x, y)) > 200 && qAlpha(pixels.pixel(x, y)) > 200;
    EXPECT_TRUE(white);
}

TEST(CaptionPlan, CutsIntoMinutesAndClipsCaptionsIntoParts) {
    EXPECT_EQ(captionParts(seconds(150)),
              (std::vector<CaptionPart>{{seconds(0), seconds(60)}, {seconds(60), seconds(120)}, {seconds(120), seconds(150)}}));
    // A length of exactly one minute must not leave an empty second part.
    EXPECT_EQ(captionParts(seconds(60)).size(), 1u);
    EXPECT_EQ(captionStatus(0, 1, {}), "Adding captions");

    // Times in a part count from the part's own start, so the caption from 55 s to 65 s ends the
    // first part at 55 to 60 and opens the second at 0 to 5.
    const std::vector<CaptionEntry> entries{{seconds(55), seconds(65), "across"}};
    EXPECT_EQ(entriesOfPart(entries, {seconds(0), seconds(60)}),
              (std::vector<CaptionEntry>{{seconds(55), seconds(60), "across"}}));
    EXPECT_EQ(entriesOfPart(entries, {seconds(60), seconds(120)}),
              (std::vector<CaptionEntry>{{seconds(0), seconds(5), "across"}}));

    // The index counts from 0, and the part under way is still to be done: index 1 of 4 leaves 3
    // parts, 3 x 90 s = 270 s, told as 5 min. With no timings yet there is no estimate.
    EXPECT_EQ(captionStatus(1, 4, {seconds(90)}), "Adding captions: minute 2 of 4 · about 5 min left");
    EXPECT_EQ(captionStatus(1, 3, {seconds(20)}), "Adding captions: minute 2 of 3 · about a minute left");
    EXPECT_EQ(captionStatus(1, 3, {}), "Adding captions: minute 2 of 3");
    // Only the last three timings count.
    EXPECT_EQ(captionStatus(4, 6, {seconds(600), seconds(30), seconds(30), seconds(30)}),
              "Adding captions: minute 5 of 6 · about 2 min left");
}

TEST(CaptionPlan, PictureListCoversOverlapsOnceAndEscapesApostrophes) {
    // An earlier caption keeps its time and a later one starts where it ends: A runs from 1 to 4,
    // B is left with 4 to 6, and the third, over at 5, has no time left and is not drawn.
    const std::vector<CaptionEntry> entries{{seconds(1), seconds(4), "A"}, {seconds(3), seconds(6), "B"},
                                            {seconds(4), seconds(5), "covered"}};
    QStringList drawn;
    const QString list = captionPictureList(entries, "/w/it's/blank.tga", [&](int j, const QString& text) {
        drawn << text;
        return QStringLiteral("/w/p0-%1.tga").arg(j);
    });
    EXPECT_EQ(drawn, QStringList({"A", "B"}));
    // Blanks fill the time before and after the captions. The last file is named again without a
    // duration because FFmpeg's concat list may otherwise not hold the last picture for its time.
    // An apostrophe closes the quotes, stands escaped, and opens them again.
    EXPECT_EQ(list,
              "file '/w/it'\\''s/blank.tga'\nduration 1.000\n"
              "file '/w/p0-0.tga'\nduration 3.000\n"
              "file '/w/p0-1.tga'\nduration 2.000\n"
              "file '/w/it'\\''s/blank.tga'\nduration 1.000\n"
              "file '/w/it'\\''s/blank.tga'\n");
}

TEST(CaptionPlan, RangeMovesCuesAndDropsThoseOutside) {
    const QList<TimedWords> cues{{seconds(2), seconds(8), "before"},
                                 {seconds(18), seconds(25), "late"},
                                 {seconds(12), seconds(14), "   "},
                                 {seconds(15), seconds(13), "backwards"}};
    // The range runs from 10 s to 20 s and times are moved to its start: "late" at 18 to 25
    // becomes 8 to 15 and is clipped to 10. "before" ends too early, one cue is blank, and one
    // ends before it starts.
    EXPECT_EQ(captionEntriesInRange(cues, seconds(10), microseconds(seconds(20))),
              (std::vector<CaptionEntry>{{seconds(8), seconds(10), "late"}}));
}

namespace {

// One frame of a video as RGB pixels.
QImage frameAt(GeneratedMedia& media, const QString& video, const QString& at, const QString& name) {
    // PNG loses nothing, so a difference between two frames comes from the videos and not from
    // this step.
    const QString png = media.make(name, {"-ss", at, "-i", video, "-frames:v", "1"});
    return QImage(png).convertToFormat(QImage::Format_RGB888);
}

// The mean difference of the pixels of two frames within `rows`.
double difference(const QImage& a, const QImage& b, int fromRow, int toRow, int fromColumn = 0, int toColumn = 320) {
    // The three colour differences are added, not averaged, so the scale runs from 0 to 765; the
    // limits of 12 and 40 in the tests are on that scale.
    double sum = 0;
    int count = 0;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = fromColumn; x < toColumn; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++count;
        }
    return sum / count;
}

int cameraFolderEntries() {
    return int(QDir(AppFolders::temporary() + "/camera").entryList({"captions-*"}, QDir::Dirs).size());
}

}  // namespace

TEST(BurnCaptions, ChangesOnlyTheStripWhileTheCaptionShowsAndCleansUp) {
    GeneratedMedia media;
    const QString video = media.video("my 'holiday' clip.mp4", 2.0, "320x240");
    QList<double> fractions;
    const QString result = waitForTask(burnCaptions(video, {{milliseconds(800), milliseconds(1500), "Hello there"}},
                                                    microseconds(0), [&](double f, const QString&) { fractions << f; }));
    ASSERT_NE(result, video);
    EXPECT_EQ(cameraFolderEntries(), 0);  // the work folder went with the join
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_EQ(fractions.last(), 1.0);

    const int top = captionStripTop(320, 240);
    // The caption shows from 0.8 s to 1.5 s, so 0.3 s lies before it and 1.2 s within it.
    const QImage sourceBefore = frameAt(media, video, "0.300", "s1.png");
    const QImage burntBefore = frameAt(media, result, "0.300", "b1.png");
    const QImage sourceDuring = frameAt(media, video, "1.200", "s2.png");
    const QImage burntDuring = frameAt(media, result, "1.200", "b2.png");
    ASSERT_EQ(burntDuring.size(), QSize(320, 240));
    EXPECT_LT(difference(sourceBefore, burntBefore, 0, 240), 12);   // only re-encoding noise
    EXPECT_LT(difference(sourceDuring, burntDuring, 0, top), 12);   // above the strip: untouched
    // Only the middle columns are compared: the box of these short words does not fill the width,
    // and the untouched sides would dilute the mean.
    EXPECT_GT(difference(sourceDuring, burntDuring, top, 240, 110, 210), 40);  // the caption's box
    auto resultLength = waitForTask(videoLength(result));
    EXPECT_NEAR(double(resultLength.value_or(milliseconds(0)).count()), 2000, 150);
}

TEST(BurnCaptions, ASecondRunAfterAFailedPartResumesThere) {
    GeneratedMedia media;
    // 125 s make parts of 60, 60 and 5 s. One tiny frame a second keeps the test quick.
    const QString video = media.make("long.mp4", {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=1:duration=125",
                                                  "-c:v", "mpeg4", "-g", "5"});
    // One caption in each of the first two parts, so that drawing fails only when part 0 has its
    // result.
    const std::vector<CaptionEntry> entries{{seconds(10), seconds(12), "first"}, {seconds(70), seconds(72), "second"}};
    const int top = captionStripTop(64, 48);
    auto drawFailingOnSecond = [](const QString& text) -> QByteArray {
        if (text == "second") throw CameraMediaException("Could not draw the caption.");
        return captionPicture(text, 64, 48);
    };
    QList<double> firstRun;
    try {
        waitForTask(captionVideo(video, entries, [&](double f, const QString&) { firstRun << f; }, drawFailingOnSecond, top));
        ADD_FAILURE() << "the failing part went through";
    } catch (const CameraMediaException&) {
    }
    ASSERT_FALSE(firstRun.isEmpty());
    EXPECT_EQ(firstRun.first(), 0.0);
    EXPECT_EQ(cameraFolderEntries(), 1);  // kept for the next run

    QList<double> secondRun;
    QStringList statuses;
    const QString result = waitForTask(captionVideo(
        video, entries, [&](double f, const QString& status) {
            secondRun << f;
            statuses << status;
        },
        [](const QString& text) { return captionPicture(text, 64, 48); }, top));
    ASSERT_FALSE(secondRun.isEmpty());
    // The first report already counts the kept minute: 60 / 125 = 0.48.
    EXPECT_NEAR(secondRun.first(), 60.0 / 125.0, 0.01);  // part 0 was kept
    EXPECT_EQ(statuses.first(), "Adding captions: minute 2 of 3");
    EXPECT_EQ(cameraFolderEntries(), 0);
    EXPECT_NEAR(double(waitForTask(videoLength(result)).value_or(milliseconds(0)).count()), 125'000, 1500);
}

TEST(BurnCaptions, SaysWhyItCannot) {
    GeneratedMedia media;
    const QString tone = media.tone("tone.wav", 0.3);
    // The tone has no video size to read, yet the call succeeds: with only blank words the source
    // path comes back before a size is needed.
    EXPECT_EQ(waitForTask(burnCaptions(tone, {{seconds(0), seconds(1), " "}})), tone);  // nothing to burn
    try {
        waitForTask(burnCaptions(tone, {{seconds(0), seconds(1), "words"}}));
        ADD_FAILURE();
    } catch (const CameraMediaException& error) {
        EXPECT_EQ(error.message(), "Could not read the video size.");
    }
}

TEST(BurnCaptions, TwoBurnsOfOneVideoAtOnceBothGiveTheCaptionedVideo) {
    GeneratedMedia media;
    const QString video = media.video("twice.mp4", 2.0, "320x240");
    const QList<TimedWords> cues{{milliseconds(800), milliseconds(1500), "Hello there"}};
    // A QCoro task starts running when it is called, so both burns are under way before the first
    // co_await. The lambda holds the video and cues by reference and stays alive in the test until
    // the wait ends.
    auto both = [&]() -> QCoro::Task<QStringList> {
        // Started together: the second finds the first's work folder.
        auto first = burnCaptions(video, cues);
        auto second = burnCaptions(video, cues);
        const QString one = co_await first;
        const QString two = co_await second;
        co_return QStringList{one, two};
    };
    const QStringList results = waitForTask(both());
    ASSERT_EQ(results.size(), 2);
    // Each burn must have a result file of its own, even though they meet in one work folder.
    EXPECT_NE(results[0], results[1]);
    const int top = captionStripTop(320, 240);
    const QImage source = frameAt(media, video, "1.200", "source.png");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(double(waitForTask(videoLength(results[i])).value_or(milliseconds(0)).count()), 2000, 150);
        const QImage burnt = frameAt(media, results[i], "1.200", QStringLiteral("burnt%1.png").arg(i));
        ASSERT_EQ(burnt.size(), QSize(320, 240));
        EXPECT_GT(difference(source, burnt, top, 240, 110, 210), 40);
    }
    EXPECT_EQ(cameraFolderEntries(), 0);
}
