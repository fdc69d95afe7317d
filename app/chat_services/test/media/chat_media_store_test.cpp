// The chat media store over a real media folder in a temporary place, with the chat engine's
// downloads played by a fake source that counts them and can hold them back.
#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/test/media/fake_media_source.h"
#include "e2e/src/velto_e2e.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
#include "platform/test/private_temporary.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "tests/support/wait_on_events.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// The id and server id both come from the one number, so two calls with the same number stand for
// the same line. The name matters beyond its ending: one such as selfie-send-1.png makes the store
// treat the picture as hidden.
ChatLine pictureLine(qint64 serverId, const QString& name = QStringLiteral("cat.png")) {
    ChatLine line;
    line.id = QStringLiteral("l") + QString::number(serverId);
    line.serverId = serverId;
    line.at = Timestamp::fromMillis(1704067200000);
    ChatAttachment attachment;
    attachment.kind = QStringLiteral("image");
    attachment.name = name;
    attachment.mime = QStringLiteral("image/png");
    attachment.bytes = 12;
    line.attachment = attachment;
    return line;
}

// What the source reports for a sent file: the bytes come along, so the store can keep them
// without a download. The tests pair the key "here" with a negative id for a medium that is kept
// only on this device.
SentFile sentPicture(const QString& key, qint64 id, const QByteArray& bytes) {
    return SentFile{key, id, bytes, QStringLiteral("photo.png"), QStringLiteral("image/png"), QStringLiteral("image"), false, false};
}

// Members are built in the order declared: dir has to come before prefs, whose path the
// constructor makes from it. The stores are given source and prefs from here, and each test's
// store is a local that goes before them.
class ChatMediaStoreTest : public ::testing::Test {
protected:
    ChatMediaStoreTest() : prefs(dir.filePath(QStringLiteral("preferences.json"))) {}

    // Each call is like another run of the app over the same folders, so what one store left on
    // disk is what the next one finds. The load is awaited, so a test can ask has() at once.
    std::unique_ptr<ChatMediaStore> makeStore() {
        auto store = std::make_unique<ChatMediaStore>(
            source, std::make_unique<ChatMediaFolder>(dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("tmp"))),
            prefs);
        store->install();
        waitForTask(store->load());
        return store;
    }
    QString mediaPath(const QString& name) const { return dir.filePath(QStringLiteral("support/chat_media/") + name); }
    Json index() const {
        QFile file(mediaPath(QStringLiteral("index.json")));
        return file.open(QIODevice::ReadOnly) ? json::parse(file.readAll()).value_or(Json()) : Json();
    }
    // Media are written on a worker thread: waits for the item, then lets the debounced index
    // write happen.
    void waitForKept(ChatMediaStore& store, qint64 serverId) {
        // The worker thread is not driven by the virtual clock, so this waits on events for up to
        // 30 seconds; only then is the clock moved on for the index. A failed assertion leaves
        // just this helper, and the test goes on.
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return store.has(serverId); }, std::chrono::seconds(30)));
        time.advance(600ms);
    }

    QTemporaryDir dir;
    VirtualTime time;
    Preferences prefs;
    FakeMediaSource source;
};

TEST_F(ChatMediaStoreTest, TwoReadsAtOnceMakeOneDownloadAndTheKeptFileServesLaterReads) {
    auto store = makeStore();
    // Holds the download open so that the second read arrives while the first is still waiting;
    // without it the first could finish and the second would just find the kept file.
    source.hold = std::make_shared<Completion<>>();
    auto first = store->bytes(pictureLine(41));
    auto second = store->bytes(pictureLine(41));
    time.advance(10ms);
    source.hold->complete();
    EXPECT_EQ(waitForTask(std::move(first)), "bytes of 41");
    EXPECT_EQ(waitForTask(std::move(second)), "bytes of 41");
    EXPECT_EQ(source.downloads, 1);

    source.hold.reset();
    EXPECT_EQ(waitForTask(store->bytes(pictureLine(41))), "bytes of 41");
    EXPECT_EQ(source.downloads, 1);
    EXPECT_TRUE(QFile::exists(mediaPath(QStringLiteral("a41.png"))));
    EXPECT_EQ(waitForTask(store->file(pictureLine(41))), mediaPath(QStringLiteral("a41.png")));
}

TEST_F(ChatMediaStoreTest, KeepingOffFetchesEachTimeButOnDeviceSendsAreStillKept) {
    auto store = makeStore();
    waitForTask(store->setKeep(false));
    EXPECT_EQ(prefs.getBool(QStringLiteral("velto_chat.keep_media")), false);
    waitForTask(store->bytes(pictureLine(41)));
    waitForTask(store->bytes(pictureLine(41)));
    EXPECT_EQ(source.downloads, 2);
    EXPECT_FALSE(QFile::exists(mediaPath(QStringLiteral("a41.png"))));

    // A medium kept only here has no copy to download again, so it is stored even with keeping
    // off. The fake source would have answered "bytes of -3", so "own bytes" shows that nothing
    // was fetched.
    source.sentListener(sentPicture(QStringLiteral("here"), -3, "own bytes"));
    EXPECT_EQ(waitForTask(store->bytes(pictureLine(-3))), "own bytes");
    EXPECT_TRUE(QFile::exists(mediaPath(QStringLiteral("a-3.png"))));
    EXPECT_EQ(store->count(), 0);  // media kept only here are not counted
}

TEST_F(ChatMediaStoreTest, AKeptFileOverwrittenWithASealedFileIsDroppedAndFetchedAgain) {
    auto store = makeStore();
    waitForTask(store->bytes(pictureLine(41)));
    QFile kept(mediaPath(QStringLiteral("a41.png")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file still exists under its kept name, so its presence proves nothing: the store has to
    // look at the first bytes to see that it no longer holds the picture.
    kept.write(VeltoE2e::fileMagic + "sealed");
    kept.close();

    EXPECT_EQ(waitForTask(store->file(pictureLine(41))), mediaPath(QStringLiteral("a41.png")));
    EXPECT_EQ(source.downloads, 2);
    QFile again(mediaPath(QStringLiteral("a41.png")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "bytes of 41");
}

TEST_F(ChatMediaStoreTest, TheIndexHoldsASentPictureAndReadsBackSkippingItemsWithoutAFile) {
    {
        auto store = makeStore();
        source.sentListener(sentPicture(QStringLiteral("u5"), 41, "sent bytes"));
        // The index must be on disk before the store goes, since the checks below read the file
        // and not the store.
        waitForKept(*store, 41);
    }
    const Json items = index()["items"];
    ASSERT_EQ(items.size(), 1u) << json::dump(index()).constData();
    const Json& item = items[0];
    EXPECT_EQ(json::integerOr(index(), "version"), 1);
    EXPECT_EQ(json::integerOr(item, "serverId"), 41);
    // The peer 5 matches the key u5, and the 10 bytes are the length of "sent bytes". Fields that
    // do not apply, here group and voice, are left out instead of being written as empty or false.
    EXPECT_EQ(json::text(item, "chatKey"), "u5");
    EXPECT_EQ(json::integerOr(item, "peer"), 5);
    EXPECT_FALSE(item.contains("group"));
    EXPECT_FALSE(item.contains("voice"));
    EXPECT_EQ(json::text(item, "file"), "a41.png");
    EXPECT_EQ(json::integerOr(item, "bytes"), 10);
    EXPECT_TRUE(json::flag(item, "fromMe"));
    EXPECT_TRUE(json::text(item, "at").endsWith('Z'));

    Json edited = index();
    edited["items"].push_back(Json{{"serverId", 42}, {"kind", "image"}});  // no file: skipped
    QFile file(mediaPath(QStringLiteral("index.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json::dump(edited));
    file.close();
    auto store = makeStore();
    EXPECT_TRUE(store->has(41));
    EXPECT_FALSE(store->has(42));
    EXPECT_EQ(store->keptIn(QStringLiteral("u5")).size(), 1u);
    EXPECT_EQ(store->keptCountIn(QStringLiteral("u5")), 1);
    EXPECT_EQ(store->keptCountIn(QStringLiteral("u6")), 0);
}

TEST_F(ChatMediaStoreTest, AnIndexThatIsNotJsonLeavesTheStoreEmptyWithADebugLine) {
    QDir().mkpath(mediaPath(QString()));
    QFile file(mediaPath(QStringLiteral("index.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    DebugLineCapture lines;
    auto store = makeStore();
    EXPECT_EQ(store->count(), 0);
    EXPECT_TRUE(lines.contains(QStringLiteral("chat media index: "))) << lines.lines().join('\n').toStdString();
}

TEST_F(ChatMediaStoreTest, ClearingKeepsOnDeviceMediaUnlessEverythingGoes) {
    auto store = makeStore();
    waitForTask(store->bytes(pictureLine(41)));
    source.sentListener(sentPicture(QStringLiteral("here"), -3, "own bytes"));
    waitForKept(*store, -3);

    // Without an argument, clear() takes what can be downloaded again and leaves -3, whose only
    // copy is here.
    waitForTask(store->clear());
    EXPECT_FALSE(store->has(41));
    EXPECT_TRUE(store->has(-3));
    EXPECT_TRUE(QFile::exists(mediaPath(QStringLiteral("a-3.png"))));

    // Sign-out takes the rest and the media folder with it; the short advance lets the work it
    // starts run before the checks.
    source.goneListener(QString(), std::nullopt);  // the engine was cleared at sign-out
    time.advance(10ms);
    EXPECT_FALSE(store->has(-3));
    EXPECT_FALSE(QDir(mediaPath(QString())).exists());
}

TEST_F(ChatMediaStoreTest, DecryptedRecordingsLeftByACutShortRunGoWhenTheStoreLoadsAndAtSignOut) {
    const auto plant = [&](const QString& name) {
        QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
        QFile file(dir.filePath(QStringLiteral("tmp/") + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("decrypted sound");
    };
    plant(QStringLiteral("split_1704067200000000.m4a"));
    // Same folder, but not a split_ name: the sweep goes by the name and must leave a member's own
    // files alone.
    plant(QStringLiteral("member notes.txt"));
    auto store = makeStore();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Files), QStringList{QStringLiteral("member notes.txt")});

    plant(QStringLiteral("split_1704067200000001.mp4"));
    waitForTask(store->clear(true));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("tmp"))).entryList({QStringLiteral("split_*")}, QDir::Files).isEmpty());
    plant(QStringLiteral("split_1704067200000002.mp4"));
    waitForTask(store->clear());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("tmp"))).entryList({QStringLiteral("split_*")}, QDir::Files).isEmpty());
}

TEST_F(ChatMediaStoreTest, LinesGoneTakeTheirMediaWithThem) {
    auto store = makeStore();
    source.sentListener(sentPicture(QStringLiteral("u5"), 41, "a"));
    source.sentListener(sentPicture(QStringLiteral("u5"), 43, "b"));
    source.sentListener(sentPicture(QStringLiteral("g9"), 44, "c"));
    // All three must be kept before any line goes, or a write still running on the worker could
    // decide how the checks turn out.
    for (qint64 id : {41, 43, 44}) waitForKept(*store, id);
    // With ids, only those lines of the conversation lose their media; with nullopt below, all of
    // the conversation's do. 44 belongs to g9, so it outlives both calls.
    source.goneListener(QStringLiteral("u5"), std::set<qint64>{43});
    time.advance(10ms);
    EXPECT_TRUE(store->has(41));
    EXPECT_FALSE(store->has(43));
    EXPECT_FALSE(QFile::exists(mediaPath(QStringLiteral("a43.png"))));
    source.goneListener(QStringLiteral("u5"), std::nullopt);  // the conversation was forgotten
    time.advance(10ms);
    EXPECT_FALSE(store->has(41));
    EXPECT_TRUE(store->has(44));
}

TEST_F(ChatMediaStoreTest, HiddenPicturesStayInMemoryAndTheirScratchCopyIsSecure) {
    auto store = makeStore();
    // line.hidden is not set here: the name alone makes the picture hidden. Its second read is
    // served from memory, as the single download and the absent media file show together.
    ChatLine line = pictureLine(41, QStringLiteral("selfie-send-1.png"));
    EXPECT_EQ(waitForTask(store->bytes(line)), "bytes of 41");
    EXPECT_EQ(waitForTask(store->bytes(line)), "bytes of 41");
    EXPECT_EQ(source.downloads, 1);
    EXPECT_FALSE(QFile::exists(mediaPath(QStringLiteral("a41.png"))));
    const QString scratch = waitForTask(store->file(line));
    EXPECT_EQ(scratch, store->folder().secureFolder() + QStringLiteral("/velto_chat_a41_selfie-send-1.png"));
}

TEST_F(ChatMediaStoreTest, AViewOncePictureKeptOnlyHereNeverReachesTheMediaFolder) {
    auto store = makeStore();
    SentFile viewOnce = sentPicture(QStringLiteral("here"), -4, "view once");
    viewOnce.hidden = true;
    source.sentListener(viewOnce);
    SentFile selfie = sentPicture(QStringLiteral("here"), -5, "selfie");
    selfie.name = QStringLiteral("selfie-send-2.png");
    source.sentListener(selfie);
    // Leaves time for a delayed write, had one been started, so that finding no file for either id
    // below means something. The first picture is hidden by its flag, the second by its name
    // alone.
    time.advance(600ms);
    ChatLine line = pictureLine(-4);
    line.hidden = true;
    EXPECT_EQ(waitForTask(store->bytes(line)), "view once");  // from memory
    EXPECT_TRUE(waitForTask(store->file(line)).startsWith(store->folder().secureFolder() + "/"));
    const QStringList inFolder = QDir(mediaPath(QString())).entryList(QDir::Files);
    EXPECT_TRUE(inFolder.filter(QStringLiteral("-4")).isEmpty()) << inFolder.join(", ").toStdString();
    EXPECT_TRUE(inFolder.filter(QStringLiteral("-5")).isEmpty()) << inFolder.join(", ").toStdString();
}

TEST_F(ChatMediaStoreTest, AMediumKeptOnlyHereSurvivesACrashBeforeTheIndexRename) {
    {
        auto store = makeStore();
        source.sentListener(sentPicture(QStringLiteral("here"), -3, "own bytes"));
        waitForKept(*store, -3);
    }
    // What a run stopped between removing the old index and renaming the new one left.
    ASSERT_TRUE(QFile::rename(mediaPath(QStringLiteral("index.json")), mediaPath(QStringLiteral("index.json.tmp"))));
    // With only index.json.tmp there, the load has to read that file, or -3 would be unknown and
    // lost, as nothing can download it again. This store starts with nothing in memory, so "own
    // bytes" has to come from the kept file.
    auto store = makeStore();
    EXPECT_TRUE(store->has(-3));
    EXPECT_EQ(waitForTask(store->bytes(pictureLine(-3))), "own bytes");
}

TEST_F(ChatMediaStoreTest, APosterTheServiceLacksIsAskedForOncePerRun) {
    auto store = makeStore();
    EXPECT_EQ(waitForTask(store->poster(41, QStringLiteral("key"), true)), std::nullopt);
    // The absence found by the first ask is remembered, so the second answers without the source.
    EXPECT_EQ(waitForTask(store->poster(41, QStringLiteral("key"), true)), std::nullopt);
    EXPECT_EQ(source.posterAsks, 1);
    EXPECT_EQ(waitForTask(store->poster(45, QStringLiteral("key"), false)), std::nullopt);
    EXPECT_EQ(source.posterAsks, 1);  // a hidden line's still is never asked for
}

TEST(ChatMediaNames, KeptFileNamesFollowTheNameThenTheMediaType) {
    struct Case {
        QString name, mime, kind;
        bool voice;
        QString file;
    };
    // The ending comes from the name when it has a usable one, lowered but otherwise unchanged:
    // JPEG gives jpeg, not jpg. Only the last part counts, so archive.tar.gz gives gz. A name that
    // merely starts with a dot has no ending and toolongext is too long, so both fall back to the
    // media type. With no type either, the kind decides: jpg for an image, mp4 for a video, m4a
    // for a voice recording. Voice files start with v, the others with a.
    const std::vector<Case> cases{
        {"Cat.JPEG", "image/jpeg", "image", false, "a7.jpeg"},
        {"archive.tar.gz", "", "file", false, "a7.gz"},
        {".hidden", "image/png", "image", false, "a7.png"},
        {"clip.toolongext", "video/webm", "video", false, "a7.webm"},
        {"noext", "", "image", false, "a7.jpg"},
        {"noext", "", "video", false, "a7.mp4"},
        {"voice_7", "audio/mpeg", "audio", true, "v7.mp3"},
        {"voice_7", "audio/x-m4a", "audio", true, "v7.m4a"},
        {"voice_7", "audio/opus", "audio", true, "v7.ogg"},
        {"voice_7", "audio/flac", "audio", true, "v7.flac"},
        {"voice_7", "", "audio", true, "v7.m4a"},
    };
    for (const Case& c : cases) {
        ChatMedia media;
        media.serverId = 7;
        media.name = c.name;
        media.mime = c.mime;
        media.kind = c.kind;
        media.voice = c.voice;
        EXPECT_EQ(media.keptFileName(), c.file) << c.name.toStdString() << " " << c.mime.toStdString();
    }
    ChatMedia unsafe;
    // Nine characters that some file systems refuse, and the space, each become one underscore, so
    // the name keeps its length.
    unsafe.name = QStringLiteral("a/b\\c:d*e?f\"g<h>i|j k.png");
    EXPECT_EQ(unsafe.safeName(), "a_b_c_d_e_f_g_h_i_j_k.png");
}

TEST(ChatMediaFolderTest, AnIndexWriteCutAtAnyStepLeavesAWholeIndex) {
    struct Case {
        const char* step;
        std::optional<QByteArray> index, temporary;
        QString read;
    };
    // readIndex() takes index.json when it is there, so a half-written or even a whole temporary
    // file is ignored; with the old index gone, the temporary one is read. That works because the
    // old index is removed only after the new one is fully written.
    const std::vector<Case> cases{
        {"writing the new one", QByteArray("{\"version\":1}"), QByteArray("{\"ver"), "{\"version\":1}"},
        {"written, not renamed", QByteArray("{\"version\":1}"), QByteArray("{\"version\":2}"), "{\"version\":1}"},
        {"old one removed, not renamed", std::nullopt, QByteArray("{\"version\":2}"), "{\"version\":2}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        QTemporaryDir dir;
        ChatMediaFolder folder(dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("tmp")));
        // Makes the media folder; the file itself is removed at once, so that each case starts
        // with only what it plants.
        folder.writeIndex(QStringLiteral("{}"));
        QFile::remove(folder.folder() + QStringLiteral("/index.json"));
        const auto put = [&](const QString& name, const std::optional<QByteArray>& bytes) {
            if (!bytes) return;
            QFile file(folder.folder() + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*bytes);
        };
        put(QStringLiteral("index.json"), c.index);
        put(QStringLiteral("index.json.tmp"), c.temporary);
        EXPECT_EQ(folder.readIndex(), c.read);
        folder.writeIndex(QStringLiteral("{\"version\":3}"));
        EXPECT_EQ(folder.readIndex(), QStringLiteral("{\"version\":3}"));
        EXPECT_FALSE(QFileInfo::exists(folder.folder() + QStringLiteral("/index.json.tmp")));
    }
}

TEST(ChatMediaFolderTest, ScratchCopiesAreWrittenOnceInAPrivateFolderAndGoAtClear) {
    QTemporaryDir dir;
    ChatMediaFolder folder(dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("tmp")));
    const QString path = waitForTask(folder.scratch(QStringLiteral("a1_x.png"), "12345", false));
    const QDateTime written = QFileInfo(path).lastModified();
    // With write permission gone and the time noted, a second write would either fail or show.
    // Both texts are 5 bytes long and the length decides, so the first copy stays although the new
    // bytes differ.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    EXPECT_EQ(waitForTask(folder.scratch(QStringLiteral("a1_x.png"), "54321", false)), path);  // same length: kept
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_EQ(path, dir.filePath(QStringLiteral("tmp/velto_chat_a1_x.png")));
    const QString secure = waitForTask(folder.scratch(QStringLiteral("a2_y.png"), "hidden", true));
    EXPECT_EQ(testing_support::modeOf(dir.filePath(QStringLiteral("tmp"))), testing_support::ownerOnlyMode);
    EXPECT_EQ(testing_support::modeOf(folder.secureFolder()), testing_support::ownerOnlyMode);

    // A link planted at a copy's name is replaced, not written through.
    const QString member = dir.filePath(QStringLiteral("member.txt"));
    QFile memberFile(member);
    ASSERT_TRUE(memberFile.open(QIODevice::WriteOnly));
    memberFile.write("mine");
    memberFile.close();
    const QString planted = dir.filePath(QStringLiteral("tmp/velto_chat_a3_z.png"));
    // The link leads to "mine", 4 bytes, and the copy to write is "abcd", also 4 bytes: a length
    // check that followed the link would take it for a finished copy. The link has to be noticed
    // first, and member.txt must stay as it was.
    ASSERT_TRUE(QFile::link(member, planted));
    EXPECT_EQ(waitForTask(folder.scratch(QStringLiteral("a3_z.png"), "abcd", false)), planted);
    EXPECT_FALSE(QFileInfo(planted).isSymLink());
    ASSERT_TRUE(memberFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(memberFile.readAll(), "mine");

    folder.clear();
    EXPECT_FALSE(QDir(folder.folder()).exists());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(secure));
    EXPECT_FALSE(QFileInfo::exists(planted));
    // The folder went with clear(), so this write has to make it again.
    folder.writeIndex(QStringLiteral("{}"));
    EXPECT_EQ(folder.readIndex(), QStringLiteral("{}"));
}

TEST(ChatMediaFolderTest, TheStoresScratchLandsInThePrivateFolderNotTheSharedOne) {
    testing_support::PrivateTemporary places;
    ASSERT_TRUE(places.valid());
    ChatMediaFolder folder(AppFolders::support(), AppFolders::temporary());
    waitForTask(folder.scratch(QStringLiteral("a1_x.png"), "12345", false));
    waitForTask(folder.scratch(QStringLiteral("a2_y.png"), "hidden", true));
    EXPECT_EQ(places.systemEntries(), QStringList());
    // The secure copy lies one folder deeper in the same private place, so both kinds show up here
    // and both must go at clear().
    EXPECT_EQ(places.privateFiles(), QStringList({"velto_chat_a1_x.png", "velto_chat_secure/velto_chat_a2_y.png"}));
    folder.clear();
    EXPECT_EQ(places.privateFiles(), QStringList());
}

}  // namespace
}  // namespace velto
