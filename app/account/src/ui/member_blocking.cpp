/*
 * Runs the block and unblock flows as coroutines that report by banner, for a widget that may be
 * gone before they finish. The widget is held through a QPointer and tested again after a wait,
 * before a banner is put on it; if it has gone, the flow ends without a word. BlockedMembers is
 * held by plain reference, so it must outlive the call.
 */
#include "account/src/ui/member_blocking.h"

#include "account/src/services/blocked_members.h"
#include "toolkit/src/fixed_roles.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_how_long.h"
#include "ui/src/friendly_error.h"

#include <QPointer>
#include <chrono>

namespace velto {

QCoro::Task<> blockMember(const QWidget* context, qint64 userId, QString name, BlockedMembers& blocks) {
    QPointer<const QWidget> watched(context);
    auto asking = askHowLong(context, QStringLiteral("Block ") + name + QStringLiteral(" for how long?"), FixedRoles::actions.remove,
                             QStringLiteral("Their messages and calls to you are refused until then. You stay friends."));
    const std::optional<HowLong> chosen = co_await asking;
    if (!chosen || !watched) co_return;
    std::optional<int> hours;
    // The cast drops whatever is below a whole hour: 90 minutes would become 1. Without forHow,
    // hours stays empty and asks for a block with no end.
    if (chosen->forHow) hours = int(std::chrono::duration_cast<std::chrono::hours>(*chosen->forHow).count());
    try {
        co_await blocks.block(userId, hours);
    } catch (const std::exception& error) {
        if (watched) NotificationBar::show(watched, QStringLiteral("Could not block. ") + friendlyError(error));
        co_return;
    }
    if (!watched) co_return;
    // An end was chosen but none is held after the call, so the banner must not promise the chosen
    // time.
    if (chosen->forHow && !blocks.until(userId)) {
        NotificationBar::show(watched, QStringLiteral("Blocked ") + name +
                                           QStringLiteral(" until you unblock them: the service could not keep an end."));
        co_return;
    }
    NotificationBar::show(watched, QStringLiteral("Blocked ") + name + howLongWords(chosen->forHow) + QStringLiteral("."));
}

QCoro::Task<> unblockMember(const QWidget* context, qint64 userId, QString name, BlockedMembers& blocks) {
    QPointer<const QWidget> watched(context);
    try {
        co_await blocks.unblock(userId);
    } catch (const std::exception& error) {
        if (watched) NotificationBar::show(watched, QStringLiteral("Could not unblock. ") + friendlyError(error));
        co_return;
    }
    if (watched) NotificationBar::show(watched, QStringLiteral("Unblocked ") + name + QStringLiteral("."));
}

}  // namespace velto
