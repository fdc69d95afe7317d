/*
 * Runs CreateRender on real files in temporary folders and compares the pictures it writes with
 * ones painted here by CreateFrames. A render turns photos and text screens into made_N.png, hands
 * a video through as its own file, and lists in words what it left out. The builders make the
 * projects, madeOutput() and failureOf() run a render to its end, and expectedFrame() paints the
 * picture to compare with. The later tests cover the clip limit, progress, stopping halfway and a
 * failed write. An ffmpeg program must be on the PATH.
 */
#include "create/src/create_frames.h"
#include "create/src/create_render.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/camera_media_exception.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPromise>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// A draft folder with a photo, a JPEG and a short video made at test time.
struct RenderFolder {
    // Blocks until ffmpeg has written a clip of one second at five frames a second, so the files
    // are there before a test body goes on.
    RenderFolder() {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(20, 60, 200));
        picture.save(path("photo.png"));
        picture.save(path("photo.jpg"), "JPEG");
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("testsrc=size=64x64:rate=5:duration=1"),
                                                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path("clip.mp4")});
        ffmpeg.waitForFinished(60000);
    }
    QString path(const char* name) const { return QDir(dir.path()).filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

// File and length together form the id, for example "photo.png4". Two photos in one project must
// differ in one of them, because clips can be matched by id.
CreateClip photoClip(const char* file = "photo.png", double seconds = 3) {
    return CreateClip{.id = QString::fromUtf8(file) + QString::number(seconds), .kind = ClipKind::photo,
                      .file = QString::fromUtf8(file), .seconds = seconds};
}
CreateClip videoClip() {
    return CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("clip.mp4"),
                      .sourceLength = 1, .trimEnd = 1};
}
// Braced initialisers run from left to right, so `words` is copied into the id before it is moved
// into the text. Swapping the two would give an id without the words.
CreateClip textClip(QString words = QStringLiteral("Hello")) {
    return CreateClip{.id = QStringLiteral("t") + words, .kind = ClipKind::text, .text = std::move(words)};
}
// The horizontal place is a parameter so that several boxes can sit side by side, where an extra
// or absent one changes the pixels.
CreateOverlay boxOverlay(double start, std::optional<double> end, double x = 0.5) {
    return CreateOverlay{.id = QStringLiteral("o%1").arg(start), .text = QStringLiteral("Hi"), .colour = 0xFFFF0000,
                         .style = OverlayStyle::box, .x = x, .y = 0.5, .start = start, .end = end};
}
TimedWords cue(double from, double to, const char* text) {
    return TimedWords(std::chrono::microseconds(qint64(from * 1e6)), std::chrono::microseconds(qint64(to * 1e6)),
                      QString::fromUtf8(text));
}

CreateProject projectOf(std::vector<CreateClip> clips) {
    CreateProject project(QStringLiteral("p"), QStringLiteral("Draft 1"));
    // One fixed shape gives all made pictures the same size, which the size check relies on.
    project.shape = CreateShape::square;
    project.clips = std::move(clips);
    return project;
}

// The render object stays alive in this scope until waitForTask() returns, as its run() works on
// it in the meantime.
CreateOutput madeOutput(CreateProject project, const QString& folder) {
    CreateRender render(std::move(project), folder);
    return waitForTask(render.run());
}

// Gives the failure's message, or an empty string when the render succeeds. Exceptions of other
// types pass through and fail the test.
QString failureOf(CreateRender& render) {
    try {
        waitForTask(render.run());
    } catch (const CameraMediaException& failure) {
        return failure.message();
    }
    return {};
}

// Wraps the pending read in a task so that waitForTask() can drive it. It is taken by value so
// that it lives in the coroutine for as long as the wait lasts.
QCoro::Task<std::optional<QImage>> pictureOf(CreateFrames::Pending pending) { co_return co_await pending; }

// The frame the made picture of `clip` must be: painted here with the overlays and caption
// that belong to it.
QImage expectedFrame(const CreateProject& project, const CreateClip& clip, const QString& folder,
                std::vector<CreateOverlay> overlays, std::optional<TimedWords> words) {
    // Stays empty when ofClip() has nothing to read, and frame() is then asked to paint without a
    // picture.
    std::optional<QImage> picture;
    if (auto reading = CreateFrames::shared().ofClip(clip, folder)) picture = waitForTask(pictureOf(*reading));
    QFuture<QImage> painting = CreateFrames::frame(project, clip, picture, overlays, words);
    painting.waitForFinished();
    // QImage treats images of different formats as unequal whatever their pixels. Both this
    // picture and the one loaded from disk are therefore brought to ARGB32 before they are
    // compared.
    return painting.result().convertToFormat(QImage::Format_ARGB32);
}

QImage madeImage(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

}  // namespace

TEST(CreateRender, FilesAndWhatIsLeftOut) {
    RenderFolder folder;
    const QString dir = folder.dir.path();
    struct Case {
        const char* name;
        std::vector<CreateClip> clips;
        bool song, voice;
        QStringList files;
        QStringList leftOut;
    };
    CreateClip smooth = photoClip("photo.jpg");
    smooth.filter = QStringLiteral("smooth");
    // The number in made_N.png is the clip's place counted from 1, not a count of pictures: after
    // a video in first place the photo becomes made_2.png. The left-out list keeps a fixed order,
    // here music, voice-over, filters. Without clips it stays empty even with a song and a voice.
    const std::vector<Case> cases{
        {"no clips", {}, true, true, {}, {}},
        {"video then photo", {videoClip(), photoClip()}, false, false, {folder.path("clip.mp4"), folder.path("made_2.png")},
         {QStringLiteral("video cuts, sound and words")}},
        {"photo video photo", {photoClip(), videoClip(), textClip()}, false, false,
         {folder.path("made_1.png"), folder.path("clip.mp4"), folder.path("made_3.png")},
         {QStringLiteral("video cuts, sound and words")}},
        {"song, voice and filter", {smooth}, true, true, {folder.path("made_1.png")},
         {QStringLiteral("the music"), QStringLiteral("the voice-over"), QStringLiteral("the filters")}},
        {"a text screen only", {textClip()}, false, false, {folder.path("made_1.png")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateProject project = projectOf(c.clips);
        if (c.song) project.music = CreateMusic{.file = QStringLiteral("song.mp3"), .length = 30};
        if (c.voice) project.voices.push_back(CreateVoice{.id = QStringLiteral("1"), .file = QStringLiteral("v.m4a"), .length = 2});
        const CreateOutput output = madeOutput(project, dir);
        EXPECT_EQ(output.files, c.files);
        EXPECT_EQ(output.leftOut, c.leftOut);
        EXPECT_FALSE(output.isVideo);
        for (const QString& file : output.files) {
            // A video is passed on as its own file and has no frame size to check here.
            if (!file.endsWith(QStringLiteral(".png"))) continue;
            EXPECT_EQ(QImage(file).size(), frameSize(CreateShape::square)) << file.toStdString();
        }
    }
}

// A project from the account is outside input: references that are not plain names of the
// draft's folder render nothing from where they point.
TEST(CreateRender, ReferencesOutsideTheDraftRenderNothingFromThere) {
    RenderFolder outside;
    RenderFolder draft;
    // The draft is a folder inside the temporary one, so "../clip.mp4" names a file that really
    // exists. Without it the check would pass merely because nothing was there to find.
    const QString folder = QDir(draft.dir.path()).filePath(QStringLiteral("d1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CreateClip reaching = photoClip("photo.png");
    reaching.file = outside.path("photo.png");
    CreateClip climbing = videoClip();
    climbing.file = QStringLiteral("../clip.mp4");  // the draft folder's parent holds one
    const CreateOutput made = madeOutput(projectOf({reaching, climbing}), folder);
    // The photo still gives a picture while the refused video gives no file at all, so two clips
    // leave one file.
    ASSERT_EQ(made.files.size(), 1);
    // Copied from the refused clip so that just the file name differs. "missing.png" is a plain
    // name with no file behind it, and the two pictures must match pixel for pixel.
    CreateClip missing = reaching;
    missing.file = QStringLiteral("missing.png");
    EXPECT_EQ(madeImage(made.files.first()), expectedFrame(projectOf({missing}), missing, folder, {}, std::nullopt))
        << "drawn as a missing picture";
}

TEST(CreateRender, OverlaysAndCaptionsGoIntoThePicturesTheyCover) {
    RenderFolder folder;
    const QString dir = folder.dir.path();
    // Photo 0–4 s, photo 4–7 s; overlays near the edges and one without an end.
    CreateProject project = projectOf({photoClip("photo.png", 4), photoClip("photo.jpg", 3)});
    // This box ends at the very moment the next one starts, 4.0 s, where the photos change.
    // Neither may spill into the other photo, even though overlaysAt() allows a millisecond at
    // either end.
    const CreateOverlay lastMoment = boxOverlay(3.5, 4.0, 0.3);
    const CreateOverlay fromTheSecond = boxOverlay(4.0, 5.0, 0.5);
    const CreateOverlay untilTheEnd = boxOverlay(1.0, std::nullopt, 0.7);
    project.overlays = {lastMoment, fromTheSecond, untilTheEnd};
    // The expected caption is the one that covers the middle of the clip. The first photo's middle
    // is 2.0 s, which "middle" covers and "early", ending at 1.9, does not. The second photo's
    // middle is 5.5 s, within "second".
    const TimedWords early = cue(0, 1.9, "early");
    const TimedWords middle = cue(1.5, 2.5, "middle");
    const TimedWords second = cue(5.0, 6.0, "second");
    project.captions = {early, middle, second};

    for (const bool captionsOn : {true, false}) {
        SCOPED_TRACE(captionsOn ? "captions on" : "captions off");
        // The captions stay in the project in both rounds; switched off, they must leave no mark
        // on the pictures.
        project.captionsOn = captionsOn;
        const CreateOutput output = madeOutput(project, dir);
        ASSERT_EQ(output.files.size(), 2);
        const std::optional<TimedWords> none;
        EXPECT_EQ(madeImage(output.files[0]),
                  expectedFrame(project, project.clips[0], dir, {lastMoment, untilTheEnd}, captionsOn ? std::optional(middle) : none));
        EXPECT_EQ(madeImage(output.files[1]),
                  expectedFrame(project, project.clips[1], dir, {fromTheSecond, untilTheEnd}, captionsOn ? std::optional(second) : none));
        // Not the same as painting every overlay: the edges count.
        EXPECT_NE(madeImage(output.files[0]), expectedFrame(project, project.clips[0], dir, project.overlays, none));
    }
}

TEST(CreateRender, AtMostTenClipsAndProgressThroughEach) {
    RenderFolder folder;
    const QString dir = folder.dir.path();
    std::vector<CreateClip> eleven;
    for (int i = 0; i < 11; ++i) eleven.push_back(textClip(QString::number(i)));

    CreateRender tooMany(projectOf(eleven), dir);
    // The limit is checked before any work: progress has no value yet and the folder holds no made
    // picture.
    EXPECT_EQ(failureOf(tooMany), CreateRender::tooManyClips);
    EXPECT_FALSE(tooMany.progress().value());
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("made_*")}).isEmpty());

    eleven.pop_back();
    CreateRender ten(projectOf(eleven), dir);
    QStringList seen;
    // Connected before run() so that the first report is caught too. The handler reads the value
    // without a check, so it relies on progress being set at each change during a successful run.
    QObject::connect(&ten.progress(), &Listenable::changed, [&] {
        const auto& at = ten.progress().value();
        seen << QStringLiteral("%1 %2").arg(at->fraction, 0, 'f', 1).arg(at->words);
    });
    const CreateOutput output = waitForTask(ten.run());
    EXPECT_EQ(output.files.size(), 10);
    // Ten clips give one report each as they begin, and "Done" makes eleven. The fraction counts
    // finished clips: when the sixth begins, 5 of 10 are done, so it reads 0.5.
    ASSERT_EQ(seen.size(), 11);
    EXPECT_EQ(seen.first(), QStringLiteral("0.0 Making 1 of 10…"));
    EXPECT_EQ(seen[5], QStringLiteral("0.5 Making 6 of 10…"));
    EXPECT_EQ(seen[9], QStringLiteral("0.9 Making 10 of 10…"));
    EXPECT_EQ(seen.last(), QStringLiteral("1.0 Done"));
}

TEST(CreateRender, StopDuringAPictureReadEndsBeforeTheNextClipAndCancelsRuns) {
    RenderFolder folder;
    const QString dir = folder.dir.path();
    // Keeps the photo's read open until the test finishes it by hand. It is shared because the
    // reader function and the test both use the promise, which cannot be copied.
    auto held = std::make_shared<QPromise<CreatePictureRead>>();
    CreateFrames frames([held](const QString&) {
        held->start();
        return held->future();
    });
    CreateRender render(projectOf({photoClip(), textClip()}), dir, frames);
    std::optional<QString> failure;
    // The coroutine reaches the local variables through this lambda object, so `making` has to
    // outlive the task it returns.
    auto making = [&]() -> QCoro::Task<> {
        try {
            co_await render.run();
        } catch (const CameraMediaException& error) {
            failure = error.message();
        }
    };
    // A QCoro task starts at once, so the render is already waiting on the held read when the next
    // lines run.
    QCoro::Task<> run = making();
    // A long run in the shared runner stands for media work under way.
    auto running = FFmpegRunner::instance().run({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                  QStringLiteral("testsrc=duration=600"), QStringLiteral("-f"),
                                                  QStringLiteral("null"), QStringLiteral("-")});
    QCoreApplication::processEvents();
    // Has to come before the read is finished. The other way round, the render could move on to
    // the text screen and write made_2.png.
    render.stop();
    held->addResult(CreatePictureRead{});
    held->finish();
    // The failure is set inside this task, so it may be looked at only after the wait.
    waitForTask(std::move(run));
    EXPECT_EQ(failure, CreateRender::stopped);
    // The render did not start this run itself; stop() ends it through the runner they share.
    const FFmpegSession session = waitForTask(std::move(running));
    EXPECT_FALSE(session.returnCode);
    // The clip being read finished; the next one never started.
    EXPECT_TRUE(QFile::exists(folder.path("made_1.png")));
    EXPECT_FALSE(QFile::exists(folder.path("made_2.png")));
}

TEST(CreateRender, AFailedWriteEndsTheMakingAndKeepsWhatWasWritten) {
    RenderFolder folder;
    const QString dir = folder.dir.path();
    // A folder in the way of the second picture's name.
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("made_2.png")));
    CreateRender render(projectOf({textClip(), textClip(QStringLiteral("two")), textClip(QStringLiteral("three"))}), dir);
    // Compares just the beginning, so the message may carry further details after it.
    EXPECT_TRUE(failureOf(render).startsWith(QStringLiteral("The picture could not be saved")));
    EXPECT_TRUE(QFileInfo(folder.path("made_1.png")).isFile());
    // The failure at the second clip ends the loop, so the third is not tried, while the first
    // picture stays on disk.
    EXPECT_FALSE(QFile::exists(folder.path("made_3.png")));
}
