/*
 * Drives CreateFrames through its public calls: decoding pictures from disk, sharing and keeping
 * reads, choosing the picture for a clip, and rendering and encoding frames. Answers arrive as
 * futures, so the tests pass them to settled(), which turns the event loop until the work is done.
 * Several tests hand in a reader of their own that records its calls; setting that record against
 * the pictures asked for shows which answers came from memory. The picture files live in a
 * temporary directory that goes away with the test.
 */
#include "create/src/create_frames.h"
#include "toolkit_core/src/debug_line.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// Runs the loop until the future is done, and once more for what the work posted to it before
// it ended (a failed read's debug line).
template <typename T>
T settled(QFuture<T> future) {
    // Turning the loop while waiting lets events for this thread be delivered; calling result()
    // straight away would block the thread that has to handle them. The wait is bounded at 20
    // seconds.
    QElapsedTimer waited;
    waited.start();
    while (!future.isFinished() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(future.isFinished());
    QCoreApplication::processEvents();
    return future.result();
}

QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size, const char* format) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(picture.save(path, format));
    return path;
}

// A JPEG whose orientation tag says to turn it a quarter clockwise: an EXIF block put in
// right after the start-of-image marker.
QString writeTurnedJpeg(const QTemporaryDir& dir, QSize stored) {
    QImage picture(stored, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    const QByteArray tiff = QByteArray::fromHex("49492a0008000000"        // little-endian, first IFD at 8
                                                "0100"                     // one entry
                                                "12010300010000000600"     // orientation, short, 1: 6
                                                "0000"                     // value padding
                                                "00000000");               // no next IFD
    // The explicit length 6 keeps the two zero bytes; without it QByteArray would stop at the
    // first of them.
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = QByteArray::fromHex("ffe1");
    // The segment length is big-endian and counts its own two bytes but not the ffe1 marker: 6
    // bytes of header plus 26 of TIFF make 32, so 34 is written, as 00 22.
    app1.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    // Offset 2 is just past the two-byte start-of-image marker.
    jpeg.insert(2, app1);
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    QFile file(path);
    // The file is closed, and so flushed, when it goes out of scope at the return, before a caller
    // can open the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    return path;
}

}  // namespace

TEST(CreateFrames, PicturesAreDecodedAtMost1440WideAndTurned) {
    QTemporaryDir dir;
    CreateFrames frames;
    const std::optional<QImage> wide =
        settled(frames.picture(writePicture(dir, QStringLiteral("wide.png"), {4000, 1000}, "PNG")));
    ASSERT_TRUE(wide);
    // 4000 wide is brought down to 1440 and the height follows in proportion: 1000 × 1440 / 4000 =
    // 360.
    EXPECT_EQ(wide->size(), QSize(1440, 360));
    const std::optional<QImage> narrow =
        settled(frames.picture(writePicture(dir, QStringLiteral("narrow.jpg"), {1000, 600}, "JPEG")));
    ASSERT_TRUE(narrow);
    // Below the limit nothing is enlarged.
    EXPECT_EQ(narrow->size(), QSize(1000, 600));
    const std::optional<QImage> turned = settled(frames.picture(writeTurnedJpeg(dir, {300, 100})));
    ASSERT_TRUE(turned);
    // Stored as 300 × 100, so the swapped sides show that the orientation tag was applied. Both
    // sides are far below 1440, which keeps scaling out of this check.
    EXPECT_EQ(turned->size(), QSize(100, 300));
}

TEST(CreateFrames, OneReadPerKeyAndFailuresAreKept) {
    QTemporaryDir dir;
    QStringList reads;
    // The path is noted outside the QtConcurrent job, so the pool thread does not touch the list.
    // The list is declared before the frames, so it outlives the reader that refers to it.
    CreateFrames frames([&](const QString& path) {
        reads << path;
        return QtConcurrent::run([path] { return CreateFrames::readPictureFile(path); });
    });
    const QString photo = writePicture(dir, QStringLiteral("a.png"), {20, 10}, "PNG");
    CreateFrames::Pending first = frames.picture(photo);
    // Asked again before the event loop has turned, so the second ask has to join the first read
    // or its result instead of starting another.
    CreateFrames::Pending second = frames.picture(photo);
    EXPECT_TRUE(settled(first));
    EXPECT_TRUE(settled(second));
    EXPECT_EQ(reads, QStringList{photo});

    DebugLineCapture lines;
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    EXPECT_FALSE(settled(frames.picture(missing)));
    // A failure is an answer too: asking again must neither call the reader nor write a second
    // debug line, which the two counts below check.
    EXPECT_FALSE(settled(frames.picture(missing)));
    EXPECT_EQ(reads.count(missing), 1);
    // Stops the test here if nothing was logged, since front() needs at least one line.
    ASSERT_EQ(lines.lines().size(), 1);
    EXPECT_TRUE(lines.lines().front().startsWith(QStringLiteral("create: reading ") + missing + QStringLiteral(": ")));
}

TEST(CreateFrames, AReadWhoseAnswerIsNotYetTakenLetsTheProcessExit) {
    // Exiting can only be observed from outside, so a separate program does it. A hang at exit
    // shows up as waitForFinished() running out of its 30 seconds; it also returns false if the
    // program could not be started.
    QProcess probe;
    probe.start(QStringLiteral(VELTO_FRAMES_EXIT_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000)) << "the probe did not exit";
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    // The exit code means something only after a normal exit, hence the check before it.
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
}

TEST(CreateFrames, ClipsReadTheirOwnKindOfPicture) {
    QTemporaryDir dir;
    int reads = 0;
    CreateFrames frames([&](const QString& path) {
        ++reads;
        return QtConcurrent::run([path] { return CreateFrames::readPictureFile(path); });
    });
    // The video clip names this same existing PNG, so its empty answer cannot be put down to a
    // missing file.
    writePicture(dir, QStringLiteral("p.png"), {20, 10}, "PNG");
    const CreateClip text{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("Hi")};
    const CreateClip empty{.id = QStringLiteral("e"), .kind = ClipKind::photo};
    const CreateClip video{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("p.png")};
    const CreateClip photo{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.png")};
    EXPECT_FALSE(frames.ofClip(text, dir.path()));
    EXPECT_FALSE(frames.ofClip(empty, dir.path()));
    // There are two kinds of "no picture": text clips and photos without a file give no future at
    // all, while this video gives a future that settles to an empty value. The reader count stays
    // 0 in both.
    const std::optional<CreateFrames::Pending> still = frames.ofClip(video, dir.path());
    ASSERT_TRUE(still);
    EXPECT_FALSE(settled(*still));
    EXPECT_EQ(reads, 0);
    const std::optional<CreateFrames::Pending> picture = frames.ofClip(photo, dir.path());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(settled(*picture));
    EXPECT_EQ(reads, 1);
}

TEST(CreateFrames, FramesHaveTheShapesPixelSizeAndEncodeAsPng) {
    CreateProject project(QStringLiteral("d1"), QStringLiteral("Draft"));
    const CreateClip screen{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("Hi"),
                            .background = 0xFF102030};
    for (const CreateShape shape : createShapes) {
        SCOPED_TRACE(nameOf(shape).toStdString());
        project.shape = shape;
        const QImage frame = settled(CreateFrames::frame(project, screen, std::nullopt));
        EXPECT_EQ(frame.size(), frameSize(shape));
        // One pixel in from the corner is clear of the text and shows the clip's background:
        // 0xFF102030 is alpha FF, then red 10, green 20, blue 30.
        EXPECT_EQ(frame.pixelColor(1, 1), QColor(0x10, 0x20, 0x30));
        const QByteArray png = settled(CreateFrames::png(frame));
        // The hex escape ends after 89 because P is not a hex digit, so the four bytes are the
        // start of the PNG signature.
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        EXPECT_EQ(QImage::fromData(png).size(), frameSize(shape));
    }
}

TEST(CreateFrames, TheCacheKeepsTheMostRecentlyAskedPicturesThatFitItsBytes) {
    QStringList reads;
    // Each picture 100 × 100 at four bytes a pixel: 40,000 bytes; room for two.
    CreateFrames frames(
        [&](const QString& path) {
            reads << path;
            QImage picture(100, 100, QImage::Format_ARGB32);
            picture.fill(Qt::red);
            // An already finished future keeps threads out of it, so the order of the reads is
            // exactly the order of the asks.
            return QtFuture::makeReadyFuture(CreatePictureRead{.picture = picture});
        },
        100'000);
    const auto ask = [&](const QString& path) { return settled(frames.picture(path)).has_value(); };
    EXPECT_TRUE(ask("a"));
    EXPECT_TRUE(ask("b"));
    EXPECT_TRUE(ask("a"));  // a is now the more recent
    EXPECT_TRUE(ask("c"));  // b goes
    // Three pictures would take 120,000 bytes, over the limit of 100,000, so the least recently
    // asked one is dropped and two remain.
    EXPECT_EQ(frames.keptBytes(), 80'000);
    EXPECT_TRUE(ask("a"));
    EXPECT_TRUE(ask("c"));
    EXPECT_EQ(reads, QStringList({"a", "b", "c"})) << "a and c came from memory";
    // Asked last on purpose: reading b again pushes out another picture, which would upset the
    // checks on a and c.
    EXPECT_TRUE(ask("b"));
    EXPECT_EQ(reads, QStringList({"a", "b", "c", "b"})) << "b was read again";
    EXPECT_LE(frames.keptBytes(), 100'000);
}
