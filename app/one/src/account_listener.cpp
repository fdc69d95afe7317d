#include "one/src/account_listener.h"

#include "account/src/services/velto_account.h"
#include "chat_advanced/src/calls/call_alerts.h"
#include "chat_advanced/src/calls/ui/call_ringer.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/service_wiring.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <chrono>
#include <memory>
#include <vector>

namespace velto {

QString AccountListener::keyOf(const VeltoAccount& account) {
    if (!account.signedIn()) return QString();
    return QString::number(account.account()->userId) + QLatin1Char('|') + account.account()->deviceToken;
}

void AccountListener::changed(const VeltoAccount& account) {
    const QString key = keyOf(account);
    if (kept_ == key) return;
    kept_ = key;
    const auto& step = key.isEmpty() ? steps_.signedOut : steps_.signedIn;
    if (step) step();
}

AccountListener::Steps AccountListener::appSteps() {
    return Steps{
        .signedIn =
            [] {
                VeltoNotifications& notices = VeltoNotifications::instance();
                startTask(QStringLiteral("notification permission"), notices.askPermission());
                startTask(QStringLiteral("push registration"), notices.registerToken());
                // The chat engine is made here, once the account has loaded: its takers of
                // control lines go in (the call engine's alerts and ringer follow its engine) and
                // the chat media store takes its notices from then on.
                static const bool chatServicesInstalled = [] {
                    addChatTakers();
                    // Incoming calls get their notification and both sides their sounds.
                    VeltoCalls::onInstance([](VeltoCalls&) {
                        VeltoCallAlerts::follow();
                        VeltoCallRinger::install();
                    });
                    ChatMediaStore::instance().install();
                    return true;
                }();
                (void)chatServicesInstalled;
                startTask(QStringLiteral("chat start"), VeltoChat::instance().start());
            },
        .signedOut = [] { startTask(QStringLiteral("chat clear"), VeltoChat::instance().clear()); },
    };
}

void AccountListener::follow(VeltoAccount& account) {
    auto listener = std::make_shared<AccountListener>(appSteps());
    QObject::connect(&account, &VeltoAccount::changed, &account, [listener, &account] { listener->changed(account); });
}

void afterStart(std::function<void()> action) { afterStart(AppLifecycle::instance(), std::move(action)); }

void afterStart(AppLifecycle& lifecycle, std::function<void()> action) {
    using namespace std::chrono_literals;
    lifecycle.afterFirstFrame([&lifecycle, action = std::move(action)]() mutable {
        // Dropping a timer's handle cancels it, so the handles stay for the process.
        static std::vector<Timer> waiting;
        waiting.push_back(Timer::singleShot(3s, std::move(action), &lifecycle));
    });
}

}  // namespace velto
