/*
 * Draws a friend's state as a badge or a coloured bar and rebuilds it whenever the service behind
 * it reports a change. Each widget keeps one replaceable child: redraw() asks the service, builds
 * a fresh row or none, and hands it to replaceRow(), which swaps it in and shows or hides the
 * widget. Button presses only start the service call; the row itself goes when the changed signal
 * brings redraw() round again. The services are held by reference and must outlive the widgets.
 */
#include "account/src/ui/member_state_bars.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/ui/member_blocking.h"
#include "e2e/src/device_keys.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace velto {

namespace {


// The panel's own colour and corner radius, kept on the bar for its paint.
void paintPanel(QWidget* bar, const QColor& colour, double radius) {
    QPainter painter(bar);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A radius of 0 gives a plain rectangle, which BlockedBar uses outside the composer.
    path.addRoundedRect(QRectF(bar->rect()), radius, radius);
    painter.fillPath(path, colour);
}

QLabel* barText(const QString& text, const QColor& colour, int weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    Theme::of(parent).text.bodyMedium.withWeight(weight).withColour(colour).applyTo(label);
    return label;
}

QPushButton* barButton(const QString& label, const QColor& fill, const QColor& ink, QWidget* parent) {
    const StyleMetrics& metrics = Theme::of(parent).metrics;
    auto* button = new QPushButton(label, parent);
    button->setMinimumHeight(metrics.height.button);
    button->setCursor(Qt::PointingHandCursor);
    // The two-string arg() fills %1 and %2 in one pass; each later arg() then takes the lowest
    // place left, so the radius lands in %3 and the padding in %4. Keep the calls in this order.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; "
                                         "padding: 0 %4px; font-weight: 600; }")
                              .arg(fill.name(), ink.name())
                              .arg(int(metrics.radius.button))
                              .arg(metrics.spacing.l));
    return button;
}

// Without an end this is an empty string, so a caller can add it to a sentence unconditionally.
// With an end it brings its own leading space.
QString tillWords(const std::optional<Timestamp>& end) {
    return end ? QStringLiteral(" till ") + velto_when::chatWhen(end) : QString();
}

// Puts a fresh row into the bar in place of the old one; the bar hides itself when there is none.
// The old row goes once the press that may have led here is over.
QWidget* replaceRow(QWidget* bar, QWidget*& current, QWidget* next) {
    // Deletion is deferred because redraw() can be reached from a click on a button inside this
    // very row. Hiding it first keeps the old and the new row from being seen together until the
    // event loop deletes it.
    if (current) {
        current->hide();
        current->deleteLater();
    }
    // `current` is a reference to the widget's own member, so the next redraw finds this row, or
    // null, as the one to replace.
    current = next;
    bar->setVisible(next != nullptr);
    if (next) bar->layout()->addWidget(next);
    return next;
}

}  // namespace

// The layout has to be installed before the first redraw(), since replaceRow() adds the pill
// through layout(). The signal is connected with the badge as its receiver, so Qt drops the
// connection when the badge is destroyed.
BlockedBadge::BlockedBadge(BlockedMembers& blocks, qint64 userId, QMargins insets, QWidget* parent)
    : QWidget(parent), blocks_(blocks), userId_(userId) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets);
    connect(&blocks_, &BlockedMembers::changed, this, &BlockedBadge::redraw);
    redraw();
}

void BlockedBadge::redraw() {
    QWidget* pill = nullptr;
    // A pill is built only for a blocked member; otherwise null goes to replaceRow(), which hides
    // the whole badge along with its insets.
    if (blocks_.isBlocked(userId_)) {
        const std::optional<Timestamp> end = blocks_.until(userId_);
        const QString text = end ? QStringLiteral("Blocked till ") + velto_when::chatWhen(end) : QStringLiteral("Blocked");
        pill = new VeltoLabelPill(text, FixedRoles::actions.remove, std::nullopt, QStringLiteral("block"), this);
    }
    replaceRow(this, pill_, pill);
}

BlockedBar::BlockedBar(BlockedMembers& blocks, qint64 userId, QString name, bool inComposer, QWidget* parent)
    : QWidget(parent), blocks_(blocks), userId_(userId), name_(std::move(name)), inComposer_(inComposer) {
    auto* layout = new QHBoxLayout(this);
    const int pad = Theme::of(parent).metrics.spacing.m;
    const int vertical = inComposer_ ? 12 : 8;
    layout->setContentsMargins(pad, vertical, pad, vertical);
    connect(&blocks_, &BlockedMembers::changed, this, &BlockedBar::redraw);
    redraw();
}

// Builds the row anew on each change instead of editing labels, so the wording and the end of the
// block cannot drift apart. The composer form leaves out the name and tells the member what to do
// to reply.
void BlockedBar::redraw() {
    if (!blocks_.isBlocked(userId_)) {
        replaceRow(this, content_, nullptr);
        return;
    }
    const QString till = tillWords(blocks_.until(userId_));
    const QString text = inComposer_ ? QStringLiteral("Blocked") + till + QStringLiteral(" — Unblock to reply")
                                     : QStringLiteral("You blocked ") + name_ + till +
                                           QStringLiteral(". They can't message or call you.");
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new VeltoIcon(QStringLiteral("block"), 20, FixedRoles::actions.ink, row));
    line->addWidget(barText(text, FixedRoles::actions.ink, 600, row), 1);
    QPushButton* unblock = barButton(QStringLiteral("Unblock"), FixedRoles::actions.ink, FixedRoles::actions.remove, row);
    // unblockMember() takes the name by value and watches the bar through its own QPointer, so it
    // copes with the bar going away while the call runs. The handler does not touch the row:
    // BlockedMembers::changed takes it away.
    connect(unblock, &QPushButton::clicked, this, [this] {
        startTask(QStringLiteral("unblock"), unblockMember(this, userId_, name_, blocks_));
    });
    line->addWidget(unblock);
    replaceRow(this, content_, row);
}

void BlockedBar::paintEvent(QPaintEvent*) { paintPanel(this, FixedRoles::actions.remove, inComposer_ ? 12 : 0); }

AppearOfflineBar::AppearOfflineBar(AppearOffline& offline, qint64 userId, QString name, QWidget* parent)
    : QWidget(parent), offline_(offline), userId_(userId), name_(std::move(name)) {
    auto* layout = new QHBoxLayout(this);
    const int pad = Theme::of(parent).metrics.spacing.m;
    layout->setContentsMargins(pad, pad, pad, pad);
    connect(&offline_, &AppearOffline::changed, this, &AppearOfflineBar::redraw);
    redraw();
}

// Being hidden from this friend alone and from everyone share one bar. `everyone` changes the
// sentence and the button label, while the press makes the same showTo() call for this friend in
// both cases.
void AppearOfflineBar::redraw() {
    if (!offline_.hidesFrom(userId_)) {
        replaceRow(this, content_, nullptr);
        return;
    }
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    // The container colours are optional in a scheme. This falls back to onSurface just as
    // paintEvent() falls back to surface, so the ink and the panel stay a matching pair; change
    // both together.
    const QColor ink = s.onSecondaryContainer.value_or(s.onSurface);
    const bool everyone = offline_.everyone();
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new VeltoIcon(QStringLiteral("visibility_off"), 20, ink, row));
    const QString who = everyone ? QStringLiteral("You appear offline to everyone") : QStringLiteral("You appear offline to ") + name_;
    line->addWidget(barText(who + QStringLiteral(". You can read, but not reply, react or call."), ink, 400, row), 1);
    QPushButton* online = barButton(everyone ? QStringLiteral("Appear online to everyone") : QStringLiteral("Appear online"),
                                    s.primary, s.onPrimary, row);
    connect(online, &QPushButton::clicked, this, [this] {
        // The coroutine uses `this` after its wait without a QPointer, unlike unblockMember(). It
        // therefore depends on the task and the awaited call both being tied to the bar, through
        // startOwnedTask() and guarded().
        startOwnedTask(this, QStringLiteral("appear online"), [this]() -> QCoro::Task<> {
            try {
                auto showing = guarded(this, offline_.showTo(userId_));
                co_await showing;
                NotificationBar::show(this, QStringLiteral("You appear online again."));
            } catch (const std::exception& error) {
                NotificationBar::show(this, QStringLiteral("Could not appear online. ") + friendlyError(error));
            }
        });
    });
    line->addWidget(online);
    replaceRow(this, content_, row);
}

void AppearOfflineBar::paintEvent(QPaintEvent*) {
    const ColorScheme& s = Theme::of(this).scheme;
    paintPanel(this, s.secondaryContainer.value_or(s.surface), 12);
}

IdentityChangedBar::IdentityChangedBar(DeviceKeys& keys, qint64 userId, QWidget* parent)
    : QWidget(parent), keys_(keys), userId_(userId) {
    auto* layout = new QHBoxLayout(this);
    const int pad = Theme::of(parent).metrics.spacing.m;
    layout->setContentsMargins(pad, pad, pad, pad);
    connect(&keys_, &DeviceKeys::changed, this, &IdentityChangedBar::redraw);
    redraw();
}

void IdentityChangedBar::redraw() {
    // Membership in the set of changed identities is the only state behind this bar, read afresh
    // on every DeviceKeys::changed. The bar keeps no flag of its own that could go stale.
    if (!keys_.identity().changedIdentities().contains(userId_)) {
        replaceRow(this, content_, nullptr);
        return;
    }
    const ColorScheme& s = Theme::of(this).scheme;
    // Falls back in step with the error panel in paintEvent(), which uses surface when the scheme
    // has no errorContainer.
    const QColor ink = s.onErrorContainer.value_or(s.onSurface);
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new VeltoIcon(QStringLiteral("gpp_maybe"), 20, ink, row));
    line->addWidget(barText(QStringLiteral("This person's security key changed. They may have a new phone, or someone may "
                                           "be pretending to be them. Nothing is sent until you accept it."),
                            ink, 400, row),
                    1);
    // The button takes the secondary pair rather than the error pair, so it stands apart from the
    // panel it lies on. Both colours have surface fallbacks that match each other.
    QPushButton* accept = barButton(QStringLiteral("Accept"), s.secondaryContainer.value_or(s.surface),
                                    s.onSecondaryContainer.value_or(s.onSurface), row);
    // Not awaited: the keys say when the member left the set, and the bar goes with it.
    connect(accept, &QPushButton::clicked, this,
            [this] { startTask(QStringLiteral("accept new identity"), keys_.identity().acceptNewIdentity(userId_)); });
    line->addWidget(accept);
    replaceRow(this, content_, row);
}

void IdentityChangedBar::paintEvent(QPaintEvent*) {
    const ColorScheme& s = Theme::of(this).scheme;
    paintPanel(this, s.errorContainer.value_or(s.surface), 12);
}

}  // namespace velto
