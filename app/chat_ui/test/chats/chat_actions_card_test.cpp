// The chat actions card on the app's own services against the local test service, with one
// member signed in: which rows work and the note under them, the appear-offline row while its
// state is fetched and after the fetch failed, and delete for both with its one retry after a
// refusal because the member appears offline to them.
#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "chat_services/src/chats/chat_timed_ends.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chats/chat_actions_card.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include "screen_probe.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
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

// Two switches of the kind other features register: "Quiet hours" turns back by itself at the
// end of the time chosen, "Focus" has no end.
struct FakeSwitches {
    Listenable changes;
    QSet<qint64> quiet;
    QSet<qint64> focus;
    QStringList ran;

    void flip(QSet<qint64>& set, qint64 userId, const QString& who) {
        ran << who;
        if (!set.remove(userId)) set.insert(userId);
        emit changes.changed();
    }
    std::vector<ChatPersonSwitch> list() {
        return {
            {.listenable = &changes, .icon = "bedtime", .colour = QColor(0xFF5E35B1), .name = "Quiet hours",
             .subtitle = "Their messages arrive silently",
             .onEnd = [this](qint64 userId) { quiet.remove(userId); emit changes.changed(); },
             .isOn = [this](qint64 userId) { return quiet.contains(userId); },
             .run = [this](QWidget*, qint64 userId, QString who) -> QCoro::Task<> { flip(quiet, userId, who); co_return; }},
            {.listenable = &changes, .icon = "center_focus_strong", .colour = QColor(0xFF00897B), .name = "Focus",
             .subtitle = "Calls from them wait",
             .isOn = [this](qint64 userId) { return focus.contains(userId); },
             .run = [this](QWidget*, qint64 userId, QString who) -> QCoro::Task<> { flip(focus, userId, who); co_return; }},
        };
    }
};

TEST_F(ChatActionsCardTest, PersonSwitchesHaveTheirRowsAndATimedOneTurnsBackAtItsEnd) {
    service().injectFault("GET", "/api/conversations/:id/settings", ServiceFault::delayed(std::chrono::seconds(30)));
    ScopedRestore<VeltoChatHooks::Hooks> restore{VeltoChatHooks::hooks};
    FakeSwitches fake;
    fake.focus.insert(peer);
    VeltoChatHooks::hooks.personSwitches = fake.list();
    const Conversation chat = VeltoChat::instance().conversationWith(peer);
    ChatActionsCard* card = openCard(true);
    auto tile = [&](const QString& title) -> VeltoMenuTile* {
        for (VeltoMenuTile* each : card->findChildren<VeltoMenuTile*>())
            if (each->item().title == title) return each;
        return nullptr;
    };
    QList<VeltoMenuTile*> tiles = card->findChildren<VeltoMenuTile*>();
    std::sort(tiles.begin(), tiles.end(), [card](QWidget* a, QWidget* b) { return a->mapTo(card, QPoint()).y() < b->mapTo(card, QPoint()).y(); });
    QStringList titles;
    for (const VeltoMenuTile* each : tiles) titles << each->item().title;
    const qsizetype calls = titles.indexOf("Straight to voicemail");
    ASSERT_GE(calls, 0) << titles.join(", ").toStdString();
    EXPECT_EQ(titles.mid(calls, 4), (QStringList{"Straight to voicemail", "Quiet hours", "Focus", "Appear offline"}));
    ASSERT_TRUE(tile("Quiet hours") && tile("Focus"));
    EXPECT_EQ(tile("Quiet hours")->item().icon, "bedtime");
    EXPECT_EQ(tile("Quiet hours")->item().colour, QColor(0xFF5E35B1));
    EXPECT_EQ(subtitle("Quiet hours"), "Their messages arrive silently");
    EXPECT_EQ(subtitle("Focus"), "Calls from them wait");
    EXPECT_FALSE(tile("Quiet hours")->trailingWidget());
    EXPECT_TRUE(tile("Focus")->trailingWidget());

    // Turning the timed one on asks how long, records its end, and the end turns it back.
    ASSERT_TRUE(probe().click("Quiet hours"));
    ASSERT_TRUE(probe().waitFor([&] { return ScreenProbe().shows("Quiet hours for how long?") && ScreenProbe().shows("1 hour"); }));
    ScreenProbe().click("1 hour");
    ASSERT_TRUE(probe().waitFor([&] { return fake.quiet.contains(peer) && tile("Quiet hours")->trailingWidget(); }));
    EXPECT_EQ(fake.ran, QStringList{"Pia"});
    const std::optional<Timestamp> end = ChatTimedEnds::instance().end("Quiet hours", peer);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->millis(), time.now().millis() + 3600'000);
    EXPECT_TRUE(subtitle("Quiet hours").startsWith("On until ")) << subtitle("Quiet hours").toStdString();
    time.advance(std::chrono::minutes(61));
    EXPECT_FALSE(fake.quiet.contains(peer));
    EXPECT_FALSE(ChatTimedEnds::instance().end("Quiet hours", peer));
    ASSERT_TRUE(probe().waitFor([&] { return !tile("Quiet hours")->trailingWidget(); }));

    // One without an end turns off with no question and records no end.
    ASSERT_TRUE(probe().click("Focus"));
    ASSERT_TRUE(probe().waitFor([&] { return !fake.focus.contains(peer); }));
    EXPECT_FALSE(ChatTimedEnds::instance().end("Focus", peer));

    // A value naming no registered switch does nothing.
    const QStringList before = fake.ran;
    for (const char* value : {"switch:7", "switch:x", "switch:-1", "switch:"})
        waitForTask(ChatActions::run(card, chat, QString::fromUtf8(value), std::nullopt));
    EXPECT_EQ(fake.ran, before);
    ChatTimedEnds::instance().handlers.erase("Quiet hours");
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
