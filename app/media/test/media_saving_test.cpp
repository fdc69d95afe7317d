/*
 * Drives sharing and gallery saving to their end with waitForTask, while hooks stand in for the
 * platform's share sheet and photo library. A fixture puts a recording backend into the share
 * hook, so a test can compare the files and text that reached the sheet with what it passed in.
 * Tests that need a refusal, a permission answer or no sheet overwrite the hooks after that setup.
 * Copies made for sharing are checked on disk, with virtual time deciding when they expire. A last
 * test writes files directly, without the fixture.
 */
#include "media/src/camera_media_exception.h"
#include "media/src/media_hooks.h"
#include "media/src/media_saving.h"
#include "media/src/platform_sharing.h"
#include "platform/src/app_folders.h"
#include "platform/test/private_temporary.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

namespace {

struct Shared {
    std::vector<SharedFile> files;
    QString text;
};

// The ScopedRestore members are built before SetUp runs, so they see the hooks as they were before
// the recording backend went in.
class MediaSavingTest : public ::testing::Test {
    ScopedRestore<ShareSheet::Hooks> shareSheetHooks{ShareSheet::hooks};
    ScopedRestore<PhotoLibrary::Hooks> photoLibraryHooks{PhotoLibrary::hooks};
protected:
    void SetUp() override {
        // The co_return makes this lambda a coroutine; without it the body would have no task to
        // return.
        ShareSheet::hooks.backend = [this](std::vector<SharedFile> files, QString text) -> QCoro::Task<> {
            shares.push_back({std::move(files), std::move(text)});
            co_return;
        };
    }

    // Runs the task to its end and returns the message of a CameraMediaException. An empty string
    // means that nothing was thrown; an exception of another type passes through and fails the
    // test.
    template <typename T>
    QString failureOf(QCoro::Task<T> task) {
        try {
            waitForTask(std::move(task));
        } catch (const CameraMediaException& failure) {
            return failure.message();
        }
        return {};
    }

    std::vector<Shared> shares;
    ScopedRestore<MediaHooks::Hooks> hooks{MediaHooks::hooks};
};

QString read(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

}  // namespace

TEST_F(MediaSavingTest, ShareOutsideSharesTheFileAndTheTrimmedText) {
    // Text is trimmed before it is judged, so three spaces count as nothing. The answer is a
    // sentence for the user, not an exception, and the backend is not called.
    EXPECT_EQ(waitForTask(shareOutside(std::nullopt, std::nullopt, std::nullopt, QString("   "))),
              media_saving::nothingToShare);
    EXPECT_TRUE(shares.empty());

    EXPECT_EQ(waitForTask(shareOutside(QByteArray("one"), QString("text/plain"))), std::nullopt);
    ASSERT_EQ(shares.size(), 1u);
    ASSERT_EQ(shares[0].files.size(), 1u);
    // Bytes shared without a name get the name "file".
    EXPECT_EQ(shares[0].files[0].path, QDir(shareCopiesFolder()).filePath("file"));
    EXPECT_EQ(shares[0].files[0].mime, "text/plain");
    EXPECT_EQ(read(shares[0].files[0].path), "one");
    EXPECT_TRUE(shares[0].text.isEmpty());

    waitForTask(shareOutside(QByteArray("two"), std::nullopt, QString("note.txt"), QString("  look  ")));
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[1].text, "look");
    EXPECT_EQ(read(shares[1].files[0].path), "two");
}

TEST_F(MediaSavingTest, ShareFileNameFromOutsideStaysInTheTemporaryFolder) {
    // Only the last part of the name is kept: "../../escape.txt" ends up as "escape.txt" inside
    // the share folder.
    waitForTask(shareOutside(QByteArray("x"), std::nullopt, QString("../../escape.txt")));
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].files[0].path, QDir(shareCopiesFolder()).filePath("escape.txt"));
}

TEST_F(MediaSavingTest, AShareThatFailsLeavesNoCopy) {
    // Empties the share hooks for this test, so the first share below finds no backend at all.
    ScopedRestore noShareSheet(ShareSheet::hooks, {});
    const QString copy = QDir(shareCopiesFolder()).filePath("left.txt");
    EXPECT_EQ(failureOf(shareOutside(QByteArray("x"), std::nullopt, QString("left.txt"))), ShareSheet::unavailable);
    EXPECT_FALSE(QFileInfo::exists(copy));

    ShareSheet::hooks.backend = [](std::vector<SharedFile>, QString) -> QCoro::Task<> {
        throw CameraMediaException("The share sheet closed.");
        // Never reached, but needed: it makes the lambda a coroutine, so the exception travels
        // inside the task instead of leaving the call itself.
        co_return;
    };
    EXPECT_EQ(failureOf(shareOutside(QByteArray("x"), std::nullopt, QString("left.txt"))), "The share sheet closed.");
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(MediaSavingTest, ShareCopiesGoToThePrivateFolder) {
    // Has to exist before the share, which looks up its folder while it runs.
    testing_support::PrivateTemporary places;
    ASSERT_TRUE(places.valid());
    waitForTask(shareOutside(QByteArray("x"), std::nullopt, QString("note.txt")));
    EXPECT_EQ(places.systemEntries(), QStringList());
    EXPECT_EQ(places.privateFiles(), QStringList({"shared/note.txt"}));
}

TEST_F(MediaSavingTest, AShareCopyIsRemovedAWhileAfterTheSheetClosedAndAtTheNextStart) {
    // Stands before the first share, so the removal of each copy is timed on the virtual clock.
    VirtualTime time;
    const QString first = QDir(shareCopiesFolder()).filePath("first.txt");
    waitForTask(shareOutside(QByteArray("1"), std::nullopt, QString("first.txt")));
    time.advance(media_saving::shareCopyLifetime - std::chrono::minutes(1));
    EXPECT_TRUE(QFileInfo::exists(first)) << "the chosen app may still be reading it";
    // The same name shared again just before the first copy's time: the new copy keeps its own.
    waitForTask(shareOutside(QByteArray("2"), std::nullopt, QString("first.txt")));
    // The first share is now one minute past its lifetime, but the second is only two minutes old.
    // A removal that went by name alone would delete the new copy here.
    time.advance(std::chrono::minutes(2));
    EXPECT_EQ(read(first), "2");
    time.advance(media_saving::shareCopyLifetime);
    EXPECT_FALSE(QFileInfo::exists(first));

    // A run that ended before its removals came leaves copies that the next start clears.
    QFile left(QDir(shareCopiesFolder()).filePath("left.pdf"));
    // This file is made without a share, so no removal is waiting for it and only clearShareCopies
    // can delete it.
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    clearShareCopies();
    EXPECT_EQ(QDir(shareCopiesFolder()).entryList(QDir::Files), QStringList());
}

TEST_F(MediaSavingTest, GallerySaveAsksForPermissionAndTriesOnceMore) {
    int saves = 0;
    QStringList titles;
    // Refuses the first call after each reset of the counter, and later calls too when the file
    // does not exist.
    auto save = [&](QString path, QString title, QString folder) -> QCoro::Task<> {
        ++saves;
        titles << title + " " + folder;
        if (saves == 1 || !QFile::exists(path)) throw std::runtime_error("refused");
        co_return;
    };
    PhotoLibrary::Access answer = PhotoLibrary::Access::limited;
    // Both save hooks use the same lambda. The permission hook reads the answer by reference, so
    // assigning to it further down changes what the next save is told.
    PhotoLibrary::hooks = {save, save, [&]() -> QCoro::Task<PhotoLibrary::Access> { co_return answer; }};
    QTemporaryDir dir;
    const QString photo = dir.filePath("1712345678901_holiday.jpg");
    // Creates an empty file, which is enough for the exists check in the save hook.
    QFile(photo).open(QIODevice::WriteOnly);

    EXPECT_EQ(waitForTask(saveToGallery(photo, false)), media_saving::savedToPhotos);
    // The first try is refused, limited access is enough to go on, and the second try succeeds.
    // The title loses the digits and underscore in front of "holiday.jpg".
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(titles.last(), "holiday.jpg Pictures/Velto");

    DebugLineCapture lines;
    saves = 0;
    // Permission is granted again, but the missing file makes the second try fail as well, so the
    // general message is thrown and the cause goes to the debug lines.
    EXPECT_EQ(failureOf(saveToGallery(dir.filePath("missing.mp4"), true)), media_saving::couldNotSave);
    EXPECT_TRUE(lines.contains("save to gallery: "));

    // Back to 0, so the first try is refused again and the denied answer decides the message.
    saves = 0;
    answer = PhotoLibrary::Access::denied;
    EXPECT_EQ(failureOf(saveToGallery(photo, false)), media_saving::needsPermission);
}

TEST_F(MediaSavingTest, WithoutAPhotoLibraryGallerySaveFailsAfterOnePermissionLine) {
    DebugLineCapture lines;
    EXPECT_EQ(failureOf(saveToGallery("/tmp/a.jpg", false)), media_saving::couldNotSave);
    // The two filters do not overlap: "save to gallery permission: " does not contain "save to
    // gallery: ".
    EXPECT_EQ(lines.lines().filter("save to gallery permission: ").size(), 1);
    EXPECT_EQ(lines.lines().filter("save to gallery: ").size(), 0);
}

TEST_F(MediaSavingTest, VideosGoThroughTheReadyHookFirst) {
    QString saved;
    PhotoLibrary::hooks.saveVideo = [&](QString path, QString, QString folder) -> QCoro::Task<> {
        saved = path + " " + folder;
        co_return;
    };
    // The path this hook returns is the one that gets saved, so "/tmp/clip.mp4" arrives as
    // "/tmp/clip.mp4.ready.mp4". Neither file has to exist, because the save hook only records.
    MediaHooks::hooks.videoReadyHook = [](QString path) -> QCoro::Task<QString> { co_return path + ".ready.mp4"; };
    EXPECT_EQ(waitForTask(saveToGallery("/tmp/clip.mp4", true)), media_saving::savedToPhotos);
    EXPECT_EQ(saved, "/tmp/clip.mp4.ready.mp4 Movies/Velto");
}

TEST_F(MediaSavingTest, AudioIsNotSavedHere) {
    EXPECT_EQ(failureOf(saveAudioToDevice("/tmp/a.m4a", "a.m4a")),
              "Use Share, then \"Save to Files\", to keep it on this phone.");
}

TEST(FileToSave, BytesWinOverThePathAndACopyReplacesTheTarget) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.txt");
    const QString target = dir.filePath("target.txt");
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write("from the file");
        QFile old(target);
        old.open(QIODevice::WriteOnly);
        // With 24 characters this is longer than both replacements (9 and 13), so a write that did
        // not truncate the target would leave a visible tail.
        old.write("an older and longer text");
    }
    writeFileTo({source, QByteArray("the bytes")}, target);
    EXPECT_EQ(read(target), "the bytes");
    writeFileTo({source, std::nullopt}, target);
    EXPECT_EQ(read(target), "from the file");
    EXPECT_THROW(writeFileTo({dir.filePath("missing"), std::nullopt}, target), std::runtime_error);
    EXPECT_EQ(textOf(SaveKind::video), "SaveKind.video");
}
