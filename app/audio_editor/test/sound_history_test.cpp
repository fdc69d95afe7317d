/*
 * Exercises the undo history of a sound against real files in a temporary folder, since its rules
 * are about two things at once: which states the list still holds and which files remain on disk.
 * A test gets a free path from the history, writes the file there itself, and then hands the path
 * over as the start, a pushed state or the clip. The start is given before any push, and its flag
 * decides whether it counts as the untouched recording.
 */
#include "audio_editor/src/sound_history.h"
#include "toolkit_core/src/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// A history in a folder of its own, its states written as small files.
struct WorkFolder {
    // Declared first, so it is in place before the history is built and is destroyed after it.
    VirtualTime time;
    QTemporaryDir dir;
    SoundHistory history;

    WorkFolder() { history.setFolder(dir.path()); }
    QString write(const QString& prefix) {
        const QString path = history.fresh(prefix);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        return path;
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

TEST(SoundHistory, KeepsThirtyStatesAndDeletesWhatItDropsButNeverTheCopyOrTheClip) {
    WorkFolder folder;
    const QString copy = folder.write("step");
    folder.history.begin(copy, true, std::nullopt);
    const QString clip = folder.write("clip");
    folder.history.setClip(clip);
    QStringList pushed;
    // With the copy this makes limit + 6 states, so the six oldest leave the list: the copy and
    // the first five pushed. That puts pushed[5] at the front.
    for (int i = 0; i < SoundHistory::limit + 5; ++i) {
        pushed << folder.write("step");
        folder.history.push(pushed.back());
    }
    EXPECT_EQ(folder.history.states().size(), SoundHistory::limit);
    EXPECT_EQ(folder.history.current(), SoundHistory::limit - 1);
    EXPECT_EQ(folder.history.currentWav(), pushed.back());
    EXPECT_EQ(folder.history.states().front(), pushed[5]);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(QFileInfo::exists(pushed[i])) << i;
    EXPECT_TRUE(QFileInfo::exists(copy)) << "the recording's copy stays for the draft";
    EXPECT_TRUE(QFileInfo::exists(clip));
    EXPECT_TRUE(folder.history.moved());
}

TEST(SoundHistory, AStepAfterUndoForgetsTheStatesAfterTheCursor) {
    WorkFolder folder;
    const QString copy = folder.write("step");
    folder.history.begin(copy, true, std::nullopt);
    const QString first = folder.write("step");
    folder.history.push(first);
    const QString second = folder.write("step");
    folder.history.push(second);
    EXPECT_TRUE(folder.history.canUndo());
    EXPECT_FALSE(folder.history.canRedo());

    folder.history.moveTo(0);
    EXPECT_FALSE(folder.history.moved()) << "back on the copy, nothing is changed";
    EXPECT_TRUE(folder.history.canRedo());
    const QString other = folder.write("step");
    folder.history.push(other);
    // The undone states leave both the list and the disk, as no redo can reach them any more.
    EXPECT_EQ(folder.history.states(), QStringList({copy, other}));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(folder.history.canRedo());
}

TEST(SoundHistory, AResumedStartIsAStepAndTheSweepKeepsOnlyItAndTheClip) {
    WorkFolder folder;
    const QString work = folder.write("step");
    const QString clip = folder.write("clip");
    const QString left = folder.write("step");
    // The flag false marks a start that already holds edits, so the history counts as moved
    // although nothing was pushed.
    folder.history.begin(work, false, clip);
    folder.history.sweep();
    EXPECT_EQ(folder.files(), QStringList({fileNameOf(clip), fileNameOf(work)}));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(folder.history.moved()) << "a draft's work is not the recording as it was";
    EXPECT_EQ(folder.history.clip(), clip);

    // A new clip replaces the old one's file; one that a state is stays.
    folder.history.setClip(work);
    EXPECT_FALSE(QFileInfo::exists(clip));
    // The clip replaced here is also the start state, so its file must outlive the change.
    folder.history.setClip(folder.write("clip"));
    EXPECT_TRUE(QFileInfo::exists(work));
}

TEST(SoundHistory, FreshPassesOverANameLeftInTheSameMillisecond) {
    WorkFolder folder;
    const QString taken = folder.write("step");
    SoundHistory again;
    // A second history on the same folder has handed out no names yet, so only the files on disk
    // can tell it that this one is taken.
    again.setFolder(folder.dir.path());
    const QString next = again.fresh("step");
    EXPECT_NE(next, taken);
    EXPECT_FALSE(QFileInfo::exists(next));
    EXPECT_EQ(QFileInfo(next).absolutePath(), QFileInfo(taken).absolutePath());
}

TEST(SoundHistory, RemoveDeletesTheFolder) {
    WorkFolder folder;
    folder.history.begin(folder.write("step"), true, std::nullopt);
    folder.history.remove();
    EXPECT_FALSE(QFileInfo::exists(folder.dir.path()));
}

TEST(SoundHistory, LongSoundsKeepFewerStatesSoTheFolderStaysWithinItsBytes) {
    WorkFolder folder;
    // Sparse files: the sizes count, the disk is not filled.
    const auto sized = [&](qint64 bytes) {
        const QString path = folder.write("step");
        EXPECT_TRUE(QFile::resize(path, bytes));
        return path;
    };
    // Rounded down, so three such files never exceed the limit, while a fourth goes over it.
    const qint64 third = SoundHistory::byteLimit / 3;
    const QString copy = sized(third);
    folder.history.begin(copy, true, std::nullopt);
    QStringList pushed;
    for (int i = 0; i < 4; ++i) {
        pushed << sized(third);
        // The copy's file counts even after it has left the list: the copy and two states make
        // three thirds, so the third push drops pushed[0] and the fourth pushed[1].
        folder.history.push(pushed.back());
    }
    // The copy stays on disk for the draft, so two states fit beside it.
    EXPECT_EQ(folder.history.states(), QStringList({pushed[2], pushed[3]}));
    EXPECT_EQ(folder.history.currentWav(), pushed[3]);
    EXPECT_TRUE(folder.history.canUndo());
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(QFileInfo::exists(pushed[i])) << i;
    EXPECT_TRUE(QFileInfo::exists(copy));

    // A state larger than the whole budget is still kept, alone.
    const QString huge = sized(SoundHistory::byteLimit + 1);
    // The current sound must survive whatever its size, so all older states go and nothing is left
    // to undo to.
    folder.history.push(huge);
    EXPECT_EQ(folder.history.states(), QStringList({huge}));
    EXPECT_FALSE(folder.history.canUndo());
    EXPECT_FALSE(QFileInfo::exists(pushed[3]));
}
