/*
 * Checks how picked files are copied into a draft and become clips. The fixture's add() passes
 * paths to createBringInFiles(), which copies the pictures and videos and calls back for each with
 * its kind, stored name and length; the callback then inserts a clip at the current place. The
 * returned CreateAdded counts what was added and skipped and may hold a failure, from which
 * message() makes the words to show. The source files are made once and shared, while the draft
 * folder, store and project are new for each test. The ffmpeg and ffprobe programs must be on the
 * PATH.
 */
#include "create/src/create_drafts.h"
#include "create/src/create_studio_adding.h"
#include "create/src/create_studio_edits.h"
#include "media/src/media_drafts.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace velto;

namespace {

// Files to pick, made once for all tests: pictures by QImage, videos by ffmpeg.
struct PickedFiles {
    // The two videos lie on either side of the 60 s a new clip may show, and "Dog.JPG" has an
    // ending in capitals to test that case does not matter.
    PickedFiles() {
        QImage picture(32, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(path("beach.png"));
        picture.save(path("Dog.JPG"));
        QFile document(path("notes.pdf"));
        if (document.open(QIODevice::WriteOnly)) document.write("%PDF-1.4\n");
        video("short.mp4", 2);
        video("long.mp4", 65);
    }
    QString path(const char* name) const { return QDir(dir.path()).filePath(QString::fromUtf8(name)); }
    // The two lavfi inputs give the file a picture stream and a sound stream, both of the given
    // length.
    void video(const char* name, int seconds) const {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x64:rate=5:duration=%1").arg(seconds),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"), path(name)});
        ffmpeg.waitForFinished(60000);
    }
    // Asks ffprobe for the bare duration in seconds. Output that is no number becomes 0, so a
    // video that could not be made fails the length checks that use this.
    static double probed(const QString& path) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
        probe.waitForFinished(30000);
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble();
    }
    QTemporaryDir dir;
};

const PickedFiles& picked() {
    // Built at the first call and shared from then on, which spares making a 65 s video per test.
    // Tests must leave these files unchanged.
    static const PickedFiles files;
    return files;
}

// A draft with its media folder, and the clips the adding made in it.
class CreateStudioAddingTest : public ::testing::Test {
protected:
    CreateStudioAddingTest() {
        QDir(home.path()).mkpath(QStringLiteral("draft"));
    }
    ~CreateStudioAddingTest() override {
        // Turns the event loop until the drafts index is written. This body runs before the
        // members are destroyed, so the store and its folder still exist while the write finishes.
        QEventLoop loop;
        while (store.isWriting(CreateDrafts::indexKind, QStringLiteral("all"))) loop.processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    CreateAdded add(const QStringList& names, std::function<void()> afterEach = {}) {
        QStringList paths;
        for (const QString& name : names) paths << picked().path(name.toUtf8().constData());
        return waitForTask(createBringInFiles(drafts, folder, paths, [&](ClipKind kind, const QString& file, double length) {
            // insert() updates `place` as well as the project, and the next file goes in from
            // there, which keeps the clips in the order of the paths.
            createStudio::insert(project, place, createStudio::mediaClip(project, kind, file, length));
            // Runs after the insert, so the hook already sees the new clip in the project.
            if (afterEach) afterEach();
        }));
    }

    // The order of these members matters: the store and the drafts are built from `home`, and the
    // drafts from the store. They are destroyed in reverse, so the folder goes last.
    QTemporaryDir home;
    MediaDrafts store{home.path()};
    CreateDrafts drafts{store, home.path()};
    QString folder = QDir(home.path()).filePath(QStringLiteral("draft"));
    CreateProject project{QStringLiteral("d1"), QStringLiteral("Trip")};
    CreateStudioPlace place;
};

}  // namespace

TEST(CreateStudioAdding, OnlyPicturesAndVideosAreAdded) {
    // The ending of the last path part decides, in capitals or not and with either kind of slash.
    // In "/odd.dir.png/file" the ending belongs to a folder, so the file has no kind.
    const struct {
        const char* path;
        std::optional<ClipKind> kind;
    } cases[] = {
        {"/pics/a.png", ClipKind::photo}, {"C:\\pics\\B.JPG", ClipKind::photo}, {"clip.mp4", ClipKind::video},
        {"/v/x.mov", ClipKind::video}, {"notes.pdf", std::nullopt}, {"song.mp3", std::nullopt},
        {"/odd.dir.png/file", std::nullopt},
    };
    for (const auto& row : cases) EXPECT_EQ(createAddedKind(QString::fromUtf8(row.path)), row.kind) << row.path;
}

TEST(CreateStudioAdding, TheMessageTellsAFailureAsItIs) {
    // A failure takes precedence over skipped files. Skipped files are mentioned only if something
    // else was added: two added and one skipped gives the message, none added and one skipped
    // gives none.
    const struct {
        CreateAdded added;
        std::optional<QString> message;
    } cases[] = {
        {{.added = 2}, std::nullopt},
        {{.added = 0, .skipped = 1}, std::nullopt},
        {{.added = 2, .skipped = 1}, QStringLiteral("Only pictures and videos can be added.")},
        {{.added = 1, .failure = QStringLiteral("Could not copy b.png into the draft.")},
         QStringLiteral("Not all were added: Could not copy b.png into the draft.")},
        {{.added = 1, .skipped = 1, .failure = QStringLiteral("disk full")}, QStringLiteral("Not all were added: disk full")},
    };
    for (const auto& row : cases) EXPECT_EQ(row.added.message(), row.message);
}

TEST_F(CreateStudioAddingTest, MixedFilesBecomeClipsInTheirOrder) {
    // Checks the sources first, so that a badly made video is not mistaken for a wrong clip length
    // below.
    ASSERT_NEAR(PickedFiles::probed(picked().path("long.mp4")), 65, 0.2);
    ASSERT_NEAR(PickedFiles::probed(picked().path("short.mp4")), 2, 0.2);
    const CreateAdded added = add({"beach.png", "notes.pdf", "long.mp4", "short.mp4", "Dog.JPG"});
    EXPECT_EQ(added.added, 4);
    EXPECT_EQ(added.skipped, 1);
    EXPECT_EQ(added.failure, std::nullopt);
    EXPECT_EQ(added.message(), QStringLiteral("Only pictures and videos can be added."));

    ASSERT_EQ(project.clips.size(), 4u);
    const ClipKind kinds[] = {ClipKind::photo, ClipKind::video, ClipKind::video, ClipKind::photo};
    // The copy of "Dog.JPG" gets a lower-case ending.
    const char* endings[] = {".png", ".mp4", ".mp4", ".jpg"};
    for (int i = 0; i < 4; ++i) {
        const CreateClip& clip = project.clips[i];
        EXPECT_EQ(clip.kind, kinds[i]) << i;
        EXPECT_TRUE(clip.file.endsWith(QString::fromUtf8(endings[i]))) << clip.file.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(clip.file))) << clip.file.toStdString();
    }
    EXPECT_NEAR(project.clips[1].sourceLength, 65, 0.2);
    // A new video clip shows at most 60 s: of the 65 s source it ends at 60, and the 2 s source is
    // used whole. The full length stays in sourceLength.
    EXPECT_EQ(project.clips[1].trimEnd, 60);
    EXPECT_NEAR(project.clips[2].sourceLength, 2, 0.2);
    EXPECT_EQ(project.clips[2].trimEnd, project.clips[2].sourceLength);
    EXPECT_EQ(project.clips[0].sourceLength, 0);
    // After several files the selection and the play head rest on the last one added, at the
    // moment it starts.
    EXPECT_EQ(place.selectedClipId, project.clips[3].id);
    EXPECT_DOUBLE_EQ(place.playHead, project.startOf(project.clips[3]));
}

TEST_F(CreateStudioAddingTest, OnlyADocumentAddsNothingAndSaysNothing) {
    const CreateAdded added = add({"notes.pdf"});
    EXPECT_EQ(added.added, 0);
    EXPECT_EQ(added.message(), std::nullopt);
    EXPECT_TRUE(project.clips.empty());
    // Skipping happens without leaving a copy behind in the draft.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(CreateStudioAddingTest, AFailedCopyStopsTheRunAndIsToldAsItIs) {
    // After the first copy the folder goes and a plain file takes its name, so no later copy
    // can land, whoever runs the test.
    const CreateAdded added = add({"beach.png", "notes.pdf", "Dog.JPG", "short.mp4"}, [&] {
        // The hook is called after each insert, and the folder must be swapped just once, after
        // the first.
        if (project.clips.size() != 1) return;
        QDir(folder).removeRecursively();
        // Opening for writing creates the file, and it stays in place after the object closes it.
        // With a file under the folder's name, nothing can be created inside.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    });
    EXPECT_EQ(added.added, 1);
    // The document before "Dog.JPG" was still counted as skipped. "short.mp4" was not tried, as
    // the run ends at the first failed copy.
    EXPECT_EQ(added.skipped, 1);
    EXPECT_EQ(added.failure, QStringLiteral("Could not copy Dog.JPG into the draft."));
    EXPECT_EQ(added.message(), QStringLiteral("Not all were added: Could not copy Dog.JPG into the draft."));
    // The clip added before the failure stays in the project; nothing is rolled back.
    ASSERT_EQ(project.clips.size(), 1u);
    EXPECT_EQ(project.clips.front().kind, ClipKind::photo);
}
