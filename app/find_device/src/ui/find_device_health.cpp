#include "find_device/src/ui/find_device_health.h"

#include "battery/src/battery_saver.h"
#include "find_device/src/ui/find_device_words.h"
#include "find_device/src/ui/find_panel.h"
#include "find_device/src/velto_find_device.h"
#include "permissions/src/velto_permissions.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kMarkSide = 20;

QCoro::Task<> runAction(FindDeviceCheckRow::Action action) {
    switch (action) {
    case FindDeviceCheckRow::Action::locationAccess: co_await VeltoPermissions::open(VeltoAccess::location); break;
    case FindDeviceCheckRow::Action::notificationAccess: co_await VeltoPermissions::open(VeltoAccess::notifications); break;
    case FindDeviceCheckRow::Action::dndAccess: VeltoFindDevice::openDndAccess(); break;
    // No battery settings page can be opened on this platform.
    case FindDeviceCheckRow::Action::batterySettings:
    case FindDeviceCheckRow::Action::none: break;
    }
}

}  // namespace

FindDeviceHealth::FindDeviceHealth(AppLifecycle& lifecycle) {
    lifecycle.addListener(this, [this](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed) refresh();
    });
}

FindDeviceHealth& FindDeviceHealth::instance() {
    static auto* shared = new FindDeviceHealth(AppLifecycle::instance());
    return *shared;
}

void FindDeviceHealth::refresh() {}

bool FindDeviceHealth::anyProblem() const {
    return facts_.locationAllowed == false || facts_.notificationsAllowed == false || facts_.batteryUnrestricted == false ||
           facts_.dndAccess == false;
}

void FindDeviceHealth::setFacts(Facts facts) {
    facts_ = facts;
    emit changed();
}

QList<FindDeviceCheckRow> findDeviceCheckRows(const FindDeviceHealth::Facts& facts, bool findOn, bool ringOn, bool problemsOnly) {
    using Row = FindDeviceCheckRow;
    QList<Row> rows;
    if (!findOn && !ringOn) return rows;
    const auto check = [&](const QString& title) {
        if (!problemsOnly) rows << Row{Row::Kind::check, title, {}, {}, Row::Action::none};
    };
    const QString app = *find_words::appName(QStringLiteral("zavevid"));
    if (facts.locationAllowed == false) {
        rows << Row{Row::Kind::problem, QStringLiteral("Location is not allowed"),
                    QStringLiteral("Without it this phone can ring but can't say where it is."), QStringLiteral("Allow"),
                    Row::Action::locationAccess};
    } else if (facts.locationAlways == false && !problemsOnly) {
        rows << Row{Row::Kind::info, QStringLiteral("Location: only while using the app"),
                    QStringLiteral("With ") + app + QStringLiteral(" closed, this phone shows where it was when ") + app +
                        QStringLiteral(" was last open. To see where it is now even when it is put away, install Velto Locate on this phone: it answers for it."),
                    {}, Row::Action::none};
    }
    if (facts.notificationsAllowed == true) check(QStringLiteral("Notifications allowed: the ring can reach it"));
    if (facts.notificationsAllowed == false)
        rows << Row{Row::Kind::problem, QStringLiteral("Notifications are off"), QStringLiteral("The ring may not show."), QStringLiteral("Allow"),
                    Row::Action::notificationAccess};
    if (facts.batteryUnrestricted == true) check(QStringLiteral("Battery Unrestricted: it answers while put away"));
    if (facts.batteryUnrestricted == false) {
        const bool off = facts.backgroundRestricted == true;
        rows << Row{Row::Kind::problem,
                    off ? QStringLiteral("Battery: background use is off") : QStringLiteral("Battery: Optimized, not Unrestricted"),
                    BatterySaver::unrestrictedSteps(off), QStringLiteral("Open battery settings"), Row::Action::batterySettings};
    }
    if (ringOn && facts.dndAccess == true) check(QStringLiteral("Do Not Disturb: the ring gets through it"));
    if (ringOn && facts.dndAccess == false)
        rows << Row{Row::Kind::problem, QStringLiteral("Do Not Disturb access"),
                    QStringLiteral("Without it, Do Not Disturb set to \"Total silence\" can keep the ring quiet. With it, a ring turns Do Not Disturb off while it rings and puts it back after."),
                    QStringLiteral("Allow"), Row::Action::dndAccess};
    return rows;
}

FindDeviceChecks::FindDeviceChecks(FindDeviceHealth& health, VeltoFindDevice& find, bool problemsOnly, QWidget* parent)
    : QWidget(parent), health_(health), find_(find), problemsOnly_(problemsOnly) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&health_, &FindDeviceHealth::changed, this, &FindDeviceChecks::redraw);
    connect(&find_, &VeltoFindDevice::changed, this, &FindDeviceChecks::redraw);
    health_.refresh();
    redraw();
}

void FindDeviceChecks::redraw() {
    delete rows_;
    rows_ = new QWidget(this);
    auto* column = new QVBoxLayout(rows_);
    const Theme& theme = Theme::of(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme.metrics.spacing.s);
    const QList<FindDeviceCheckRow> rows = findDeviceCheckRows(health_.facts(), find_.findOn(), find_.ringOn(), problemsOnly_);
    for (const FindDeviceCheckRow& row : rows) column->addWidget(rowOf(row));
    layout()->addWidget(rows_);
    setVisible(!rows.isEmpty());
}

QWidget* FindDeviceChecks::rowOf(const FindDeviceCheckRow& row) {
    const Theme& theme = Theme::of(this);
    auto* holder = new QWidget(rows_);
    QHBoxLayout* line = flushRow(holder, theme.metrics.spacing.s);
    auto* mark = new QLabel(holder);
    const QString icon = row.kind == FindDeviceCheckRow::Kind::check  ? QStringLiteral("check_circle")
                         : row.kind == FindDeviceCheckRow::Kind::info ? QStringLiteral("info")
                                                                      : QStringLiteral("warning");
    const QColor colour = row.kind == FindDeviceCheckRow::Kind::check  ? FixedRoles::status.good
                          : row.kind == FindDeviceCheckRow::Kind::info ? theme.scheme.primary
                                                                       : FixedRoles::status.fair;
    mark->setPixmap(VeltoIcons::pixmap(icon, kMarkSide, colour));
    line->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(theme.metrics.spacing.xs);
    texts->addWidget(wrappedWords(row.title, theme.text.bodyMedium.withWeight(row.kind == FindDeviceCheckRow::Kind::check ? 400 : 700)
                                          .withColour(theme.scheme.onSurface),
                           holder));
    if (!row.explanation.isEmpty()) texts->addWidget(wrappedWords(row.explanation, theme.text.bodySmall.withColour(theme.mutedText()), holder));
    if (!row.button.isEmpty()) {
        auto* button = new VeltoButton(VeltoButton::Kind::outlined, row.button, {}, holder);
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, action = row.action] {
            startOwnedTask(this, QStringLiteral("find check"), [this, action]() -> QCoro::Task<> {
                auto done = guarded(this, runAction(action));
                co_await done;
                health_.refresh();
            });
        });
        texts->addWidget(button, 0, Qt::AlignLeft);
    }
    line->addLayout(texts, 1);
    return holder;
}

FindDeviceProblemsBox::FindDeviceProblemsBox(FindDeviceHealth& health, VeltoFindDevice& find, QWidget* parent)
    : QWidget(parent), health_(health), find_(find) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&health_, &FindDeviceHealth::changed, this, &FindDeviceProblemsBox::redraw);
    connect(&find_, &VeltoFindDevice::changed, this, &FindDeviceProblemsBox::redraw);
    health_.refresh();
    redraw();
}

void FindDeviceProblemsBox::redraw() {
    delete box_;
    box_ = nullptr;
    const bool shown = health_.anyProblem();
    setVisible(shown);
    if (!shown) return;
    const Theme& theme = Theme::of(this);
    auto* inside = new QWidget(this);
    QVBoxLayout* column = flushColumn(inside, theme.metrics.spacing.s);
    auto* head = new QHBoxLayout();
    auto* mark = new QLabel(inside);
    mark->setPixmap(VeltoIcons::pixmap(QStringLiteral("shield"), kMarkSide, theme.scheme.error));
    head->addWidget(mark);
    head->addWidget(wrappedWords(QStringLiteral("Make this phone easier to find"), theme.text.titleSmall.withWeight(700).withColour(theme.scheme.onSurface), inside), 1);
    column->addLayout(head);
    column->addWidget(new FindDeviceChecks(health_, find_, true, inside));
    box_ = new SectionCard(inside, theme.metrics.padding.card, this);
    layout()->addWidget(box_);
}

}  // namespace velto
