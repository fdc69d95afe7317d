// Selfies between the conversation page here and a friend on a client driver of their own, over
// real device keys on the in-process test service: a selfie send and a countdown selfie that
// answers the friend's request reach the friend sealed, as upright pictures without EXIF; and
// the friend's instant selfie, answered with mine, shows both on the view-once page while the
// friend gets mine.
#include "app/e2e/test/service_device_keys.h"
#include "chat_simple/src/models/sealed_bodies.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "device_driver.h"
#include "selfie/src/no_capture.h"
#include "selfie_chat_fixture.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

#include <QFile>
#include <QImage>

namespace velto::testing {
namespace {

using testing_support::ServiceDeviceKeys;
using namespace std::chrono_literals;

class SelfieFriendDriverTest : public SelfieChatPageTest {
protected:
    void SetUp() override {
        SelfieChatPageTest::SetUp();
        ana = std::make_unique<DeviceDriver>(service.baseUrl());
        ASSERT_TRUE(ana->ready()) << ana->log();
        anaId = ana->signUp("ana").userId;
        ASSERT_GT(anaId, 0) << ana->log();
        ASSERT_TRUE(ana->keys().hasAccountKeys) << ana->log();
        ASSERT_TRUE(ana->chatStart() && ana->chatSocketOpens()) << ana->log();

        // This device's own keys on the service, and the page's engine sealing with them.
        mine = std::make_unique<ServiceDeviceKeys>(service, me, QStringLiteral("70"));
        ASSERT_TRUE(mine->settled);
        seal = std::make_unique<DeviceKeysSeal>(mine->keys);
        services.reset();
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{me, 70, QStringLiteral("token-7"), QString()}); };
        setup.storePath = folder.filePath(QStringLiteral("sealed_chat.json"));
        setup.notifications = &notifications;
        setup.api = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        setup.keys = seal.get();
        setup.prepare = [keys = &mine->keys](Json value) { return keys->prepare(std::move(value)); };
        setup.keysReady = [keys = &mine->keys] { return keys->identity().ready(); };
        chat = std::make_unique<VeltoChat>(std::move(setup));
        services = std::make_unique<ChatPageServices::Scope>(ChatPageServices{chat.get(), &drafts, &prefs});
        // Sealed bodies in every answer are opened before their reader sees them, as at start-up.
        ApiClient::hooks.bodyHook = [keys = &mine->keys](Json& answer) { return keys->prepare(answer); };
        SealedBodies::hooks.opener = &opener;
        // A sender's keys fetched after their line came open it, as at start-up.
        QObject::connect(&mine->keys, &DeviceKeys::changed, chat.get(), [engine = chat.get()] {
            engine->notifyListeners();
            startTask(QStringLiteral("locked lines"), engine->openLockedLines());
        });
        waitForTask(chat->start());
    }
    void TearDown() override {
        // The pages and the engine go before the keys they seal with.
        root.reset();
        Deferred::drain();
        waitForCalls();
        if (chat) waitForTask(chat->stop());
        services.reset();
        chat.reset();
        waitForCalls();
        if (ana) ana->quit();
    }

    // Whether my line of a file named with `prefix` is on the service.
    bool sentHere(const QString& prefix) const {
        const Conversation* conversation = chat->conversation(chatWith(anaId));
        if (!conversation) return false;
        for (const ChatLine& line : conversation->lines()) {
            if (line.fromMe && line.serverId > 0 && line.attachment && line.attachment->name.startsWith(prefix)) return true;
        }
        return false;
    }
    // Ana's line from me of a file named with `prefix`, once her device has it.
    Json anasLineNamed(const QString& prefix) {
        for (int round = 0; round < 40; ++round) {
            for (const Json& line : ana->chatHolds(chatWith(me), me)) {
                if (!json::flag(line, "fromMe") && json::text(line["attachment"], "name").startsWith(prefix)) return line;
            }
            ana->process().waitForOutput(500ms);
        }
        ADD_FAILURE() << "Ana has no " << prefix.toStdString() << " line\n" << ana->log();
        return Json::object();
    }
    // The picture Ana's device saved for the line, checked as a sealed, upright, plain selfie.
    void expectUprightSelfie(const Json& line) {
        EXPECT_EQ(json::text(line["attachment"], "kind"), "image");
        EXPECT_TRUE(json::flag(line["attachment"], "sealed")) << "the file went sealed for Ana's device";
        const Json opened = ana->chatOpenFile(chatWith(me), json::integerOr(line, "serverId"));
        QFile file(json::text(opened, "path"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << json::dump(opened).toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(QImage::fromData(bytes).size(), QSize(48, 64)) << "the sideways still arrives upright";
        EXPECT_FALSE(bytes.contains("Exif")) << "no metadata travels with it";
    }

    // Sealed bodies open with this device's keys, as at start-up.
    struct Opener final : SealedBodies::Opener {
        explicit Opener(SelfieFriendDriverTest& test) : test(test) {}
        QString open(const QString& text, std::optional<qint64> from) const override { return test.mine->keys.open(text, from); }
        bool isUnreadable(const QString& text) const override { return DeviceKeys::isUnreadable(text); }
        SelfieFriendDriverTest& test;
    } opener{*this};
    ScopedRestore<ApiClient::Hooks> apiHooks{ApiClient::hooks};
    ScopedRestore<SealedBodies::Hooks> sealedHooks{SealedBodies::hooks};
    std::unique_ptr<DeviceDriver> ana;
    qint64 anaId = 0;
    std::unique_ptr<ServiceDeviceKeys> mine;
    std::unique_ptr<DeviceKeysSeal> seal;
};

TEST_F(SelfieFriendDriverTest, ACountdownAnswerAndASelfieSendReachTheFriendAsUprightSelfies) {
    ana->chatAskSelfie(me);
    ChatPageView* page = openPage(friendPage(anaId));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Send a selfie"); }, 20s)) << probe.texts().join(" | ").toStdString();
    const Conversation* conversation = chat->conversation(page->state().key);
    ASSERT_TRUE(conversation);
    qint64 request = 0;
    for (const ChatLine& line : conversation->lines()) {
        if (line.ping) request = line.serverId;
    }
    ASSERT_GT(request, 0);
    ASSERT_TRUE(probe.click("Send a selfie"));
    ASSERT_TRUE(probe.waitFor([&] {
        auto* countdown = root->findChild<SelfieCountdownPage*>();
        return countdown && countdown->cameraId().has_value();
    }));
    for (int beat = 0; beat < SelfieCountdownPage::countFrom; ++beat) time.advance(1s);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Selfie sent."); }, 20s)) << NotificationBar::lastLoggedText().toStdString();
    const Json answer = anasLineNamed("selfie-ping-");
    EXPECT_EQ(json::integerOr(answer, "replyTo"), request) << "it answers Ana's request";
    expectUprightSelfie(answer);

    ChatPageState& state = page->state();
    state.composer->setSelfie(true);
    state.composerText->setText("hi with my face");
    startTask("send", state.send());
    ASSERT_TRUE(probe.waitFor([&] { return sentHere("selfie-send-"); }, 20s)) << NotificationBar::lastLoggedText().toStdString();
    const Json sent = anasLineNamed("selfie-send-");
    EXPECT_EQ(json::text(sent, "text"), "hi with my face");
    expectUprightSelfie(sent);
    for (const QString& written : cameras.files) EXPECT_FALSE(QFile::exists(written)) << "the camera's files are read and gone";
    EXPECT_EQ(cameras.live, 0);
}

TEST_F(SelfieFriendDriverTest, TheFriendsInstantSelfieAnsweredWithMineShowsBothOnceAndTheFriendGetsMine) {
    const Json theirs = ana->chatSendFile(me, "selfie-instant-1.jpg", "", FakeCameras::jpegWithOrientation(QSize(40, 60), 1));
    ASSERT_TRUE(json::flag(theirs["attachment"], "sealed")) << json::dump(theirs).toStdString();
    openPage(friendPage(anaId));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Answer with my instant selfie"); }, 20s))
        << probe.texts().join(" | ").toStdString();
    ASSERT_TRUE(probe.click("Answer with my instant selfie"));
    ASSERT_TRUE(probe.waitFor([&] { return root->findChild<SelfieViewPage*>() != nullptr; }, 20s))
        << NotificationBar::lastLoggedText().toStdString();
    EXPECT_TRUE(probe.shows("Theirs is gone from this device when you close it; yours stays."));
    EXPECT_EQ(NoCapture::count(), 1);

    const Json mineThere = anasLineNamed("selfie-instant-");
    EXPECT_EQ(json::integerOr(mineThere, "replyTo"), json::integerOr(theirs, "serverId")) << "mine answers theirs";
    expectUprightSelfie(mineThere);

    ASSERT_TRUE(probe.click("Close", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return root->findChild<SelfieViewPage*>() == nullptr; }));
    EXPECT_EQ(NoCapture::count(), 0);
    EXPECT_EQ(cameras.live, 0);
}

}  // namespace
}  // namespace velto::testing
