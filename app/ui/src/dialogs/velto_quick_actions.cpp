/*
 * Builds and runs a popup of action buttons that hands back an int instead of running anything
 * itself. showVeltoQuickActions sizes the panel with popupWidth, turns that width back into a
 * column count and opens it through veltoMenu, whose panel entry calls popupContent. The header,
 * the edit button and the grid buttons close the popup through Navigator::close with an int:
 * headerChosen, editChosen, a first-row index, or secondRowBase plus an index. The waiting
 * coroutine maps that int back to a Run, so the numbering in grid, popupContent and
 * showVeltoQuickActions must stay in step.
 */
#include "ui/src/dialogs/velto_quick_actions.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The popup is anchored so that its last column stands centred under the tapped control.
constexpr int anchorShift = quickActions::cellWidth / 2 + quickActions::sidePadding;
// Held back from the window's width once in total, not per side, before the columns are counted.
constexpr int screenMargin = 16;

// Only lays the header out and marks it as a button. popupContent puts a Closer on the returned
// box, so the divider under the row belongs to the tap area too.
QWidget* headerRow(const VeltoQuickHeader& header, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* box = new QWidget(parent);
    QVBoxLayout* column = flushColumn(box);
    auto* row = new QWidget(box);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(theme.metrics.spacing.xs, theme.metrics.spacing.xs, theme.metrics.spacing.xs, theme.metrics.spacing.s);
    line->setSpacing(theme.metrics.spacing.m);
    if (header.picture) line->addWidget(header.picture(row), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new ElidedText(header.name, 1, row);
    name->setFont(theme.text.titleMedium.withWeight(700).fontFor(parent));
    name->setColour(header.nameColour.value_or(s.onSurface));
    texts->addWidget(name);
    if (header.subtitle) {
        auto* subtitle = new ElidedText(*header.subtitle, 1, row);
        subtitle->setFont(theme.text.bodySmall.fontFor(parent));
        subtitle->setColour(s.primary);
        texts->addWidget(subtitle);
    }
    line->addLayout(texts, 1);
    line->addWidget(new VeltoIcon("chevron_right", 24, s.primary, row), 0, Qt::AlignVCenter);
    row->setCursor(Qt::PointingHandCursor);
    row->setAccessibleName(header.name);
    // The picture may hold a part of its own to press (a post badge): a screen reader reaches it
    // inside the header as a mouse does.
    KitAccessible::markButton(row, true, header.picture ? KitAccessible::Inside::shown : KitAccessible::Inside::hidden);
    column->addWidget(row);
    auto* divider = new QFrame(box);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QString("background:%1;").arg(s.outlineVariant.value_or(s.outline).name()));
    column->addWidget(divider);
    return box;
}

// Taps on a part of the popup close it with a value.
class Closer : public QObject {
public:
    // The target owns the filter as its QObject parent, so the two are destroyed together and the
    // caller keeps no pointer.
    Closer(QWidget* target, QVariant value) : QObject(target), value_(std::move(value)) { target->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The constructor installs the filter on its target alone, which is a QWidget, so the cast
        // holds.
        auto* widget = static_cast<QWidget*>(watched);
        // The position is relative to the widget: a press that is dragged off it and released
        // outside closes nothing.
        if (event->type() == QEvent::MouseButtonRelease &&
            widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            Navigator::close(widget, value_);
            return true;
        }
        return false;
    }

private:
    QVariant value_;
};

// `base` keeps the values of two grids apart: base 0 gives 0, 1, 2 and base 10000 gives 10000,
// 10001, 10002. A first row must therefore stay shorter than secondRowBase.
QWidget* grid(const std::vector<VeltoQuickAction>& actions, int base, int columns, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* flow = new FlowLayout(box, 0, 0);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < int(actions.size()); ++i) {
        // The popup closes with the button's place; the action runs once it has closed.
        const int value = base + i;
        // Because a tap callback is passed here, the button does not start the action's own Run;
        // showVeltoQuickActions does that from the returned value.
        flow->addWidget(new VeltoQuickActionButton(
            actions[size_t(i)], [box, value] { Navigator::close(box, value); }, quickActions::cellWidth, box));
    }
    // The popup's scroll asks its content for a height at the width beside a scroll bar, where
    // one column fewer fits: held to the rows it has at the popup's own width, the grid keeps
    // its rows together instead of spreading them over the height of the narrower wrap.
    if (columns > 0) box->setFixedHeight(flow->heightForWidth(columns * quickActions::cellWidth));
    return box;
}

}  // namespace

VeltoQuickAction VeltoQuickAction::of(VeltoAction action, Run onTap, std::optional<QString> label,
                                      std::optional<QString> tooltip) {
    // Read before `tooltip` is moved into the result. The circle's tip falls back to the action's
    // standard label even when `label` replaces the text under it, while the stored tooltip stays
    // absent so that the button can fall back to its own label.
    const QString circleTip = tooltip.value_or(VeltoActions::label(action));
    return {label.value_or(VeltoActions::label(action)),
            [action, circleTip](double size, QWidget* parent) -> QWidget* {
                return new VeltoActionCircle(action, size, {}, circleTip, parent);
            },
            std::move(onTap), std::move(tooltip)};
}

VeltoQuickAction VeltoQuickAction::icon(QString icon, QColor colour, QString label, Run onTap,
                                        std::optional<QString> tooltip) {
    // The builder holds copies of the icon and colour because it runs later, when a button is
    // made, and may run again for another button made from the same action.
    return {std::move(label),
            [icon, colour](double size, QWidget* parent) -> QWidget* {
                return new VeltoIconCircle(icon, colour, size, {}, parent);
            },
            std::move(onTap), std::move(tooltip)};
}

// The callback given to Pressable runs on a press, after construction, so it may use members that
// are not yet initialised when it is created.
VeltoQuickActionButton::VeltoQuickActionButton(VeltoQuickAction action, std::function<void()> onTap, int width,
                                               QWidget* parent)
    : Pressable(parent, [this] { run(); }), action_(std::move(action)), onTap_(std::move(onTap)) {
    const Theme& theme = Theme::of(parent);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    column->setSpacing(theme.metrics.spacing.s);
    QWidget* icon = action_.iconBuilder(iconSize, this);
    // The icon and the label let mouse events through, so a press on either one lands on the
    // button itself.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button carries the accessible name; a name on the icon as well would repeat it.
    icon->setAccessibleName({});
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* label = new ElidedText(action_.label, 2, this);
    label->setFont(theme.text.bodySmall.withWeight(600).fontFor(parent));
    label->setColour(theme.scheme.onSurface);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(label);
    const QString name = action_.tooltip.value_or(action_.label);
    Tooltip::attach(this, name);
    setAccessibleName(name);
    // A longer tooltip names the button; the label shown under it is still heard after it.
    if (name != action_.label) setAccessibleDescription(action_.label);
    KitAccessible::markButton(this);
}

// The callback given to the constructor wins over the action's own Run. In the popup it reports
// the choice; a button made without one starts the Run directly, and an action with neither does
// nothing.
void VeltoQuickActionButton::run() {
    if (onTap_) {
        onTap_();
        return;
    }
    if (action_.onTap) startTask("quick action", action_.onTap());
}

// Wide enough for the longer row, but for no more columns than the window holds. On 360 pixels,
// (360 - 16 - 12) / 78 gives 4 columns, so a row of 5 makes a popup of 4 * 78 + 12 = 324 and
// wraps.
int quickActions::popupWidth(int screenWidth, int firstRow, int secondRow, bool hasEdit) {
    // The lower bound keeps one column even where the window is narrower than a cell.
    const int fitting = qBound(1, (screenWidth - screenMargin - 2 * sidePadding) / cellWidth, 99);
    int wanted = qMax(firstRow, secondRow);
    // With an edit button the popup is two cells wide at least, so it does not shrink to nothing
    // when both rows are empty.
    if (hasEdit) wanted = qMax(wanted, 2);
    return qMin(wanted, fitting) * cellWidth + 2 * sidePadding;
}

// Used as the build step of the popup's single panel entry. It stacks header, edit button, first
// row and second row, leaving out the parts that are absent or empty.
QWidget* quickActions::popupContent(const std::vector<VeltoQuickAction>& actions, const QuickActionsMore& more,
                                    QWidget* parent, int columns) {
    const Theme& theme = Theme::of(parent);
    auto* content = new QWidget(parent);
    QVBoxLayout* column = flushColumn(content);
    if (more.header) {
        QWidget* header = headerRow(*more.header, content);
        // Not kept in a variable: the header owns it.
        new Closer(header, headerChosen);
        column->addWidget(header);
    }
    if (more.onEdit) {
        auto* edit = new QToolButton(content);
        edit->setAutoRaise(true);
        edit->setIcon(QIcon(VeltoIcons::pixmap("edit", 22, theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface))));
        edit->setIconSize(QSize(22, 22));
        edit->setToolTip("Edit these actions");
        edit->setAccessibleName("Edit these actions");
        QObject::connect(edit, &QToolButton::clicked, edit, [edit] { Navigator::close(edit, editChosen); });
        column->addWidget(edit, 0, Qt::AlignRight);
    }
    if (!actions.empty()) column->addWidget(grid(actions, 0, columns, content));
    if (!more.secondRow.empty()) {
        if (!actions.empty()) {
            // An empty frame used as a gap between the two grids; a second row that stands alone
            // gets none.
            auto* divider = new QFrame(content);
            divider->setFixedHeight(8);
            divider->setFrameShape(QFrame::NoFrame);
            column->addWidget(divider);
        }
        column->addWidget(grid(more.secondRow, secondRowBase, columns, content));
    }
    return content;
}

QCoro::Task<> showVeltoQuickActions(QWidget* context, std::vector<VeltoQuickAction> actions, QuickActionsMore more) {
    // A header alone does not open the popup; there must be an action or an edit button.
    if (actions.empty() && more.secondRow.empty() && !more.onEdit) co_return;
    // The popup is placed from the control's position on screen, which a hidden or zero-sized
    // control cannot give.
    if (!context || !context->isVisible() || context->size().isEmpty()) co_return;
    // The choice runs while the control's page is shown, even when the page drew the control
    // again meanwhile (a bar made anew as a note saves).
    Navigator* navigator = Navigator::of(context);
    Route* route = navigator ? navigator->routeOf(context) : nullptr;
    // Watches the page's widget when the control belongs to a route, and the control itself
    // otherwise.
    StillShown shown(route && route->widget() ? route->widget() : context);
    // This is the control's top-level window, not the monitor, so a narrow window gets fewer
    // columns.
    const QWidget* screen = context->window();
    const int width = quickActions::popupWidth(screen->width(), int(actions.size()), int(more.secondRow.size()),
                                               bool(more.onEdit));
    const QRect control(context->mapToGlobal(QPoint(0, 0)), context->size());
    QRect anchor = control;
    // QRect's right edge is the last pixel inside, hence the - 1. For a control at x 100 and 40
    // wide, the centre is 119 and the anchor's right is 119 + 45 - 1 = 163. A popup ending there
    // has its last cell on 80 to 157, centred under the control.
    anchor.moveRight(control.center().x() + anchorShift - 1);
    // Undoes popupWidth exactly: (324 - 12) / 78 = 4. Both must use the same padding and cell
    // width, or the grids get the height of another wrap.
    const int columns = (width - 2 * quickActions::sidePadding) / quickActions::cellWidth;
    // The builder captures copies, so it does not depend on this coroutine's own variables.
    VeltoPopupEntry panel{.build = [actions, more, columns](QWidget* parent) {
                              return quickActions::popupContent(actions, more, parent, columns);
                          },
                          .choosable = false};
    const VeltoMenuOptions options{.minWidth = width,
                                   .maxWidth = width,
                                   .elevation = 8,
                                   .fromRight = true,
                                   .menuPadding = QMargins(quickActions::sidePadding, Theme::of(context).metrics.spacing.s,
                                                           quickActions::sidePadding, Theme::of(context).metrics.spacing.s),
                                   .radius = 24};
    std::vector<VeltoPopupEntry> entries{panel};
    QCoro::Task<std::optional<int>> menu = veltoMenu<int>(context, anchor, std::move(entries), options);
    const std::optional<int> chosen = co_await std::move(menu);
    // `context` must not be used from here on: the page may have drawn the control again while the
    // popup was open. The actions and `more` are by-value parameters and live in the coroutine's
    // frame.
    if (!chosen || !shown) co_return;
    VeltoQuickAction::Run run;
    // Turns the value back into a Run with bounds checks: 2 is the third action of the first row,
    // 10002 the third of the second. A value outside the known ranges leaves `run` empty and
    // nothing happens.
    if (*chosen == quickActions::headerChosen) run = more.header ? more.header->onTap : nullptr;
    else if (*chosen == quickActions::editChosen) run = more.onEdit;
    else if (*chosen >= 0 && *chosen < quickActions::secondRowBase && *chosen < int(actions.size()))
        run = actions[size_t(*chosen)].onTap;
    else if (*chosen >= quickActions::secondRowBase && *chosen - quickActions::secondRowBase < int(more.secondRow.size()))
        run = more.secondRow[size_t(*chosen - quickActions::secondRowBase)].onTap;
    if (!run) co_return;
    // `run` is a local copy that lives until the task is finished, so a coroutine lambda can still
    // read its captures after it suspends.
    QCoro::Task<> work = run();
    co_await std::move(work);
}

}  // namespace velto
