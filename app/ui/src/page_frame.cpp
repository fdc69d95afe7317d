/*
 * Lays a page out as one column: a title bar, a stack that holds either the scrolling body or one
 * state view, and a row of actions. The show calls pass through setState, which records the state
 * and tells screen readers when busy begins or ends, and then switch the stack. The constructor
 * runs before the page has a route, so showEvent works out again whether back can be offered. The
 * button and both back keys end in goBack, which asks the route before closing anything. Field
 * focus is tried when content appears, or at show time if the page was still hidden.
 */
#include "ui/src/page_frame.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/one_line_label.h"
#include "toolkit/src/ui/show_or_hide.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_loading.h"
#include "ui/src/friendly_error.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {
// A combo box counts only while it is editable, since otherwise it picks from a list and takes no
// text. The spin box base class also covers number, date and time fields.
bool takesTyping(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

}  // namespace

PageFrame::PageFrame(const QString& title, QWidget* parent) : QWidget(parent) {
    KitAccessible::install();
    const StyleMetrics& m = Theme::of(parent).metrics;
    QVBoxLayout* layout = flushColumn(this);
    layout->addWidget(buildTitleBar());

    // The body: a column inside a scroll area, as wide as the page or the readable width.
    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(m.padding.page);
    bodyLayout_->setSpacing(m.spacing.m);
    column_ = new QWidget;
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(0, 0, 0, 0);
    // The column holds three items that are later addressed by index: 0 is the top spacer, 1 the
    // body and 2 the bottom spacer. setCentredVertically and setFillsHeight change these
    // stretches, so anything inserted here shifts their targets.
    columnLayout_->addStretch(0);
    columnLayout_->addWidget(body_);
    columnLayout_->addStretch(1);
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // The spacers take only what a column held to the readable width leaves, half on each side.
    row->addStretch(0);
    row->addWidget(column_, 1);
    row->addStretch(0);
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the holder grow to the viewport when its content is smaller. Without that the spacers
    // in the column and the row would have no spare room to share out.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(holder);
    scroll_->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    states_ = new QStackedWidget(this);
    // The scroll area stays in the stack for the life of the page; only state views are added and
    // removed around it.
    states_->addWidget(scroll_);
    layout->addWidget(states_, 1);

    actions_ = new QWidget(this);
    actionsLayout_ = new QHBoxLayout(actions_);
    actionsLayout_->setContentsMargins(m.padding.page);
    actionsLayout_->setSpacing(m.spacing.s);
    // Pushes the buttons to the far end of the row. It also counts as a layout item, which is why
    // showContent looks for more than one.
    actionsLayout_->addStretch();
    actions_->hide();
    layout->addWidget(actions_);

    // Needs the title label, back button and bar that buildTitleBar made, because setTitle goes on
    // to updateTitleBar.
    setTitle(title);
    for (QKeySequence key : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(key, this);
        // Only the page of the current route acts, so two frames on screen never both go back.
        connect(shortcut, &QShortcut::activated, this, &PageFrame::goBack);
        // When several enabled shortcuts match the same key, Qt emits this signal instead of
        // activated, so without this connection the key would do nothing in that case.
        connect(shortcut, &QShortcut::activatedAmbiguously, this, &PageFrame::goBack);
        // updateTitleBar finds the two shortcuts by this name to switch them on and off with the
        // route.
        shortcut->setObjectName(QStringLiteral("pageBackKey"));
    }
}

QWidget* PageFrame::buildTitleBar() {
    const Theme& theme = Theme::of(parentWidget());
    const StyleMetrics& m = theme.metrics;
    titleBar_ = new QWidget(this);
    titleBar_->setFixedHeight(m.height.titleBar);
    auto* row = new QHBoxLayout(titleBar_);
    row->setContentsMargins(m.padding.page.left() - m.spacing.s, 0, m.padding.page.right(), 0);
    row->setSpacing(m.spacing.xs);
    back_ = new QToolButton(titleBar_);
    back_->setAutoRaise(true);
    back_->setFixedSize(m.height.barButton, m.height.barButton);
    back_->setIcon(VeltoIcons::icon("arrow_back", 24, theme.scheme.onSurface));
    back_->setIconSize(QSize(24, 24));
    back_->setAccessibleName("Back");
    back_->setToolTip("Back");
    back_->setCursor(Qt::PointingHandCursor);
    // Stays hidden until updateTitleBar finds a route that is not the first.
    back_->hide();
    connect(back_, &QToolButton::clicked, this, &PageFrame::goBack);
    row->addWidget(back_);
    // A title may be a name another member chose: plain, and cut rather than widening the page.
    title_ = new OneLineLabel(titleBar_);
    title_->setObjectName("pageTitle");
    theme.components.appBarTitle.applyTo(title_);
    row->addWidget(title_, 1);
    return titleBar_;
}

void PageFrame::setTitle(const QString& title) {
    title_->setText(title);
    updateTitleBar();
}

QString PageFrame::title() const { return title_->text(); }

void PageFrame::setReadableWidth(bool limited) {
    // QWIDGETSIZE_MAX is Qt's value for no maximum, so passing false lifts an earlier limit.
    column_->setMaximumWidth(limited ? Theme::of(this).metrics.readableWidth : QWIDGETSIZE_MAX);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Equal stretches of 1 above and below put the body in the middle, which relies on the bottom
// spacer keeping its 1. setFillsHeight(true) takes that away, and the top spacer would then share
// the spare height with the body.
void PageFrame::setCentredVertically(bool centred) { columnLayout_->setStretch(0, centred ? 1 : 0); }

// Moves the one share of spare height between the body and the bottom spacer: filling gives the
// stretches 1 and 0, not filling gives 0 and 1. The top spacer is left as it was.
void PageFrame::setFillsHeight(bool fills) {
    columnLayout_->setStretch(1, fills ? 1 : 0);
    columnLayout_->setStretch(2, fills ? 0 : 1);
}

void PageFrame::addAction(QWidget* action) {
    actionsLayout_->addWidget(action);
    // An action added during loading, empty or error stays out of sight until showContent reveals
    // the row.
    actions_->setVisible(state_ == State::content);
}

void PageFrame::setState(State state) {
    const bool wasBusy = state_ == State::loading;
    state_ = state;
    // Only a change into or out of loading is worth announcing. Going from error to empty compares
    // false with false and returns; going from loading to content compares true with false and
    // carries on.
    if (wasBusy == (state_ == State::loading) || !QAccessible::isActive()) return;
    QAccessible::State changed;
    // In a state change event a set flag means that this flag changed, not that it is now on. It
    // is therefore true both when the page becomes busy and when it becomes ready.
    changed.busy = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void PageFrame::showContent() {
    setState(State::content);
    stateText_.clear();
    // The last state view stays in the stack behind the body until the next showMessage removes
    // it.
    states_->setCurrentWidget(scroll_);
    actions_->setVisible(actionsLayout_->count() > 1);
    // On a page not yet visible, showEvent gives the focus instead.
    if (isVisible()) focusFirstField();
}

void PageFrame::showLoading(const QString& what) {
    auto* loading = new VeltoLoading(what, this);
    // This call clears away the previous state view and returns early for loading, so the new view
    // may be put in stateView_ only afterwards. Set any earlier, it would be the one removed.
    showMessage(State::loading, loading->shownText(), {});
    states_->addWidget(loading);
    states_->setCurrentWidget(loading);
    stateView_ = loading;
}

void PageFrame::showEmpty(const QString& text) { showMessage(State::empty, text, {}); }

void PageFrame::showError(std::exception_ptr error, std::function<void()> retry) {
    showMessage(State::error, friendlyError(error), std::move(retry));
}

// Shared by the three states that replace the body. It drops the old view first, so at most one
// state view is in the stack, and builds a new one for empty and error.
void PageFrame::showMessage(State state, const QString& text, std::function<void()> retry) {
    setState(state);
    stateText_ = text;
    actions_->hide();
    if (stateView_) {
        states_->removeWidget(stateView_);
        stateView_->deleteLater();  // the change often comes from a press inside it
        stateView_ = nullptr;
    }
    // showLoading adds its own widget once this returns.
    if (state == State::loading) return;
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(theme.metrics.padding.page);
    column->setSpacing(theme.metrics.spacing.l);
    column->addStretch();
    auto* label = new QLabel(text, view);
    label->setObjectName(state == State::error ? "pageError" : "pageEmpty");
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    const QColor colour = state == State::error ? s.error : s.onSurfaceVariant.value_or(s.onSurface);
    theme.text.bodyLarge.withColour(colour).applyTo(label);
    column->addWidget(label);
    if (retry) {
        auto* again = new VeltoButton(VeltoButton::Kind::outlined, "Try again", {}, view);
        // The frame is the context object, so the connection ends with the frame or the button,
        // whichever goes first. A retry that calls showLoading removes this very view while its
        // click is still being handled.
        connect(again, &QPushButton::clicked, this, std::move(retry));
        column->addWidget(again, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    states_->addWidget(view);
    states_->setCurrentWidget(view);
    stateView_ = view;
}

QString PageFrame::stateText() const { return stateText_; }

bool PageFrame::goBack() {
    Navigator* navigator = Navigator::of(this);
    Route* route = navigator ? navigator->routeOf(this) : nullptr;
    // A page covered by another route, the first page and a page outside a navigator all answer
    // false and leave the routes alone.
    if (!route || !route->isCurrent() || route->isFirst()) return false;
    // A page that names what back does (ending a recording first) runs that instead.
    if (route->hasBackAction()) return navigator->maybePop();
    if (route->refusesBack()) return false;
    return navigator->popRoute(route);
}

QWidget* PageFrame::firstField() const {
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the body, and widgets outside the body have to be filtered out. Visibility is asked relative
    // to the body, so the search also works before the page is shown. The policy test accepts
    // TabFocus and StrongFocus, which contain the tab bit, and passes over fields that take focus
    // by click only.
    for (QWidget* w = body_->nextInFocusChain(); w && w != body_; w = w->nextInFocusChain()) {
        if (body_->isAncestorOf(w) && takesTyping(w) && w->isEnabled() && w->isVisibleTo(body_) &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

void PageFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The route is known only once the page is on its navigator.
    updateTitleBar();
    // focusedOnce_ is set only when a field was found, so a page without one tries again at its
    // next show. After a success, showing the page again leaves the focus where the member put it.
    if (!focusedOnce_ && state_ == State::content) focusFirstField();
}

void PageFrame::updateTitleBar() {
    Navigator* navigator = Navigator::of(this);
    Route* route = navigator ? navigator->routeOf(this) : nullptr;
    // Must come before the bar is decided below, which reads whether the back button is hidden.
    showOrHide(back_, route && !route->isFirst());
    // A first page cannot go back, and its keys would only stand in the way of the ones of the
    // screen it is in (the home's places): Qt hands a key two shortcuts share to each in turn.
    for (QShortcut* key : findChildren<QShortcut*>(QStringLiteral("pageBackKey"), Qt::FindDirectChildrenOnly))
        key->setEnabled(route && !route->isFirst());
    // A page without a title still shows the bar when it has a back button. isHidden reports the
    // button's own setting, whereas isVisible would also be false while the page itself is not
    // shown.
    showOrHide(titleBar_, !ownBar_ && (!title_->text().isEmpty() || !back_->isHidden()));
}

// Takes a bar that is not null and not the one already set, since the previous bar is removed and
// deleted. The frame's own title bar stays in the layout, hidden, and title() goes on working.
void PageFrame::setTitleBar(QWidget* bar) {
    // Holds because the constructor gives the page a column layout through flushColumn.
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (ownBar_) {
        column->removeWidget(ownBar_);
        ownBar_->deleteLater();
    }
    ownBar_ = bar;
    bar->setParent(this);
    column->insertWidget(0, bar);
    showOrHide(bar, true);
    updateTitleBar();
}

void PageFrame::focusFirstField() {
    if (QWidget* field = firstField()) {
        field->setFocus(Qt::OtherFocusReason);
        focusedOnce_ = true;
    }
}

}  // namespace velto
