/*
 * Exports small projects with FFmpeg and measures the files that come out: length, streams,
 * pixels, loudness, names and time taken. Sources are generated with known colours and sounds, so
 * a wrong cut, position or opacity shows up as a wrong number. Tolerances leave room for lossy
 * coding. A MediaExport handle goes with every export and is how the stopping test cancels one,
 * while failures arrive as exceptions whose sentence failureOf() returns.
 */
#include "edited_media.h"
#include "video_editor_advanced/src/media_export.h"

#include "media/src/camera_media_exception.h"
#include "platform/src/app_folders.h"
#include "tests/support/least_time.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <limits>

using namespace velto;

namespace {

// Sound tracks are made with it too, by changing kind afterwards. The length is taken as given and
// not read from the file.
EditTrack videoTrack(const QString& path, double length) {
    EditTrack made;
    made.kind = TrackKind::video;
    made.path = made.name = path;
    made.length = length;
    return made;
}

// Always on layer 1, so a test that stacks photos has to raise the upper one itself.
EditTrack photoLayer(const QString& path, double start, double length) {
    EditTrack made = videoTrack(path, length);
    made.isStill = true;
    made.layer = 1;
    made.start = start;
    return made;
}

// The failure sentence of an export, or "" when it succeeded.
QString failureOf(QCoro::Task<QString> task) {
    // Another type of exception is not caught here and fails the test by itself.
    try {
        waitForTask(std::move(task));
    } catch (const CameraMediaException& failure) {
        return failure.message();
    }
    return {};
}

// Searches the subfolders too, so a leftover is found wherever below the temporary folder it was
// written.
QStringList filesNamed(const QString& name) {
    QStringList found;
    QDirIterator walk(AppFolders::temporary(), {name}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) found << walk.next();
    return found;
}

// An unreadable file gives an empty digest, which differs from that of any file that could be
// read.
QByteArray digestOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The limits are wide because coding shifts colours; the blue, green and half-blended pixels of
// these sources stay well outside them.
bool isRed(QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100; }

}  // namespace

TEST(MediaExport, WorkedExampleLosesTheCutFromBothStreams) {
    GeneratedMedia media;
    // Blue with red and a tone only from 4 to 5 s: the section the project cuts out.
    const QString trip = media.make("trip.mp4", {"-f", "lavfi", "-i",
                                                 "color=c=blue:s=160x120:r=10:d=12,drawbox=color=red:t=fill:enable='between(t,4,5)'",
                                                 "-f", "lavfi", "-i", "sine=frequency=1000:duration=12,volume=0:enable='not(between(t,4,5))'",
                                                 "-c:v", "mpeg4", "-q:v", "3", "-c:a", "aac", "-shortest"});
    // Silent, so whatever is heard in the result came from the trip's tone.
    const QString song = media.make("song.wav", {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "20"});
    // A thin photo: fitted, it covers only a middle column, so the edges keep showing the video.
    const QString sun = picture(media, "sun.png", QSize(10, 120), Qt::green);

    EditProject project;
    EditTrack video = videoTrack(trip, 12);
    video.id = project.nextId();
    project.video = video;
    project.addVideoSound(video);
    EditTrack layer = photoLayer(sun, 2, 3);
    layer.opacity = 0.5;
    project.overlays.push_back(layer);
    EditTrack songTrack = videoTrack(song, 20);
    songTrack.kind = TrackKind::audio;
    songTrack.trimmedTo = 12;
    songTrack.volume = 0.6;
    project.audio.push_back(songTrack);
    // Exactly the section that holds the red and the tone, so either one in the result means that
    // its stream was cut in the wrong place.
    project.cuts = {{4, 5}};

    std::vector<double> progress;
    const QString saved = waitForTask(
        exportProject(project, std::make_shared<MediaExport>(), {.name = "trip", .progress = [&](double f) { progress.push_back(f); }}));
    EXPECT_EQ(QFileInfo(saved).fileName(), "trip.mp4");
    // 12 s less the one cut away; at 10 frames a second that makes about 110 frames.
    EXPECT_NEAR(durationOf(saved), 11, 0.15);
    EXPECT_TRUE(hasStream(saved, "video"));
    EXPECT_TRUE(hasStream(saved, "audio"));
    const auto frames = everyFrame(saved, QSize(16, 12));
    EXPECT_NEAR(double(frames.size()), 110, 3);
    // In the 16x12 copy the photo covers about columns 7 and 8, so column 1 shows the bare video.
    const auto red = std::count_if(frames.begin(), frames.end(), [](const QImage& f) { return isRed(f.pixel(1, 6)); });
    EXPECT_EQ(red, 0);
    // The tone sounds at about -18 dB; what is left is the coder's spill at the cut's edges.
    EXPECT_LT(loudestSound(saved), -40);
    ASSERT_FALSE(progress.empty());
    // The reports must finish at exactly 1, even though the cut makes the file shorter than the
    // project.
    EXPECT_DOUBLE_EQ(progress.back(), 1);
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end(), [](double f) { return f >= 0 && f <= 1; }));
}

TEST(MediaExport, PhotoLayersFitCentredAndOpacityFadesToBlack) {
    GeneratedMedia media;
    const QString black = media.make("black.mp4", {"-f", "lavfi", "-i", "color=c=black:s=640x360:r=10:d=1", "-c:v", "mpeg4", "-q:v", "2"});
    struct Case {
        QSize photo;
        QRect shown;
    };
    // The height limits both. 300x600 shrinks by 0.6 to 180x360 with (640 - 180) / 2 = 230 left
    // free at the side; 400x300 grows by 1.2 to 480x360 with 80 free. Photos are thus enlarged as
    // well as reduced.
    const Case cases[] = {{QSize(300, 600), QRect(230, 0, 180, 360)}, {QSize(400, 300), QRect(80, 0, 480, 360)}};
    for (const Case& c : cases) {
        const QString name = QStringLiteral("photo%1x%2").arg(c.photo.width()).arg(c.photo.height());
        EditProject project;
        project.video = videoTrack(black, 1);
        project.overlays.push_back(photoLayer(picture(media, name + ".png", c.photo, Qt::white), 0, 1));
        const QString saved = waitForTask(exportProject(project, std::make_shared<MediaExport>()));
        const QImage frame = frameAt(media, saved, 0.5, name + "-frame.png");
        // Stops here on a missing or wrongly sized picture, since the edges below mean nothing
        // without this size.
        ASSERT_EQ(frame.size(), QSize(640, 360));
        // Starts empty and grows to enclose each bright pixel, so it ends as the photo's outline.
        // One stray bright pixel elsewhere would widen it.
        QRect white;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (qGray(frame.pixel(x, y)) > 200) white |= QRect(x, y, 1, 1);
        EXPECT_NEAR(white.left(), c.shown.left(), 2) << name.toStdString();
        EXPECT_NEAR(white.right(), c.shown.right(), 2) << name.toStdString();
        EXPECT_NEAR(white.top(), c.shown.top(), 2) << name.toStdString();
        EXPECT_NEAR(white.bottom(), c.shown.bottom(), 2) << name.toStdString();
    }

    const QString white = media.make("white.mp4", {"-f", "lavfi", "-i", "color=c=white:s=64x48:r=10:d=1", "-c:v", "mpeg4", "-q:v", "2"});
    EditProject faded;
    faded.video = videoTrack(white, 1);
    faded.video->opacity = 0.5;
    const QImage frame = frameAt(media, waitForTask(exportProject(faded, std::make_shared<MediaExport>())), 0.5, "faded.png");
    // Half of white's 255 is about 128: with nothing beneath the main video, its opacity mixes it
    // with black.
    EXPECT_NEAR(qGray(frame.pixel(32, 24)), 128, 12);
}

TEST(MediaExport, RefusesAndFailsWithSentencesAndLeavesNoFile) {
    GeneratedMedia media;
    EditProject soundOnly;
    EditTrack sound = videoTrack(media.tone("tone.wav", 1), 1);
    sound.kind = TrackKind::audio;
    soundOnly.audio.push_back(sound);
    // Refused for want of a picture, although the sound itself could be read.
    EXPECT_EQ(failureOf(exportProject(soundOnly, std::make_shared<MediaExport>())),
              "There is no video to save. Load a video, or save the sound as MP3.");

    EditProject missing;
    missing.video = videoTrack(media.path("not there.mp4"), 3);
    // The name is given so that filesNamed() can look for a file left behind.
    const QString failure = failureOf(exportProject(missing, std::make_shared<MediaExport>(), {.name = "broken"}));
    // FFmpeg's own reason stands in the brackets, so the text in between is checked only for the
    // part that names the cause.
    EXPECT_TRUE(failure.startsWith("Could not make the file. (")) << failure.toStdString();
    EXPECT_TRUE(failure.contains("No such file or directory")) << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(")"));
    EXPECT_TRUE(filesNamed("broken.mp4").isEmpty());
}

TEST(MediaExport, StopsDuringAndBeforeTheRun) {
    GeneratedMedia media;
    // Five minutes of a still at 24 frames a second: long enough to be stopped while it runs.
    EditProject longOne;
    longOne.video = videoTrack(picture(media, "still.png", QSize(640, 360), Qt::gray), 300);
    longOne.video->isStill = true;
    auto handle = std::make_shared<MediaExport>();
    bool stoppedWhileRunning = false;
    // The first report cancels and notes whether the run was still going; later reports return at
    // once, so they cannot overwrite that note with false.
    const QString duringRun = failureOf(exportProject(longOne, handle, {.name = "long", .progress = [&](double) {
        if (handle->cancelled()) return;
        stoppedWhileRunning = handle->running();
        handle->cancel();
    }}));
    EXPECT_TRUE(stoppedWhileRunning);
    EXPECT_EQ(duringRun, "Stopped.");
    // By the time the failure reaches the caller the process has ended and its partial file is
    // gone.
    EXPECT_FALSE(handle->running());
    EXPECT_TRUE(filesNamed("long.mp4").isEmpty());

    EditProject shortOne;
    shortOne.video = videoTrack(media.video("short.mp4", 0.5), 0.5);
    auto early = std::make_shared<MediaExport>();
    // Cancelled before there is a run to stop. The export still goes through, as progress beyond
    // one half shows, and only then reports the stop and removes its file. A second cancel changes
    // nothing.
    early->cancel();
    early->cancel();
    bool ranToTheEnd = false;
    EXPECT_EQ(failureOf(exportProject(shortOne, early, {.name = "early", .progress = [&](double f) { ranToTheEnd |= f > 0.5; }})),
              "Stopped.");
    EXPECT_TRUE(ranToTheEnd);
    EXPECT_TRUE(filesNamed("early.mp4").isEmpty());
}

TEST(MediaExport, ExportsOfOneNameKeepEachOther) {
    GeneratedMedia media;
    EditProject project;
    project.video = videoTrack(media.video("clip.mp4", 0.5), 0.5);
    // The outer spaces are dropped, and the slash and colon become underscores, which gives
    // my_clip_1.
    const QString first = waitForTask(exportProject(project, std::make_shared<MediaExport>(), {.name = " my/clip:1 "}));
    const QByteArray firstDigest = digestOf(first);
    // Changes the picture, so the two digests can tell the files apart.
    project.video->opacity = 0.2;
    const QString second = waitForTask(exportProject(project, std::make_shared<MediaExport>(), {.name = " my/clip:1 "}));
    EXPECT_EQ(QFileInfo(first).fileName(), "my_clip_1.mp4");
    EXPECT_EQ(QFileInfo(second).fileName(), "my_clip_1.mp4");
    EXPECT_NE(first, second);
    // Read again after the second export: the same name must lead to another place and not to the
    // first file.
    EXPECT_EQ(digestOf(first), firstDigest);
    EXPECT_NE(digestOf(second), firstDigest);

    // Once trimmed, three characters remain and each becomes an underscore. That still counts as a
    // name, unlike the blank one below, which gets edit_ and digits.
    const QString unnamed = waitForTask(exportProject(project, std::make_shared<MediaExport>(), {.name = " ?*| "}));
    EXPECT_TRUE(QFileInfo(unnamed).fileName().startsWith("___")) << unnamed.toStdString();
    const QString blank = waitForTask(exportProject(project, std::make_shared<MediaExport>(), {.name = "  "}));
    EXPECT_TRUE(QFileInfo(blank).fileName().contains(QRegularExpression("^edit_[0-9]+\\.mp4$"))) << blank.toStdString();
    const QString fresh = waitForTask(exportProject(project, std::make_shared<MediaExport>()));
    EXPECT_TRUE(QFileInfo(fresh).fileName().contains(QRegularExpression("^edit_[0-9]+\\.mp4$"))) << fresh.toStdString();
}

TEST(MediaExport, APhotoLayerShowsForItsSpanOnly) {
    GeneratedMedia media;
    const QString black = media.make("span black.mp4", {"-f", "lavfi", "-i", "color=c=black:s=160x120:r=10:d=3", "-c:v", "mpeg4", "-q:v", "2"});
    EditProject project;
    project.video = videoTrack(black, 3);
    // 80x60 has the video's shape, so the photo fills the whole picture and any pixel tells
    // whether it is shown.
    project.overlays.push_back(photoLayer(picture(media, "span white.png", QSize(80, 60), Qt::white), 1, 1));
    const QString saved = waitForTask(exportProject(project, std::make_shared<MediaExport>()));
    EXPECT_NEAR(durationOf(saved), 3, 0.15);
    // Half a second away from either edge of the span, so a frame's rounding cannot matter here;
    // the loop over all frames tests the edges.
    for (const auto& [at, shows] : {std::pair{0.5, false}, std::pair{1.5, true}, std::pair{2.5, false}}) {
        const QImage frame = frameAt(media, saved, at, QStringLiteral("span-%1.png").arg(at));
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(qGray(frame.pixel(80, 60)) > 200, shows) << at;
    }
    // Its second at 10 frames a second is ten frames, from 1.0 s up to but not at 2.0 s.
    const auto frames = everyFrame(saved, QSize(16, 12));
    // Must hold before the loop, which reads 30 frames by number.
    ASSERT_EQ(frames.size(), 30u);
    for (int at = 0; at < 30; ++at) EXPECT_EQ(qGray(frames[size_t(at)].pixel(8, 6)) > 200, at >= 10 && at < 20) << "frame " << at;
}

// Where layers overlap, each shows over the ones under it, a see-through one letting them show;
// before, between and after their spans the video shows.
TEST(MediaExport, OverlappingLayersStackInTheirOrder) {
    GeneratedMedia media;
    const QString black = media.make("stack black.mp4", {"-f", "lavfi", "-i", "color=c=black:s=640x360:r=10:d=4", "-c:v", "mpeg4", "-q:v", "2"});
    EditProject project;
    project.video = videoTrack(black, 4);
    // Fitted to 180 × 360 in the middle, and to 480 × 360 from x = 80.
    project.overlays.push_back(photoLayer(picture(media, "stack red.png", QSize(300, 600), Qt::red), 0.5, 2));
    // Shown from 1.5 to 3.5 s while the red one runs from 0.5 to 2.5, so they overlap between 1.5
    // and 2.5.
    EditTrack blue = photoLayer(picture(media, "stack blue.png", QSize(400, 300), Qt::blue), 1.5, 2);
    blue.layer = 2;
    blue.opacity = 0.5;
    project.overlays.push_back(blue);
    const QString saved = waitForTask(exportProject(project, std::make_shared<MediaExport>()));
    EXPECT_NEAR(durationOf(saved), 4, 0.15);
    // At half opacity blue gives 128 over black. Over red it keeps half of the red as well, giving
    // 128, 0, 128.
    const QColor none(0, 0, 0), red(255, 0, 0), halfBlue(0, 0, 128), blueOverRed(128, 0, 128);
    struct Case {
        double at;
        QColor middle;  // inside both photos
        QColor side;    // inside the blue one only
    };
    // One moment for each stretch: before both, red alone, both, blue alone, after both.
    const Case cases[] = {{0.2, none, none}, {1.0, red, none}, {2.0, blueOverRed, halfBlue}, {3.0, halfBlue, halfBlue}, {3.8, none, none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const QImage frame = frameAt(media, saved, c.at, QStringLiteral("stack-%1.png").arg(c.at));
        ASSERT_EQ(frame.size(), QSize(640, 360));
        // x = 320 lies in both photos; x = 120 lies in the blue one, which spans 80 to 560, but
        // not in the red one, which spans 230 to 410.
        for (const auto& [place, colour] : {std::pair{QPoint(320, 180), c.middle}, std::pair{QPoint(120, 180), c.side}}) {
            const QColor seen = frame.pixelColor(place);
            // The differences of the three channels are added up, so 60 is the allowance for the
            // whole colour and not for one channel.
            EXPECT_LE(std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) + std::abs(seen.blue() - colour.blue()), 60)
                << place.x() << ": " << seen.name().toStdString() << " against " << colour.name().toStdString();
        }
    }
}

// A large photo over the whole video is read and fitted once, not once a frame: the export costs
// little more than FFmpeg re-encoding the video alone.
TEST(MediaExport, APhotoLayerCostsLittleMoreThanAPlainReencode) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the cost of an export against a plain re-encode is measured in optimised builds";
#endif
    GeneratedMedia media;
    const QString clip = media.make("plain clip.mp4", {"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=24:duration=2", "-c:v", "mpeg4", "-q:v", "4"});
    const QString photo = media.make("big photo.jpg", {"-f", "lavfi", "-i", "mandelbrot=size=2400x1800", "-frames:v", "1", "-q:v", "3"});
    EditProject project;
    project.video = videoTrack(clip, 2);
    // The photo covers the full two seconds, so reading or fitting it again for each of the 48
    // frames would show in the time.
    project.overlays.push_back(photoLayer(photo, 0, 2));
    const QString plainCopy = media.path("plain copy.mp4");
    const qint64 plain = leastNanos(3, [&] {
        // -y lets repeated runs write over the same copy.
        const FFmpegSession session =
            waitForTask(FFmpegRunner::instance().run({"-y", "-i", clip, "-c:v", "mpeg4", "-q:v", "2", plainCopy}));
        EXPECT_TRUE(session.succeeded());
    });
    const qint64 layered = leastNanos(3, [&] { EXPECT_FALSE(waitForTask(exportProject(project, std::make_shared<MediaExport>())).isEmpty()); });
    // Measured against the plain run on the same machine, so the limit does not depend on how fast
    // that machine is.
    EXPECT_LE(layered, 3 * plain) << layered / 1e6 << " ms against a plain re-encode of " << plain / 1e6 << " ms";
}
