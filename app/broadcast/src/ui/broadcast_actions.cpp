/*
 * Runs the save toggle and the delete question for the post screens, and picks friend colours and
 * audience icons. Both actions follow one path: call the posts service, keep any exception, then
 * show a banner and report the outcome as a return value, so the service's errors do not reach the
 * caller. The short overloads fill in the app's shared services, while the long ones take them as
 * arguments.
 */
#include "broadcast/src/ui/broadcast_actions.h"

#include "broadcast/src/services/broadcasts.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_colours.h"

#include <QPointer>
#include <QWidget>
#include <exception>

namespace velto {

QCoro::Task<std::optional<Broadcast>> toggleBroadcastSaved(const QWidget* context, Broadcast post, Broadcasts& service) {
    // The page can be destroyed while the service is awaited. QPointer turns null then, whereas
    // the bare context pointer would dangle, so code after the wait tests this one.
    QPointer<const QWidget> watched(context);
    std::optional<Broadcast> changed;
    std::exception_ptr failure;
    try {
        // The new mark is the opposite of the one in the caller's copy, not of what the service
        // holds at that moment.
        auto saving = service.setSaved(post, !post.saved);
        changed = co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Without the page the banner is left out, but the caller still gets the empty result.
        if (watched) NotificationBar::show(watched, QStringLiteral("Not saved: ") + friendlyError(failure));
        co_return std::nullopt;
    }
    if (watched) {
        // The sentence follows the mark in the returned post, not the one that was asked for.
        NotificationBar::show(watched, changed->saved ? QStringLiteral("Saved: it stays under Saved after it ends.")
                                                      : QStringLiteral("No longer saved."));
    }
    co_return changed;
}

QCoro::Task<std::optional<Broadcast>> toggleBroadcastSaved(const QWidget* context, Broadcast post) {
    auto saving = toggleBroadcastSaved(context, std::move(post), Broadcasts::instance());
    co_return co_await saving;
}

QCoro::Task<bool> deleteBroadcastAsking(const QWidget* context, Broadcast post, Broadcasts& service) {
    QPointer<const QWidget> watched(context);
    auto asking = veltoConfirm(context, QStringLiteral("Delete this post?"),
                               VeltoConfirmParts{.words = QStringLiteral("It goes for everyone, with its replies. This cannot be undone."),
                                                 .icon = QStringLiteral("delete"),
                                                 .cancelLabel = QStringLiteral("Keep"),
                                                 .confirmLabel = QStringLiteral("Delete"),
                                                 .destructive = true});
    // Declining ends here, before the service is called and without a banner. The caller gets the
    // same false as for a failed delete, so false means only that no deletion was confirmed.
    if (!co_await asking) co_return false;
    std::exception_ptr failure;
    try {
        auto removing = service.remove(post);
        co_await removing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (watched) NotificationBar::show(watched, QStringLiteral("Not deleted: ") + friendlyError(failure));
        co_return false;
    }
    if (watched) NotificationBar::show(watched, QStringLiteral("Post deleted."));
    // True is returned even when the page has gone and no banner was shown.
    co_return true;
}

QCoro::Task<bool> deleteBroadcastAsking(const QWidget* context, Broadcast post) {
    auto deleting = deleteBroadcastAsking(context, std::move(post), Broadcasts::instance());
    co_return co_await deleting;
}

std::optional<QColor> friendColour(const QWidget* context, qint64 userId, qint64 me, const VeltoFriendColours& colours) {
    // With me = 7, the ids 0, -3 and 7 have no colour, and 8 goes on to the palette. The test
    // comes first, so no slot is looked up for the member.
    if (userId < 1 || userId == me) return std::nullopt;
    return VeltoFriendPalette::inContext(context, colours.placeOf(userId));
}

std::optional<QColor> friendColour(const QWidget* context, qint64 userId) {
    return friendColour(context, userId, VeltoChat::instance().me(), VeltoFriendColours::instance());
}

QString audienceIcon(BroadcastAudience audience) {
    // There is no default branch, which lets a compiler warn when a new audience has no case here.
    switch (audience) {
        case BroadcastAudience::everyone: return QStringLiteral("public");
        case BroadcastAudience::zavevid: return QStringLiteral("people_outline");
        case BroadcastAudience::zavevid1: return QStringLiteral("group_add");
        case BroadcastAudience::zavevid2: return QStringLiteral("group");
        case BroadcastAudience::zavevid3: return QStringLiteral("groups");
        case BroadcastAudience::selected: return QStringLiteral("person_add");
        case BroadcastAudience::except: return QStringLiteral("person_remove");
        case BroadcastAudience::me: return QStringLiteral("lock");
        case BroadcastAudience::public_: return QStringLiteral("travel_explore");
        case BroadcastAudience::anyone: return QStringLiteral("language");
    }
    // Reached only by a value outside the listed ones; it gets the same icon as everyone.
    return QStringLiteral("public");
}

}  // namespace velto
