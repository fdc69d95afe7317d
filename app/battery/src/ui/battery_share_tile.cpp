/*
 * Builds two switch rows for one member and ties them to the shared table in BatteryShares. A
 * toggle starts a task that calls set(), and the table's changed() signal leads back to redraw(),
 * which sets both switches from the table. The tile keeps no sharing state of its own, so a
 * refused change and one made elsewhere reach it by the same path.
 */
#include "battery/src/ui/battery_share_tile.h"

#include "battery/src/battery_shares.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString kWhatTheySee =
    QStringLiteral("They see your battery percent on your picture and in your profile. Never while you appear offline to them.");

// Drops the result of set(), since a refusal shows through changed(). The table is held by
// reference across the wait, so it must outlive the task; the tile itself is not used here.
QCoro::Task<> change(BatteryShares& shares, qint64 userId, bool share, bool charging) {
    auto setting = shares.set(userId, share, charging);
    co_await setting;
}

}  // namespace

BatteryShareTile::BatteryShareTile(BatteryShares& shares, qint64 userId, QString name, QWidget* parent)
    : QWidget(parent), shares_(shares), userId_(userId), name_(std::move(name)) {
    auto* column = new QVBoxLayout(this);
    const int gap = Theme::of(parent).metrics.spacing.xs;
    column->setContentsMargins(0, gap, 0, gap);
    share_ = new ToggleSwitch(false, this);
    share_->setAccessibleName(QStringLiteral("Share my battery with ") + name_);
    column->addWidget(switchRow(QStringLiteral("battery_std"), share_->accessibleName(), kWhatTheySee, share_));
    charging_ = new ToggleSwitch(false, this);
    charging_->setAccessibleName(QStringLiteral("Also share whether it is charging"));
    chargingRow_ = switchRow(QStringLiteral("bolt"), charging_->accessibleName(), {}, charging_);
    column->addWidget(chargingRow_);
    // The service's answer comes back through the shares' notices, which redraw the switches.
    connect(share_, &ToggleSwitch::toggled, this, [this](bool on) {
        // While nothing is shared chargingWith() is false, so switching on starts with the level
        // alone. Switching off sends false for charging as well.
        startTask(QStringLiteral("battery share"), change(shares_, userId_, on, on && shares_.chargingWith(userId_)));
    });
    connect(charging_, &ToggleSwitch::toggled, this, [this](bool on) {
        // Always passes true for sharing, because this switch is shown only while the battery is
        // shared; false here would end the sharing altogether.
        startTask(QStringLiteral("battery share"), change(shares_, userId_, true, on));
    });
    connect(&shares_, &BatteryShares::changed, this, &BatteryShareTile::redraw);
    // Both switches were built off and changed() may not come for a long time, so the known state
    // is brought in at once.
    redraw();
}

BatteryShareTile::BatteryShareTile(qint64 userId, QString name, QWidget* parent)
    : BatteryShareTile(BatteryShares::instance(), userId, std::move(name), parent) {}

QWidget* BatteryShareTile::switchRow(const QString& icon, const QString& title, const QString& words, ToggleSwitch* toggle) {
    const Theme& theme = Theme::of(parentWidget());
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new VeltoIcon(icon, 24, theme.scheme.primary, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(title, row);
    heading->setWordWrap(true);
    theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(heading);
    texts->addWidget(heading);
    if (!words.isEmpty()) {
        auto* note = new QLabel(words, row);
        note->setWordWrap(true);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
        texts->addWidget(note);
    }
    line->addLayout(texts, 1);
    // The switch was created as a child of the tile. Moving it into the row makes it hide and show
    // with the row, which redraw() relies on for the charging switch.
    toggle->setParent(row);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

void BatteryShareTile::redraw() {
    const bool shared = shares_.sharesWith(userId_);
    share_->setOn(shared);
    charging_->setOn(shares_.chargingWith(userId_));
    // chargingSwitch() in the header tests this same visibility, so hiding the row is also what
    // makes it return null.
    chargingRow_->setVisible(shared);
}

}  // namespace velto
