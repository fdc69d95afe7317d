/*
 * Derives at most one chip from the session holder's state, trying an open hosting first, then a
 * live guest session, then a held guest code. The chip source calls chipOf() anew each time it is
 * asked, and both it and the rejoin tap hold the session holder weakly because they run later.
 */
#include "session_share/src/ui/session_bars.h"

#include "session_share/src/services/velto_sessions.h"
#include "session_share/src/ui/session_widgets.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "ui/src/nav_history.h"

#include <QPointer>
#include <algorithm>

namespace velto {

namespace {

// The spoken label joins both sentences, as in "You are in a sharing session. Back to session".
PinnedChip chip(const QString& label, const QString& sentence, const QString& action, std::function<void()> onTap) {
    return PinnedChip{.icon = QStringLiteral("qr_code"),
                      .label = label,
                      .semanticsLabel = sentence + QStringLiteral(". ") + action,
                      .colour = FixedRoles::actions.chat,
                      .ink = FixedRoles::actions.ink,
                      .onTap = std::move(onTap),
                      .busy = false};
}

}  // namespace

std::optional<PinnedChip> SessionBars::chipOf(VeltoSessions& sessions) {
    // This also holds back the rejoin chip, although its tap does not use openTab.
    if (sessions.showingCount() >= 1 || !VeltoSessions::hooks.openTab) return std::nullopt;
    if (sessions.hostingOpen()) {
        // A hosting that is open but not started ends the search: no guest chip is tried in its
        // place.
        if (!sessions.started()) return std::nullopt;
        const QList<Participant> people = sessions.current()->participants();
        // The list can hold people who are no longer present. Of three listed with two present,
        // the label says "Hosting (2 joined)"; with none present the count is left out.
        const auto joined = std::count_if(people.begin(), people.end(), [](const Participant& one) { return one.present; });
        const QString count = QString::number(joined);
        return chip(joined > 0 ? QStringLiteral("Hosting (") + count + QStringLiteral(" joined)")
                               : QStringLiteral("Hosting a session"),
                    joined > 0 ? QStringLiteral("You are hosting a sharing session (") + count + QStringLiteral(" joined)")
                               : QStringLiteral("You are hosting a sharing session"),
                    QStringLiteral("Resume hosting"), openSessionsTab);
    }
    if (sessions.guestLive())
        return chip(QStringLiteral("Return To Sharing Connections"), QStringLiteral("You are in a sharing session"),
                    QStringLiteral("Back to session"), openSessionsTab);
    if (!sessions.heldGuestCode().isEmpty() && !sessions.hosting()) {
        QPointer<VeltoSessions> holder(&sessions);
        return chip(QStringLiteral("Rejoin session"), QStringLiteral("You left a sharing session"),
                    QStringLiteral("Rejoin"), [holder] {
                        Navigator* root = NavHistory::navigator();
                        // Tested before anything is dropped, so a tap that cannot lead anywhere
                        // keeps the held code.
                        if (!holder || !root || !root->overlay()) return;
                        // Copied first, since dropEnded() may clear the code it comes from.
                        const QString code = holder->heldGuestCode();
                        holder->dropEnded();
                        if (VeltoSessions::hooks.joinFrom && !code.isEmpty()) VeltoSessions::hooks.joinFrom(code);
                    });
    }
    return std::nullopt;
}

PinnedChipSource SessionBars::chipSourceOf(VeltoSessions& sessions) {
    QPointer<VeltoSessions> holder(&sessions);
    return {&sessions, [holder](QWidget*) -> std::optional<PinnedChip> {
                if (!holder) return std::nullopt;
                return chipOf(*holder);
            }};
}

PinnedChipSource SessionBars::chipSource() { return chipSourceOf(VeltoSessions::instance()); }

}  // namespace velto
