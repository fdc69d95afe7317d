/*
 * Opens a popup menu as a route on a navigator and supplies the rows to fill it. veltoMenu turns
 * the global rectangle into an anchor, pushes a route whose body comes from the entries' build
 * functions, and waits. A chosen row passes its value to Navigator::close, and what the push
 * yields goes back to the caller. Entries carry builders instead of widgets, so no row exists
 * until the route asks for its body.
 */
#include "ui/src/dialogs/velto_menu.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/controls/fitted_scroll.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/nav_history.h"
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int rowHeight = 56;
constexpr int rowBadgeSize = 40;
// VeltoMenuRow::shownOpacity() repeats this number in the header, so the two have to change
// together.
constexpr double disabledOpacity = 0.45;

// The entries in a column that scrolls when the window is shorter than the menu.
// The column is made under the navigator so its rows read the theme in effect there.
QWidget* popupBody(const std::vector<VeltoPopupEntry>& entries, QWidget* themeSource) {
    auto* column = new QWidget(themeSource);
    QVBoxLayout* layout = flushColumn(column);
    for (const VeltoPopupEntry& entry : entries) {
        QWidget* built = entry.build(column);
        if (entry.choosable) built->setMinimumHeight(48);
        layout->addWidget(built);
    }
    return new FittedScroll(column);
}

}  // namespace

// The right edge is x plus width, since QRect::right() is one less. For a 40 by 40 rectangle at
// (300, 100) in a 400 by 800 overlay the result is {300, 140, 60, 660}, or {340, 140, 60, 0} with
// fromRight.
PopupPosition veltoMenuAnchor(const QRect& rect, QSize overlay, bool fromRight) {
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    if (fromRight) return {right, bottom, overlay.width() - right, 0};
    return {rect.x(), bottom, overlay.width() - right, overlay.height() - bottom};
}

QCoro::Task<std::optional<QVariant>> veltoMenu(const QWidget* context, QRect globalRect,
                                               std::vector<VeltoPopupEntry> entries, VeltoMenuOptions options) {
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    // The anchor subtracts from the navigator's size, so an empty one would give negative
    // distances.
    if (!navigator || !navigator->isVisible() || navigator->size().isEmpty()) co_return std::nullopt;
    const QRect rect(navigator->mapFromGlobal(globalRect.topLeft()), globalRect.size());
    const Theme& theme = Theme::of(navigator);
    MenuLook look{
        .colour = theme.components.menuColour,
        .radius = options.radius,
        .elevation = options.elevation,
        .padding = options.menuPadding.value_or(QMargins(0, theme.metrics.spacing.s, 0, theme.metrics.spacing.s)),
    };
    // Widths are written only when given, which leaves the defaults of MenuLook in force
    // otherwise.
    if (options.minWidth) look.minWidth = *options.minWidth;
    if (options.maxWidth) look.maxWidth = *options.maxWidth;
    // The body is built later, from a lambda; if the navigator is gone by then, this reads as null
    // instead of dangling.
    QPointer<QWidget> source = navigator;
    auto route = MenuRoute::popup([entries, source] { return popupBody(entries, source); },
                                  veltoMenuAnchor(rect, navigator->size(), options.fromRight), look);
    // Nothing after the wait touches context or the theme reference, as either may be gone once
    // the menu closes.
    co_return co_await navigator->push(std::move(route));
}

// A disabled row gives its base an empty press handler, and choose() tests the flag again because
// it can be called directly.
VeltoMenuRow::VeltoMenuRow(QWidget* leading, QString label, QVariant value, bool enabled, std::optional<bool> on,
                           bool destructive, QWidget* parent)
    : Pressable(parent, enabled ? std::function<void()>([this] { choose(); }) : std::function<void()>()),
      label_(std::move(label)),
      value_(std::move(value)),
      enabled_(enabled) {
    const Theme& theme = Theme::of(parent);
    setMinimumHeight(rowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.l, 0, theme.metrics.spacing.l, 0);
    row->setSpacing(theme.metrics.spacing.l);
    // The badge was built before the row existed, under the row's parent, so it is moved in here
    // and is deleted with the row.
    leading->setParent(this);
    row->addWidget(leading);
    auto* text = new QLabel(label_, this);
    theme.text.titleMedium.withWeight(600).withColour(destructive ? theme.scheme.error : theme.scheme.onSurface).applyTo(text);
    row->addWidget(text, 1);
    if (on.value_or(false)) {
        row->addWidget(new VeltoOnOffPill(true, this));
        onPill_ = true;
    }
    if (!enabled_) {
        // The effect covers the whole row, so badge, label and pill fade together; the row owns
        // it.
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(disabledOpacity);
        setGraphicsEffect(fade);
    }
    setAccessibleName(label_);
    KitAccessible::markButton(this, enabled_);
}

void VeltoMenuRow::choose() {
    if (enabled_) Navigator::close(this, value_);
}

// Only keyboard focus paints anything, an 8% wash of the text colour; otherwise the menu's own
// surface shows through.
void VeltoMenuRow::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter p(this);
    QColor focus = Theme::of(this).scheme.onSurface;
    focus.setAlphaF(0.08f);
    p.fillRect(rect(), focus);
}

VeltoPopupEntry veltoIconMenuItem(QString icon, QColor colour, QString label, QVariant value, bool destructive,
                                  bool enabled) {
    // Captures are copies because the builder runs after this function has returned. The error
    // colour is looked up at that time, from the parent's theme.
    return {[=](QWidget* parent) {
                const QColor tint = destructive ? Theme::of(parent).scheme.error : colour;
                return new VeltoMenuRow(new VeltoIconCircle(icon, tint, rowBadgeSize, {}, parent), label, value, enabled,
                                        std::nullopt, destructive, parent);
            },
            value, enabled};
}

VeltoPopupEntry veltoActionMenuItem(VeltoAction action, QVariant value, bool enabled, std::optional<QString> label,
                                    std::optional<bool> on) {
    return {[=](QWidget* parent) {
                auto* circle = new VeltoActionCircle(action, rowBadgeSize, {}, std::nullopt, parent);
                circle->setAccessibleName({});  // the row is named by its label
                return new VeltoMenuRow(circle, label.value_or(VeltoActions::label(action)), value, enabled, on, false,
                                        parent);
            },
            value, enabled};
}

}  // namespace velto
