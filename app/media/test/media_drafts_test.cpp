/*
 * Pins how MediaDrafts keeps JSON drafts as files under drafts/, one for each pair of kind and id.
 * Saves return before their write has ended, so tests call settle() before they read a file
 * themselves, while load() can be asked at any moment. Each test that writes has a temporary
 * folder of its own. DebugLineCapture shows which failures are reported.
 */
#include "media/src/media_drafts.h"

#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

namespace {
Json draftWith(int step) { return Json{{"step", step}}; }

std::optional<Json> fileOf(const QTemporaryDir& home, const QString& kind, const QString& id) {
    return json::readJsonFile(home.filePath("drafts/" + MediaDrafts::key(kind, id) + ".json"));
}
// Runs the loop until the draft's writes have ended.
void settle(const MediaDrafts& drafts, const QString& kind, const QString& id) {
    QEventLoop loop;
    while (drafts.isWriting(kind, id)) loop.processEvents(QEventLoop::WaitForMoreEvents, 20);
}
}  // namespace

TEST(MediaDrafts, KeysHashTheIdButNotTheKind) {
    EXPECT_EQ(MediaDrafts::key("audio_edit", "abc"), "audio_edit-a9993e364706816aba3e");
    // Both kinds are ten characters long, so mid(11) skips the kind and its dash and leaves the
    // hash of the id.
    EXPECT_EQ(MediaDrafts::key("video_edit", "abc").mid(11), MediaDrafts::key("audio_edit", "abc").mid(11));
}

TEST(MediaDrafts, QuickSavesWriteTheFirstAndTheNewestOnly) {
    QTemporaryDir home;
    MediaDrafts drafts(home.path());
    drafts.save("audio_edit", "/a.wav", draftWith(1));
    // Whether its write has ended or not, a load answers the newest save.
    EXPECT_EQ(waitForTask(drafts.load("audio_edit", "/a.wav")), draftWith(1));
    drafts.save("audio_edit", "/a.wav", draftWith(2));
    drafts.save("audio_edit", "/a.wav", draftWith(3));
    EXPECT_EQ(waitForTask(drafts.load("audio_edit", "/a.wav")), draftWith(3));

    // The same id under another kind must neither replace the audio draft nor be replaced by it.
    drafts.save("video_edit", "/a.wav", draftWith(9));
    settle(drafts, "audio_edit", "/a.wav");
    settle(drafts, "video_edit", "/a.wav");
    EXPECT_EQ(fileOf(home, "audio_edit", "/a.wav"), draftWith(3));
    EXPECT_EQ(waitForTask(drafts.load("audio_edit", "/a.wav")), draftWith(3));
    EXPECT_EQ(waitForTask(drafts.load("video_edit", "/a.wav")), draftWith(9));
    // No temporary file may be left beside the draft once its write has ended.
    EXPECT_FALSE(QFile::exists(home.filePath("drafts/" + MediaDrafts::key("audio_edit", "/a.wav") + ".json.tmp")));
}

TEST(MediaDrafts, MadeDraftsAreMadeOnlyWhenWrittenOrLoaded) {
    QTemporaryDir home;
    MediaDrafts drafts(home.path());
    int made = 0;
    // Counts each call, so the test can tell a draft that was made from one that was only handed
    // over.
    const auto maker = [&made](int step) {
        return [&made, step] {
            ++made;
            return draftWith(step);
        };
    };
    drafts.saveMade("k", "index", maker(1));  // its write starts at once
    for (int step = 2; step <= 4; ++step) drafts.saveMade("k", "index", maker(step));
    // Makers 2 to 4 were handed over during the first write, and none of them has run yet.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(waitForTask(drafts.load("k", "index")), draftWith(4));
    settle(drafts, "k", "index");
    EXPECT_EQ(fileOf(home, "k", "index"), draftWith(4));
    // Makers 2 and 3 never run. Maker 4 runs twice, since the draft made for the load is not kept
    // for the write.
    EXPECT_EQ(made, 3);  // the first write, the load and the last write
}

TEST(MediaDrafts, ClearWaitsForTheWriteThenRemovesTheFile) {
    QTemporaryDir home;
    MediaDrafts drafts(home.path());
    drafts.save("media_editor", "project", draftWith(1));
    // Leaves a second draft waiting behind the first write; clear() has to drop that one too, or
    // it would bring the file back.
    drafts.save("media_editor", "project", draftWith(2));
    waitForTask(drafts.clear("media_editor", "project"));
    EXPECT_EQ(fileOf(home, "media_editor", "project"), std::nullopt);
    EXPECT_EQ(waitForTask(drafts.load("media_editor", "project")), std::nullopt);
    // An empty folder also rules out a left-over temporary file.
    EXPECT_TRUE(QDir(home.filePath("drafts")).isEmpty());
}

TEST(MediaDrafts, UnreadableFilesAreNoDraft) {
    QTemporaryDir home;
    MediaDrafts drafts(home.path());
    EXPECT_EQ(waitForTask(drafts.load("audio_edit", "never")), std::nullopt);
    // The folder exists even though nothing was saved, so the files below can be written straight
    // into it.
    EXPECT_TRUE(QDir(home.filePath("drafts")).exists());

    const QString base = home.filePath("drafts/");
    // Valid JSON that is no object counts as no draft and is not reported, while the cut-off text
    // in the next file is.
    json::writeFileAtomically(base + MediaDrafts::key("k", "list") + ".json", "[1,2]");
    json::writeFileAtomically(base + MediaDrafts::key("k", "broken") + ".json", "{\"a\":");
    DebugLineCapture lines;
    EXPECT_EQ(waitForTask(drafts.load("k", "list")), std::nullopt);
    // Checked before the broken file is loaded, because both loads share one capture.
    EXPECT_TRUE(lines.lines().isEmpty());
    EXPECT_EQ(waitForTask(drafts.load("k", "broken")), std::nullopt);
    EXPECT_TRUE(lines.contains("drafts: "));
}

TEST(MediaDrafts, AFailedWriteKeepsThePreviousDraft) {
    QTemporaryDir home;
    MediaDrafts drafts(home.path());
    drafts.save("k", "id", draftWith(1));
    settle(drafts, "k", "id");

    // A folder where the temporary file must go makes the next write fail.
    const QString temporary = home.filePath("drafts/" + MediaDrafts::key("k", "id") + ".json.tmp");
    // The inner folder keeps the outer one from being empty, so a plain remove can't clear it out
    // of the way.
    QDir().mkpath(temporary + "/blocked");
    DebugLineCapture lines;
    drafts.save("k", "id", draftWith(2));
    settle(drafts, "k", "id");
    EXPECT_TRUE(lines.contains("drafts: "));
    // The old file survives because the new draft never got past its temporary file.
    EXPECT_EQ(fileOf(home, "k", "id"), draftWith(1));
}
