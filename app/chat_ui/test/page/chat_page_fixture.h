#pragma once
// A conversation page's world for widget tests: the local test service with member 7 signed
// in, a chat engine and drafts on it, preferences in a fresh folder, all put in place for the
// pages, and a root navigator on the virtual clock.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "notifications/src/velto_notifications.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "test_service.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "wait_for_calls.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace velto::testing {

// Texts travel as they are: this world is about the page, not sealing.
class PlainKeys : public MessageKeys {
public:
    QCoro::Task<QString> lockFor(qint64, QString text) override { co_return text; }
    QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
    QString open(const QString& text, std::optional<qint64> = std::nullopt) const override { return text; }
    QString openWithin(const QString& line, std::optional<qint64> = std::nullopt) const override { return line; }
    bool isUnreadable(const QString&) const override { return false; }
};

class ChatPageTest : public ::testing::Test {
public:
    static VeltoChatPage friendPage(qint64 userId) {
        VeltoChatPage page;
        page.userId = userId;
        return page;
    }

protected:
    static constexpr qint64 me = 7;

    // The app's own services the page reaches (the account, the friends) read the service's
    // address once per process, so every test of a process serves on the same port.
    static quint16 processPort() {
        static const quint16 port = [] {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            return probe.serverPort();
        }();
        return port;
    }

    ChatPageTest()
        : started(service.start(processPort())),
          prefs(folder.filePath(QStringLiteral("preferences.json"))),
          notices(prefs),
          notifications(prefs, notices),
          draftsApi(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)),
          drafts(prefs, draftsApi, keys, [] { return DraftsAccount{me, QStringLiteral("token-7")}; }) {
        service.devices().add(ServiceDevice{QStringLiteral("token-7"), me, QStringLiteral("70")});
        // Connections kept from an earlier test's service on this port are not reused.
        SharedHttp::reset();
        // Services the page reaches on their own (the chat media store's downloads) ask this one.
        qputenv("VELTO_SERVICE_URL", service.baseUrl().toUtf8());
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{me, 70, QStringLiteral("token-7"), QString()}); };
        setup.storePath = folder.filePath(QStringLiteral("velto_chat.json"));
        setup.notifications = &notifications;
        setup.api = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        setup.keys = &keys;
        chat = std::make_unique<VeltoChat>(std::move(setup));
        services = std::make_unique<ChatPageServices::Scope>(ChatPageServices{chat.get(), &drafts, &prefs});
        ChatStyle::hooks.forced = ChatInterface::advanced;
        root = std::make_unique<Navigator>();
        Navigator::setRoot(root.get());
        root->resize(420, 760);
        root->open(PageRoute::of([] { return new QWidget; }));
        root->show();
    }

    ~ChatPageTest() override {
        root.reset();
        Deferred::drain();
        waitForCalls();  // the pages' calls answer before the engine they would come back to goes
        services.reset();
        qunsetenv("VELTO_SERVICE_URL");
    }

    // Opens a page for the description on the root navigator and waits until it shows.
    ChatPageView* openPage(const VeltoChatPage& page) {
        ChatPageView* view = nullptr;
        root->open(PageRoute::of([&view, page] { return view = new ChatPageView(page); }));
        ScreenProbe probe(root.get());
        EXPECT_TRUE(probe.waitFor([&] { return view && view->isVisible(); }));
        settle();
        return view;
    }

    // Lets the page's started work (draft load, chat opening) run on the test service.
    void settle(std::chrono::milliseconds within = std::chrono::milliseconds(300)) {
        ScreenProbe probe(root.get());
        probe.waitFor([] { return false; }, within);
    }

    std::optional<QString> openValue() const { return prefs.getText(VeltoChatPage::openKey); }

    AnimationsOff still;
    VirtualTime time;
    ScopedRestore<VeltoChatExtensions::Hooks> extensions{VeltoChatExtensions::hooks};
    ScopedRestore<VeltoChatHooks::Hooks> hooks{VeltoChatHooks::hooks};
    ScopedRestore<ChatStyle::Hooks> chatStyle{ChatStyle::hooks};
    TestService service;
    bool started;
    QTemporaryDir dir;
    QDir folder{dir.path()};
    Preferences prefs;
    VeltoNotifications notices;
    ChatNotifications notifications;
    PlainKeys keys;
    ApiClient draftsApi;
    ChatDrafts drafts;
    std::unique_ptr<VeltoChat> chat;
    std::unique_ptr<ChatPageServices::Scope> services;
    std::unique_ptr<Navigator> root;
};

}  // namespace velto::testing
