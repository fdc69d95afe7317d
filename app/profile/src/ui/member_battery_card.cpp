/*
 * Shows a member's battery reading and the sharing tile in one foldable card, and builds that card
 * anew when either source reports a change. The constructor makes the tile once, ties both changed
 * signals to redraw and calls it for the first card. Redraw reads the sources afresh, forms the
 * folded summary and moves the tile into the new card, with a reading row above it only while a
 * reading exists. The row's refresh button just runs the callback handed in, and nothing here
 * waits for its result.
 */
#include "profile/src/ui/member_battery_card.h"

#include "battery/src/battery_shares.h"
#include "battery/src/ui/battery_share_tile.h"
#include "members/src/ui/battery_badge.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

QString percentText(const MemberBattery& battery) {
    // An unset charging state reads like not charging: 40 with true gives "40%, charging", 40 with
    // false or unset gives "40%".
    return QString::number(battery.percent) + QStringLiteral("%") +
           (battery.charging.value_or(false) ? QStringLiteral(", charging") : QString());
}

// The battery pill of a member's picture, on its own.
class BadgeView : public QWidget {
public:
    BadgeView(MemberBattery battery, QWidget* parent) : QWidget(parent), battery_(battery) {
        // toSize rounds to whole pixels, so a width of 30.4 becomes 30; the extra pixel keeps the
        // pill's edge from being cut. The flag passed here must match the one in paintEvent, or
        // size and drawing disagree.
        setFixedSize(battery_badge::sizeOf(battery_, false).toSize() + QSize(1, 1));
        setAccessibleName(battery_badge::label(battery_));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        battery_badge::paint(painter, QPointF(0, 0), battery_, false, Theme::of(this));
    }

private:
    MemberBattery battery_;
};

}  // namespace

MemberBatteryCard::MemberBatteryCard(VeltoFolds& folds, MemberBatteries& batteries, BatteryShares& shares, qint64 userId,
                                     QString name, std::function<void()> ask, QWidget* parent)
    : QWidget(parent), folds_(folds), batteries_(batteries), shares_(shares), userId_(userId), ask_(std::move(ask)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made before the first redraw, which moves it without a null check.
    tile_ = new BatteryShareTile(shares_, userId_, std::move(name), this);
    connect(&batteries_, &MemberBatteries::changed, this, &MemberBatteryCard::redraw);
    connect(&shares_, &BatteryShares::changed, this, &MemberBatteryCard::redraw);
    redraw();
}

QString MemberBatteryCard::summaryFor(const std::optional<MemberBattery>& theirs, bool sharing, bool chargingToo) {
    QStringList parts;
    // Without a reading the first part is left out, so the line may be just "You share: off".
    // While sharing is off, chargingToo has no effect.
    if (theirs) parts << QStringLiteral("Theirs: ") + percentText(*theirs);
    if (!sharing) parts << QStringLiteral("You share: off");
    else if (chargingToo) parts << QStringLiteral("You share: percent and charging");
    else parts << QStringLiteral("You share: percent");
    return parts.join(QStringLiteral(" · "));
}

QString MemberBatteryCard::readingTitle(const MemberBattery& battery) {
    return QStringLiteral("Their battery: ") + percentText(battery);
}

// The panel keeps its header as made, so every change makes a new card around the same tile.
void MemberBatteryCard::redraw() {
    const std::optional<MemberBattery> theirs = batteries_.of(userId_);
    shown_ = summaryFor(theirs, shares_.sharesWith(userId_), shares_.chargingWith(userId_));
    // The tile must leave the old card first, since a widget deletes its children with it. The old
    // card is hidden because deleteLater keeps it until control is back in the event loop, which
    // also lets a click handler inside it finish. On the first call there is no card to replace.
    if (card_) {
        tile_->setParent(this);
        card_->hide();
        card_->deleteLater();
    }
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    if (theirs) column->addWidget(readingRow(*theirs, body));
    tile_->setParent(body);
    column->addWidget(tile_);
    tile_->show();  // moved out of the old card, it was hidden with the move
    VeltoPanelContent content{.icon = QStringLiteral("battery_std"), .title = QStringLiteral("Battery"),
                              .subtitle = shown_, .body = body};
    card_ = new VeltoFoldCard(folds_, kFoldKey, content, std::nullopt, false, this);
    layout()->addWidget(card_);
}

QWidget* MemberBatteryCard::readingRow(const MemberBattery& battery, QWidget* parent) {
    const Theme& theme = Theme::of(this);
    // Read once, so that the note and the spinner or button below agree within one row.
    const bool asking = batteries_.asking(userId_);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    line->setSpacing(theme.metrics.spacing.m);
    line->addWidget(new BadgeView(battery, row), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(readingTitle(battery), row);
    title->setWordWrap(true);
    theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(title);
    texts->addWidget(title);
    // A running ask takes the place of the reading's age; with neither an ask nor a time there is
    // no second line.
    std::optional<QString> under;
    if (asking) under = QStringLiteral("Asking their phone…");
    else if (battery.at) under = QStringLiteral("Read ") + velto_when::chatAgo(*battery.at);
    if (under) {
        auto* note = new QLabel(*under, row);
        note->setWordWrap(true);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
        texts->addWidget(note);
    }
    line->addLayout(texts, 1);
    // The spinner stands where the button would be, so this row offers no second ask while one is
    // running.
    if (asking) {
        auto* dot = new BusySpinner(theme.metrics.spacing.l, 2, theme.scheme.primary, row);
        dot->setAccessibleName(QStringLiteral("Asking their phone"));
        line->addWidget(dot, 0, Qt::AlignVCenter);
    } else {
        auto* again = new QToolButton(row);
        again->setAutoRaise(true);
        again->setIcon(VeltoIcons::pixmap(QStringLiteral("refresh"), 22, theme.scheme.primary));
        again->setToolTip(QStringLiteral("Ask their phone now"));
        again->setAccessibleName(again->toolTip());
        again->setCursor(Qt::PointingHandCursor);
        // The callback has to be filled: calling an empty std::function throws.
        connect(again, &QToolButton::clicked, this, [this] { ask_(); });
        line->addWidget(again, 0, Qt::AlignVCenter);
    }
    return row;
}

}  // namespace velto
