/*
 * Connects a page to services that share one signed-in account, lets a test write the service's
 * store as JSON, and reads the outcome from the widgets on screen or from the calls made. SetUp
 * builds what the helpers use, so none of them works before it. A test usually fills the store
 * with `devices()`, calls `open()`, then waits with `waitShows()` or presses a button through
 * `probe()`. `start()` and `finishWith()` play the device's part in between by changing the stored
 * command that the page asks about.
 */
#pragma once
// Robin signed in on this device against the local test service, with her own devices on it,
// and the find-device page opened on a root navigator over this test's services, on the
// virtual clock.
#include "app/account/test/member_test_support.h"
#include "find_device/src/ui/find_device_health.h"
#include "find_device/src/ui/find_device_page.h"
#include "find_device/src/velto_find_device.h"
#include "media/src/fake_media_player.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "trusted_zavevid/src/trusted_zavevid.h"
#include "ui/src/bars/notification_bar.h"
#include "wait_for_calls.h"

#include <QLabel>
#include <QPointer>

namespace velto::testing_support {

// A negative argument gives a time ahead: `isoAgo(-150)` is 150 seconds from now, which is how
// tests write expiry times.
inline QString isoAgo(qint64 seconds) { return Clock::nowUtc().plusSeconds(-seconds).toUtc().toString(Qt::ISODateWithMs); }

class FindPageTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        robinId = signUp("robin");
        robinToken = account->account()->deviceToken;
        VeltoFindDevice::Setup setup;
        setup.prefs = &prefs;
        setup.lifecycle = &lifecycle;
        find = std::make_unique<VeltoFindDevice>(setup, host, newClient());
        trusted = std::make_unique<TrustedZavevid>(*account, newClient());
        // `locate` is built on `*trusted`, so `trusted` has to exist first; TearDown drops them
        // the other way round.
        locate = std::make_unique<LocateZavevid>(*account, *trusted, newClient());
        health = std::make_unique<FindDeviceHealth>(lifecycle);
        nav = std::make_unique<Navigator>();
        Navigator::setRoot(nav.get());
        nav->resize(480, 1400);
        nav->open(PageRoute::of([] { return new QWidget; }));
        nav->show();
    }
    void TearDown() override {
        // The navigator goes first because its pages hold references to the services below. The
        // root pointer is then cleared so it doesn't dangle, deferred work is run, and calls still
        // on their way are awaited, all before the objects they may come back to are destroyed.
        nav.reset();
        Navigator::setRoot(nullptr);
        Deferred::drain();
        testing::waitForCalls();
        locate.reset();
        trusted.reset();
        find.reset();
        SignedInTest::TearDown();
    }

    FindDeviceServices services() {
        // Hands out references, so what is returned is good only between SetUp and TearDown.
        return {*find, *locate, *health, prefs, [](QWidget* parent) -> QWidget* { return new QLabel(QStringLiteral("Trusted friends"), parent); }};
    }
    // Without a session this opens the member's own page; with one, the title takes the owner's
    // name and the page works for that request. `page` is filled by the route's builder.
    FindDevicePage* open(std::optional<LocateRequest> session = std::nullopt) {
        nav->open(PageRoute::of([this, session] {
            return page = new FindDevicePage(services(), session ? session->ownerName + "'s devices" : FindDevicePage::ownTitle, !session,
                                             session);
        }));
        return page;
    }
    ScreenProbe probe() const { return ScreenProbe(nav.get()); }

    // Robin's devices as the service lists them: this one first, then `others`.
    void devices(const Json& others, qint64 owner = 0) {
        // The first entry carries Robin's token, which is what marks it as this device, and it is
        // put in whichever owner's list is written. An owner of 0 means Robin. The call replaces
        // the whole list, so a second call doesn't add to the first.
        Json list = Json::array({Json{{"deviceId", 1}, {"name", "This laptop"}, {"platform", "linux"}, {"token", robinToken.toStdString()}}});
        for (const Json& other : others) list.push_back(other);
        service.store("find_device")["devices"][std::to_string(owner ? owner : robinId)] = list;
    }
    Json& command(qint64 id) { return service.store("find_device")["commands"][std::to_string(id)]; }
    // Takes the number of stored commands as the newest id, which holds as long as ids run 1, 2, 3
    // without gaps.
    qint64 lastCommandId() { return qint64(service.store("find_device")["commands"].size()); }
    // Moves the command on as its device would.
    void start(qint64 id) {
        command(id)["status"] = "running";
        command(id)["startedAt"] = isoAgo(0).toStdString();
    }
    void finishWith(qint64 id, Json result, const QString& status = "done") {
        command(id)["status"] = status.toStdString();
        command(id)["result"] = std::move(result);
    }
    int calls(const QString& method, const QString& path) const { return int(service.requestsTo(method, path).size()); }
    bool enabled(const QString& name) {
        // Gives false both for a disabled button and for one that isn't on screen, so a false
        // result alone doesn't prove the button is there.
        QWidget* button = probe().widget(name, QAccessible::Button);
        return button && button->isEnabled();
    }
    bool waitShows(const QString& text, std::chrono::milliseconds within = std::chrono::seconds(5)) {
        return probe().waitFor([&] { return probe().shows(text); }, within);
    }

    // Declared ahead of the members below, so virtual time is in place before they are built and
    // outlasts them.
    VirtualTime time;
    // The test's account and fresh clients on the local service; no silent pings go out.
    struct Host final : FindDeviceHost {
        explicit Host(FindPageTest& test) : test(test) {}
        std::optional<DeviceAccount> account() override { return test.account->account(); }
        std::unique_ptr<ApiClient> ownClient() override { return test.newClient(); }
        QCoro::Task<> loadDeviceId() override { co_return; }
        QCoro::Task<std::optional<DeviceAccount>> storedAccount() override { co_return test.account->account(); }
        QCoro::Task<std::optional<QString>> sendToOwn(qint64) override { co_return std::nullopt; }
        FindPageTest& test;
    };

    AppLifecycle lifecycle;
    // `lifecycle` and `host` stand before `find`, which is given both, so they are destroyed after
    // it.
    Host host{*this};
    std::unique_ptr<VeltoFindDevice> find;
    std::unique_ptr<TrustedZavevid> trusted;
    std::unique_ptr<LocateZavevid> locate;
    std::unique_ptr<FindDeviceHealth> health;
    std::unique_ptr<Navigator> nav;
    // Turns null by itself once the navigator deletes the page, so a test can't hold on to a dead
    // one.
    QPointer<FindDevicePage> page;
    qint64 robinId = 0;
    QString robinToken;
};

}  // namespace velto::testing_support
