// The member page's actions row and the controls that act on the relation: appear offline,
// block and temporary block, end the friendship, report.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/member_blocking.h"
#include "api_client/src/api_client.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/profile_action_buttons.h"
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
    Theme tinted = Theme::of(parent);
    tinted.scheme.primary = tinted.scheme.error;
    tinted.scheme.onPrimary = tinted.scheme.onError;
    tinted.components.outlinedButton.side = tinted.scheme.error;
    QWidget carrier;
    Theme::provide(&carrier, tinted);
    auto* button = new VeltoButton(kind, label, icon, &carrier);
    button->setParent(parent);
    return button;
}

}  // namespace

QWidget* MemberProfilePage::actionsRow(QWidget* parent) {
    std::vector<ProfileAction> actions;
    const auto add = [&](VeltoAction kind, const QString& label, const MemberPageHooks::MemberAction& hook) {
        if (!hook) return;
        actions.push_back({kind, label, [this, hook] {
                               startOwnedTask(this, QStringLiteral("member page action"),
                                              [this, hook] { return hook(this, userId_); });
                           }});
    };
    add(VeltoAction::chat, QStringLiteral("Chat"), MemberPageHooks::chatAction());
    add(VeltoAction::call, QStringLiteral("Call"), MemberPageHooks::hooks.callMember);
    add(VeltoAction::videoMessage, QStringLiteral("Video"), MemberPageHooks::hooks.recordVideoNote);
    add(VeltoAction::voiceNote, QStringLiteral("Voice note"), MemberPageHooks::hooks.recordVoiceNote);
    if (MemberPageHooks::hooks.hasLiveLocation && MemberPageHooks::hooks.hasLiveLocation(userId_))
        add(VeltoAction::liveLocation, QStringLiteral("Live location"), MemberPageHooks::hooks.openLiveLocation);
    if (actions.empty()) return nullptr;
    return new ProfileActionButtons(std::move(actions), {}, parent);
}

std::optional<bool> MemberProfilePage::blocked() const {
    if (!controlsLoaded_) return std::nullopt;
    return services_.blocks.isBlocked(userId_);
}

std::optional<Timestamp> MemberProfilePage::blockedUntil() const { return services_.blocks.until(userId_); }

QWidget* MemberProfilePage::memberControls(QWidget* parent) {
    const Theme& theme = Theme::of(this);
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    column->setSpacing(theme.metrics.spacing.s);
    if (MemberPageHooks::hooks.memberControls) {
        if (QWidget* given = MemberPageHooks::hooks.memberControls(box, userId_, fromChat_)) column->addWidget(given);
        if (blockedUntil()) column->addWidget(blockButton(box));
    } else {
        QBoxLayout* pair = buttonPair();
        const bool offline = appearOffline_.value_or(false);
        auto* hide = new VeltoButton(VeltoButton::Kind::outlined,
                                     offline ? QStringLiteral("Appear offline · On") : QStringLiteral("Appear offline"),
                                     QStringLiteral("visibility_off"), box);
        hide->setObjectName("appearOfflineButton");
        connect(hide, &QPushButton::clicked, this, [this] { setOffline(!appearOffline_.value_or(false)); });
        pair->addWidget(whileIdle(hide, appearOffline_.has_value()));
        pair->addWidget(blockButton(box));
        column->addLayout(pair);
        column->addWidget(temporaryBlockButton(box));
    }
    QBoxLayout* relation = buttonPair();
    if (profile_ && profile_->mutualZavevid) {
        auto* end = errorButton(VeltoButton::Kind::outlined, QStringLiteral("End the friendship"),
                                QStringLiteral("person_remove"), box);
        connect(end, &QPushButton::clicked, this, [this] {
            startOwnedTask(this, QStringLiteral("end friendship"), [this] { return endFriendship(); });
        });
        relation->addWidget(whileIdle(end));
    }
    auto* reportButton = errorButton(VeltoButton::Kind::outlined, QStringLiteral("Report"), QStringLiteral("flag"), box);
    connect(reportButton, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("report member"), [this] { return report(); });
    });
    relation->addWidget(whileIdle(reportButton));
    column->addLayout(relation);
    return box;
}

QWidget* MemberProfilePage::blockButton(QWidget* parent) {
    const std::optional<bool> isBlocked = blocked();
    const bool withEnd = blockedUntil().has_value();
    QString label = QStringLiteral("Block");
    if (isBlocked.value_or(false)) label = withEnd ? QStringLiteral("Block always") : QStringLiteral("Unblock");
    const bool unblocks = isBlocked.value_or(false) && !withEnd;
    auto* button = errorButton(VeltoButton::Kind::outlined, label,
                               isBlocked.value_or(false) ? QStringLiteral("lock_open") : QStringLiteral("block"), parent);
    button->setObjectName("blockButton");
    connect(button, &QPushButton::clicked, this, [this, unblocks] {
        startOwnedTask(this, QStringLiteral("block member"), [this, unblocks] { return setBlocked(!unblocks); });
    });
    return whileIdle(button, isBlocked.has_value());
}

QWidget* MemberProfilePage::temporaryBlockButton(QWidget* parent) {
    const std::optional<Timestamp> until = blockedUntil();
    const QString label = until ? QStringLiteral("Blocked until ") + velto_when::chatWhen(until) + QStringLiteral(" · Unblock")
                                : QStringLiteral("Temporary block");
    auto* button = errorButton(VeltoButton::Kind::filled, label,
                               until ? QStringLiteral("lock_clock") : QStringLiteral("timer"), parent);
    button->setObjectName("temporaryBlockButton");
    connect(button, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("temporary block"), [this] { return temporaryBlock(); });
    });
    return whileIdle(button, blocked().has_value());
}

QCoro::Task<> MemberProfilePage::setBlocked(bool block) {
    if (block) {
        const QString name = shownName();
        auto blocking = guarded(this, blockMember(this, userId_, name, services_.blocks));
        co_await blocking;
        co_return;
    }
    Action unblock = [this] { return services_.blocks.unblock(userId_); };
    const QString done = QStringLiteral("Unblocked.");
    co_await perform(std::move(unblock), done);
}

QCoro::Task<> MemberProfilePage::temporaryBlock() {
    if (blockedUntil()) {
        co_await setBlocked(false);
        co_return;
    }
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Block ") + shownName() + QStringLiteral(" for how long?");
    menu.explain = QStringLiteral("Refused until then. You stay friends.");
    for (int i = 0; i < int(timeFrames().size()); ++i)
        menu.items.push_back({.icon = QStringLiteral("timer"), .colour = FixedRoles::actions.remove,
                              .title = timeFrames()[size_t(i)].label, .value = i});
    auto asking = guarded(this, showVeltoMenuSheet<int>(this, std::move(menu)));
    const std::optional<int> choice = co_await asking;
    if (!choice || *choice < 0 || *choice >= int(timeFrames().size())) co_return;
    const TimeFrame frame = timeFrames()[size_t(*choice)];
    const int hours = int(std::chrono::duration_cast<std::chrono::hours>(frame.length).count());
    Action block = [this, hours]() -> QCoro::Task<> {
        const std::optional<int> untilHours = hours;
        co_await services_.blocks.block(userId_, untilHours);
    };
    const QString done = QStringLiteral("Blocked for ") + frame.label + QStringLiteral(".");
    co_await perform(std::move(block), done);
    if (services_.blocks.isBlocked(userId_) && !blockedUntil())
        NotificationBar::show(this, QStringLiteral("Blocked until you unblock them: the service could not keep an end."));
}

void MemberProfilePage::setOffline(bool offline) {
    const QString done = offline ? QStringLiteral("You appear offline to them: they see nothing that shows you online. "
                                                  "You can read, but not reply or call.")
                                 : QStringLiteral("They see your typing, Seen and Delivered again.");
    run([this, offline]() -> QCoro::Task<> {
            auto setting = guarded(this, services_.appearOffline.setToPeer(userId_, offline));
            co_await setting;
            appearOffline_ = offline;
        },
        done);
}

QCoro::Task<> MemberProfilePage::endFriendship() {
    const QString name = shownName();
    const QString title = QStringLiteral("End the friendship with ") + name + QStringLiteral("?");
    VeltoConfirmParts parts;
    parts.words = QStringLiteral("For both of you. Either of you can add the other again.");
    parts.cancelLabel = QStringLiteral("Keep");
    parts.confirmLabel = QStringLiteral("End it");
    parts.destructive = true;
    auto asking = guarded(this, veltoConfirm(this, title, parts));
    const bool sure = co_await asking;
    if (!sure || busy_) co_return;
    Action end = [this]() -> QCoro::Task<> {
        if (MemberPageHooks::hooks.removeFriend) {
            co_await MemberPageHooks::hooks.removeFriend(userId_);
            co_return;
        }
        const QString method = QStringLiteral("DELETE");
        const QString path = QStringLiteral("/api/zavevid/") + QString::number(userId_);
        const QString token = services_.token();
        co_await services_.account.api().sendEmpty(method, path, token);
    };
    const QString done = QStringLiteral("You are no longer Velto One friends.");
    co_await perform(std::move(end), done);
    startTask(QStringLiteral("friend requests"), services_.requests.refresh());
}

QCoro::Task<> MemberProfilePage::report() {
    ReportServices reporting{services_.account.api(), services_.token(), services_.blocks};
    const QString name = shownName();
    const bool alreadyBlocked = blocked().value_or(false);
    auto sending = guarded(this, reportMember(this, name, userId_, reporting, alreadyBlocked));
    co_await sending;
}

}  // namespace velto
