/*
 * Opens the add-friend and own-code pages from plain button handlers by starting their coroutines
 * as named tasks. The session hooks are read when the page is opened, and the PIN store is passed
 * in, so showMyCodeWith can run with another one.
 */
#include "one/src/friend_flows.h"

#include "account/src/services/velto_pins.h"
#include "one/src/velto_one.h"
#include "pin_qr/src/ui/pin_qr_page.h"
#include "toolkit/src/app_routes.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "zavevid/src/ui/add_friend_page.h"
#include "zavevid/src/velto_zavevid.h"

#include <QPointer>

namespace velto::friendFlows {

void addFriend(QWidget* context) {
    startTask(QStringLiteral("add friend"),
              showAddFriend(context, VeltoOne::hooks.isSessionCode, VeltoOne::hooks.befriendByCode, [](QWidget* at, qint64 userId) {
                  appRoutes::start(at, appRoutes::chat, appRoutes::chatWith(userId));
              }));
}

QCoro::Task<> showMyCodeWith(QWidget* context, VeltoPins& pins) {
    // The refresh suspends this coroutine and the widget may be deleted meanwhile; a raw pointer
    // would then dangle, while this one turns null and ends the flow.
    QPointer<QWidget> page(context);
    if (pins.pins().isEmpty()) {
        auto refreshing = pins.refresh();
        co_await refreshing;
    }
    if (!page) co_return;
    // Still none when the refresh brought no PIN.
    const std::optional<QString> pin = pins.first();
    if (!pin) {
        NotificationBar::show(page, QStringLiteral("No public pin yet. Get one on Your Profile."));
        co_return;
    }
    auto showing = showPinQr(page, *pin);
    co_await showing;
}

void showMyCode(QWidget* context) { startTask(QStringLiteral("my code"), showMyCodeWith(context, VeltoPins::instance())); }

QString labelOf(qint64 userId) { return VeltoZavevid::instance().labelOf(userId); }

}  // namespace velto::friendFlows
