// The shell's screens: the root screen before sign-in, the signed-in home with its bar of the real
// places (the real chats list in the Chat place and the profile icon as its action), the settings
// page with its cards closed and opened, the bottom bar of those places with its counts, the chats' unseen filter with its menu
// open, and the bar's Back and Forward after coming back.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "one/src/home/camera_share.h"
#include "one/src/home/settings_page.h"
#include "one/src/home/zavevid_bottom_bar.h"
#include "one/src/home/zavevid_home.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "one/src/velto_one_app.h"
#include "one/src/velto_one_contacts.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/bottom_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/nav_history.h"
#include "ui/src/page_frame.h"
#include "ui/src/unread_filter.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

Preferences& samplePrefs() {
    static Preferences prefs(gallery::scratchFolder("one").filePath("gallery-preferences.json"));
    return prefs;
}

// An account with nothing stored, so the gate welcomes.
VeltoAccount& signedOutAccount() {
    static MemorySecureStore secure;
    static VeltoAccount account(samplePrefs(), secure,
                                std::make_unique<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", std::chrono::seconds(1)));
    static const bool loaded = [] {
        waitForTask(account.load());
        return true;
    }();
    (void)loaded;
    return account;
}

QWidget* rootScreen(QWidget* host) {
    VeltoOne::hooks.appName = "Velto One";
    signedOutAccount();
    return new VeltoOneApp(signedOutAccount(), host);
}

// The home as the entry point and start-up build it: the contacts add-on's Connect and Contacts
// places, the place pages' own registrations, the camera's capture while the places that show are
// settled, the Create place after the feed, and the profile icon of the start-up wiring as the
// bar's action. Only the rows that make the places are run, so the other pages keep their slots.
void registerHomePlaces() {
    static const bool registered = [] {
        chatsPages::registerPages();
        const QStringList placeRows{"the Contacts place", "the Connect place", "the Feed tab", "RouteRegistry::mapPlace",
                                    "the Create tab"};
        for (const SubsystemWiring& table : {VeltoOneContacts::wiring(), broadcastWiring(), mapWiring(), createWiring()})
            for (const HookSlot& slot : table.hookSlots)
                if (placeRows.contains(slot.name)) slot.fill();
        {
            ScopedRestore capture(CameraShare::hooks);
            for (const HookSlot& slot : cameraWiring().hookSlots)
                if (slot.slot == &CameraShare::hooks.capture) slot.fill();
            VeltoOne::keepPlacesThatShow();
        }
        addCreatePlace();
        for (const HookSlot& slot : recoveryWiring().hookSlots)
            if (slot.slot == &ZavevidHome::hooks.makeProfileIcon) slot.fill();
        return true;
    }();
    (void)registered;
}

QWidget* signedInHome(QWidget* host) {
    VeltoOne::hooks.appName = "Velto One";
    registerHomePlaces();
    return ZavevidBottomBar::wrap([](QWidget* parent) { return new ZavevidHome(VeltoChat::instance(), samplePrefs(), parent); },
                                  host);
}

// The home shows once the chat engine's first sync is over or 10 s have passed on the gallery's
// virtual clock.
void untilHomeShows(QWidget*) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (VirtualTime* time = VirtualTime::current()) time->advance(ZavevidHome::firstSyncWait + std::chrono::seconds(1));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QWidget* bottomBars(QWidget* host) {
    registerHomePlaces();
    auto* column = new QWidget(host);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(16);
    // The home's own items for its places, with the unseen messages, the chats they are in and
    // the new posts of a quiet day and of a busy one.
    const auto items = [](int unseen, int unseenChats, int feed) {
        std::vector<VeltoBarItem> items;
        for (const VeltoOnePlace& place : VeltoOne::places())
            items.push_back(ZavevidHome::barItemOf(place, unseen, unseenChats, false, feed));
        return items;
    };
    layout->addWidget(new VeltoBottomBar(items(3, 2, 0), 1, {}, column));
    layout->addWidget(new VeltoBottomBar(items(128, 14, 5), 4, {}, column));
    layout->addStretch();
    return column;
}

// The settings page of a member who opened the colour card and the attached-videos card.
QWidget* settingsOpened(QWidget* host) {
    static Preferences prefs(gallery::scratchFolder("one").filePath("gallery-opened-preferences.json"));
    static VeltoFolds folds(prefs);
    folds.load();
    folds.set("profile.your_colour", true);
    folds.set("zavevid.settings.attached_videos", true);
    return new SettingsPage(folds, prefs, ChatMediaStore::instance(), VeltoProfile::instance(), host);
}

// The settings page scrolled to the open call sound card.
QWidget* settingsCallSound(QWidget* host) {
    static Preferences prefs(gallery::scratchFolder("one").filePath("gallery-call-sound-preferences.json"));
    static VeltoFolds folds(prefs);
    folds.load();
    folds.set("zavevid.settings.call_volume", true);
    return new SettingsPage(folds, prefs, ChatMediaStore::instance(), VeltoProfile::instance(), host);
}

void scrollToCallSound(QWidget* page) {
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->text() != QLatin1String("Call sound")) continue;
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            if (area->widget() && area->widget()->isAncestorOf(label)) area->ensureWidgetVisible(label, 0, 40);
    }
}

// The chats page's unseen filter with its menu open.
QWidget* unseenFilter(QWidget* host) {
    auto* page = new PageFrame("Chats", host);
    static auto* prefs = new Preferences(QString());
    static auto* filter = new UnreadFilter(*prefs);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new UnreadFilterButton(12, *filter, []() -> QCoro::Task<> { co_return; }, "Mark every chat as seen", page));
    page->bodyLayout()->addLayout(row);
    page->bodyLayout()->addStretch();
    return page;
}

void openUnseenMenu(QWidget* page) {
    if (auto* button = page->findChild<UnreadFilterButton*>()) startTask("unseen filter menu", button->openMenu());
}

// A page the member came back to from one they opened: its bar offers Forward, and Back stays
// off on the first page.
QWidget* backAndForward(QWidget* host) {
    NavHistory::instance().attachNavigator(Navigator::of(host));
    // The buttons stand at the start of the app bar.
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new VeltoAppBar({.title = "Friends"}, page));
    column->addStretch();
    return page;
}

void openAndComeBack(QWidget* page) {
    Navigator* navigator = Navigator::of(page);
    navigator->open(PageRoute::of([] { return new PageFrame("Robin"); }));
    QCoreApplication::processEvents();
    navigator->pop();
    Deferred::drain();
}

}  // namespace

[[maybe_unused]] const bool shellPages = gallery::addPages("one", {
    {"root-screen", rootScreen, gallery::windowHeight},
    {"home", signedInHome, gallery::windowHeight, untilHomeShows},
    {"settings", [](QWidget* host) -> QWidget* { return new SettingsPage(VeltoFolds::instance(), samplePrefs(), ChatMediaStore::instance(), VeltoProfile::instance(), host); },
     gallery::windowHeight},
    {"settings-opened", settingsOpened, gallery::windowHeight},
    {"settings-call-sound", settingsCallSound, gallery::windowHeight, scrollToCallSound},
    {"bottom-bar", bottomBars, 0},
    {"unseen-filter-menu", unseenFilter, gallery::windowHeight, openUnseenMenu},
    {"back-and-forward", backAndForward, 300, openAndComeBack},
});
