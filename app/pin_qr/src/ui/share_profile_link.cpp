/*
 * Routes a text either to the caller's chat callback or to the system's share sheet. With a
 * callback, a menu is shown first and its answer picks the route; without one, the share sheet
 * opens directly. The page is tracked by a QPointer, since it may be destroyed while a menu or
 * sheet is open.
 */
#include "pin_qr/src/ui/share_profile_link.h"

#include "media/src/camera_media_exception.h"
#include "media/src/platform_sharing.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QPointer>
#include <QWidget>

namespace velto {

namespace {

QCoro::Task<> shareOutside(QPointer<QWidget> context, QString text) {
    try {
        auto sharing = ShareSheet::open({}, text);
        co_await sharing;
    } catch (const CameraMediaException& failure) {
        // The pointer is null if the page went away during the wait; the failure is then dropped
        // silently.
        if (context) NotificationBar::show(context, failure.message());
    }
}

}  // namespace

QCoro::Task<> shareProfileLink(QWidget* context, QString text, QString title, ShareInChats inChats) {
    QPointer<QWidget> page(context);
    if (!inChats) {
        auto sharing = shareOutside(page, text);
        co_await sharing;
        co_return;
    }
    ShowMenuSheet menu;
    menu.title = title;
    menu.items = {
        VeltoMenuItem{.icon = QStringLiteral("forum"), .title = QStringLiteral("Within Velto One"),
                      .subtitle = QStringLiteral("Send it in your Velto One chats"), .value = QStringLiteral("within")},
        VeltoMenuItem{.icon = QStringLiteral("share"), .title = QStringLiteral("Outside Velto One"),
                      .subtitle = QStringLiteral("Texts, email or another app"), .value = QStringLiteral("outside")},
    };
    auto asking = showVeltoMenuSheet<QString>(context, std::move(menu));
    const std::optional<QString> chosen = co_await asking;
    // No choice means nothing is sent, and neither is anything sent once the page is gone. After
    // the wait, use page, not context.
    if (!chosen || !page) co_return;
    if (*chosen == QLatin1String("within")) {
        auto sending = inChats(page, text);
        co_await sending;
    } else {
        auto sharing = shareOutside(page, text);
        co_await sharing;
    }
}

}  // namespace velto
