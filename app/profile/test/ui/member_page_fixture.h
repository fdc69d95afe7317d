/*
 * Signs Robin in on this device, registers Sam with a token of his own and gives each test a
 * navigator on which Sam's page can be opened. The parts own the services that the page reads, so
 * they are made before the navigator and released after it. Tests act through the probe and judge
 * the outcome by the banner, the request log and the service's own book.
 */
#pragma once
// Robin signed in on this device and Sam with a device of his own, against the local test
// service; a member page of Sam's opened on a root navigator, reading this test's services.
#include "app/account/test/member_test_support.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/test/ui/member_page_parts.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/bars/notification_bar.h"

#include <QLabel>
#include <QPointer>

namespace velto::testing_support {

// An empty string means either that no bar is up or that it has no text label, so waiting for a
// sentence can poll this from the start.
inline QString banner() {
    QWidget* shown = NotificationBar::currentWidget();
    QLabel* text = shown ? shown->findChild<QLabel*>("bannerText") : nullptr;
    return text ? text->text() : QString();
}

class MemberPageTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        samToken = otherMember(samId, "sam");
        robinId = signUp("robin");
        parts = std::make_unique<MemberPageParts>(*account, prefs, lifecycle, [this] { return newClient(); }, dir.filePath("support"),
                                                  [this] { return robinId; });
        nav = std::make_unique<Navigator>();
        Navigator::setRoot(nav.get());
        nav->resize(480, 1000);
        // A blank page lies at the bottom, so popping a member page still leaves the navigator
        // with something to show.
        nav->open(PageRoute::of([] { return new QWidget; }));
        nav->show();
    }
    void TearDown() override {
        // The pages go first because they use the services in parts. Work already deferred is then
        // run, and each logged request must have its status (0 means still unanswered) before
        // parts is released, since a late answer could otherwise reach a service that is gone.
        nav.reset();
        Navigator::setRoot(nullptr);
        Deferred::drain();
        testing_support::waitUntil([&] {
            for (const LoggedRequest& request : service.requests())
                if (request.status == 0) return false;
            return true;
        });
        parts.reset();
        SignedInTest::TearDown();
    }

    MemberPageServices services() { return parts->services(); }
    MemberProfilePage* open(qint64 userId, std::optional<QString> name = std::nullopt) {
        // The builder captures the id and name by value and sets page itself; being a QPointer,
        // page turns null when that widget is destroyed.
        nav->open(PageRoute::of([this, userId, name] { return page = new MemberProfilePage(services(), userId, name); }));
        return page;
    }
    ScreenProbe probe() const { return ScreenProbe(nav.get()); }
    // Sam and Robin ask each other, which makes them friends.
    void becomeFriends() {
        ApiClient::PostOptions options;
        options.token = samToken;
        finish(account->api().post("/api/friendrequests", Json{{"userId", robinId}}, options));
        finish(parts->requests->send(samId));
    }
    // Counts calls whether or not they have been answered, and compares the whole path, so it
    // needs the real id in place of a pattern such as ":id".
    int callsMatching(const QString& method, const QString& path) const {
        int count = 0;
        for (const LoggedRequest& logged : service.requests()) count += logged.method == method && logged.path == path;
        return count;
    }

    VirtualTime time;
    AppLifecycle lifecycle;
    std::unique_ptr<MemberPageParts> parts;
    std::unique_ptr<Navigator> nav;
    QPointer<MemberProfilePage> page;
    qint64 samId = 0;
    qint64 robinId = 0;
    QString samToken;
};

}  // namespace velto::testing_support
