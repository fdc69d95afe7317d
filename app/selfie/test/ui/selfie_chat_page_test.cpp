// The selfie camera and the countdown page behind a real conversation page on the test service,
// with scripted cameras: the page offers its selfie sends once the camera makers are given, a
// selfie send posts the camera's picture as a selfie file, and "Send a selfie" on a friend's
// request counts down, takes the picture and posts it as the answer; answering their instant
// selfie with mine shows both on the view-once page, which takes its capture hold with it.
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "selfie/src/no_capture.h"
#include "selfie_chat_fixture.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

namespace velto::testing {
namespace {

TEST_F(SelfieChatPageTest, TheSelfieSendsAreOfferedAndASelfieGoesAsASelfieFile) {
    ChatPageView* page = openPage(friendPage(42));
    ChatPageState& state = page->state();
    QStringList offered;
    for (const ChatSendOption& option : state.waysToSend()) offered << option.label;
    EXPECT_TRUE(offered.contains("Ask for a selfie (3-2-1)")) << offered.join(", ").toStdString();
    EXPECT_TRUE(offered.contains("Swap selfies now")) << offered.join(", ").toStdString();

    state.composer->setSelfie(true);
    state.composerText->setText("hi with my face");
    startTask("send", state.send());
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return postedNames().size() == 1; }, std::chrono::seconds(20)))
        << postedMessages(service).dump();
    EXPECT_TRUE(postedNames().front().startsWith("selfie-send-")) << postedNames().front().toStdString();
    EXPECT_EQ(cameras.made, 1);
    for (const QString& written : cameras.files) EXPECT_FALSE(QFile::exists(written)) << "the camera's file is read and gone";
}

TEST_F(SelfieChatPageTest, SendASelfieCountsDownTakesOnePictureAndPostsItAsTheAnswer) {
    ChatPageView* page = openPage(friendPage(5));
    const QString key = page->state().key;
    ChatLine request;
    request.id = "ask";
    request.serverId = 60;
    request.text = "Selfie request";
    request.ping = true;
    put(key, request);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.click("Send a selfie"));
    ASSERT_TRUE(probe.waitFor([&] {
        auto* countdown = root->findChild<SelfieCountdownPage*>();
        return countdown && countdown->cameraId().has_value();
    }));
    for (int beat = 0; beat < SelfieCountdownPage::countFrom; ++beat) time.advance(std::chrono::seconds(1));
    ASSERT_TRUE(probe.waitFor([&] { return postedNames().size() == 1; }, std::chrono::seconds(20)))
        << NotificationBar::lastLoggedText().toStdString();
    EXPECT_TRUE(postedNames().front().startsWith("selfie-ping-")) << postedNames().front().toStdString();
    EXPECT_EQ(cameras.files.size(), 1) << "exactly one picture";
    EXPECT_EQ(cameras.live, 0) << "the camera is released";
}

TEST_F(SelfieChatPageTest, AnsweringTheirInstantSelfieShowsBothOnTheViewOncePageUntilClosed) {
    ChatPageView* page = openPage(friendPage(5));
    const QString key = page->state().key;
    // Their instant selfie, as the service keeps it for me.
    Json& stored = service.store("messages");
    if (!stored.is_array()) stored = Json::array();
    stored.push_back(Json{{"id", 61}, {"fromUserId", 5}, {"toUserId", me}, {"body", ""}});
    Json& files = service.store("message_files");
    if (!files.is_object()) files = Json::object();
    files["61/attachment"] = FakeCameras::jpegWithOrientation(QSize(48, 64), 1).toBase64().toStdString();
    ChatLine theirs;
    theirs.id = "their-instant";
    theirs.serverId = 61;
    theirs.at = Clock::nowUtc();
    ChatAttachment file;
    file.kind = "image";
    file.name = "selfie-instant-61.jpg";
    theirs.attachment = file;
    put(key, theirs);

    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.click("Answer with my instant selfie"));
    ASSERT_TRUE(probe.waitFor([&] { return root->findChild<SelfieViewPage*>() != nullptr; }, std::chrono::seconds(20)))
        << NotificationBar::lastLoggedText().toStdString();
    EXPECT_TRUE(probe.shows("Theirs is gone from this device when you close it; yours stays."));
    EXPECT_EQ(NoCapture::count(), 1);
    bool mineSent = false;
    for (const QString& name : postedNames()) mineSent = mineSent || name.startsWith("selfie-instant-");
    EXPECT_TRUE(mineSent) << "my instant selfie went first";
    ASSERT_TRUE(probe.click("Close", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return root->findChild<SelfieViewPage*>() == nullptr; }));
    EXPECT_EQ(NoCapture::count(), 0);
    EXPECT_EQ(cameras.live, 0);
}

}  // namespace
}  // namespace velto::testing
