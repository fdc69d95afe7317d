/*
 * Keeps a stored on/off choice and shows it as a round button with a count badge and a two-row
 * menu. A menu pick writes to the filter, the filter notifies, and the button redraws from the
 * filter's value, so a change made elsewhere shows up the same way. The button borrows the filter
 * by reference, so the filter must outlive it. The unseen count is fixed at construction, and a
 * new count needs a new button.
 */
#include "ui/src/unread_filter.h"

#include "platform/src/preferences.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/badge.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QPainter>

namespace velto {

namespace {

constexpr int iconSize = 24;

// The glyph inside the badge, filled while the filter is on and outlined while it is off.
class FilterGlyph : public QWidget {
public:
    explicit FilterGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(iconSize, iconSize); }
    // Records the state and schedules a repaint. It doesn't change visibility, and it hides
    // QWidget::show() for callers holding this type.
    void show(bool on, QColor colour) {
        on_ = on;
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VeltoIcons::paint(p, rect(), on_ ? "mark_chat_unread" : "chat_bubble_outline", colour_);
    }

private:
    bool on_ = false;
    QColor colour_;
};

}  // namespace

UnreadFilter::UnreadFilter(Preferences& prefs, QObject* parent) : ValueNotifier<bool>(false, parent), prefs_(prefs) {}

void UnreadFilter::load() {
    if (const std::optional<bool> stored = prefs_.getBool(key)) setValue(*stored);
}

void UnreadFilter::set(bool on) {
    setValue(on);
    prefs_.setBool(key, on);
}

UnreadFilterButton::UnreadFilterButton(int count, UnreadFilter& filter, ClearAll clearAll, QString clearHint,
                                       QWidget* parent)
    : QToolButton(parent), count_(count), filter_(filter), clearAll_(std::move(clearAll)), clearHint_(std::move(clearHint)) {
    setAutoRaise(true);
    setFixedSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    glyph_ = new FilterGlyph(nullptr);
    badge_ = new Badge(glyph_, count_ > 0 ? std::optional<QString>(Badge::countText(count_)) : std::nullopt, this);
    badge_->setShown(count_ > 0);
    // Clicks on the badge and its glyph pass through to the button beneath.
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    const int inset = Theme::of(this).metrics.spacing.xs;
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(badge_, 0, Qt::AlignCenter);
    connect(this, &QToolButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("unread filter"), [this] { return openMenu(); }); });
    connect(&filter_, &Listenable::changed, this, &UnreadFilterButton::redraw);
    // The connection above reports changes only, so the starting look is drawn here.
    redraw();
}

void UnreadFilterButton::redraw() {
    const Theme& theme = Theme::of(this);
    const bool on = filter_.value();
    const QString tip = on ? "Showing unread chats only" : "Unread chats";
    setToolTip(tip);
    setAccessibleName(tip);
    const QColor tonal = theme.scheme.primaryContainer.value_or(theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface));
    // A radius of 24 on the fixed 48 by 48 button gives a full circle; the empty sheet removes it
    // when the filter goes off.
    setStyleSheet(on ? QString("QToolButton{background:%1;border-radius:24px;border:none;}").arg(tonal.name()) : QString());
    // The cast holds because the constructor puts a FilterGlyph in glyph_ and nothing reassigns
    // it.
    static_cast<FilterGlyph*>(glyph_)->show(on, on ? theme.scheme.onPrimaryContainer.value_or(theme.scheme.primary)
                                            : theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface));
}

QCoro::Task<> UnreadFilterButton::openMenu() {
    const bool on = filter_.value();
    std::vector<VeltoMenuItem> rows{
        {.icon = "mark_chat_unread",
         .colour = FixedRoles::actions.remove,
         .title = "Show unread chats",
         .subtitle = on ? "On: only chats with a badge are listed" : "Only the chats with a badge",
         .value = "filter",
         .trailing = [on](QWidget* parent) { return new VeltoOnOffPill(on, parent); }},
        {.icon = "done_all",
         .colour = FixedRoles::actions.person,
         .title = "Clear all unseen badges",
         .subtitle = count_ < 1 ? QStringLiteral("Nothing unseen") : clearHint_,
         .value = "clear",
         .enabled = count_ > 0},
    };
    ShowMenuSheet menu{.items = rows};
    // For the 48 by 48 button bottomRight() is (47, 47), so the menu goes to (48, 52) in the
    // button's coordinates. A hidden or empty button has no useful corner and leaves the position
    // unset.
    if (isVisible() && !size().isEmpty()) menu.at = mapToGlobal(rect().bottomRight() + QPoint(1, 5));
    auto asking = guarded(this, showVeltoMenuSheet<QString>(this, std::move(menu)));
    const std::optional<QString> chosen = co_await asking;
    if (!chosen) co_return;
    if (*chosen == "filter") {
        // Reads the value again rather than using the earlier copy, since the filter may have
        // changed while the menu was open.
        filter_.set(!filter_.value());
    } else if (*chosen == "clear" && clearAll_) {
        // The condition above skips a clearAll_ that holds no function, since calling it would
        // throw.
        co_await clearAll_();
    }
}

}  // namespace velto
