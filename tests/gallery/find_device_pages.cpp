// Find my devices: Robin's own devices with a card and its map, the ringing panel, the loud-ping
// dialog, the can't-reach panel, the photo strip and listening; both tabs of the friends pane; a
// friend's devices in a locate session; and the profile's Lost Device card. Robin's devices and
// commands live on a local test service, moved along as her phone would.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "find_device/src/ui/find_device_health.h"
#include "find_device/src/ui/find_device_page.h"
#include "find_device/src/velto_find_device.h"
#include "gallery.h"
#include "media/src/fake_media_player.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "screen_probe.h"
#include "test_service.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "trusted_zavevid/src/trusted_zavevid.h"
#include "wire_watch.h"
#include "ui/src/page_frame.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include "tests/support/solid_picture.h"

using namespace velto;

namespace {

// A negative number gives a time ahead: isoAgo(-45 * 60) is 45 minutes from now. The time comes
// from Clock, so the stamps follow the gallery's clock when that is moved.
QString isoAgo(qint64 seconds) { return Clock::nowUtc().plusSeconds(-seconds).toUtc().toString(Qt::ISODateWithMs); }

struct FindOfTheGallery {
    QTemporaryDir dir;
    // The file lies in the temporary directory, so `dir` must be declared before it.
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    AppLifecycle lifecycle;
    std::unique_ptr<VeltoAccount> account;
    // The gallery's account and fresh clients on its service; nothing stored, no silent pings.
    struct Host final : FindDeviceHost {
        // The host is made before the constructor's body runs, when `account` is still null. It
        // therefore keeps only the reference and looks the account up at each call.
        explicit Host(FindOfTheGallery& gallery) : gallery(gallery) {}
        std::optional<DeviceAccount> account() override { return gallery.account->account(); }
        std::unique_ptr<ApiClient> ownClient() override { return gallery.client(); }
        QCoro::Task<> loadDeviceId() override { co_return; }
        QCoro::Task<std::optional<DeviceAccount>> storedAccount() override { co_return std::nullopt; }
        QCoro::Task<std::optional<QString>> sendToOwn(qint64) override { co_return std::nullopt; }
        FindOfTheGallery& gallery;
    } host{*this};
    // These stay null until the constructor's body has a running service and a signed-in account
    // to build them on. They keep to the order in which they are made, since `locate` is given
    // both the account and `trusted`.
    std::unique_ptr<VeltoFindDevice> find;
    std::unique_ptr<TrustedZavevid> trusted;
    std::unique_ptr<LocateZavevid> locate;
    std::unique_ptr<FindDeviceHealth> health;
    FakeMediaPlayers players;
    qint64 robin = 0;

    // Each caller gets a client of its own. The address is read at the time of the call, so the
    // service must have been started before.
    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(2));
    }
    // Makes a device record in the form the service keeps. `seenAgo` dates both the last sign of
    // life and the place, while the battery reading is five minutes old for every phone.
    static Json phone(qint64 id, const char* name, const char* platform, qint64 seenAgo, std::optional<std::pair<double, double>> place) {
        Json made{{"deviceId", id},
                  {"name", name},
                  {"platform", platform},
                  {"app", "zavevid"},
                  {"commands", Json::array({"RING", "LOCATE", "BATTERY", "LOUD_PING", "PHOTO_FRONT", "LISTEN"})},
                  {"lastSeenAt", isoAgo(seenAgo).toStdString()},
                  {"batteryPercent", 64},
                  {"batteryCharging", true},
                  {"batteryAt", isoAgo(300).toStdString()},
                  {"token", "phone-" + std::to_string(id)}};
        // Without a place the key is left out altogether instead of being set to null; Sam's phone
        // is such a record.
        if (place)
            made["location"] = Json{{"latitude", place->first}, {"longitude", place->second}, {"locatedAt", isoAgo(seenAgo).toStdString()},
                                    {"accuracy", 25}};
        return made;
    }

    FindOfTheGallery() {
        // The service comes first because the two addresses below and every client are made from
        // its base URL.
        service.start();
        // Map tiles and place names are pointed at the local service before any page exists, so
        // drawing the map needs no outside server.
        qputenv("VELTO_TILE_URL", (service.baseUrl() + "/tiles").toUtf8());
        qputenv("VELTO_GEOCODER_URL", (service.baseUrl() + "/geocoder").toUtf8());
        players.next.length = std::chrono::seconds(15);
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        waitForTask(account->load());
        // The sign-up gives the user id under which the devices are stored below, and it leaves
        // the account with the device token read on the next line.
        robin = waitForTask(account->signUp("robin@example.com", "Robin", "pw-robin", "", "robin")).userId;
        const QString token = account->account()->deviceToken;
        // The laptop's record carries the token of the account just signed up, while phone() gives
        // the others tokens made from their ids, such as "phone-7".
        Json mine = Json::array({Json{{"deviceId", 1}, {"name", "This laptop"}, {"platform", "linux"}, {"token", token.toStdString()}},
                                 phone(7, "Robin's phone", "android", 600, std::pair{52.5200, 13.4050}),
                                 phone(8, "Robin's tablet", "ios", 3 * 3600, std::pair{52.5155, 13.3777})});
        service.store("find_device")["devices"][std::to_string(robin)] = mine;
        service.store("find_device")["devices"]["60"] = Json::array({phone(9, "Sam's phone", "ios", 120, std::nullopt)});
        // Robin's own request to Sam, with the single approval it requires. It ends in 45 of its
        // 60 minutes, as if a quarter of an hour had gone by. sessionPage() opens this one.
        service.store("locate")["requests"]["1"] =
            Json{{"id", 1}, {"ownerUserId", 60}, {"askerUserId", robin}, {"ownerName", "Sam"}, {"phoneName", "Robin"},
                 {"required", 1}, {"status", "approved"}, {"approvals", Json::array({Json{{"userId", 61}, {"name", "Kim"}, {"answer", true}}})},
                 {"expiresAt", isoAgo(-45 * 60).toStdString()}, {"ownerWaitEndsAt", Json()}, {"waitMinutes", 10}, {"accessMinutes", 60}};
        // A request that waits for Robin: two approvals are required, Cat has given one, and
        // Robin's answer is still null. The friends-help picture waits for Ann's name from it.
        service.store("locate")["requests"]["2"] =
            Json{{"id", 2}, {"ownerUserId", 62}, {"askerUserId", 63}, {"ownerName", "Ann"}, {"phoneName", "Ben"},
                 {"required", 2}, {"status", "pending"},
                 {"approvals", Json::array({Json{{"userId", robin}, {"name", "Robin"}, {"answer", Json()}},
                                            Json{{"userId", 64}, {"name", "Cat"}, {"answer", true}}})},
                 {"expiresAt", Json()}, {"ownerWaitEndsAt", Json()}, {"waitMinutes", 10}, {"accessMinutes", 60}};
        VeltoFindDevice::Setup setup;
        // Preferences and lifecycle are handed over as pointers to members of this object, which
        // therefore has to outlive `find`.
        setup.prefs = &prefs;
        setup.lifecycle = &lifecycle;
        find = std::make_unique<VeltoFindDevice>(setup, host, client());
        trusted = std::make_unique<TrustedZavevid>(*account, client());
        locate = std::make_unique<LocateZavevid>(*account, *trusted, client());
        health = std::make_unique<FindDeviceHealth>(lifecycle);
        // The requests are fetched only now that both are in the store, so sessionPage() can take
        // the first one without waiting.
        waitForTask(locate->loadRequests());
    }
    // Made when the first picture asks for it and never deleted, so its clients and timers are not
    // torn down among the static objects. The pictures share it: a command given in one is still
    // in the store for the next.
    static FindOfTheGallery& shared() {
        static auto* made = new FindOfTheGallery();
        return *made;
    }
    FindDeviceServices services() {
        return {*find, *locate, *health, prefs, [](QWidget* parent) -> QWidget* {
                    auto* editor = new QLabel(QStringLiteral("The trusted-friends editor shows here."), parent);
                    editor->setWordWrap(true);
                    return editor;
                }};
    }
    // The number of commands serves as the id of the newest, which holds as long as the service
    // counts up from 1 and removes none: after three commands the last is 3. With none yet the
    // missing entry has size 0.
    qint64 lastCommand() { return qint64(service.store("find_device")["commands"].size()); }
    // This is a reference into the service's own store, so writing to it changes what the app gets
    // at its next call. An id that is not there yet would be created.
    Json& command(qint64 id) { return service.store("find_device")["commands"][std::to_string(id)]; }
};

QWidget* ownPage(QWidget* host) {
    return new FindDevicePage(FindOfTheGallery::shared().services(), FindDevicePage::ownTitle, true, std::nullopt, host);
}

QWidget* sessionPage(QWidget* host) {
    FindOfTheGallery& gallery = FindOfTheGallery::shared();
    // The title, the flag and the request differ from ownPage(): here the page is bound to the
    // first request made from this phone.
    return new FindDevicePage(gallery.services(), QStringLiteral("Sam's devices"), false, gallery.locate->fromThisPhone().value(0), host);
}

// Runs the page's timers on the gallery's clock until the condition holds or five seconds pass.
bool spinAndAdvanceUntil(const std::function<bool()>& condition) {
    return gallery::spinUntil([&] {
        // The condition is tested before the clock moves, so text that is already on show costs no
        // time and the ages on the page stay as they were.
        if (condition()) return true;
        // The clock waits while a call is on its way, so no call meets its time limit.
        VirtualTime* time = VirtualTime::current();
        // Each pass moves the clock by 100 milliseconds, so a timer of one second needs ten passes
        // with no call under way. Without a virtual clock the loop just waits in real time.
        if (time && testing_support::callsOnTheWire() == 0) time->advance(std::chrono::milliseconds(100));
        return false;
    });
}

bool shows(QWidget* page, const QString& text) {
    // The probe is made anew in each pass, so it looks at the widgets the page has at that moment.
    return spinAndAdvanceUntil([&] { return ScreenProbe(page).shows(text); });
}

void pressIfShown(QWidget* page, const QString& name) {
    // A button that never appears is passed over after the wait, and the picture is then taken of
    // the page as it stands.
    if (shows(page, name)) ScreenProbe(page).click(name);
}

// Presses a command of the ticked phone and moves it on as the phone would.
void command(QWidget* page, const QString& button, const std::function<void(FindOfTheGallery&, qint64)>& phone, const QString& shownAfter) {
    FindOfTheGallery& gallery = FindOfTheGallery::shared();
    // The count has to be taken before the press; taken after it, the new command might already be
    // included and the wait below would never end early.
    const qint64 before = gallery.lastCommand();
    pressIfShown(page, button);
    // Until the service has the command there is no record to move on. If none arrives, the
    // phone's part is left out so that an older command is not changed by mistake.
    if (!spinAndAdvanceUntil([&] { return gallery.lastCommand() > before; })) return;
    // If two commands were there before, the new one has id 3, and that record is what the phone's
    // function gets.
    phone(gallery, gallery.lastCommand());
    // Called only for its wait: the page has to fetch the changed record before the picture shows
    // it.
    shows(page, shownAfter);
}

QByteArray lostDevicePhoto(QColor colour) { return testing_support::solidPicture(colour, QSize(240, 320), "JPEG"); }

QWidget* lostDeviceCard(QWidget* host) {
    auto* page = new PageFrame(QStringLiteral("Profile"), host);
    // The card watches the same health object that the device pages use.
    page->bodyLayout()->addWidget(new FindDeviceCard(*FindOfTheGallery::shared().health, QStringLiteral("gallery.lost_device"),
                                                     QStringLiteral("Lost Device"), page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

}  // namespace

[[maybe_unused]] const bool findDevicePages = gallery::addPages("find_device", {
    {"own-devices", ownPage, gallery::windowHeight, [](QWidget* page) { shows(page, "Robin's phone · Velto One"); }},
    {"card-with-map", ownPage, 1400, [](QWidget* page) {
         pressIfShown(page, "Map");
         shows(page, "Ticked devices on the map");
     }},
    {"ringing", ownPage, 1100, [](QWidget* page) {
         command(page, "Ring", [](FindOfTheGallery& gallery, qint64 id) {
             gallery.command(id)["status"] = "running";
             // A start 25 seconds back lets the panel show a ringing that has been going on for a
             // while.
             gallery.command(id)["startedAt"] = isoAgo(25).toStdString();
         }, "Stop ringing");
     }},
    {"loud-ping-dialog", ownPage, gallery::windowHeight, [](QWidget* page) { pressIfShown(page, "Loud Ping"); }},
    {"cant-reach", ownPage, 1100, [](QWidget* page) {
         command(page, "Update location", [](FindOfTheGallery& gallery, qint64 id) { gallery.command(id)["status"] = "expired"; },
                 "Dismiss");
     }},
    {"photo-strip", ownPage, 1100, [](QWidget* page) {
         command(page, "Front photo", [](FindOfTheGallery& gallery, qint64 id) {
             // The photo is stored under the command's id before the status turns to done, so
             // whoever reads "done" finds the photo there.
             gallery.service.store("find_device")["photos"][std::to_string(id)] = Json{{"base64", lostDevicePhoto(QColor(120, 160, 200)).toBase64().toStdString()}};
             gallery.command(id)["status"] = "done";
         }, "Front camera photo: taken just now.");
         // The time is read inside the condition, because the wait itself moves the clock and the
         // caption looked for has to move with it.
         spinAndAdvanceUntil([page] { return ScreenProbe(page).find(QStringLiteral("Front · ") + velto::find_words::clock(Clock::nowUtc())) != nullptr; });
     }},
    {"listening", ownPage, 1100, [](QWidget* page) {
         command(page, "Listen", [](FindOfTheGallery& gallery, qint64 id) {
             gallery.command(id)["status"] = "running";
             gallery.command(id)["startedAt"] = isoAgo(40).toStdString();
             // Two clips under the keys "0" and "1" make the count in "Recordings (2)", the text
             // this picture waits for.
             gallery.service.store("find_device")["clips"][std::to_string(id)] = Json{{"0", "clip"}, {"1", "clip"}};
         }, "Recordings (2)");
     }},
    {"friends-setup", ownPage, gallery::windowHeight, [](QWidget* page) { pressIfShown(page, "Zavevid"); }},
    {"friends-help", ownPage, gallery::windowHeight, [](QWidget* page) {
         pressIfShown(page, "Zavevid");
         // The second tab is chosen by its index, so its place in the pane matters here. If the
         // press above opened no tabs, the step is skipped.
         if (auto* tabs = page->findChild<QTabWidget*>()) tabs->setCurrentIndex(1);
         shows(page, "Ann lost their phone");
     }},
    {"friend-session", sessionPage, gallery::windowHeight, [](QWidget* page) { shows(page, "Sam's phone"); }},
    {"lost-device-card", lostDeviceCard, gallery::windowHeight, [](QWidget* page) { pressIfShown(page, "Lost Device"); }},
});
