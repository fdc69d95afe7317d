/*
 * Exercises CreateDrafts against real files in a temporary folder, checking both the index of
 * entries it keeps in memory and what is left on disk. The fixture puts a MediaDrafts store and a
 * CreateDrafts on the same folder, and a virtual clock fixes ids, file names and change times to
 * exact numbers. Calls that return tasks are run to their end with waitForTask, while the store's
 * own writes go on in the background. Tests that check what survives therefore restart, which
 * waits for those writes, and then load or save again.
 */
#include "create/src/create_drafts.h"
#include "media/src/camera_media_exception.h"
#include "media/src/media_drafts.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// The file is closed when the helper returns, so the bytes can be read by the next call. A failed
// ASSERT_TRUE leaves only this helper, not the test that called it, and it compiles only because
// the function returns void.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// against contents that are not empty.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every path under the folder, relative to it, sub-folders included.
QStringList everythingIn(const QString& folder) {
    QStringList paths;
    // Hidden and System are asked for so that dot files and odd entries also show up in a
    // before-and-after comparison. Links to folders are listed but not entered, as FollowSymlinks
    // is not set.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) paths << QDir(folder).relativeFilePath(walk.next());
    // The iterator promises no order, and callers compare whole lists.
    paths.sort();
    return paths;
}

QStringList namesOf(const std::vector<CreateDraftInfo>& entries) {
    QStringList names;
    for (const CreateDraftInfo& entry : entries) names << entry.name;
    return names;
}

CreateClip clip(const QString& id, ClipKind kind, const QString& file = {}) {
    CreateClip made{.id = id, .kind = kind, .file = file};
    // Only text clips carry words and a background here; the cover test expects exactly these two
    // values back in the entry.
    if (kind == ClipKind::text) {
        made.text = QStringLiteral("Hi");
        made.background = 0xFF204060;
    }
    return made;
}

// Drafts over a temporary support folder, with a restart on the same folder. The stores write
// in the background, so each write is let through before they go.
struct DraftsOnDisk {
    DraftsOnDisk() { start(); }
    // Runs before the members are destroyed, so the folder and the store still exist while the
    // last writes finish.
    ~DraftsOnDisk() { settle(); }

    // CreateDrafts is built on a reference to the store, so the old one must go before the store
    // it uses is replaced. A caller with writes under way goes through restart() instead, which
    // settles first.
    void start() {
        drafts.reset();
        store = std::make_unique<MediaDrafts>(home.path());
        drafts = std::make_unique<CreateDrafts>(*store, home.path());
    }
    void restart() {
        settle();
        start();
    }
    // Waits for the index and for the project of each draft now listed. An id that is not in the
    // index, such as a deleted or refused one, is not waited for unless it is passed in moreIds.
    void settle(const QStringList& moreIds = {}) {
        QStringList ids = moreIds;
        for (const CreateDraftInfo& entry : drafts->drafts()) ids << entry.id;
        // Asked again after each round of events, since a write can end only while the loop runs.
        // There is no time limit: a write that never ended would hang the test here.
        const auto writing = [&] {
            if (store->isWriting(CreateDrafts::indexKind, QStringLiteral("all"))) return true;
            for (const QString& id : ids)
                if (store->isWriting(CreateDrafts::projectKind, id)) return true;
            return false;
        };
        QEventLoop loop;
        while (writing()) loop.processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    QString root() const { return QDir(home.path()).filePath(QStringLiteral("create_drafts")); }
    QString folder(const QString& id) const { return QDir(root()).filePath(id); }

    // Saves an empty project under an id the test picks, where create() would make one from the
    // clock. Without a folder path the entry can have no thumb.
    CreateProject saved(const QString& id, const QString& name, const QString& folderPath = {}) {
        CreateProject project(id, name);
        waitForTask(drafts->save(project, {.folder = folderPath}));
        return project;
    }

    // The order of these three matters: members are destroyed from last to first, so the drafts go
    // before their store, and the folder is removed last.
    QTemporaryDir home;
    std::unique_ptr<MediaDrafts> store;
    std::unique_ptr<CreateDrafts> drafts;
};

class CreateDraftsTest : public ::testing::Test, protected DraftsOnDisk {
protected:
    // As a member, the clock is set up after the DraftsOnDisk base and goes away before that
    // base's destructor settles.
    VirtualTime time;
};

}  // namespace

TEST_F(CreateDraftsTest, CreateNamesTheDraftAfterTheFirstFreeNumber) {
    // The expected names fit a search that starts at one more than the number of drafts and goes
    // up until a name is free. With "Draft 1" and "Draft 3" it starts at 3, which is taken, and
    // gives 4; the gap at 2 is not filled. With only "Draft 5" it starts at 2, which is free.
    const struct {
        QStringList existing;
        const char* name;
    } cases[] = {
        {{}, "Draft 1"},
        {{"Draft 1", "Draft 3"}, "Draft 4"},
        {{"Draft 5"}, "Draft 2"},
        {{"Trip", "draft 4"}, "Draft 3"},
        {{"Draft 2", "Draft 3", "Draft 4"}, "Draft 5"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, because drafts left from an earlier row would change the
        // count.
        DraftsOnDisk other;
        int n = 0;
        for (const QString& name : row.existing) other.saved(QStringLiteral("e%1").arg(++n), name);
        const CreateProject made = waitForTask(other.drafts->create());
        EXPECT_EQ(made.name, QString::fromUtf8(row.name));
        // The clock has not moved since the existing drafts were saved, so this also checks that
        // the latest save comes first among equal change times.
        EXPECT_EQ(other.drafts->drafts().front().id, made.id);
        EXPECT_TRUE(QDir(other.folder(made.id)).exists());
    }
}

// An id is "d" and the clock's milliseconds. The clock stands still between the two calls, so the
// second must take the next number instead of overwriting the first draft.
TEST_F(CreateDraftsTest, DraftsMadeInOneMillisecondKeepApartIds) {
    const CreateProject first = waitForTask(drafts->create());
    const CreateProject second = waitForTask(drafts->create());
    EXPECT_EQ(first.id, QStringLiteral("d1704067200000"));
    EXPECT_EQ(second.id, QStringLiteral("d1704067200001"));
    EXPECT_EQ(namesOf(drafts->drafts()).size(), 2);
    ASSERT_TRUE(waitForTask(drafts->open(first.id)));
    EXPECT_EQ(waitForTask(drafts->open(first.id))->name, QStringLiteral("Draft 1"));
}

TEST_F(CreateDraftsTest, TheIndexListsNewestChangeFirstAndTheAccountHearsOfMemberChangesOnly) {
    QStringList heard;
    // The hooks belong to the class, not to one object, and these lambdas hold a reference to
    // heard. The restore is declared after heard so that it ends first.
    ScopedRestore restore(CreateDrafts::hooks, [&](CreateDrafts::Hooks& hooks) {
        hooks.changed = [&](const QString& id) { heard << "changed " + id; };
        hooks.deleted = [&](const QString& id) { heard << "deleted " + id; };
    });
    int notices = 0;
    // No context object limits this connection; it lasts until restart() below destroys the
    // sender, while notices still exists.
    QObject::connect(drafts.get(), &Listenable::changed, [&] { ++notices; });

    saved("a", "A");
    time.advance(1s);
    CreateProject b = saved("b", "B");
    EXPECT_EQ(b.changed, Clock::nowLocal());
    EXPECT_EQ(namesOf(drafts->drafts()), QStringList({"B", "A"}));

    // A draft from the account keeps the change time it came with. B changed now, C half a second
    // ago and A one second ago, so C must land between them although it was saved last.
    CreateProject fromAccount(QStringLiteral("c"), QStringLiteral("C"), Clock::nowLocal().addSecs(-3600),
                              Clock::nowLocal().addMSecs(-500));
    waitForTask(drafts->save(fromAccount, {.fromAccount = true}));
    EXPECT_EQ(namesOf(drafts->drafts()), QStringList({"B", "C", "A"}));
    EXPECT_EQ(drafts->infoOf("c")->changed, Clock::nowLocal().addMSecs(-500));

    waitForTask(drafts->deleteDraft("c", {.fromAccount = true}));
    waitForTask(drafts->deleteDraft("a"));
    EXPECT_EQ(namesOf(drafts->drafts()), QStringList({"B"}));
    // Neither the save nor the delete of "c" is listed: changes that came from the account are not
    // reported back to it.
    EXPECT_EQ(heard, QStringList({"changed a", "changed b", "deleted a"}));
    EXPECT_GE(notices, 6);  // the first read, three saves and two deletes

    restart();
    waitForTask(drafts->load());
    EXPECT_EQ(namesOf(drafts->drafts()), QStringList({"B"}));
    EXPECT_EQ(waitForTask(drafts->open("a")), std::nullopt);
}

TEST_F(CreateDraftsTest, EntriesShowTheCoverClip) {
    // Only a path: no media is written in this test, so the expected thumbs come from joining the
    // folder and the clip's file name, not from finding a file.
    const QString media = folder("p");
    // With no cover named, or one whose clip is gone, the first clip is used. A text clip gives
    // words and a colour in place of a thumb, and a blob address or a missing folder gives no
    // thumb at all.
    const struct {
        const char* cover;
        std::vector<CreateClip> clips;
        std::optional<QString> coverClip;
        QString folder;
        std::optional<QString> thumb;
        bool isVideo;
        QString thumbText;
        quint32 thumbColour;
    } cases[] = {
        {"photo", {clip("1", ClipKind::photo, "m1.jpg")}, std::nullopt, media, media + "/m1.jpg", false, {}, 0},
        {"video", {clip("1", ClipKind::video, "m2.mp4")}, std::nullopt, media, media + "/m2.mp4", true, {}, 0},
        {"text screen", {clip("1", ClipKind::text)}, std::nullopt, media, std::nullopt, false, "Hi", 0xFF204060},
        {"no clips", {}, std::nullopt, media, std::nullopt, false, {}, 0},
        {"the cover named", {clip("1", ClipKind::photo, "m1.jpg"), clip("2", ClipKind::video, "m2.mp4")}, "2", media,
         media + "/m2.mp4", true, {}, 0},
        {"a removed cover", {clip("1", ClipKind::photo, "m1.jpg"), clip("2", ClipKind::video, "m2.mp4")}, "gone", media,
         media + "/m1.jpg", false, {}, 0},
        {"an in-memory picture", {clip("1", ClipKind::photo, "blob:https://app/1#a.jpg")}, std::nullopt, media,
         std::nullopt, false, {}, 0},
        {"no folder", {clip("1", ClipKind::photo, "m1.jpg")}, std::nullopt, {}, std::nullopt, false, {}, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.cover);
        // The same id is saved in every row, so a value left over from the row before would show:
        // the row without clips follows the text screen and must not keep its "Hi".
        CreateProject project(QStringLiteral("p"), QStringLiteral("P"));
        project.clips = row.clips;
        project.coverClip = row.coverClip;
        waitForTask(drafts->save(project, {.folder = row.folder}));
        const std::optional<CreateDraftInfo> info = drafts->infoOf("p");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->thumb, row.thumb);
        EXPECT_EQ(waitForTask(drafts->thumbOf(*info)), row.thumb);
        EXPECT_EQ(info->thumbIsVideo, row.isVideo);
        EXPECT_EQ(info->thumbText, row.thumbText);
        EXPECT_EQ(info->thumbColour, row.thumbColour);
        EXPECT_EQ(info->clips, int(row.clips.size()));
        EXPECT_DOUBLE_EQ(info->seconds, project.total());
    }
}

TEST_F(CreateDraftsTest, ReadingTheIndexDropsUnusableEntriesAndKeepsTheRest) {
    Json index = Json::object();
    // An entry needs a string id, a name and a whole-number time; 2000.0 and a time in quotes both
    // drop it. Other fields are forgiving: "Old" has no seconds or clips and stays, and "yes" for
    // thumbIsVideo is read as false. "New" stands last here but must come out first, by its time.
    index["drafts"] = Json::array({
        Json{{"id", "old"}, {"name", "Old"}, {"changed", 1000}},
        Json{{"id", "s"}, {"name", "String time"}, {"changed", "1700000000000"}},
        Json{{"id", 5}, {"name", "Number id"}, {"changed", 2000}},
        Json{{"id", "noname"}, {"changed", 2000}},
        Json{{"id", "f"}, {"name", "Float time"}, {"changed", 2000.0}},
        Json("not an entry"),
        Json{{"id", "new"}, {"name", "New"}, {"changed", 3000}, {"seconds", 4}, {"clips", 2}, {"thumbIsVideo", "yes"}},
    });
    // Written straight to the store, past the drafts object, so that entries it would not write
    // itself can be tried. The restart waits for this write before the index is read.
    store->save(CreateDrafts::indexKind, "all", index);
    restart();
    EXPECT_FALSE(drafts->loaded());
    waitForTask(drafts->load());
    EXPECT_TRUE(drafts->loaded());
    EXPECT_EQ(namesOf(drafts->drafts()), QStringList({"New", "Old"}));
    EXPECT_EQ(drafts->drafts()[0].seconds, 4);
    EXPECT_EQ(drafts->drafts()[0].clips, 2);
    EXPECT_FALSE(drafts->drafts()[0].thumbIsVideo);
}

TEST_F(CreateDraftsTest, EntriesAreWrittenInTheirOrderAndReadBack) {
    CreateDraftInfo info{.id = "d1", .name = "Trip", .changed = QDateTime::fromMSecsSinceEpoch(1704067200456),
                         .seconds = 6.5, .clips = 3, .published = QDateTime::fromMSecsSinceEpoch(1704067300000),
                         .thumb = "/s/create_drafts/d1/m1.jpg", .thumbIsVideo = true, .thumbText = "", .thumbColour = 0};
    const Json written = info.toJson();
    // Compared as text because the order of the keys is part of what is checked. An empty
    // thumbText and a zero thumbColour are still written out.
    EXPECT_EQ(written.dump(), R"({"id":"d1","name":"Trip","changed":1704067200456,"seconds":6.5,"clips":3,)"
                              R"("published":1704067300000,"thumb":"/s/create_drafts/d1/m1.jpg","thumbIsVideo":true,)"
                              R"("thumbText":"","thumbColour":0})");
    EXPECT_EQ(CreateDraftInfo::fromJson(written), info);
    info.published.reset();
    info.thumb.reset();
    // The closing quote in the search text matters: without it thumbIsVideo and thumbText would
    // match too.
    EXPECT_EQ(info.toJson().dump().find("thumb\""), std::string::npos);
    EXPECT_EQ(CreateDraftInfo::fromJson(info.toJson()), info);
}

// rename() hands back a sentence to show on failure and nothing on success. On success the stored
// project and the index entry must both carry the new name, and the change time moves to now.
TEST_F(CreateDraftsTest, RenameOfAMissingDraftGivesTheSentence) {
    EXPECT_EQ(waitForTask(drafts->rename("nothing", "New name")), QStringLiteral("That draft could not be read."));
    saved("a", "A");
    time.advance(5s);
    EXPECT_EQ(waitForTask(drafts->rename("a", "Beach")), std::nullopt);
    EXPECT_EQ(waitForTask(drafts->open("a"))->name, QStringLiteral("Beach"));
    EXPECT_EQ(drafts->infoOf("a")->name, QStringLiteral("Beach"));
    EXPECT_EQ(drafts->infoOf("a")->changed, Clock::nowLocal());
}

TEST_F(CreateDraftsTest, DuplicateCopiesTheMediaAndTellsOfAMissingFile) {
    // Asking for the folder also creates it; writeFile could not open a file in it otherwise.
    waitForTask(drafts->folderOf("a"));
    writeFile(folder("a") + "/m1.jpg", "picture");
    writeFile(folder("a") + "/m2.m4a", "voice");
    CreateProject project(QStringLiteral("a"), QStringLiteral("Trip"));
    // Two clips share one picture, and song.mp3 is never written. The single "copying" line
    // expected below is the one for the song, so neither the shared picture nor a missing file
    // stops the copy.
    project.clips = {clip("1", ClipKind::photo, "m1.jpg"), clip("2", ClipKind::photo, "m1.jpg")};
    project.music = CreateMusic{.file = QStringLiteral("song.mp3"), .name = QStringLiteral("Song")};
    project.voices = {{QStringLiteral("v"), QStringLiteral("m2.m4a")}};
    project.published = Clock::nowLocal();
    waitForTask(drafts->save(project, {.folder = folder("a")}));
    time.advance(1s);

    DebugLineCapture lines;
    const std::optional<CreateProject> copy = waitForTask(drafts->duplicate("a"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->id, QStringLiteral("d1704067201000"));
    EXPECT_EQ(copy->name, QStringLiteral("Trip (copy)"));
    EXPECT_EQ(copy->published, std::nullopt);
    // Clips hold file names relative to their draft's folder, so they stay equal in the copy while
    // the thumb path moves to the new folder.
    EXPECT_EQ(copy->clips, project.clips);
    EXPECT_EQ(contentOf(folder(copy->id) + "/m1.jpg"), "picture");
    EXPECT_EQ(contentOf(folder(copy->id) + "/m2.m4a"), "voice");
    EXPECT_EQ(lines.lines().filter("create: copying ").size(), 1);
    EXPECT_TRUE(lines.contains("create: copying song.mp3: "));
    EXPECT_EQ(drafts->drafts().front().id, copy->id);
    EXPECT_EQ(drafts->drafts().front().thumb, folder(copy->id) + "/m1.jpg");
    EXPECT_EQ(drafts->drafts().front().published, std::nullopt);
    EXPECT_EQ(waitForTask(drafts->duplicate("nothing")), std::nullopt);
}

// A folder that is already gone counts as deleted: no "deleting" line is logged, and the entry and
// the project are still removed. The second half deletes a draft whose folder has a file in it,
// then restarts to see that neither draft returns from disk.
TEST_F(CreateDraftsTest, DeleteOfADraftWhoseFolderIsGoneStillForgetsIt) {
    const CreateProject made = waitForTask(drafts->create());
    ASSERT_TRUE(QDir(folder(made.id)).removeRecursively());
    DebugLineCapture lines;
    waitForTask(drafts->deleteDraft(made.id));
    EXPECT_TRUE(drafts->drafts().empty());
    EXPECT_EQ(waitForTask(drafts->open(made.id)), std::nullopt);
    EXPECT_FALSE(lines.contains("create: deleting"));

    const CreateProject other = waitForTask(drafts->create());
    writeFile(folder(other.id) + "/m1.jpg", "picture");
    waitForTask(drafts->deleteDraft(other.id));
    EXPECT_FALSE(QDir(folder(other.id)).exists());
    restart();
    waitForTask(drafts->load());
    EXPECT_TRUE(drafts->drafts().empty());
}

TEST_F(CreateDraftsTest, BringInNamesCopiesAfterTheMicrosecondAndTheExtension) {
    const QString outside = QDir(home.path()).filePath("picked");
    QDir().mkpath(outside);
    const QString media = waitForTask(drafts->folderOf("a"));
    EXPECT_EQ(media, folder("a"));
    // The number is the clock in microseconds, 1704067200000 ms × 1000, and goes up by one per
    // file while the clock stands still. The extension is what follows the last dot, in lower
    // case; a leading dot alone does not start one. A given name, when there is one, supplies the
    // extension in place of the source path.
    const struct {
        const char* source;
        std::optional<QString> name;
        const char* kept;
    } cases[] = {
        {"Photo.JPG", std::nullopt, "m1704067200000000.jpg"},
        {".profile", std::nullopt, "m1704067200000001"},
        {"noext", std::nullopt, "m1704067200000002"},
        {"archive.Tar.GZ", std::nullopt, "m1704067200000003.gz"},
        {"picked_blob", QStringLiteral("clip.MP4"), "m1704067200000004.mp4"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.source);
        const QString path = QDir(outside).filePath(row.source);
        writeFile(path, row.source);
        const QString kept = waitForTask(drafts->bringIn(media, path, row.name));
        EXPECT_EQ(kept, QString::fromUtf8(row.kept));
        EXPECT_EQ(contentOf(QDir(media).filePath(kept)), QByteArray(row.source));
    }
    // One millisecond is 1000 microseconds, which is past the last number used (…004), so the name
    // follows the clock again and ends in 1000.
    time.advance(1ms);
    EXPECT_EQ(waitForTask(drafts->bringIn(media, outside + "/noext")), QStringLiteral("m1704067200001000"));
    // Without a folder nothing is copied, and the source path itself comes back.
    EXPECT_EQ(waitForTask(drafts->bringIn(QString(), outside + "/Photo.JPG")), outside + "/Photo.JPG");

    // Caught by hand because the message is checked too: it has to name the file that failed.
    try {
        waitForTask(drafts->bringIn(media, outside + "/missing.png"));
        ADD_FAILURE() << "a missing file was brought in";
    } catch (const CameraMediaException& error) {
        EXPECT_TRUE(error.message().contains("missing.png")) << error.message().toStdString();
    }
}

TEST_F(CreateDraftsTest, KeptBytesAreOnDiskWhenTheCallCompletes) {
    const QString media = waitForTask(drafts->folderOf("a"));
    const QString kept = waitForTask(drafts->keepBytes(media, "PNG bytes", "png"));
    EXPECT_EQ(kept, QStringLiteral("m1704067200000000.png"));
    EXPECT_EQ(contentOf(QDir(media).filePath(kept)), "PNG bytes");
    // The number moves on although the extension differs, so two kept files never share a number
    // here.
    EXPECT_EQ(waitForTask(drafts->keepBytes(media, "JPG", "jpg")), QStringLiteral("m1704067200000001.jpg"));

    // A folder that does not exist is not created for the bytes. An empty folder path fails as
    // well, unlike in bringIn, since bytes have no source path to fall back on.
    for (const QString& nowhere : {QDir(home.path()).filePath("no/such/folder"), QString()}) {
        try {
            waitForTask(drafts->keepBytes(nowhere, "x", "png"));
            ADD_FAILURE() << "bytes were kept in " << nowhere.toStdString();
        } catch (const CameraMediaException& error) {
            EXPECT_TRUE(error.message().contains(".png")) << error.message().toStdString();
        }
    }
}

TEST_F(CreateDraftsTest, TidyFolderKeepsWhatTheProjectUsesAndWhatWasMade) {
    const QString media = waitForTask(drafts->folderOf("a"));
    // Of the made files, made.mp4 and made_ followed by digits and .png are to stay. made_x.png
    // and made_1.jpg miss that pattern and go, as do .hidden and m2.jpg, which the project does
    // not use.
    for (const char* name : {"m1.jpg", "m2.jpg", "song.mp3", "made_1.png", "made_12.png", "made.mp4", "made_x.png",
                             "made_1.jpg", ".hidden"})
        writeFile(QDir(media).filePath(name), name);
    QDir(media).mkdir("sub");
    writeFile(media + "/sub/old.jpg", "old");
    const QString outsideFile = QDir(home.path()).filePath("outside.jpg");
    writeFile(outsideFile, "outside");
    // Neither the link nor the sub-folder is a plain file of the draft: filesKept leaves both out
    // and tidyFolder leaves both in place. The target's contents are checked afterwards as well.
    ASSERT_TRUE(QFile::link(outsideFile, media + "/link.jpg"));

    EXPECT_EQ(waitForTask(drafts->filesKept("a")),
              QSet<QString>({"m1.jpg", "m2.jpg", "song.mp3", "made_1.png", "made_12.png", "made.mp4", "made_x.png",
                             "made_1.jpg", ".hidden"}));

    CreateProject project(QStringLiteral("a"), QStringLiteral("A"));
    project.clips = {clip("1", ClipKind::photo, "m1.jpg")};
    project.music = CreateMusic{.file = QStringLiteral("song.mp3"), .name = QStringLiteral("Song")};
    waitForTask(drafts->tidyFolder(project, media));
    EXPECT_EQ(everythingIn(media),
              QStringList({"link.jpg", "m1.jpg", "made.mp4", "made_1.png", "made_12.png", "song.mp3", "sub", "sub/old.jpg"}));
    EXPECT_EQ(contentOf(outsideFile), "outside");

    // This project uses no files, so a tidy of the real folder would remove m1.jpg and song.mp3.
    // With an empty folder path nothing may be touched, and the same 8 entries remain.
    waitForTask(drafts->tidyFolder(CreateProject(QStringLiteral("a"), QStringLiteral("A")), QString()));
    EXPECT_EQ(everythingIn(media).size(), 8);
}

TEST_F(CreateDraftsTest, ASaveBeforeAnyoneLoadedKeepsEveryEarlierDraft) {
    saved("a", "A");
    saved("b", "B");
    restart();
    EXPECT_FALSE(drafts->loaded());
    // The restarted object has not read the index yet. The save must read it before writing, or
    // the stored index would hold C alone. All three share one change time, so the order also
    // shows that the latest save leads among equals after a restart.
    saved("c", "C");
    restart();
    waitForTask(drafts->load());
    EXPECT_EQ(namesOf(drafts->drafts()), QStringList({"C", "B", "A"}));
}

TEST_F(CreateDraftsTest, IdsThatAreNotPlainNamesReachNoFolder) {
    const CreateProject made = waitForTask(drafts->create());
    writeFile(folder(made.id) + "/m1.jpg", "picture");
    writeFile(QDir(home.path()).filePath("keep.txt"), "keep");
    // Background writes still under way would add files after the listing is taken and make the
    // comparisons below fail.
    settle();
    const QStringList before = everythingIn(home.path());

    // Joined to the drafts folder, ".." would be the whole support folder, "." and the empty id
    // the drafts folder itself, and "../.." a place above both. A backslash separates folders on
    // Windows, and a zero character ends a path in C file calls.
    for (const QString& id : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b"), QStringLiteral("../.."),
                              QStringLiteral("a\\b"), QString(), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
        SCOPED_TRACE(id.toStdString());
        DebugLineCapture lines;
        EXPECT_EQ(waitForTask(drafts->folderOf(id)), QString());
        EXPECT_TRUE(waitForTask(drafts->filesKept(id)).isEmpty());
        waitForTask(drafts->deleteDraft(id));
        // A refused id is not in the index, so it is passed in; a write started for it would
        // otherwise be missed by the listing.
        settle({id});
        EXPECT_TRUE(lines.contains("create: refused"));
        EXPECT_EQ(everythingIn(home.path()), before);
    }
    EXPECT_EQ(namesOf(drafts->drafts()), QStringList({made.name}));
}
