#include "one/src/velto_one.h"

#include "account/src/services/velto_account.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/host_window.h"
#include "one/src/service_wiring.h"
#include "one/src/shell_pages.h"
#include "one/src/velto_one_app.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/text_size.h"

namespace velto {

QString VeltoOne::appName;

namespace {

QCoro::Task<> startNotifications() {
    auto& notifications = VeltoNotifications::instance();
    co_await notifications.start();
    co_await notifications.registerToken();
}

}  // namespace

void runVeltoOne() {
    wireApp();
    // Made before the window shows, so it sees the first frame and every state change.
    AppLifecycle::instance();
    TextSize::load();
    VeltoOneApp::installThemes();
    shellPages::registerPages();
    shellPages::fillPageHooks();
    startTask(QStringLiteral("notifications start"), startNotifications());

    auto* root = new VeltoOneApp(VeltoAccount::instance());
    if (QMainWindow* window = hostWindow()) {
        window->setCentralWidget(root);
        return;
    }
    root->setWindowTitle(VeltoOne::appName);
    root->show();
}

}  // namespace velto
