/*
 * Builds a page's top bar as a column of fixed height and decides, whenever the bar is resized,
 * which actions stay in the row and which go into the "More" menu. The constructor first adds the
 * hints action, then moves the actions into the row and ends with fit(). fit() reduces the actions
 * to kinds and widths, lets fitBarActions choose positions among them, and rebuilds the action
 * layout from the answer. fit_ holds positions in actions_, so a change to that list needs another
 * fit() before menuActions() or openMore() reads it.
 */
#include "ui/src/bars/velto_app_bar.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/show_or_hide.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/nav_buttons.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/velto_icons.h"
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <numeric>

namespace velto {

namespace {

constexpr int navWidth = 96;
constexpr int leadingWidth = 48;
constexpr int titleElementWidth = 72;
constexpr int endGap = 8;
constexpr int barIconSize = 24;
const char* const headerMark = "veltoBarHeader";

// The bar's row is one heading to a screen reader, named by the title; the title text inside
// it is not read a second time.
class BarHeaderAccessible : public QAccessibleWidget {
public:
    explicit BarHeaderAccessible(QWidget* row) : QAccessibleWidget(row, QAccessible::Heading) {}
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? widget()->property(headerMark).toString() : QAccessibleWidget::text(t);
    }
    // childCount, child and indexOfChild must all count in the filtered list. With four children
    // and the title text at 1, the old 2 and 3 are reported as 1 and 2; mixing in an unfiltered
    // index would name the wrong widget.
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto children = shownChildren();
        return index >= 0 && index < int(children.size()) ? children[size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto children = shownChildren();
        auto it = std::find(children.begin(), children.end(), child);
        return it == children.end() ? -1 : int(it - children.begin());
    }

private:
    // Rebuilt on each call, so nothing here goes stale when children are added or removed.
    std::vector<QAccessibleInterface*> shownChildren() const {
        std::vector<QAccessibleInterface*> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child && !qobject_cast<ElidedText*>(child->object())) children.push_back(child);
        }
        return children;
    }
};

// Qt asks this about objects of every kind; null leaves the object to other factories. The test is
// isValid() and not a non-empty string, so a row with an empty title is still a heading.
QAccessibleInterface* headerFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(headerMark).isValid()) return nullptr;
    return new BarHeaderAccessible(widget);
}

// Both states get a pixmap of their own, so Qt does not derive a disabled look from the normal
// one. The colour is a copy: fading it after the first pixmap changes neither that pixmap nor the
// caller's colour.
QIcon barIcon(const QString& name, QColor colour) {
    QIcon picture;
    picture.addPixmap(VeltoIcons::pixmap(name, barIconSize, colour), QIcon::Normal);
    colour.setAlphaF(0.38f);
    picture.addPixmap(VeltoIcons::pixmap(name, barIconSize, colour), QIcon::Disabled);
    return picture;
}

int widthOf(const QWidget* action) {
    if (auto* spacer = qobject_cast<const BarSpacer*>(action)) return spacer->spacerWidth();
    return BarAction::width;
}

// Only a BarAction may move into the menu, because the menu rows are built from its icon name,
// label and callback.
BarItem::Kind kindOf(const QWidget* action) {
    if (qobject_cast<const BarAction*>(action)) return BarItem::Kind::action;
    if (qobject_cast<const BarSpacer*>(action)) return BarItem::Kind::spacer;
    return BarItem::Kind::other;
}

// Paints equal stripes of the colours, left to right, over the box.
void paintStripes(QPainter& p, const QRectF& box, const std::vector<QColor>& colours) {
    // The list must not be empty, which both callers check first. A box 360 wide with three
    // colours gives shares of 120, starting at 0, 120 and 240.
    const double share = box.width() / double(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
        p.fillRect(QRectF(box.left() + share * double(i), box.top(), share, box.height()), colours[i]);
}

}  // namespace

BarAction::BarAction(QString icon, QString label, std::function<void()> onPressed, QWidget* parent)
    : QToolButton(parent), icon_(std::move(icon)), label_(std::move(label)), onPressed_(std::move(onPressed)) {
    const Theme& theme = Theme::of(parent);
    setAutoRaise(true);
    // `width` is the class constant 48 here; it hides QWidget::width().
    setFixedSize(width, width);
    setIcon(barIcon(icon_, theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)));
    setIconSize(QSize(barIconSize, barIconSize));
    setToolTip(label_);
    setAccessibleName(label_);
    setEnabled(bool(onPressed_));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &BarAction::run);
}

// Both a click and a choice in the "More" menu end here. The busy test has to be here because
// setBusy() leaves the button enabled.
void BarAction::run() const {
    if (onPressed_ && !isBusy()) onPressed_();
}

// The dot's pointer is itself the busy state. The early return matters: a second setBusy(true)
// would store the emptied icon in restingIcon_ and lose the real one.
void BarAction::setBusy(bool busy) {
    if (busy == isBusy()) return;
    if (!busy) {
        delete busyDot_;
        busyDot_ = nullptr;
        setIcon(restingIcon_);
        setAccessibleDescription({});
        return;
    }
    // BarAction::icon() returns the icon's name and hides the base method, so the picture must be
    // asked for through QToolButton.
    restingIcon_ = QToolButton::icon();
    setIcon(QIcon());
    const int size = 18;
    busyDot_ = veltoBusyDot(size, Theme::of(this).scheme.primary, this);
    busyDot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // (48 - 18) / 2 puts the dot 15 from each side. As a child added to a button that may already
    // be on screen, it needs its own show().
    busyDot_->setGeometry((width - size) / 2, (width - size) / 2, size, size);
    busyDot_->show();
    setAccessibleDescription(QStringLiteral("Busy"));
}

BarSpacer::BarSpacer(std::optional<int> width, QWidget* parent) : QWidget(parent), width_(width.value_or(0)) {
    setFixedWidth(width_);
}

// If everything fits, all positions are kept and moreAt stays empty. Otherwise room for "More" is
// set aside before any action is placed. For six 48-wide actions in a bar of 360 with neither
// leading nor title element, room is 360 - 96 - 8 = 256 and 288 is wanted; less "More", 208 is
// left, so actions 0 to 3 stay, 4 and 5 go to the menu, and moreAt is 4.
BarFit fitBarActions(const std::vector<BarItem>& items, int width, bool hasLeading, bool hasTitleElement) {
    BarFit fit;
    int room = width - navWidth - (hasLeading ? leadingWidth : 0) - (hasTitleElement ? titleElementWidth : 0) - endGap;
    const int wanted = std::accumulate(items.begin(), items.end(), 0, [](int sum, const BarItem& i) { return sum + i.width; });
    if (wanted <= room) {
        for (int i = 0; i < int(items.size()); ++i) fit.kept.push_back(i);
        return fit;
    }
    room -= BarAction::width;  // the "More" button
    // Spacers and other widgets always stay, so their widths are taken before any action gets a
    // place. Room may fall below zero; then every action goes to the menu.
    for (const BarItem& item : items)
        if (item.kind != BarItem::Kind::action) room -= item.width;
    int lastAction = -1;
    for (int i = 0; i < int(items.size()); ++i) {
        if (items[size_t(i)].kind != BarItem::Kind::action) {
            fit.kept.push_back(i);
            continue;
        }
        lastAction = i;
        // Once one action has gone to the menu the later ones follow, so the menu is always the
        // tail of the actions, in order.
        if (fit.menu.empty() && room >= BarAction::width) {
            fit.kept.push_back(i);
            room -= BarAction::width;
        } else {
            fit.menu.push_back(i);
        }
    }
    // "More" takes the place of the actions it replaces, ahead of kept items that follow the last
    // action. With kept 0, 1, 4 and menu 2, 3, the last action is 3, so moreAt is 2 and "More"
    // stands before item 4.
    if (!fit.menu.empty())
        fit.moreAt = int(std::count_if(fit.kept.begin(), fit.kept.end(), [&](int i) { return i < lastAction; }));
    return fit;
}

VeltoAppBar::VeltoAppBar(AppBarParts parts, QWidget* parent) : QWidget(parent), parts_(std::move(parts)) {
    // The static's initialiser runs once per process, so later bars do not install the factory
    // again.
    static const bool factoryInstalled = (QAccessible::installFactory(headerFactory), true);
    (void)factoryInstalled;
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const QColor ink = parts_.foreground.value_or(s.onSurface);
    actions_ = parts_.actions;
    // Must run before the loop that moves the actions into the row and before fit(), or the hints
    // action would be neither placed nor counted.
    addHints();

    QVBoxLayout* column = flushColumn(this);
    row_ = new QWidget(this);
    row_->setFixedHeight(barHeight);
    row_->setProperty(headerMark, parts_.title);
    QHBoxLayout* line = flushRow(row_);
    nav_ = new NavButtons(parts_.backOverride, ink, row_);
    line->addWidget(nav_);
    if (parts_.leading) line->addWidget(parts_.leading);
    line->addSpacing(theme.metrics.spacing.xs);
    if (parts_.titleElement) {
        line->addWidget(parts_.titleElement, 1);
    } else {
        titleText_ = new ElidedText(parts_.title, 1, row_);
        titleText_->setFont(theme.text.titleSmall.fontFor(parent));
        titleText_->setColour(ink);
        // Ignored lets the title shrink below its text width, so a long title does not set a
        // minimum width for the bar.
        titleText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(titleText_, 1, Qt::AlignVCenter);
    }
    line->addSpacing(theme.metrics.spacing.s);
    actionsLayout_ = new QHBoxLayout;
    actionsLayout_->setSpacing(0);
    line->addLayout(actionsLayout_);
    more_ = new QToolButton(row_);
    more_->setAutoRaise(true);
    more_->setFixedSize(BarAction::width, BarAction::width);
    more_->setIcon(barIcon("more_vert", ink));
    more_->setIconSize(QSize(barIconSize, barIconSize));
    more_->setToolTip("More");
    more_->setAccessibleName("More");
    connect(more_, &QToolButton::clicked, this, &VeltoAppBar::openMore);
    // setParent() also hides a widget; fit() shows the ones that are kept.
    for (QWidget* action : actions_) action->setParent(row_);
    column->addWidget(row_);

    if (parts_.below) {
        auto* belowBox = new QWidget(this);
        belowBox->setFixedHeight(belowHeight);
        auto* belowRow = new QHBoxLayout(belowBox);
        belowRow->setContentsMargins(theme.metrics.spacing.m, 0, theme.metrics.spacing.m, theme.metrics.spacing.xs);
        belowRow->addWidget(parts_.below);
        column->addWidget(belowBox);
    }
    if (parts_.bottom) column->addWidget(parts_.bottom);
    // Keeps child widgets off the strip at the bottom where paintEvent draws the edge; children
    // are painted above their parent and would cover it.
    if (hasEdge()) column->addSpacing(edgeHeight);
    setFixedHeight(preferredHeight());
    setAutoFillBackground(false);
    // The width may still be provisional here; resizeEvent repeats the fitting when the real one
    // arrives.
    fit();
}

namespace {
constexpr const char* profileIconMark = "veltoProfileIcon";
}  // namespace

// The mark is a dynamic property, so any widget class can carry it. An unmarked widget yields an
// invalid value, which reads as false.
void AppBarProfileIcon::mark(QWidget* icon) { icon->setProperty(profileIconMark, true); }

bool AppBarProfileIcon::is(const QWidget* widget) { return widget && widget->property(profileIconMark).toBool(); }

// The hook is read when the bar is built, so it must be set before then for the action to appear.
// It is tested again on a press because it is static and may have been emptied since.
void VeltoAppBar::addHints() {
    if (!parts_.hints || !hooks.showHints) return;
    for (QWidget* action : actions_) {
        if (AppBarProfileIcon::is(action)) return;
        // An action may hold the icon inside a frame of its own.
        for (const QWidget* inside : action->findChildren<QWidget*>())
            if (AppBarProfileIcon::is(inside)) return;
    }
    auto* hints = new BarAction("help_outline", "Show hints", [this] {
        if (hooks.showHints) hooks.showHints(window());
    }, this);
    // base() of a reverse iterator points just past the element found, so actions {search, filter,
    // spacer} get the hints at position 2, before the spacer. With no BarAction, base() would be
    // the beginning, hence the separate case for the end.
    auto last = std::find_if(actions_.rbegin(), actions_.rend(), [](QWidget* w) { return qobject_cast<BarAction*>(w); });
    actions_.insert(last == actions_.rend() ? actions_.end() : last.base(), hints);
}

// A bar with a row below and an edge but no bottom element is 56 + 46 + 3 = 105 high.
int VeltoAppBar::preferredHeight() const {
    return barHeight + (parts_.below ? belowHeight : 0) + (parts_.bottom ? parts_.bottom->sizeHint().height() : 0) +
           (hasEdge() ? edgeHeight : 0);
}

QSize VeltoAppBar::sizeHint() const { return QSize(QWIDGETSIZE_MAX / 2, preferredHeight()); }

std::vector<BarAction*> VeltoAppBar::menuActions() const {
    std::vector<BarAction*> menu;
    // The cast cannot give null: fitBarActions puts only items of kind action in the menu, and
    // kindOf finds that kind by the same cast.
    for (int i : fit_.menu) menu.push_back(qobject_cast<BarAction*>(actions_[size_t(i)]));
    return menu;
}

// Emptying the layout deletes only its items; the widgets remain children of row_ and can be
// placed again on the next pass.
void VeltoAppBar::fit() {
    std::vector<BarItem> items;
    for (QWidget* action : actions_) items.push_back({kindOf(action), widthOf(action)});
    fit_ = fitBarActions(items, width(), parts_.leading != nullptr, parts_.titleElement != nullptr);
    while (actionsLayout_->count() > 0) delete actionsLayout_->takeAt(0);
    for (int i = 0; i < int(fit_.kept.size()); ++i) {
        if (fit_.moreAt == i) actionsLayout_->addWidget(more_);
        QWidget* action = actions_[size_t(fit_.kept[size_t(i)])];
        actionsLayout_->addWidget(action);
        showOrHide(action, true);
    }
    // The loop tests moreAt before each kept item, so a "More" that comes after all of them is
    // added here.
    if (fit_.moreAt == int(fit_.kept.size())) actionsLayout_->addWidget(more_);
    for (int i : fit_.menu) actions_[size_t(i)]->hide();
    // Without a menu the button is in no layout and must be hidden, or it would stay at its old
    // place in the row.
    showOrHide(more_, fit_.moreAt.has_value());
    // An icon action's square is its own margin; a button of words at the end keeps off the edge.
    const bool wordsAtEnd = !fit_.kept.empty() && fit_.moreAt != int(fit_.kept.size()) &&
                            qobject_cast<const VeltoButton*>(actions_[size_t(fit_.kept.back())]);
    actionsLayout_->setContentsMargins(0, 0, wordsAtEnd ? endGap : 0, 0);
}

void VeltoAppBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

void VeltoAppBar::openMore() {
    const QColor primary = Theme::of(this).scheme.primary;
    std::vector<VeltoPopupEntry> rows;
    const std::vector<BarAction*> menu = menuActions();
    for (int i = 0; i < int(menu.size()); ++i)
        rows.push_back(veltoIconMenuItem(menu[size_t(i)]->icon(), primary, menu[size_t(i)]->label(), i, false,
                                         menu[size_t(i)]->hasAction()));
    const QRect anchor(more_->mapToGlobal(QPoint(0, 0)), more_->size());
    startOwnedTask(this, QStringLiteral("app bar menu"), [this, anchor, rows]() -> QCoro::Task<> {
        auto asking = guarded(this, veltoMenu<int>(this, anchor, rows));
        const std::optional<int> chosen = co_await asking;
        if (!chosen) co_return;
        const std::vector<BarAction*> now = menuActions();
        if (*chosen >= 0 && *chosen < int(now.size())) now[size_t(*chosen)]->run();
    });
}

void VeltoAppBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ColorScheme& s = Theme::of(this).scheme;
    const QRectF bar(0, 0, width(), barHeight);
    // Flexible colours fill only the 56-high bar, while the plain background covers the whole
    // widget, including the rows below.
    if (parts_.flexibleColours.size() == 1) p.fillRect(bar, parts_.flexibleColours.front());
    else if (parts_.flexibleColours.size() >= 2) paintStripes(p, bar, parts_.flexibleColours);
    else p.fillRect(rect(), parts_.background.value_or(s.surface));
    if (!hasEdge()) return;
    const QRectF edge(0, height() - edgeHeight, width(), edgeHeight);
    // Stripes win over the single colour. Past the hasEdge() check, an empty edgeColours means
    // edgeColour is set, so it can be dereferenced.
    if (!parts_.edgeColours.empty()) paintStripes(p, edge, parts_.edgeColours);
    else p.fillRect(edge, *parts_.edgeColour);
}

}  // namespace velto
