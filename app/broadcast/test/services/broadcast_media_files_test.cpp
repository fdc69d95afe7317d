// The posts' media files on the virtual clock: one download for callers at once, kept files
// reused while size and address match, broken downloads that leave nothing, the token only
// for the service's own origin, no addresses but web ones, and the folder emptied at sign-out.
#include "posts_fixture.h"
#include "upload_files.h"

#include "toolkit_core/src/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;
using testing_support::watch;

// Gives each test an emptied media folder, a new posts object and a clip on disk that can be
// posted or served directly.
class MediaFilesTest : public testing_support::PostsTest {
protected:
    void SetUp() override {
        PostsTest::SetUp();
        // Has to run before any fetch: a leftover file would be counted by kept() and could be
        // reused where a test expects a download.
        QDir(folder()).removeRecursively();  // the folder outlives each test of this program
        posts = makePosts();
        clip = files.video("clip.mp4");
        ASSERT_FALSE(clip.isEmpty());
    }
    // Robin's post of the clip, as the service lists it.
    Broadcast postedClip() {
        NewBroadcast draft;
        draft.files = {clip};
        EXPECT_FALSE(finish(posts->post(draft))->error);
        // Reads the post back after posting, so its id and item address are the service's own;
        // this relies on the new post being first in mine().
        return posts->mine().first();
    }
    int getsOf(const BroadcastMedia& item) const {
        // Only the path of the address is looked up; its host and query are dropped.
        return int(service.requestsTo("GET", QUrl(item.url).path()).size());
    }
    static QString folder() { return BroadcastMediaFiles::folder(); }
    // The pattern also matches names ending in ".part", so an empty list rules out half-written
    // files as well as finished ones.
    QStringList kept() const { return QDir(folder()).entryList({"broadcast_*"}, QDir::Files); }
    // The clip served as an open test file, at `address` (the service's own or another origin).
    Broadcast clipAt(const QString& address) {
        // Registers the clip in the service's store without posting it. The fixed id 900 leads to
        // the file name broadcast_900_0.mp4, and the declared size is the clip's real one, so a
        // full download passes a size check.
        service.store("media files")["clip"] = Json{{"path", clip.toStdString()}, {"mime", "video/mp4"}};
        Broadcast post;
        post.id = 900;
        post.items = {BroadcastMedia{"video", "video/mp4", UploadFiles::bytesOf(clip).size(), address}};
        return post;
    }

    VirtualTime clock;
    UploadFiles files{dir.path()};
    QString clip;
};

TEST_F(MediaFilesTest, CallersShareOneDownloadAndAKeptFileIsReusedWhileItsSizeMatches) {
    const Broadcast post = postedClip();
    ASSERT_EQ(post.items.size(), 1);
    auto first = watch(posts->media().videoFile(post, 0));
    // Asked before the first call is awaited, so both want the same item at once; the single GET
    // counted below shows that they shared it.
    auto second = watch(posts->media().videoFile(post, 0));
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }));
    // value is an optional inside an optional: the outer one tells that a result arrived, the
    // inner one whether it holds a file. Hence the double dereference.
    ASSERT_TRUE(first->value && first->value->has_value());
    const QString path = **first->value;
    EXPECT_EQ(**second->value, path);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("broadcast_%1_0.mp4").arg(post.id));
    EXPECT_EQ(UploadFiles::bytesOf(path), UploadFiles::bytesOf(clip));
    EXPECT_EQ(getsOf(post.items[0]), 1);

    EXPECT_EQ(**finish(posts->media().videoFile(post, 0))->value, path);
    EXPECT_EQ(getsOf(post.items[0]), 1);

    // Four extra bytes make the kept file longer than the item's declared size, so the next call
    // downloads again: the GET count goes from 1 to 2 and the content is the clip's once more.
    QFile grown(path);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write("more");
    grown.close();
    EXPECT_EQ(**finish(posts->media().videoFile(post, 0))->value, path);
    EXPECT_EQ(getsOf(post.items[0]), 2);
    EXPECT_EQ(UploadFiles::bytesOf(path), UploadFiles::bytesOf(clip));

    EXPECT_EQ(**finish(posts->media().mediaBytes(post, 0))->value, UploadFiles::bytesOf(clip));
    // The post has one item, so index 3 is out of range; that gives an empty result, not an error.
    EXPECT_FALSE(finish(posts->media().videoFile(post, 3))->value->has_value());
}

TEST_F(MediaFilesTest, AnItemWhoseAddressChangedIsFetchedAgain) {
    const Broadcast before = postedClip();
    finish(posts->media().videoFile(before, 0));
    BroadcastEdit edit;
    edit.files = {clip};  // the same bytes, so the same size, at a new address
    ASSERT_FALSE(finish(posts->update(before, edit))->error);
    const Broadcast after = posts->mine().first();
    // Both conditions must hold for the test to mean anything: with equal sizes, only the changed
    // address can cause the second fetch.
    ASSERT_NE(after.items[0].url, before.items[0].url);
    ASSERT_EQ(after.items[0].bytes, before.items[0].bytes);
    EXPECT_TRUE(finish(posts->media().videoFile(after, 0))->value->has_value());
    EXPECT_EQ(getsOf(after.items[0]), 1);
}

TEST_F(MediaFilesTest, ABrokenOrRefusedDownloadLeavesNothingBehind) {
    const Broadcast stalled = clipAt(service.baseUrl() + "/test-media/clip?slow=1");
    auto fetching = watch(posts->media().videoFile(stalled, 0));
    // Waits until the partial file exists, so the timeout hits a download that already has
    // something on disk to remove.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(QDir(folder()).filePath("broadcast_900_0.mp4.part")); }));
    clock.advance(BroadcastMediaFiles::kTimeout);
    ASSERT_TRUE(waitUntil([&] { return fetching->done; }));
    // A timeout ends in an error, while the refused address below finishes without one and simply
    // has no file.
    EXPECT_TRUE(fetching->error);
    EXPECT_TRUE(kept().isEmpty());

    // Keeps id 900 and index 0, so the target file name is the same and only the address differs.
    Broadcast missing = stalled;
    missing.items[0].url = service.baseUrl() + "/api/statuses/999/media/0";
    auto refused = finish(posts->media().videoFile(missing, 0));
    EXPECT_FALSE(refused->error);
    EXPECT_FALSE(refused->value->has_value());
    EXPECT_FALSE(finish(posts->media().mediaBytes(missing, 0))->value->has_value());
    EXPECT_TRUE(kept().isEmpty());
}

TEST_F(MediaFilesTest, TheTokenGoesOnlyToTheServicesOwnOriginAndOnlyWebAddressesAreFetched) {
    const auto authorizationOf = [&](const QString& path) {
        const QList<LoggedRequest> calls = service.requestsTo("GET", path);
        // "no call" keeps a request that never arrived apart from one that arrived without the
        // header, which gives an empty value.
        if (calls.isEmpty()) return QByteArray("no call");
        for (const auto& [name, value] : calls.last().headers)
            if (name.toLower() == "authorization") return value;
        return QByteArray();
    };
    const Broadcast own = clipAt(service.baseUrl() + "/test-media/clip");
    EXPECT_TRUE(finish(posts->media().pictureFile(own, 0))->value->has_value());
    EXPECT_TRUE(authorizationOf("/test-media/clip").startsWith("Bearer "));

    // The next address has the same path on the same server, so the earlier request with its token
    // must leave the log first.
    service.clearRequests();
    Broadcast elsewhere = own;
    elsewhere.id = 901;
    // localhost reaches the same test service under another host name, which counts as a different
    // origin and must get no token.
    elsewhere.items[0].url = QStringLiteral("http://localhost:%1/test-media/clip").arg(service.port());
    EXPECT_TRUE(finish(posts->media().videoFile(elsewhere, 0))->value->has_value());
    EXPECT_EQ(authorizationOf("/test-media/clip"), QByteArray());

    // The file address names the real clip, so following it would find data; the empty results
    // show that it is turned down by its scheme.
    for (const QString& address : {QStringLiteral("file://") + clip, QStringLiteral("ftp://127.0.0.1/clip")}) {
        Broadcast local = own;
        local.id = 902;
        local.items[0].url = address;
        EXPECT_FALSE(finish(posts->media().videoFile(local, 0))->value->has_value());
        EXPECT_FALSE(finish(posts->media().mediaBytes(local, 0))->value->has_value());
    }
    // The two files belong to ids 900 and 901; the attempts under 902 added none.
    EXPECT_EQ(kept().size(), 2);
}

TEST_F(MediaFilesTest, SigningOutEmptiesTheFolder) {
    const Broadcast post = postedClip();
    ASSERT_TRUE(finish(posts->media().videoFile(post, 0))->value->has_value());
    // Proves there is a file to remove, without which the empty folder at the end would show
    // nothing.
    ASSERT_EQ(kept().size(), 1);
    finish(account->logOut(true, false));
    EXPECT_EQ(posts->accountId(), 0);
    EXPECT_TRUE(kept().isEmpty());
}

}  // namespace
}  // namespace velto
