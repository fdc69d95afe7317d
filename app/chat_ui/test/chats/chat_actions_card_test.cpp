// The chat actions card on the app's own services against the local test service, with one
// member signed in: which rows work and the note under them, the appear-offline row while its
// state is fetched and after the fetch failed, and delete for both with its one retry after a
// refusal because the member appears offline to them.
#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chats/chat_actions_card.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
#include "ui/src/velto_menu_sheet.h"

#include "screen_probe.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace velto {
namespace {

constexpr qint64 peer = 9001;
const QString peerKey = Conversation::keyFor(peer);

// The engine and the account are the app's singletons: they read the service's address and
// keep the secure store once, so the service starts before any test makes them. Once per
// process: a repeated run sets the environment up again, and a second service or store would
// leave the singletons on the first (the account on a store that is gone).
class ServiceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (started) return;
        ASSERT_TRUE(service.start());
        qputenv("VELTO_SERVICE_URL", service.baseUrl().toUtf8());
        setSecureStorage(std::make_unique<MemorySecureStore>());
        started = true;
    }
    TestService service;
    bool started = false;
    // Ruth is made on the service once; later rounds of the suite sign her in again.
    bool signedUp = false;
};

ServiceEnvironment* const environment =
    static_cast<ServiceEnvironment*>(::testing::AddGlobalTestEnvironment(new ServiceEnvironment));

class ChatActionsCardTest : public ::testing::Test {
protected:
    ChatActionsCardTest() {
        VeltoChat::hooks.labelOf = [](qint64) { return QStringLiteral("Pia"); };
        VeltoChat::hooks.rememberAppearOffline = [](qint64 userId, bool hidden) {
            AppearOffline::instance().remember(userId, hidden);
        };
        VeltoAccount& account = VeltoAccount::instance();
        waitForTask(account.load());
        if (!account.account()) {
            if (environment->signedUp) waitForTask(account.signIn("ruth", "", "pw-ruth"));
            else waitForTask(account.signUp("ruth@example.com", "Ruth", "pw-ruth", "", "ruth"));
            environment->signedUp = true;
        }
        VeltoChat::instance().forget(peerKey);
        service().clearFaults();
        Navigator::setRoot(&root);
        root.resize(420, 900);
        root.open(PageRoute::of([] { return new QWidget; }));
        root.show();
    }
    ~ChatActionsCardTest() override {
        service().clearFaults();
        Navigator::setRoot(nullptr);
    }
    static TestService& service() { return environment->service; }
    // The member signed in for a test signs out after it, so the next test learns the member's
    // settings afresh (what one test taught the device, such as the appear-offline state towards
    // the peer, would be known in the next) and the program's other tests find the app's account
    // as the program started it.
    void TearDown() override {
        waitForTask(VeltoAccount::instance().logOut());
        settleEventLoop();
    }

    ChatActionsCard* openCard(bool fromChat) {
        ChatActionsCard* card = nullptr;
        root.open(PageRoute::of([&card, fromChat] { return card = new ChatActionsCard(peer, fromChat); }));
        EXPECT_TRUE(probe().waitFor([&] { return card && card->isVisible(); }));
        return card;
    }
    ScreenProbe probe() { return ScreenProbe(&root); }
    bool enabled(const QString& row) {
        QAccessibleInterface* found = probe().find(row);
        return found && !found->state().disabled;
    }

    // A row's subtitle, which a screen reader reads as its description.
    QString subtitle(const QString& row) {
        QAccessibleInterface* found = probe().find(row);
        return found ? found->text(QAccessible::Description) : QString();
    }

    ScopedRestore<VeltoChat::Hooks> chatHooks{VeltoChat::hooks};
    AnimationsOff still;
    VirtualTime time{Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch())};
    Navigator root;
};

TEST_F(ChatActionsCardTest, TheChatRowsWorkOnlyFromTheChatAndTheNoteSaysWhy) {
    struct Case {
        bool chatExists;
        bool fromChat;
        std::optional<QString> note;
    };
    const std::vector<Case> cases{
        {false, true, ChatActionsCard::kNoChat},
        {true, false, ChatActionsCard::kNotFromChat},
        {true, true, std::nullopt},
    };
    // Their settings, held back: the answer would make the engine hold a chat with them.
    service().injectFault("GET", "/api/conversations/:id/settings", ServiceFault::delayed(std::chrono::seconds(30)));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "chat " << c.chatExists << ", from chat " << c.fromChat);
        VeltoChat::instance().forget(peerKey);
        if (c.chatExists) VeltoChat::instance().conversationWith(peer);
        openCard(c.fromChat);
        EXPECT_EQ(enabled("Pin to top"), !c.note.has_value());
        EXPECT_EQ(enabled("Clear or delete chat"), !c.note.has_value());
        EXPECT_TRUE(enabled("Mute"));
        for (const QString& note : {ChatActionsCard::kNoChat, ChatActionsCard::kNotFromChat})
            EXPECT_EQ(probe().shows(note), c.note == note) << note.toStdString();
        root.pop();
    }
}

TEST_F(ChatActionsCardTest, AChangeToOneRowKeepsTheOthersAndTheFocus) {
    service().injectFault("GET", "/api/conversations/:id/settings", ServiceFault::delayed(std::chrono::seconds(30)));
    VeltoChat::instance().conversationWith(peer);
    ChatActionsCard* card = openCard(true);
    auto tile = [&](const QString& title) -> VeltoMenuTile* {
        for (VeltoMenuTile* each : card->findChildren<VeltoMenuTile*>())
            if (each->accessibleName() == title) return each;
        return nullptr;
    };
    VeltoMenuTile* mute = tile("Mute");
    VeltoMenuTile* pin = tile("Pin to top");
    ASSERT_TRUE(mute && pin);
    ASSERT_FALSE(pin->trailingWidget());
    mute->setFocus();
    ASSERT_TRUE(probe().waitFor([&] { return mute->hasFocus(); }));

    // Pinning turns the pin row's switch on in its own row; the muted row keeps the focus.
    ChatPins::instance().toggle(peerKey);
    ASSERT_TRUE(probe().waitFor([&] { return pin->trailingWidget() != nullptr; }));
    EXPECT_EQ(tile("Mute"), mute);
    EXPECT_EQ(tile("Pin to top"), pin);
    EXPECT_TRUE(mute->hasFocus());
    ChatPins::instance().toggle(peerKey);
    ASSERT_TRUE(probe().waitFor([&] { return pin->trailingWidget() == nullptr; }));
    EXPECT_TRUE(mute->hasFocus());
}

TEST_F(ChatActionsCardTest, TheAppearOfflineRowWaitsForTheirSettings) {
    // Held back past the card's limit: the row reads "Checking…" until then, and once the limit
    // has passed without a state it cannot be used.
    service().injectFault("GET", "/api/conversations/:id/settings", ServiceFault::delayed(std::chrono::seconds(30)));
    openCard(true);
    EXPECT_EQ(subtitle("Appear offline"), "Checking…");
    EXPECT_FALSE(enabled("Appear offline"));
    ASSERT_TRUE(probe().waitFor([&] { return subtitle("Appear offline") == "Could not check just now"; }, std::chrono::seconds(10)));
    EXPECT_FALSE(enabled("Appear offline"));
    root.pop();

    // Answered: the state is learnt and the row works.
    service().clearFaults();
    openCard(true);
    ASSERT_TRUE(probe().waitFor([&] { return subtitle("Appear offline") == "To them you look offline: no Seen, typing or calls"; }));
    EXPECT_TRUE(enabled("Appear offline"));
    EXPECT_EQ(AppearOffline::instance().toPeer(peer), false);
}

TEST_F(ChatActionsCardTest, DeleteForBothAsksToAppearOnlineOnceAfterARefusal) {
    const ServiceFault refused =
        ServiceFault::answer(409, Json{{"error", "you appear offline to them"}, {"appearOffline", true}});
    const QString deletePath = QStringLiteral("/api/chats/:id/delete-from-server");
    struct Case {
        int refusals;
        bool deleted;
        QString bannerStart;
    };
    const std::vector<Case> cases{
        {1, true, "Your chat with Pia is deleted from all your devices. Pia was asked about theirs."},
        {2, false, "Not deleted. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusals);
        service().clearRequests();
        service().clearFaults();
        waitForTask(AppearOffline::instance().showTo(peer));
        service().injectFault("POST", deletePath, refused.times(c.refusals));
        Conversation chat = VeltoChat::instance().conversationWith(peer);
        ChatActionsCard* card = openCard(true);
        std::optional<bool> result;
        startTask("delete for both", [](QWidget* context, Conversation chat, std::optional<bool>& result) -> QCoro::Task<> {
            result = co_await ChatActions::deleteAndAsk(context, chat);
        }(card, chat, result));
        // The refusal teaches the device that the member is hidden from them; agreeing to appear
        // online again lets the one more try go out.
        ASSERT_TRUE(probe().waitFor([&] { return ScreenProbe().shows("Appear online and delete it"); }));
        ScreenProbe().click("Appear online and delete it", QAccessible::Button);
        ASSERT_TRUE(probe().waitFor([&] { return result.has_value(); }, std::chrono::seconds(10)));
        EXPECT_EQ(*result, c.deleted);
        EXPECT_EQ(service().requestsTo("POST", "/api/chats/" + QString::number(peer) + "/delete-from-server").size(), 2);
        EXPECT_TRUE(NotificationBar::lastLoggedText().startsWith(c.bannerStart)) << NotificationBar::lastLoggedText().toStdString();
        EXPECT_FALSE(AppearOffline::instance().hidesFrom(peer));
        root.pop();
    }
}

}  // namespace
}  // namespace velto
