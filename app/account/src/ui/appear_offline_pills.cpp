/*
 * Shows and changes whether the member appears offline, through two status pills and two awaitable
 * helpers. install follows the account to load the state of whoever signs in, and gives both pills
 * one shared Listenable that fires when the account or the offline state changes. The pills read
 * both objects afresh in their callbacks. setAppearOfflineToEveryone serves the everyone pill,
 * while appearOnlineFirst is awaited before an action and answers whether it may go ahead. The
 * account and the offline state are held by reference throughout, so they must outlive the pills.
 */
#include "account/src/ui/appear_offline_pills.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "toolkit/src/fixed_roles.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_status_pills.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"

#include <QPointer>

namespace velto {

namespace {

const QString crossedEye = QStringLiteral("visibility_off");

QString peopleLabel(int count) {
    if (count == 1) return QStringLiteral("Appearing offline to 1 person");
    return QStringLiteral("Appearing offline to ") + QString::number(count) + QStringLiteral(" people");
}

// Emits once for each change of the account or of the appear-offline state.
Listenable* accountAndOffline(VeltoAccount& account, AppearOffline& offline) {
    // Created under the offline state, so it needs no other owner.
    auto* both = new Listenable(&offline);
    QObject::connect(&account, &VeltoAccount::changed, both, &Listenable::changed);
    QObject::connect(&offline, &AppearOffline::changed, both, &Listenable::changed);
    return both;
}

}  // namespace

void AppearOfflinePills::install(VeltoAccount& account, AppearOffline& offline) {
    // The two pills are added together, so finding the first means both are there and the account
    // is already being followed.
    if (VeltoStatusPills::has(everyoneId)) return;
    // A new signed-in member gets their own state loaded; the same one is not loaded twice.
    static qint64 lastSeen = 0;
    const auto follow = [&account, &offline] {
        // Zero stands for nobody signed in. Member 7 signing in loads once, and further changes
        // for 7 return early; signing out sets lastSeen back to 0, so 7 signing in again loads
        // again.
        const qint64 userId = account.account() ? account.account()->userId : 0;
        if (userId == lastSeen) return;
        // Stored before the load starts, so another account change during the load does not start
        // a second one.
        lastSeen = userId;
        if (userId != 0) startTask(QStringLiteral("appear offline"), offline.load());
    };
    QObject::connect(&account, &VeltoAccount::changed, &offline, follow);
    // Run once by hand for a member who was signed in before install, since no change signal may
    // follow.
    follow();

    Listenable* both = accountAndOffline(account, offline);
    VeltoStatusPills::add({
        .id = everyoneId,
        .listenable = both,
        .isOn = [&account, &offline] { return account.signedIn() && offline.everyone(); },
        .icon = crossedEye,
        .label = [](QWidget*) { return QStringLiteral("Appearing offline to everyone"); },
        .colour = FixedRoles::actions.appearOffline,
        .openSetting = [](Navigator* root) {
            // Looked up at the moment of the tap, so a hook filled after install still works.
            if (hooks.openProfile) hooks.openProfile(root);
        },
        .turnOffLabel = QStringLiteral("Appear online"),
        .turnOff = [&offline](QWidget* context) { return setAppearOfflineToEveryone(context, false, offline); },
        .onBadge = true,
    });
    VeltoStatusPills::add({
        .id = peopleId,
        .listenable = both,
        .isOn = [&account, &offline] { return account.signedIn() && !offline.everyone() && !offline.hiddenFrom().isEmpty(); },
        .icon = crossedEye,
        .label = [&offline](QWidget*) { return peopleLabel(int(offline.hiddenFrom().size())); },
        .colour = FixedRoles::actions.appearOffline,
        .turnOffLabel = QStringLiteral("Appear online"),
        // A failure here goes to the pills, which say it themselves.
        .turnOff = [&offline](QWidget*) { return offline.showToAll(); },
    });
}

QCoro::Task<> setAppearOfflineToEveryone(const QWidget* context, bool value, AppearOffline& offline) {
    // The widget can be destroyed while the request is awaited; the pointer then turns null and
    // the failure is not shown.
    QPointer<const QWidget> watched(context);
    try {
        co_await offline.setEveryone(value);
    } catch (const std::exception& error) {
        if (watched) NotificationBar::show(watched, QStringLiteral("Could not change it. ") + friendlyError(error));
    }
}

QCoro::Task<bool> appearOnlineFirst(const QWidget* context, qint64 userId, QString action, QString name,
                                    AppearOffline& offline) {
    // Nothing is hidden from this member, so the action goes ahead without a question.
    if (!offline.hidesFrom(userId)) co_return true;
    QPointer<const QWidget> watched(context);
    // Read once before the question, so title and words agree. With the action "reply" the words
    // end in "Appear online to reply?", or in "Appear online to everyone to reply?" when hidden
    // from all.
    const bool everyone = offline.everyone();
    const QString who = everyone ? QStringLiteral("anyone") : name;
    VeltoConfirmParts parts{
        .words = QStringLiteral("Nothing that shows you online reaches ") + who + QStringLiteral(". Appear online ") +
                 (everyone ? QStringLiteral("to everyone ") : QString()) + QStringLiteral("to ") + action + QStringLiteral("?"),
        .icon = crossedEye,
        .confirmLabel = QStringLiteral("Appear online and ") + action};
    const QString title = everyone ? QStringLiteral("You appear offline to everyone") : QStringLiteral("You appear offline to ") + name;
    auto asking = veltoConfirm(context, title, std::move(parts));
    const bool confirmed = co_await asking;
    if (!confirmed) co_return false;
    try {
        co_await offline.showTo(userId);
    } catch (const std::exception& error) {
        if (watched) NotificationBar::show(watched, QStringLiteral("Could not appear online. ") + friendlyError(error));
        // The member agreed but is still hidden, so the caller must not go ahead.
        co_return false;
    }
    co_return true;
}

}  // namespace velto
