#include "profile/src/ui/velto_profile_icon.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "account/src/ui/appear_offline_pills.h"
#include "account/src/ui/sign_in_page.h"
#include "account/src/ui/sign_up_page.h"
#include "profile/src/ui/profile_picture.h"
#include "profile/src/ui/velto_profile_page.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/bars/velto_status_pills.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/overlays/velto_hints.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velto {

namespace {

constexpr int kHeaderValue = 0;

QCoro::Task<> pushPage(QWidget* context, std::function<QWidget*()> make) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    co_await navigator->push(PageRoute::of(std::move(make)));
}

// Waits for every switch's own refresh, at most kSwitchesWait; failures do not matter.
QCoro::Task<> refreshAll(std::vector<VeltoProfileToggle> switches) {
    std::vector<QCoro::Task<>> running;
    for (const VeltoProfileToggle& toggle : switches) {
        if (toggle.refresh) running.push_back(toggle.refresh());
    }
    for (QCoro::Task<>& task : running) {
        try {
            co_await std::move(task);
        } catch (...) {
        }
    }
}

VeltoPopupEntry divider() {
    return VeltoPopupEntry{.build = [](QWidget* parent) {
                               auto* gap = new QWidget(parent);
                               gap->setFixedHeight(16);
                               return gap;
                           },
                           .choosable = false};
}

QWidget* headerRow(VeltoProfile& profile, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    row->setFixedHeight(64);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(theme.metrics.spacing.l, 0, theme.metrics.spacing.l, 0);
    line->setSpacing(theme.metrics.spacing.m);
    line->addWidget(new ProfilePicture(20, profile, row));
    auto* title = new QLabel(QStringLiteral("Your Profile"), row);
    theme.text.titleMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(title);
    line->addWidget(title, 1);
    line->addWidget(new VeltoIcon(QStringLiteral("chevron_right"), 24, theme.scheme.onSurface, row));
    row->setAccessibleName(QStringLiteral("Your Profile"));
    return row;
}

}  // namespace

VeltoProfileIcon::VeltoProfileIcon(VeltoProfileIconParts parts, VeltoProfile& profile, VeltoAccount& account,
                                   AppearOffline& offline, QWidget* parent)
    : QToolButton(parent), parts_(std::move(parts)), profile_(profile), account_(account), offline_(offline) {
    AppBarProfileIcon::mark(this);
    setAutoRaise(true);
    auto* layout = new QHBoxLayout(this);
    const int inset = Theme::of(this).metrics.spacing.xs;
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(new VeltoStatusBadge(new ProfilePicture(kRadius, profile_), this));
    setFixedSize(int(kRadius * 2) + 16, int(kRadius * 2) + 16);
    connect(&profile_, &VeltoProfile::changed, this, &VeltoProfileIcon::follow);
    connect(VeltoStatusPills::listenable(this), &Listenable::changed, this, &VeltoProfileIcon::follow);
    connect(this, &QToolButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("profile menu"), [this] { return open(); }); });
    follow();
}

void VeltoProfileIcon::follow() {
    QString tip = QStringLiteral("Sign up or log in");
    if (profile_.veltoId() > 0) {
        tip = QStringLiteral("Profile and more");
        for (const VeltoStatusPill& pill : VeltoStatusPills::on()) {
            if (pill.onBadge && pill.label) tip += QStringLiteral(" · ") + pill.label(this);
        }
    }
    setToolTip(tip);
    setAccessibleName(tip);
    update();
}

QCoro::Task<> VeltoProfileIcon::open() {
    if (profile_.veltoId() > 0) {
        co_await menu();
    } else {
        co_await signedOutSheet();
    }
}

QCoro::Task<> VeltoProfileIcon::signedOutSheet() {
    ShowMenuSheet sheet;
    sheet.title = QStringLiteral("Your Velto One account");
    sheet.subtitle = QStringLiteral("One account for every Velto Rorid app.");
    sheet.items = {VeltoMenuItem{.icon = QStringLiteral("person_add"), .title = QStringLiteral("Sign up"), .value = 1},
                   VeltoMenuItem{.icon = QStringLiteral("login"), .title = QStringLiteral("Log in"), .value = 2},
                   VeltoMenuItem{.icon = QStringLiteral("help_outline"), .title = QStringLiteral("Show Hints"), .value = 3}};
    auto asking = guarded(this, showVeltoMenuSheet<int>(this, std::move(sheet)));
    const std::optional<int> chosen = co_await asking;
    if (!chosen) co_return;
    VeltoAccount& account = account_;
    if (*chosen == 1) {
        co_await pushPage(this, [&account] { return new SignUpPage(account, VeltoPins::instance(), LoginPractice::instance()); });
    } else if (*chosen == 2) {
        co_await pushPage(this, [&account] { return new SignInPage(account, false); });
    } else {
        co_await VeltoHints::show(this);
    }
}

std::vector<VeltoProfileToggle> VeltoProfileIcon::switches() {
    std::vector<VeltoProfileToggle> all = parts_.toggles;
    AppearOffline& offline = offline_;
    all.push_back(VeltoProfileToggle{
        VeltoAction::appearOffline, [&offline] { return offline.everyone(); },
        [&offline](QWidget* context, bool on) { return setAppearOfflineToEveryone(context, on, offline); }, {}});
    return all;
}

std::vector<VeltoProfileIcon::Row> VeltoProfileIcon::rows() {
    std::vector<Row> rows;
    VeltoProfile& profile = profile_;
    rows.push_back({kHeaderValue, QStringLiteral("Your Profile"), std::nullopt, [&profile](QWidget* context) {
                        return pushPage(context, [&profile] { return new VeltoProfilePage(false, profile); });
                    }});
    int value = 1;
    for (const VeltoProfileMenuItem& item : parts_.items) rows.push_back({value++, VeltoActions::label(item.action), std::nullopt, item.onTap});
    rows.push_back({value++, parts_.settingsLabel, std::nullopt, parts_.onSettings});
    rows.push_back({value++, QStringLiteral("Show Hints"), std::nullopt, [](QWidget* context) { return VeltoHints::show(context); }});
    for (const VeltoProfileToggle& toggle : switches()) {
        rows.push_back({value++, VeltoActions::label(toggle.action), toggle.isOn(), [toggle](QWidget* context) {
                            return toggle.set(context, !toggle.isOn());  // asked again as it is chosen
                        }});
    }
    VeltoAccount& account = account_;
    rows.push_back({value, VeltoActions::label(VeltoAction::logOut), std::nullopt, [&account](QWidget* context) -> QCoro::Task<> {
                        co_await confirmLogOut(context, account);
                    }});
    return rows;
}

QCoro::Task<> VeltoProfileIcon::menu() {
    const QRect place(mapToGlobal(QPoint(0, 0)), size());
    if (!isVisible()) co_return;
    // A slow or failing switch only means its mark may be old.
    auto refreshing = attempt(guarded(this, withTimeLimit(refreshAll(switches()), kSwitchesWait)));
    co_await refreshing;
    std::vector<Row> rows = this->rows();
    const size_t items = parts_.items.size();
    std::vector<VeltoPopupEntry> entries;
    VeltoProfile& profile = profile_;
    entries.push_back(VeltoPopupEntry{.build = [&profile](QWidget* parent) { return headerRow(profile, parent); }, .value = kHeaderValue});
    const Theme& theme = Theme::of(this);
    for (const Row& row : rows) {
        if (row.value == kHeaderValue) continue;
        const size_t index = size_t(row.value);
        if (index >= 1 && index <= items) {
            entries.push_back(veltoActionMenuItem(parts_.items[index - 1].action, row.value));
        } else if (index == items + 1) {
            entries.push_back(divider());
            entries.push_back(veltoActionMenuItem(VeltoAction::settings, row.value, true, row.label));
        } else if (index == items + 2) {
            entries.push_back(veltoIconMenuItem(QStringLiteral("help_outline"), theme.scheme.primary, row.label, row.value));
        } else if (row.on) {
            entries.push_back(veltoActionMenuItem(switches()[index - items - 3].action, row.value, true, std::nullopt, row.on));
        } else {
            entries.push_back(divider());
            entries.push_back(veltoActionMenuItem(VeltoAction::logOut, row.value));
        }
    }
    auto choosing = guarded(this, veltoMenu<int>(this, place, std::move(entries)));
    const std::optional<int> chosen = co_await choosing;
    if (!chosen) co_return;
    for (const Row& row : rows) {
        if (row.value == *chosen && row.run) co_await row.run(this);
    }
}

}  // namespace velto
