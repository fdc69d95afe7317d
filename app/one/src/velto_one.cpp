#include "one/src/velto_one.h"

#include "account/src/services/velto_account.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/host_window.h"
#include "one/src/service_wiring.h"
#include "one/src/shell_pages.h"
#include "one/src/velto_one_app.h"
#include "sms_request/src/velto_sms.h"
#include "toolkit/src/app_lifecycle.h"
#include "toolkit/src/tasks.h"
#include "ui/src/text_size.h"
#include <QDesktopServices>
#include <memory>

namespace velto {

QString VeltoOne::appName;

namespace {

// The slots that start-up fills, for the packages built so far; each owner reads its own.
void fillHookSlots() {
    wireServices();
    VeltoNotifications::channelId = QStringLiteral("chat");
    VeltoNotifications::channelName = QStringLiteral("Messages");
    VeltoSms::openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    VeltoChat::announceLocateEvents = true;
}

// The chat engine follows the account: it starts when a member signs in and forgets
// everything at sign-out, whenever the user id or the device token changes.
void followAccountWithChat() {
    VeltoAccount& account = VeltoAccount::instance();
    auto followed = std::make_shared<QString>();
    QObject::connect(&account, &VeltoAccount::changed, &VeltoChat::instance(), [&account, followed] {
        const auto& current = account.account();
        const QString now = current ? QString::number(current->userId) + QLatin1Char('|') + current->deviceToken : QString();
        if (now == *followed) return;
        *followed = now;
        if (account.signedIn()) startTask(QStringLiteral("chat start"), VeltoChat::instance().start());
        else startTask(QStringLiteral("chat clear"), VeltoChat::instance().clear());
    });
}

QCoro::Task<> startNotifications() {
    auto& notifications = VeltoNotifications::instance();
    co_await notifications.start();
    co_await notifications.registerToken();
}

}  // namespace

void runVeltoOne() {
    fillHookSlots();
    // Made before the window shows, so it sees the first frame and every state change.
    AppLifecycle::instance();
    TextSize::load();
    VeltoOneApp::installThemes();
    shellPages::registerPages();
    shellPages::fillPageHooks();
    startTask(QStringLiteral("notifications start"), startNotifications());
    followAccountWithChat();

    auto* root = new VeltoOneApp(VeltoAccount::instance());
    if (QMainWindow* window = hostWindow()) {
        window->setCentralWidget(root);
        return;
    }
    root->setWindowTitle(VeltoOne::appName);
    root->show();
}

}  // namespace velto
