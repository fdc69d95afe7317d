// The posts service's calls against the test service: the forms of post and update as the
// service receives them, pictures shrunk and videos streamed, a post too big for the service,
// passing on again and deleting, and the marks: saving, the pass-on choice, reactions,
// decisions on replies and views.
#include "posts_fixture.h"
#include "upload_files.h"
#include "wait_on_events.h"

#include "platform/src/app_folders.h"
#include "routes/message_form.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QRegularExpression>
#include <qcoro/qcorotimer.h>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;
using testing_support::watch;
using PostsTest = testing_support::PostsTest;

// The form of the last call to `path`: each field as "name=value", each file as
// "media[]:<file name>:<type>".
QStringList received(const TestService& service, const QString& path) {
    // Only the last matching call is read, so a test that sends several forms has to look after
    // each one. "no call" and "no form" are returned as ordinary lists, so the comparison in the
    // test fails and shows the cause.
    const QList<LoggedRequest> calls = service.requestsTo("POST", path);
    if (calls.isEmpty()) return {"no call"};
    QByteArray type;
    // Header names are compared in lower case, as HTTP does not tell their cases apart. The value
    // is needed whole, because it carries the boundary that separates the parts of the body.
    for (const auto& [name, value] : calls.last().headers)
        if (name.toLower() == "content-type") type = value;
    const std::optional<FormParts> parts = parseFormParts(type, calls.last().body);
    if (!parts) return {"no form"};
    QStringList shown;
    // A part without a file name is shown as a field with its value. One with a file name shows
    // its type and leaves out its bytes, so the order of the whole form fits in one readable list.
    for (const auto& [name, part] : *parts)
        shown.append(part.fileName.isEmpty() ? name + "=" + QString::fromUtf8(part.value)
                                             : name + ":" + part.fileName + ":" + part.contentType);
    return shown;
}

class PostCallsTest : public PostsTest {
protected:
    void SetUp() override {
        PostsTest::SetUp();
        // The service under test is made after the base has set up what it needs, so every test in
        // this class starts with posts ready.
        posts = makePosts();
    }
    // Writes its files into the base fixture's folder, which exists by then because base classes
    // are constructed first.
    UploadFiles files{dir.path()};
};

// Compares complete lists, so a field that is missing, added or out of order fails. The drafts
// cover the edges: 0 hours is sent as 1 and 500 as 168, texts are trimmed, and blank or empty ones
// are left out of the form.
TEST_F(PostCallsTest, PostSendsItsFieldsAndFilesInOrder) {
    const QString dot = files.smallPng("dot.png");
    QStringList twelve;
    for (int i = 0; i < 12; ++i) twelve.append(files.smallPng(QStringLiteral("f%1.png").arg(i)));
    const ContactPalette palette = ContactPalette::ocean();

    struct Case {
        const char* name;
        NewBroadcast draft;
        QStringList fields;
    };
    NewBroadcast placed;
    placed.hours = 0;
    placed.place = BroadcastPlace{51.5, -0.12, QStringLiteral(" Park "), 1};
    placed.text = " Hello ";
    placed.title = " Walk ";
    placed.files = {dot};
    NewBroadcast people;
    people.hours = 500;
    people.audience = BroadcastAudience::selected;
    people.people = {3, 4};
    // A name of spaces only is dropped, while the coordinates and the distance are still sent.
    people.place = BroadcastPlace{1, 2, QStringLiteral("  "), 10};
    NewBroadcast forGood;
    // A permanent post sends no durationHours field, as its expected list of just two fields
    // shows.
    forGood.permanent = true;
    forGood.audience = BroadcastAudience::except;  // nobody picked: no ids
    forGood.title = "  ";
    NewBroadcast withPalette;
    withPalette.text = "Colours";
    withPalette.palette = palette;
    withPalette.files = twelve;
    QStringList paletteFields = {"permanent=false", "audience=zavevid", "text=" + palette.carriedIn("Colours"),
                                 "durationHours=24", "media[]:the palette"};
    // Twelve files are picked but nine are expected. The palette's own picture takes the first of
    // ten places, so f0 to f8 go along and f9, f10 and f11 stay behind.
    for (int i = 0; i < 9; ++i) paletteFields.append(QStringLiteral("media[]:f%1.png:image/png").arg(i));

    const std::vector<Case> cases = {
        {"place, hours 0",
         placed,
         {"permanent=false", "audience=zavevid", "latitude=51.500000", "longitude=-0.120000", "locationKm=1",
          "place=Park", "text=Hello", "title=Walk", "durationHours=1", "media[]:dot.png:image/png"}},
        {"people, hours 500, a blank place name",
         people,
         {"permanent=false", "audience=selected", "latitude=1.000000", "longitude=2.000000", "locationKm=10",
          "durationHours=168", "audienceUserIds=3,4"}},
        {"permanent, nothing written", forGood, {"permanent=true", "audience=except"}},
        {"a palette and twelve files", withPalette, paletteFields},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto posting = finish(posts->post(c.draft));
        ASSERT_FALSE(posting->error);
        QStringList got = received(service, "/api/statuses");
        // The palette's picture has digits in its name that the test cannot foresee, and it may be
        // a PNG or a JPEG. Both are folded into one fixed text, so the list can still be compared
        // whole. Other files do not match the pattern.
        got.replaceInStrings(QRegularExpression("^media\\[\\]:palette_\\d+\\.(png|jpg):image/(png|jpeg)$"),
                             "media[]:the palette");
        EXPECT_EQ(got, c.fields);
    }
    // Each post waited for the refresh that lists it.
    ASSERT_EQ(posts->mine().size(), 4);
    // The post is found by its palette and not by its place in the list, so the check does not
    // lean on the order of posts made within moments of each other.
    const auto carrying = std::find_if(posts->mine().begin(), posts->mine().end(),
                                       [](const Broadcast& post) { return post.palette.has_value(); });
    ASSERT_NE(carrying, posts->mine().end());
    // Ten items are the palette's picture and nine of the twelve files.
    EXPECT_EQ(carrying->items.size(), 10);
    EXPECT_EQ(carrying->palette->toWire(), palette.toWire());
    // The palette's drawn picture went with the form and is not left behind.
    EXPECT_EQ(QDir(AppFolders::temporary()).entryList({"palette_*"}, QDir::Files), QStringList());
}

// The three edits are sent one after another to the same post, and each is made against the state
// read at the start. That post has a place, so an edit without one has to say removeLocation=true.
// Title and text go out even when empty, unlike in a new post.
TEST_F(PostCallsTest, UpdateSendsItsFieldsRemoveFlagsAndNewFiles) {
    const qint64 placed = post(robinId, 1, {{"latitude", 51.5}, {"longitude", -0.12}, {"locationKm", 10}});
    finish(posts->refresh());
    const Broadcast before = posts->mine().first();
    ASSERT_EQ(before.id, placed);
    const QString a = files.smallPng("a.png");
    const QString b = files.smallPng("b.png");

    struct Case {
        const char* name;
        BroadcastEdit edit;
        QStringList fields;
    };
    BroadcastEdit noPlace;
    noPlace.title = " New ";
    // With no new files the removal has to be told by a flag of its own. In the third case the
    // same setting comes with two files, and the form then holds the files and no removeMedia
    // field.
    noPlace.removeOldMedia = true;
    BroadcastEdit lifetime;
    // The lifetime fields are sent just when this is set. The first edit leaves it off, so its
    // form has neither permanent nor durationHours.
    lifetime.changeLifetime = true;
    lifetime.hours = 5;
    lifetime.place = BroadcastPlace{1, 2, std::nullopt, 1};
    lifetime.audience = BroadcastAudience::except;
    lifetime.people = {7};
    BroadcastEdit newFiles;
    newFiles.removeOldMedia = true;
    newFiles.changeLifetime = true;
    newFiles.permanent = true;
    newFiles.files = {a, b};
    const std::vector<Case> cases = {
        {"no place now, old media removed",
         noPlace,
         {"title=New", "text=", "audience=zavevid", "removeLocation=true", "removeMedia=true"}},
        {"a new lifetime and people",
         lifetime,
         {"title=", "text=", "audience=except", "latitude=1.000000", "longitude=2.000000", "locationKm=1",
          "audienceUserIds=7", "permanent=false", "durationHours=5"}},
        {"new files replace the old",
         newFiles,
         {"title=", "text=", "audience=zavevid", "removeLocation=true", "permanent=true", "media[]:a.png:image/png",
          "media[]:b.png:image/png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto changing = finish(posts->update(before, c.edit));
        ASSERT_FALSE(changing->error);
        EXPECT_EQ(received(service, QStringLiteral("/api/statuses/%1").arg(placed)), c.fields);
    }
    // After the last edit the post holds exactly a.png and b.png, and it has become permanent.
    EXPECT_EQ(posts->mine().first().items.size(), 2);
    EXPECT_TRUE(posts->mine().first().permanent);
}

// The post's text already carries the palette, so an edit with the same one sends the new text
// with the palette in it and no picture. A different palette does bring a new picture. The post
// has no place, so there is no removeLocation field here.
TEST_F(PostCallsTest, APaletteThePostAlreadyCarriesSendsNoNewPicture) {
    const ContactPalette palette = ContactPalette::bright();
    const qint64 id = post(robinId, 1, {{"text", palette.carriedIn("Hi").toStdString()}});
    finish(posts->refresh());
    BroadcastEdit same;
    same.palette = palette;
    same.text = "Hi again";
    finish(posts->update(posts->mine().first(), same));
    EXPECT_EQ(received(service, QStringLiteral("/api/statuses/%1").arg(id)),
              QStringList({"title=", "text=" + palette.carriedIn("Hi again"), "audience=zavevid"}));
    BroadcastEdit other = same;
    other.palette = ContactPalette::pastel();
    finish(posts->update(posts->mine().first(), other));
    // The last part is compared by its first 16 characters, 8 for "media[]:" and 8 for "palette_",
    // because the rest of the file name varies.
    EXPECT_EQ(received(service, QStringLiteral("/api/statuses/%1").arg(id)).last().left(16), "media[]:palette_");
}

// The big picture arrives smaller and as big.jpg, while the small picture and the video arrive
// byte for byte. The stored media are numbered in the order of the draft's files, so 0, 1 and 2
// are big, small and clip.
TEST_F(PostCallsTest, PicturesAreShrunkAndVideosStreamedAsPicked) {
    const QString big = files.largeJpeg("big.jpeg");
    const QString small = files.smallPng("small.png");
    const QString video = files.video("clip.MOV");
    // The helper can come back with an empty path. Stopping here keeps that from looking like a
    // fault of the upload.
    ASSERT_FALSE(video.isEmpty());
    NewBroadcast draft;
    draft.files = {big, small, video};
    ASSERT_FALSE(finish(posts->post(draft))->error);
    EXPECT_EQ(received(service, "/api/statuses"),
              QStringList({"permanent=false", "audience=zavevid", "durationHours=24", "media[]:big.jpg:image/jpeg",
                           "media[]:small.png:image/png", "media[]:clip.MOV:video/quicktime"}));
    const qint64 id = posts->mine().first().id;
    EXPECT_LT(broadcast_book::media(service, id, 0)->bytes.size(), QFileInfo(big).size());
    EXPECT_EQ(broadcast_book::media(service, id, 1)->bytes, UploadFiles::bytesOf(small));
    EXPECT_EQ(broadcast_book::media(service, id, 2)->bytes, UploadFiles::bytesOf(video));
    EXPECT_EQ(posts->mine().first().items[2].type, "video");

    // Where the shrinker gives a copy, the copy goes under an ".mp4" name.
    const QString copy = files.video("copy.mp4");
    // Replaces the shrinker until the end of the test. The copy is a different file from the one
    // picked, so the checks can tell the two apart: the path is the copy's, while the name keeps
    // "clip" from the picked clip.MOV and takes the new ending and type.
    ScopedRestore<decltype(BroadcastUploads::shrinkVideo)> restore(BroadcastUploads::shrinkVideo, [copy](QString) -> QCoro::Task<std::optional<QString>> {
        co_return copy;
    });
    auto part = finish(BroadcastUploads::mediaPart(video));
    ASSERT_TRUE(part->value.has_value());
    EXPECT_EQ(part->value->fileName, "clip.mp4");
    EXPECT_EQ(part->value->path, copy);
    EXPECT_EQ(part->value->mime, "video/mp4");
}

TEST_F(PostCallsTest, ThePartsAreMadeSideBySideAndSentInTheOrderPicked) {
    const QStringList videos{files.video("first.mp4"), files.video("second.mp4"), files.video("third.mp4")};
    ASSERT_FALSE(videos.contains(QString()));
    // The first file takes longest to make: its part still goes first.
    int making = 0, mostAtOnce = 0;
    ScopedRestore<decltype(BroadcastUploads::shrinkVideo)> slowFirst(
        BroadcastUploads::shrinkVideo, [&](QString path) -> QCoro::Task<std::optional<QString>> {
            // Counted before the wait begins. Parts made one after another would leave the highest
            // count at 1; three started together bring it to 3.
            mostAtOnce = std::max(mostAtOnce, ++making);
            // The first file takes 30 ms and the others 1 ms each, so they are ready before it. A
            // form filled in the order of finishing would not begin with first.mp4.
            co_await QCoro::sleepFor(std::chrono::milliseconds(path.endsWith("first.mp4") ? 30 : 1));
            --making;
            // No value means there is no copy, so the part keeps the path that was picked, and the
            // paths can be compared with the list of videos.
            co_return std::nullopt;
        });
    NewBroadcast draft;
    draft.files = videos;
    auto form = finish(BroadcastUploads::postForm(draft));
    ASSERT_TRUE(form->value.has_value());
    QStringList sent;
    for (const BroadcastUploadPart& part : form->value->parts) sent.append(part.path);
    EXPECT_EQ(sent, videos);
    EXPECT_EQ(mostAtOnce, 3);
}

// The same bytes posted as a bare HTTP client posts them: one request written at once.
qint64 barePostMs(const TestService& service, const QByteArray& body) {
    // The clock starts before the connection is made, so the time covers connecting, sending the
    // whole body and waiting for the answer's headers.
    QElapsedTimer clock;
    clock.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(service.baseUrl()).port()));
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    // Turns off the gathering of small writes in TCP, so no delay from it is counted in the time
    // that serves as the measure.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.write("POST /api/test/bare HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
    socket.write(body);
    QByteArray answer;
    // The condition also collects the answer: each turn adds what has arrived and looks for the
    // blank line that ends the headers. The body of the answer is not waited for.
    EXPECT_TRUE(waitUntil([&] {
        answer += socket.readAll();
        return answer.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 ")) << answer.left(100).toStdString();
    return clock.elapsed();
}

TEST_F(PostCallsTest, ALargeVideoGoesUpAboutAsFastAsABarePostOfItsBytes) {
    const QString video = dir.filePath("long.mp4");
    // 50 << 20 is 52,428,800 bytes. The fill gives 0, 31, 62 and so on, wrapping at 251, so byte 9
    // is 279 - 251 = 28. The largest product is about 1.63 billion and still fits in an int.
    QByteArray bytes(50 << 20, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 % 251);
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // Without a copy from the shrinker the picked file itself goes up, so the post and the bare
    // request carry the same bytes and their times can be compared.
    ScopedRestore<decltype(BroadcastUploads::shrinkVideo)> asPicked(
        BroadcastUploads::shrinkVideo, [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    // The route is open because the bare request sends no token. It answers with the size of the
    // body, so the service has to take the whole body in first.
    service.addRoute("POST", "/api/test/bare", [](ServiceRequest& request) {
        return ServiceResponse::json(Json{{"bytes", request.body.size()}});
    }, RouteAuth::Open);

    // The best of two, so that one slow moment of a loaded machine does not set the floor.
    const qint64 bare = std::min(barePostMs(service, bytes), barePostMs(service, bytes));
    NewBroadcast draft;
    draft.files = {video};
    QElapsedTimer clock;
    clock.start();
    // The call is watched instead of finished, so the test can set its own limit of two minutes
    // for the wait.
    auto posting = watch(posts->post(draft));
    // Far past the bound, so that a slow upload shows its time rather than a stop.
    testing_support::waitOnEvents([&] { return posting->done; }, std::chrono::minutes(2));
    const qint64 upload = clock.elapsed();
    ASSERT_TRUE(posting->done && !posting->error) << "after " << upload << " ms";
    ASSERT_EQ(posts->mine().size(), 1) << "after " << upload << " ms";
    EXPECT_EQ(broadcast_book::media(service, posts->mine().first().id, 0)->bytes.size(), bytes.size());
    // The bound is three times the bare time plus one second: a bare request of 200 ms allows 1600
    // ms. The fixed second keeps a very quick bare request from making the bound too tight for the
    // rest of the post's work, such as the refresh of the lists.
    EXPECT_LE(upload, 3 * bare + 1000) << "the post took " << upload << " ms, a bare POST " << bare << " ms";
}

// One name is a picture's and the other a video's, since the two kinds are prepared in different
// ways. Both have to fail while the form is being made, so the service sees no POST at all.
TEST_F(PostCallsTest, AFileThatCannotBeReadFailsBeforeAnythingIsSent) {
    for (const QString& missing : {dir.filePath("gone.png"), dir.filePath("gone.mp4")}) {
        NewBroadcast draft;
        draft.files = {missing};
        EXPECT_TRUE(finish(posts->post(draft))->error);
    }
    EXPECT_TRUE(service.requestsTo("POST", "/api/statuses").isEmpty());
}

TEST_F(PostCallsTest, ATooBigPostFailsWithTheSentenceAndLeavesTheLists) {
    post(robinId, 1);
    finish(posts->refresh());
    const QList<Broadcast> before = posts->mine();
    // Lowers the service's limit to 2000 bytes for this test, so an ordinary JPEG is already too
    // big and no huge file is needed.
    finish(account->api().post("/test/statuses/limit", Json{{"bytes", 2000}}));
    NewBroadcast draft;
    draft.files = {files.largeJpeg("big.jpg")};
    auto posting = finish(posts->post(draft));
    ASSERT_TRUE(posting->error);
    // The error is kept as an exception pointer and has to be thrown again to be read. An
    // exception of another type is not caught here and fails the test.
    try {
        std::rethrow_exception(posting->error);
    } catch (const ApiException& failure) {
        EXPECT_EQ(failure.status, 413);
        EXPECT_EQ(failure.kind, ApiError::server);
        EXPECT_EQ(failure.message, Broadcasts::kTooBig);
    }
    // The update takes the same way as the post and has to be refused as well. The ids are
    // compared afterwards, so neither failure may add or drop a post in the member's list.
    BroadcastEdit edit;
    edit.files = draft.files;
    EXPECT_TRUE(finish(posts->update(before.first(), edit))->error);
    EXPECT_EQ(idsOf(posts->mine()), idsOf(before));
}

// The own post ended in 2020, so at first the feed holds just the friend's, although the post is
// in the member's own list. Passing it on with 500 hours sends 168 and puts it at the head of the
// feed. It was marked as saved before the refresh, so the saved list can be watched too.
TEST_F(PostCallsTest, RepostStartsANewLifetimeAndDeleteDropsTheOwnPost) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    const qint64 ofSam = post(sam, 2);
    const qint64 own = post(robinId, 1, {{"expiresAt", "2020-01-01T00:00:00.000Z"}});
    broadcast_book::markSaved(service, own, robinId);
    finish(posts->refresh());
    ASSERT_EQ(idsOf(posts->feed()), QList<qint64>({ofSam}));

    ASSERT_FALSE(finish(posts->repost(posts->mine().first(), 500, false))->error);
    EXPECT_EQ(service.requestsTo("POST", QStringLiteral("/api/statuses/%1/repost").arg(own)).last().body,
              R"({"permanent":false,"durationHours":168})");
    EXPECT_EQ(idsOf(posts->feed()), QList<qint64>({own, ofSam}));

    // Someone else's post: the refusal reaches the caller and nothing changes.
    const Broadcast samsPost = posts->feed().last();
    // The service refuses to delete a friend's post. The post must still be in the feed
    // afterwards, so it may not be dropped before the service has agreed.
    EXPECT_TRUE(finish(posts->remove(samsPost))->error);
    EXPECT_EQ(posts->feed().size(), 2);

    ASSERT_FALSE(finish(posts->remove(posts->mine().first()))->error);
    EXPECT_TRUE(posts->mine().isEmpty());
    EXPECT_EQ(idsOf(posts->feed()), QList<qint64>({ofSam}));
    EXPECT_EQ(idsOf(posts->saved()), QList<qint64>({own}));  // saved posts wait for the next sync
}

// The saved list starts as second, first. Saving the older post moves it to the front, and doing
// so again from the same stale copy leaves the list as it is, with no second entry. Taking the
// mark away leaves just the second post.
TEST_F(PostCallsTest, SavingPutsThePostFirstEvenWhenItWasSaved) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    const qint64 first = post(sam, 1);
    const qint64 second = post(sam, 2);
    broadcast_book::markSaved(service, first, robinId);
    broadcast_book::markSaved(service, second, robinId);
    finish(posts->refresh());
    ASSERT_EQ(idsOf(posts->saved()), QList<qint64>({second, first}));
    const Broadcast older = posts->saved().last();
    for (int time = 0; time < 2; ++time) {
        auto saving = finish(posts->setSaved(older, true));
        ASSERT_TRUE(saving->value.has_value());
        EXPECT_TRUE(saving->value->saved);
        EXPECT_EQ(idsOf(posts->saved()), QList<qint64>({first, second}));
    }
    auto unsaving = finish(posts->setSaved(older, false));
    EXPECT_FALSE(unsaving->value->saved);
    EXPECT_EQ(idsOf(posts->saved()), QList<qint64>({second}));
    // The feed's copy of the post has to change along with the saved list. The second post is
    // still saved, so the one found here without the mark is the first.
    EXPECT_FALSE(posts->feed().last().saved);
}

TEST_F(PostCallsTest, ARefusedRouteChoiceShowsTheFormerChoiceAgain) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    post(sam, 1, {{"audience", "zavevid2"}});
    finish(posts->refresh());
    const Broadcast shown = posts->feed().first();
    // The choice may be missing altogether, so it is compared with true. The "zavevid2" audience
    // is what gives this post a choice to change.
    ASSERT_EQ(shown.routeZavevid, true);

    service.injectFault("PUT", "/api/statuses/:id/route", ServiceFault::answer(500));
    // Watched and not finished, because the next check needs the state before the answer comes:
    // the new choice shows straight away and is taken back once the 500 arrives.
    auto choosing = watch(posts->setRoute(shown, false));
    EXPECT_EQ(posts->feed().first().routeZavevid, false);  // at once
    ASSERT_TRUE(waitUntil([&] { return choosing->done; }));
    EXPECT_TRUE(choosing->error);
    EXPECT_EQ(posts->feed().first().routeZavevid, true);

    // With the fault gone the same call is accepted, which shows that the refusal left nothing
    // behind that blocks a second try.
    service.clearFaults();
    auto accepted = finish(posts->setRoute(shown, false));
    ASSERT_TRUE(accepted->value.has_value());
    EXPECT_EQ(accepted->value->routeZavevid, false);
    EXPECT_EQ(posts->feed().first().routeZavevid, false);
}

// The list sent is the member's complete set of kinds and not an addition: the second call names
// "like" again to keep it. With no times given the "times" key is left out. The totals then count
// "like" once and "lol" three times.
TEST_F(PostCallsTest, ReactSendsTimesOnlyWhenGivenAndStoresTheMembersKinds) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    const qint64 id = post(sam, 1);
    finish(posts->refresh());
    const QString path = QStringLiteral("/api/statuses/%1/reaction").arg(id);

    auto liked = finish(posts->react(posts->feed().first(), {"like"}, {}));
    EXPECT_EQ(service.requestsTo("POST", path).last().body, R"({"kinds":["like"]})");
    EXPECT_EQ(liked->value->myReactions, QStringList({"like"}));

    auto more = finish(posts->react(posts->feed().first(), {"like", "lol"}, {{"lol", 3}}));
    EXPECT_EQ(service.requestsTo("POST", path).last().body, R"({"kinds":["like","lol"],"times":{"lol":3}})");
    ASSERT_TRUE(more->value.has_value());
    EXPECT_EQ(more->value->myTimes, (QMap<QString, qint64>{{"lol", 3}}));
    EXPECT_EQ(more->value->reactions, (QMap<QString, qint64>{{"like", 1}, {"lol", 3}}));
    EXPECT_EQ(posts->feed().first().myReactions, QStringList({"like", "lol"}));
}

TEST_F(PostCallsTest, RepliesTheirDecisionsAndViews) {
    const qint64 sam = friendOfRobin("sal");
    const qint64 kim = friendOfRobin("kim");
    loadFriends();
    const qint64 own = post(robinId, 1);
    finish(posts->refresh());
    const Broadcast mine = posts->mine().first();
    // Replies as another member by putting that member's token on a call made through the same
    // account. It returns the new reply's id, which a later decision needs.
    const auto replyAs = [&](qint64 member, const char* text, bool isPublic) {
        ApiClient::PostOptions options;
        options.token = tokens.value(member);
        return json::integerOr(*finish(account->api().post(QStringLiteral("/api/statuses/%1/replies").arg(own),
                                                            Json{{"text", text}, {"public", isPublic}}, options))
                                    ->value,
                               "id");
    };
    const auto repliesAs = [&](qint64 member) {
        ApiClient::GetOptions options;
        options.token = tokens.value(member);
        // A failed call counts as an empty answer, so the comparison shows an empty list instead
        // of stopping on a missing value.
        const Json answer = finish(account->api().get(QStringLiteral("/api/statuses/%1/replies").arg(own), options))
                                ->value.value_or(Json::object());
        QStringList texts;
        for (const Json& reply : answer.value("replies", Json::array()))
            texts.append(json::text(reply, "text") + "/" + json::text(reply, "state"));
        return texts;
    };
    // The two public replies wait for a decision, while the one that is not public is stored as
    // "private". The author lists all three, whereas Kim at this point sees just her own.
    replyAs(sam, "public one", true);
    replyAs(sam, "just for you", false);
    const qint64 fromKim = replyAs(kim, "kim says", true);

    auto listed = finish(posts->replies(mine));
    ASSERT_EQ(listed->value->size(), 3);
    EXPECT_EQ((*listed->value)[0].author.userId, sam);
    EXPECT_TRUE((*listed->value)[0].pending());
    EXPECT_EQ((*listed->value)[1].state, "private");
    EXPECT_EQ(repliesAs(kim), QStringList({"kim says/pending"}));

    // The log is emptied so that the GET waited for below comes from the decision's own refresh
    // and not from an earlier one.
    service.clearRequests();
    ASSERT_FALSE(finish(posts->decide(mine, (*listed->value)[0], true))->error);
    // The first decision's refresh has to have been sent and ended before the second decision
    // begins, so the two do not overlap.
    ASSERT_TRUE(waitUntil([&] { return !service.requestsTo("GET", "/api/statuses/mine").isEmpty() && !posts->busy(); }));
    // The reply is built by hand around the stored id. Kim's pending reply is declined, and she
    // still sees it with its new state, while the other friend does not see it.
    finish(posts->decide(mine, BroadcastReply{fromKim, {}, {}, true, "pending", false}, false));
    EXPECT_EQ(repliesAs(kim), QStringList({"public one/approved", "kim says/declined"}));
    EXPECT_EQ(repliesAs(sam), QStringList({"public one/approved", "just for you/private"}));

    auto answered = finish(posts->reply(mine, "  thanks  ", true));
    // Two layers are checked: the call ended with a result, and that result holds a reply.
    ASSERT_TRUE(answered->value && answered->value->has_value());
    EXPECT_EQ((*answered->value)->text, "thanks");
    EXPECT_TRUE((*answered->value)->mine);

    // The friend views twice, which has to give one viewer with a count of 2 and not two viewers.
    for (int time = 0; time < 2; ++time) {
        ApiClient::PostOptions options;
        options.token = tokens.value(sam);
        finish(account->api().post(QStringLiteral("/api/statuses/%1/view").arg(own), Json::object(), options));
    }
    auto viewers = finish(posts->views(mine));
    ASSERT_EQ(viewers->value->size(), 1);
    EXPECT_EQ((*viewers->value)[0].person.userId, sam);
    EXPECT_EQ((*viewers->value)[0].viewCount, 2);
    EXPECT_TRUE((*viewers->value)[0].viewedAt.has_value());
}

// Covers three cases: a view of the member's own post is not sent, a post already seen is told to
// the service again, and a refused call does not reach the caller as an error.
TEST_F(PostCallsTest, MarkViewedSkipsOwnPostsTellsTheServiceAgainAndOnlyLogsAFailure) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    const qint64 own = post(robinId, 1);
    const qint64 ofSam = post(sam, 2);
    finish(posts->refresh());
    const Broadcast samsPost = posts->feed().first();
    ASSERT_EQ(samsPost.id, ofSam);
    ASSERT_TRUE(posts->unseen(samsPost));

    finish(posts->markViewed(posts->mine().first()));
    EXPECT_TRUE(service.requestsTo("POST", QStringLiteral("/api/statuses/%1/view").arg(own)).isEmpty());

    const QString path = QStringLiteral("/api/statuses/%1/view").arg(ofSam);
    finish(posts->markViewed(samsPost));
    EXPECT_TRUE(posts->feed().first().viewed);
    EXPECT_FALSE(posts->unseen(posts->feed().first()));
    // The feed's copy is already marked as viewed here, and the call still goes out, which makes
    // the count of requests 2.
    finish(posts->markViewed(posts->feed().first()));
    EXPECT_EQ(service.requestsTo("POST", path).size(), 2);

    // Capturing starts before the failing call, so its line is among those collected. The filter
    // keeps lines with the given beginning, and exactly one is expected.
    DebugLineCapture lines;
    service.injectFault("POST", path, ServiceFault::answer(500));
    auto failing = finish(posts->markViewed(posts->feed().first()));
    EXPECT_FALSE(failing->error);
    EXPECT_EQ(lines.lines().filter("broadcast view not told: ").size(), 1);
}

}  // namespace
}  // namespace velto
