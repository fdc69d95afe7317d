/*
 * Asks whether a new friend is a trusted friend and, on a yes, adds them through TrustedZavevid.
 * ask() starts run() with the app's services; run() first drops out when there is nothing to ask,
 * then finds a name, records the friend as asked and opens the dialog. The order matters: the
 * record is written once a navigator is there to show the question, but before the answer is
 * known.
 */
#include "trusted_zavevid/src/ui/trusted_friend_prompt.h"

#include "account/src/services/member_name.h"
#include "account/src/services/velto_account.h"
#include "platform/src/preferences.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "trusted_zavevid/src/trusted_zavevid.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/nav_history.h"
#include "zavevid/src/velto_zavevid.h"

#include <QPointer>

namespace velto {

namespace {

// The display name wins unless it is missing or blank; then the name is made from the public
// nickname and pin. Empty means the friend is not in the list or has no usable name yet.
QString friendName(VeltoZavevid& friends, qint64 userId) {
    const std::optional<VeltoFriend> found = friends.byId(userId);
    if (!found) return {};
    const QString own = found->displayName.value_or(QString()).trimmed();
    return own.isEmpty() ? MemberName::of(found->publicNickname, found->publicPin).trimmed() : own;
}

}  // namespace

QString TrustedFriendPrompt::askedKey(qint64 ownId) {
    return QStringLiteral("velto_trusted_zavevid.asked.") + QString::number(ownId);
}

void TrustedFriendPrompt::ask(qint64 userId, const QString& name) {
    // run() takes its arguments by value, so the task keeps its own copy of the name after the
    // caller's string is gone.
    startTask(QStringLiteral("trusted friend prompt"),
              run(Services{VeltoAccount::instance(), Preferences::instance(), TrustedZavevid::instance(),
                           VeltoZavevid::instance()},
                  userId, name));
}

QCoro::Task<> TrustedFriendPrompt::run(Services services, qint64 userId, QString name) {
    // 0 stands for nobody signed in and is turned away by the next line, together with invalid ids
    // and the member's own.
    const qint64 ownId = services.account.signedIn() ? services.account.account()->userId : 0;
    if (userId <= 0 || ownId <= 0 || userId == ownId) co_return;
    const QString key = askedKey(ownId);
    const QString id = QString::number(userId);
    if (services.prefs.getTextList(key).value_or(QStringList()).contains(id)) co_return;
    if (!services.trusted.loaded()) {
        try {
            auto loading = services.trusted.load();
            co_await loading;
        } catch (const std::exception& failure) {
            // A failed load does not end the prompt; it goes on with what the service holds.
            debugLine(QStringLiteral("trusted friend prompt: ") + QString::fromUtf8(failure.what()));
        }
    }
    if (services.trusted.trusts(userId)) co_return;
    name = name.trimmed();
    // A friendship this new may not be in the friends list yet, so a missing name is looked up 10
    // times with 500 ms after each miss, about 5 seconds in all. A name given by the caller skips
    // the loop.
    for (int tries = 0; name.isEmpty() && tries < kNameTries; ++tries) {
        name = friendName(services.friends, userId);
        if (name.isEmpty()) co_await delay(kNameWait);
    }
    if (name.isEmpty()) name = QStringLiteral("your new friend");

    QPointer<Navigator> root = NavHistory::navigator();
    // Leaving here without a record means a later call can still ask.
    if (!root) co_return;
    // Read again rather than reused from above: during the waits a prompt for another friend may
    // have added its id, and writing back an older list would lose it.
    QStringList asked = services.prefs.getTextList(key).value_or(QStringList());
    asked.append(id);
    services.prefs.setTextList(key, asked);

    VeltoConfirmParts parts;
    parts.icon = QStringLiteral("verified_user");
    parts.words = QStringLiteral("A trusted friend can help you log in if you forget your password, and help find a "
                                 "lost device.");
    parts.cancelLabel = QStringLiteral("No");
    parts.confirmLabel = QStringLiteral("Yes, trusted");
    auto asking = veltoConfirm(root, QStringLiteral("Is ") + name + QStringLiteral(" a trusted friend?"), parts);
    const bool yes = co_await asking;
    if (!yes) co_return;
    try {
        auto adding = services.trusted.add(userId);
        co_await adding;
        // The navigator may have gone while the dialog or the save was open, so the QPointer is
        // checked again before each banner.
        if (root) NotificationBar::show(root, name + QStringLiteral(" is now a trusted friend."));
    } catch (const std::exception& failure) {
        if (root)
            NotificationBar::show(root, QStringLiteral("Could not add ") + name + QStringLiteral(" as trusted: ") +
                                            QString::fromUtf8(failure.what()));
    }
}

}  // namespace velto
