// Two members on one test service: Ada on a client driver of her own posts a picture and a
// video for friends; Robin's sync here lists it and fetches both files, and his reply and
// reaction show in Ada's next sync.
#include "posts_fixture.h"
#include "upload_files.h"

#include "device_driver.h"

namespace velto {
namespace {

using testing_support::finish;

// Ada acts through a driver process that takes commands and answers with events, while Robin uses
// the fixture's objects directly; they meet only at the service.
class TwoMembersTest : public testing_support::PostsTest {
protected:
    // Runs a posts command on Ada's driver; its event, or {} after a failure.
    Json call(const QString& command, const Json& args, const QString& event) {
        // Null args send the bare command with no JSON after it, as "posts_sync" does.
        ada->process().send(args.is_null() ? command : command + ' ' + QString::fromUtf8(json::dump(args)));
        const std::optional<Json> answer = ada->process().waitForAnswer(event, std::chrono::seconds(60));
        // Silence for 60 seconds and an "error" event count alike: the failure is recorded with
        // the driver's log, but the test is not ended here.
        if (!answer || json::text(*answer, "event") == "error") {
            ADD_FAILURE() << command.toStdString() << " failed\n" << ada->log();
            return Json::object();
        }
        return *answer;
    }

    std::unique_ptr<DeviceDriver> ada;
    UploadFiles files{dir.path()};
};

TEST_F(TwoMembersTest, AFriendsPictureAndVideoReachTheFeedAndTheReplyAndReactionGoBack) {
    ada = std::make_unique<DeviceDriver>(service.baseUrl());
    ASSERT_TRUE(ada->ready());
    const qint64 adaId = ada->signUp("ada").userId;
    ASSERT_GT(adaId, 0);
    ApiClient::GetOptions own;
    own.token = account->account()->deviceToken;
    // Robin's PIN is read with his own token, because Ada's driver needs it to reach him.
    const QString robinPin = json::toText((*finish(account->api().get("/api/user/pins", own))->value)["pins"][0]["pin"]);
    ada->friendSendPin(robinPin);
    // Order matters: Ada's call with the PIN comes first, and Robin's request to her then comes
    // back as "accepted".
    EXPECT_EQ(finish(requests->send(adaId))->value, "accepted");
    loadFriends();

    const QString picture = files.largeJpeg("beach.jpg");
    const QString video = files.video("waves.mp4");
    ASSERT_FALSE(video.isEmpty());
    // The order of the files sets the item indexes used below: picture 0, video 1.
    const Json posted = call("post",
                             Json{{"title", "Beach"}, {"audience", "zavevid"},
                                  {"files", Json::array({picture.toStdString(), video.toStdString()})}},
                             "posted");
    const qint64 id = json::integerOr(posted["post"], "id");
    ASSERT_GT(id, 0);

    // Created only once the friendship and the post exist, so a single refresh is enough to list
    // the post.
    posts = makePosts();
    finish(posts->refresh());
    ASSERT_EQ(idsOf(posts->feed()), QList<qint64>({id}));
    const Broadcast seen = posts->feed().first();
    ASSERT_EQ(seen.items.size(), 2);
    const std::optional<QString> pictureFile = *finish(posts->media().pictureFile(seen, 0))->value;
    const std::optional<QString> videoFile = *finish(posts->media().videoFile(seen, 1))->value;
    ASSERT_TRUE(pictureFile && videoFile);
    // The picture is held to the size the service lists, the video to its source byte for byte.
    EXPECT_EQ(QFileInfo(*pictureFile).size(), seen.items[0].bytes);
    EXPECT_EQ(UploadFiles::bytesOf(*videoFile), UploadFiles::bytesOf(video));

    ASSERT_TRUE(finish(posts->reply(seen, "Lovely", true))->value.has_value());
    ASSERT_TRUE(finish(posts->react(seen, {"like"}, {}))->value.has_value());

    // Has to follow both the reply and the reaction, since the counts below are read from this one
    // answer.
    const Json synced = call("posts_sync", Json(), "posts_synced");
    ASSERT_EQ(synced.value("mine", Json::array()).size(), 1u);
    const Json mine = synced["mine"][0];
    EXPECT_EQ(json::integerOr(mine, "replyCount"), 1);
    // Ada has done nothing with the reply yet, so the same single reply counts in the total and as
    // waiting.
    EXPECT_EQ(json::integerOr(mine, "repliesWaiting"), 1);
    EXPECT_EQ(json::integerOr(mine["reactions"], "like"), 1);
    ada->quit();
}

}  // namespace
}  // namespace velto
