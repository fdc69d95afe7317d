#pragma once
// A signed-in member with circles, a chat engine and the appear-offline and blocking services,
// all against one local test service, and a root navigator on the virtual clock for the circle
// pages.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "app/account/test/member_test_support.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chat_picker/line_copies.h"
#include "chat_ui/src/groups/circle_page.h"
#include "notifications/src/velto_notifications.h"
#include "page/chat_page_fixture.h"
#include "pushed_page.h"
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "wait_for_calls.h"
#include "zavevid/src/velto_circles.h"

namespace velto::testing_support {

class CircleTest : public SignedInTest {
    ScopedRestore<LineCopies::Hooks> lineCopiesHooks{LineCopies::hooks};
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        me = signUp("robin");
        circles = std::make_unique<VeltoCircles>(*account, prefs, newClient());
        offline = std::make_unique<AppearOffline>(*account, prefs);
        blocked = std::make_unique<BlockedMembers>(prefs);
        VeltoChat::Setup setup;
        const DeviceAccount signedIn = account->account().value_or(DeviceAccount{});
        setup.account = [signedIn] { return std::optional<DeviceAccount>(signedIn); };
        setup.storePath = dir.filePath("velto_chat.json");
        setup.notifications = &notifications;
        setup.api = newClient();
        setup.keys = &keys;
        chat = std::make_unique<VeltoChat>(std::move(setup));
        draftsApi = newClient();
        drafts = std::make_unique<ChatDrafts>(prefs, *draftsApi, keys, [signedIn] {
            return DraftsAccount{signedIn.userId, signedIn.deviceToken};
        });
        pageServices = std::make_unique<ChatPageServices::Scope>(ChatPageServices{chat.get(), drafts.get(), &prefs});
        LineCopies::hooks.mediaBytes = [](ChatLine line, bool) -> QCoro::Task<QByteArray> {
            co_return QByteArray("bytes of ") + line.attachment->name.toUtf8();
        };
        root = std::make_unique<Navigator>();
        root->resize(420, 760);
        root->open(PageRoute::of([] { return new QWidget; }));
        root->show();
    }
    void TearDown() override {
        // The circles' follow-up reads (history after a change, a page's first load) end while
        // the service still answers, and before the engine they come back to goes.
        testing::waitForCalls();
        root.reset();
        Deferred::drain();
        testing::waitForCalls();
        pageServices.reset();
        drafts.reset();
        chat.reset();
        circles.reset();
        offline.reset();
        blocked.reset();
        SignedInTest::TearDown();
    }

    // "Friend 501" and so on, appearing offline as the chat actions do; a test overrides what it waits on.
    struct Members : CircleMembers {
        QString labelOf(qint64 userId) const override { return QStringLiteral("Friend %1").arg(userId); }
        QCoro::Task<> appearOfflineTo(qint64 userId, bool on, std::optional<HowLong> how) override {
            return ChatActions::appearOfflineTo(userId, on, how);
        }
    };
    CirclePage::Services pageServicesFor(CircleMembers& members) { return {*chat, *circles, *offline, *blocked, members}; }
    CirclePage::Services pageServicesFor() { return pageServicesFor(friends); }

    FriendCircle make(const QString& name, QList<qint64> members) {
        const FriendCircle made = waitForTask(circles->create(name, std::move(members)));
        waitForTask(circles->refreshEvents(made.id));
        return made;
    }
    // Pushes the page on the root navigator; `answer` gets what it closes with.
    template <typename Page>
    Page* open(std::function<Page*()> build) {
        answer = std::make_shared<std::optional<QVariant>>();
        return testing_support::pushPage<Page>(*root, std::move(build), answer);
    }
    void settle(std::function<bool()> until) { EXPECT_TRUE(ScreenProbe(root.get()).waitFor(std::move(until))); }
    QList<LoggedRequest> messagePosts() const { return service.requestsTo("POST", "/api/messages"); }

    AnimationsOff still;
    VirtualTime time;
    VeltoNotifications notices{prefs};
    ChatNotifications notifications{prefs, notices};
    testing::PlainKeys keys;
    qint64 me = 0;
    std::unique_ptr<VeltoCircles> circles;
    std::unique_ptr<AppearOffline> offline;
    std::unique_ptr<BlockedMembers> blocked;
    Members friends;
    std::unique_ptr<VeltoChat> chat;
    std::unique_ptr<ApiClient> draftsApi;
    std::unique_ptr<ChatDrafts> drafts;
    std::unique_ptr<ChatPageServices::Scope> pageServices;
    std::unique_ptr<Navigator> root;
    std::shared_ptr<std::optional<QVariant>> answer;
};

}  // namespace velto::testing_support
