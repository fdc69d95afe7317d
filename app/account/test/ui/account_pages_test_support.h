#pragma once
// What the sign-in and recover page tests share: the local test service with members written
// straight into its account book, an account client against it, a root navigator and the
// virtual clock, and a way to push a page and keep the value it closes with.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "api_client/src/shared_http.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "routes/account_book.h"
#include "screen_probe.h"
#include "test_service.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/bars/notification_bar.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace velto::testing_support {

using namespace std::chrono_literals;

struct Member {
    QString number;
    QString handle;
    qint64 userId = 0;
};

class AccountPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceId::forgetForTest();
        ASSERT_TRUE(service.start());
        account = std::make_unique<VeltoAccount>(
            prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)));
        nav = std::make_unique<Navigator>();
        Navigator::setRoot(nav.get());
        nav->resize(420, 900);
        nav->open(PageRoute::of([] { return new QLabel("Behind"); }));
        nav->show();
        loadAccount();
    }
    void TearDown() override {
        nav.reset();
        Deferred::drain();
        account.reset();
        ApiClient::accountId = 0;
    }

    void loadAccount() {
        bool loaded = false;
        auto load = [&]() -> QCoro::Task<> {
            co_await account->load();
            loaded = true;
        };
        load();
        ASSERT_TRUE(probe().waitFor([&] { return loaded; }));
    }

    // A member of the service with these passwords (the first is the one a known device uses).
    Member addMember(const QString& handle, const QStringList& passwords, int newDevicePasswords = 1) {
        BookAccount& made = AccountBook::of(service)->create();
        made.handle = handle;
        for (qsizetype i = 0; i < passwords.size(); ++i)
            made.passwords.append(BookPassword{i + 1, passwords[i], {}, AccountBook::nowText()});
        made.newDevicePasswords = newDevicePasswords;
        return {made.loginNumber, handle, made.userId};
    }
    BookAccount& book(const Member& member) { return *AccountBook::of(service)->byId(member.userId); }

    // Pushes a page and keeps the value it closes with (none while open, or when closed so).
    template <typename Page>
    Page* push(std::function<Page*(QWidget* parent)> make) {
        Page* made = nullptr;
        auto route = PageRoute::of([&made, make] { return made = make(nullptr); });
        auto pushing = [](Navigator* navigator, std::unique_ptr<PageRoute> route,
                          std::shared_ptr<std::optional<QVariant>> result,
                          std::shared_ptr<bool> done) -> QCoro::Task<> {
            *result = co_await navigator->push(std::move(route));
            *done = true;
        };
        closedWith = std::make_shared<std::optional<QVariant>>();
        closed = std::make_shared<bool>(false);
        pushing(nav.get(), std::move(route), closedWith, closed);
        QCoreApplication::processEvents();
        return made;
    }

    ScreenProbe probe() const { return ScreenProbe(nav.get()); }

    // The banner's text, or empty when none is up.
    static QString banner() {
        QWidget* shown = NotificationBar::currentWidget();
        QLabel* text = shown ? shown->findChild<QLabel*>("bannerText") : nullptr;
        return text ? text->text() : QString();
    }

    QStringList signInBodies() const {
        QStringList bodies;
        for (const LoggedRequest& request : service.requestsTo("POST", "/api/device/signin"))
            bodies.append(QString::fromUtf8(request.body));
        return bodies;
    }

    VirtualTime time;
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<Navigator> nav;
    RouteRegistry::Scope registry;
    ScopedRestore<VeltoAccount::Hooks> accountHooks{VeltoAccount::hooks};
    std::shared_ptr<std::optional<QVariant>> closedWith;
    std::shared_ptr<bool> closed;
};

}  // namespace velto::testing_support
