// runVeltoOne: the app's start-up, in an order later steps rely on: the places that this build
// shows are settled before the create place goes in after the feed, every slot is set before
// the add-ons run, and the root screen starts last.
#include "account/src/services/velto_account.h"
#include "account/src/ui/sign_in_routes.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "notes/src/services/notes.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/account_listener.h"
#include "one/src/early_reads.h"
#include "one/src/host_window.h"
#include "one/src/push_handlers.h"
#include "one/src/service_wiring.h"
#include "one/src/shell_pages.h"
#include "one/src/velto_one.h"
#include "one/src/velto_one_app.h"
#include "places/src/nmea_replay.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/text_size.h"

namespace velto {

namespace {

QCoro::Task<> startNotifications() {
    auto& notifications = VeltoNotifications::instance();
    static const PushHandlers handlers(PushHandlers::appSteps());
    co_await notifications.start([](PushMessage message) { return handlers.pushedInBackground(std::move(message)); });
    co_await notifications.registerToken();
}

}  // namespace

void wireStartUp() {
    shellPages::registerPages();
    accountPages::registerSignInPage();
    wireServices();
    // After the wiring, so a place whose slot start-up fills (the Camera place) is kept.
    VeltoOne::keepPlacesThatShow();
    addCreatePlace();
    shellPages::fillPageHooks();
}

void runVeltoOne() {
    // The fonts and the session bus are read beside the root screen's build, not on its way.
    startEarlyReads();
    // Made before the window shows, so it sees the first frame and every state change.
    AppLifecycle::instance();
    VeltoOneApp::installThemes();
    // A recorded track takes the place of the desktop's location service when the setting names one.
    useNmeaReplaySetting();

    wireStartUp();
    followLifecycleWithTranscriber();
    TextSize::load();

    startTask(QStringLiteral("notifications start"), startNotifications());
    // No page of the first screen shows notes: they are read once it is painted (the notes
    // page asks for them itself if it opens first).
    AppLifecycle::instance().afterFirstFrame(
        [] { startTask(QStringLiteral("notes: load"), Notes::instance().load()); });
    AccountListener::follow(VeltoAccount::instance());
    VeltoShareIn::start();
    for (const auto& addOn : std::vector(VeltoOne::hooks.addOns)) addOn();

    auto* root = new VeltoOneApp(VeltoAccount::instance());
    if (QMainWindow* window = hostWindow()) {
        window->setCentralWidget(root);
        return;
    }
    root->setWindowTitle(VeltoOne::hooks.appName);
    root->resize(1280, 720);
    root->show();
}

}  // namespace velto
