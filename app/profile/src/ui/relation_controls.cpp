/*
 * Builds the block, appear-offline, friendship and report buttons of a member's page and carries
 * out what they ask. The functions keep no state: they read the page's fields and services when
 * the buttons are built, and most changes go back through the page's perform() or run(). Handlers
 * capture a pointer to the page and use it as their connection context, so they are dropped with
 * it. Questions are asked before any action starts.
 */
#include "profile/src/ui/relation_controls.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/member_blocking.h"
#include "api_client/src/api_client.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/report_sheet.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_how_long.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "words/src/velto_when.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velto {

namespace {

// A kit button drawn in the error colour in place of the primary one.
VeltoButton* errorButton(VeltoButton::Kind kind, const QString& label, const QString& icon, QWidget* parent) {
    // The tint is made on a copy of the theme, so other widgets keep their colours.
    Theme tinted = Theme::of(parent);
    tinted.scheme.primary = tinted.scheme.error;
    tinted.scheme.onPrimary = tinted.scheme.onError;
    tinted.components.outlinedButton.side = tinted.scheme.error;
    QWidget carrier;
    Theme::provide(&carrier, tinted);
    auto* button = new VeltoButton(kind, label, icon, &carrier);
    // Must happen before the function returns: carrier lives on the stack, and its destructor
    // would delete a button that was still its child.
    button->setParent(parent);
    return button;
}

}  // namespace

std::optional<bool> RelationControls::blocked(const MemberProfilePage& page) {
    // No value means not known yet, which is different from not blocked; the buttons pass that on
    // to whileIdle().
    if (!page.controlsLoaded_) return std::nullopt;
    return page.services_.blocks.isBlocked(page.userId_);
}

std::optional<Timestamp> RelationControls::blockedUntil(const MemberProfilePage& page) {
    return page.services_.blocks.until(page.userId_);
}

QWidget* RelationControls::box(MemberProfilePage& page, QWidget* parent) {
    const Theme& theme = Theme::of(&page);
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    column->setSpacing(theme.metrics.spacing.s);
    if (MemberPageHooks::hooks.memberControls) {
        // A filled hook replaces the built-in buttons, and it may return null to add nothing. The
        // block button is then added only for a block with an end, where it offers to make the
        // block permanent.
        if (QWidget* given = MemberPageHooks::hooks.memberControls(box, page.userId_, page.fromChat_))
            column->addWidget(given);
        if (blockedUntil(page)) column->addWidget(blockButton(page, box));
    } else {
        QBoxLayout* pair = page.buttonPair();
        const bool offline = page.appearOffline_.value_or(false);
        auto* hide = new VeltoButton(VeltoButton::Kind::outlined,
                                     offline ? QStringLiteral("Appear offline · On") : QStringLiteral("Appear offline"),
                                     QStringLiteral("visibility_off"), box);
        hide->setObjectName("appearOfflineButton");
        MemberProfilePage* at = &page;
        // The state is read at the click, not when the button was built, so the click reverses
        // whatever holds by then.
        QObject::connect(hide, &QPushButton::clicked, at, [at] { setOffline(*at, !at->appearOffline_.value_or(false)); });
        pair->addWidget(page.whileIdle(hide, page.appearOffline_.has_value()));
        pair->addWidget(blockButton(page, box));
        column->addLayout(pair);
        column->addWidget(temporaryBlockButton(page, box));
    }
    column->addLayout(relationPair(page, box));
    return box;
}

// End the friendship (while they are friends) and Report.
QBoxLayout* RelationControls::relationPair(MemberProfilePage& page, QWidget* box) {
    MemberProfilePage* at = &page;
    QBoxLayout* relation = page.buttonPair();
    // The profile may not be there yet, hence the test before its flag. Report below is offered
    // either way.
    if (page.profile_ && page.profile_->mutualZavevid) {
        auto* end = errorButton(VeltoButton::Kind::outlined, QStringLiteral("End the friendship"),
                                QStringLiteral("person_remove"), box);
        QObject::connect(end, &QPushButton::clicked, at, [at] {
            startOwnedTask(at, QStringLiteral("end friendship"), [at] { return endFriendship(*at); });
        });
        relation->addWidget(page.whileIdle(end));
    }
    auto* reportButton = errorButton(VeltoButton::Kind::outlined, QStringLiteral("Report"), QStringLiteral("flag"), box);
    QObject::connect(reportButton, &QPushButton::clicked, at, [at] {
        startOwnedTask(at, QStringLiteral("report member"), [at] { return report(*at); });
    });
    relation->addWidget(page.whileIdle(reportButton));
    return relation;
}

QWidget* RelationControls::blockButton(MemberProfilePage& page, QWidget* parent) {
    const std::optional<bool> isBlocked = blocked(page);
    const bool withEnd = blockedUntil(page).has_value();
    // Three outcomes: not blocked or not known gives "Block", blocked without an end gives
    // "Unblock", and blocked with an end gives "Block always". Only the second unblocks; the third
    // goes to setBlocked() with true, the same as a first block.
    QString label = QStringLiteral("Block");
    if (isBlocked.value_or(false)) label = withEnd ? QStringLiteral("Block always") : QStringLiteral("Unblock");
    const bool unblocks = isBlocked.value_or(false) && !withEnd;
    auto* button = errorButton(VeltoButton::Kind::outlined, label,
                               isBlocked.value_or(false) ? QStringLiteral("lock_open") : QStringLiteral("block"), parent);
    button->setObjectName("blockButton");
    MemberProfilePage* at = &page;
    QObject::connect(button, &QPushButton::clicked, at, [at, unblocks] {
        startOwnedTask(at, QStringLiteral("block member"), [at, unblocks] { return setBlocked(*at, !unblocks); });
    });
    return page.whileIdle(button, isBlocked.has_value());
}

QWidget* RelationControls::temporaryBlockButton(MemberProfilePage& page, QWidget* parent) {
    // One button for both directions: while a block with an end is running, it names that end and
    // a press lifts the block through temporaryBlock().
    const std::optional<Timestamp> until = blockedUntil(page);
    const QString label = until ? QStringLiteral("Blocked until ") + velto_when::chatWhen(until) + QStringLiteral(" · Unblock")
                                : QStringLiteral("Temporary block");
    auto* button = errorButton(VeltoButton::Kind::filled, label,
                               until ? QStringLiteral("lock_clock") : QStringLiteral("timer"), parent);
    button->setObjectName("temporaryBlockButton");
    MemberProfilePage* at = &page;
    QObject::connect(button, &QPushButton::clicked, at, [at] {
        startOwnedTask(at, QStringLiteral("temporary block"), [at] { return temporaryBlock(*at); });
    });
    return page.whileIdle(button, blocked(page).has_value());
}

QCoro::Task<> RelationControls::setBlocked(MemberProfilePage& page, bool block) {
    if (block) {
        // Blocking goes through the shared blockMember(), not the page's perform(), so no message
        // is given here as there is for unblocking.
        const QString name = page.shownName();
        auto blocking = guarded(&page, blockMember(&page, page.userId_, name, page.services_.blocks));
        co_await blocking;
        co_return;
    }
    MemberProfilePage* at = &page;
    MemberProfilePage::Action unblock = [at] { return at->services_.blocks.unblock(at->userId_); };
    const QString done = QStringLiteral("Unblocked.");
    co_await page.perform(std::move(unblock), done);
}

QCoro::Task<> RelationControls::temporaryBlock(MemberProfilePage& page) {
    // Checked at the press, since the block may have begun or run out after the button was drawn.
    if (blockedUntil(page)) {
        co_await setBlocked(page, false);
        co_return;
    }
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Block ") + page.shownName() + QStringLiteral(" for how long?");
    menu.explain = QStringLiteral("Refused until then. You stay friends.");
    // Each item's value is its index in timeFrames(), which is how the choice is turned back into
    // a frame below.
    for (int i = 0; i < int(timeFrames().size()); ++i)
        menu.items.push_back({.icon = QStringLiteral("timer"), .colour = FixedRoles::actions.remove,
                              .title = timeFrames()[size_t(i)].label, .value = i});
    auto asking = guarded(&page, showVeltoMenuSheet<int>(&page, std::move(menu)));
    const std::optional<int> choice = co_await asking;
    // No value means the sheet was closed without a choice. The range test guards the indexing
    // that follows.
    if (!choice || *choice < 0 || *choice >= int(timeFrames().size())) co_return;
    const TimeFrame frame = timeFrames()[size_t(*choice)];
    // The service is given whole hours, and the cast drops any remainder: 90 minutes would count
    // as 1.
    const int hours = int(std::chrono::duration_cast<std::chrono::hours>(frame.length).count());
    MemberProfilePage* at = &page;
    MemberProfilePage::Action block = [at, hours]() -> QCoro::Task<> {
        const std::optional<int> untilHours = hours;
        co_await at->services_.blocks.block(at->userId_, untilHours);
    };
    const QString done = QStringLiteral("Blocked for ") + frame.label + QStringLiteral(".");
    co_await page.perform(std::move(block), done);
    // Looked up after the action: a block that is in place but has no end means the chosen time
    // was not kept, so the member is told it lasts until lifted by hand.
    if (page.services_.blocks.isBlocked(page.userId_) && !blockedUntil(page))
        NotificationBar::show(&page, QStringLiteral("Blocked until you unblock them: the service could not keep an end."));
}

void RelationControls::setOffline(MemberProfilePage& page, bool offline) {
    const QString done = offline ? QStringLiteral("You appear offline to them: they see nothing that shows you online. "
                                                  "You can read, but not reply or call.")
                                 : QStringLiteral("They see your typing, Seen and Delivered again.");
    MemberProfilePage* at = &page;
    page.run([at, offline]() -> QCoro::Task<> {
            auto setting = guarded(at, at->services_.appearOffline.setToPeer(at->userId_, offline));
            co_await setting;
            // Set only once the service has accepted; if the call throws, this line is skipped and
            // the field keeps its former value.
            at->appearOffline_ = offline;
        },
        done);
}

QCoro::Task<> RelationControls::endFriendship(MemberProfilePage& page) {
    const QString name = page.shownName();
    const QString title = QStringLiteral("End the friendship with ") + name + QStringLiteral("?");
    VeltoConfirmParts parts;
    parts.words = QStringLiteral("For both of you. Either of you can add the other again.");
    parts.cancelLabel = QStringLiteral("Keep");
    parts.confirmLabel = QStringLiteral("End it");
    parts.destructive = true;
    auto asking = guarded(&page, veltoConfirm(&page, title, parts));
    const bool sure = co_await asking;
    // busy_ is tested after the answer because another action may have started while the question
    // was open.
    if (!sure || page.busy_) co_return;
    MemberProfilePage* at = &page;
    MemberProfilePage::Action end = [at]() -> QCoro::Task<> {
        // A friends hook does the removal when there is one; otherwise the request goes straight
        // to the service with the current token.
        if (MemberPageFriends* friends = MemberPageHooks::hooks.friends) {
            auto removing = friends->remove(at->userId_);
            co_await removing;
            co_return;
        }
        const QString method = QStringLiteral("DELETE");
        const QString path = QStringLiteral("/api/zavevid/") + QString::number(at->userId_);
        const QString token = at->services_.token();
        co_await at->services_.account.api().sendEmpty(method, path, token);
    };
    const QString done = QStringLiteral("You are no longer Velto One friends.");
    co_await page.perform(std::move(end), done);
    // Started without being awaited, so this function completes without waiting for the requests
    // to be read again.
    startTask(QStringLiteral("friend requests"), page.services_.requests.refresh());
}

QCoro::Task<> RelationControls::report(MemberProfilePage& page) {
    ReportServices reporting{page.services_.account.api(), page.services_.token(), page.services_.blocks};
    const QString name = page.shownName();
    // A block state that is not known yet is passed on as not blocked.
    const bool alreadyBlocked = blocked(page).value_or(false);
    auto sending = guarded(&page, reportMember(&page, name, page.userId_, reporting, alreadyBlocked));
    co_await sending;
}

}  // namespace velto
