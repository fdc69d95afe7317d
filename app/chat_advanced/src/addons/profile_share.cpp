/*
 * Lets the member pick chats, sends the same text into each in turn, then logs the share and shows
 * a closing notice. The page it started from may be gone by the time the sends are over, so a
 * guarded pointer decides whether the notice still has a place.
 */
#include "chat_advanced/src/addons/profile_share.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"

#include <QPointer>

namespace velto {

QCoro::Task<> shareProfileInChats(QWidget* context, qint64 userId, QString text, VeltoChat& chat) {
    QPointer<QWidget> shown(context);
    PickableChatsOptions options;
    // The member whose profile it is does not belong among the recipients.
    options.leave = {userId};
    std::vector<PickableChat> chats = pickableChats(chat, options);
    if (chats.empty()) {
        NotificationBar::show(context, QStringLiteral("You have no other chats to share it in yet."));
        co_return;
    }
    auto picking = guarded(context, pickChats(context, QStringLiteral("Send"), std::move(chats), QStringLiteral("Share their profile with…")));
    const std::optional<std::vector<PickableChat>> picked = co_await picking;
    if (!picked || picked->empty()) co_return;
    for (const PickableChat& target : *picked) {
        // A friend's key comes from the engine by user id; an entry without a positive id brings
        // its own.
        const QString key = target.userId > 0 ? chat.conversationWith(target.userId).key() : target.key;
        auto sending = chat.send(key, text);
        // Awaited one by one, so the log and the notice below follow the last send.
        co_await sending;
    }
    const QString label = VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(userId) : QString();
    logForCircles(*picked, QStringLiteral("profile"), QStringLiteral("Shared ") + label + QStringLiteral("'s profile"));
    // Checked only after logging, so a closed page costs the notice and not the log entry.
    if (!shown) co_return;
    NotificationBar::show(shown, picked->size() == 1 ? QStringLiteral("Shared with ") + picked->front().title + QLatin1Char('.')
                                                     : QStringLiteral("Shared with ") + QString::number(picked->size()) +
                                                           QStringLiteral(" chats."));
}

}  // namespace velto
