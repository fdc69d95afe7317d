/*
 * Draws the app's dialogs and opens them as routes. A dialog's parts go into veltoDialogRoute,
 * whose builder makes a VeltoDialogFrame (or the caller's own widget) when the route needs it; the
 * frame stacks badge, title, scrolling body and buttons. A button's action closes the route with a
 * value, and that value is what the coroutine waiting on push receives. veltoDialog hands it on as
 * it is, while veltoConfirm reduces it to a bool.
 */
#include "ui/src/dialogs/velto_dialog.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/wrapped_label.h"
#include "ui/src/controls/fitted_scroll.h"
#include "ui/src/controls/side_by_side.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/nav_history.h"
#include "ui/src/style_sheet_colour.h"
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

constexpr int dialogBadgeSize = 56;
constexpr int buttonHeight = 48;
const QMargins defaultPadding(24, 24, 24, 16);

// Replaces the colour's alpha rather than scaling it: 0.38 gives about 97 of 255 whatever the
// alpha was. The colour comes by value, so the scheme keeps its own.
QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// A glyph wins over an element. With neither the result is null, and the frame then leaves out
// both the badge and the gap below it.
QWidget* badgeOf(const DialogIcon& icon, QWidget* parent) {
    if (icon.glyph.isEmpty()) return icon.element ? icon.element(parent) : nullptr;
    return new VeltoIconCircle(icon.glyph, icon.colour.value_or(Theme::of(parent).scheme.primary), dialogBadgeSize, {}, parent);
}

}  // namespace

// The value is copied into the action, and the pressed button serves as the starting point for
// finding the route to close.
DialogAction DialogAction::closing(QString label, DialogButtonKind kind, QVariant value, bool destructive) {
    return {std::move(label), kind, [value](QWidget* button) { Navigator::close(button, value); }, destructive};
}

// Puts the look together as one style sheet. Both strings start with an open brace, and each case
// of the switch must close both; a new kind that forgets one would spoil the rules that follow it.
VeltoDialogButton::VeltoDialogButton(const DialogAction& action, QWidget* parent)
    : QPushButton(action.label, parent), kind_(action.kind) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    QString look = QString("QPushButton{min-height:%1px;padding:0 %2px;").arg(buttonHeight).arg(theme.metrics.spacing.l);
    QString disabled = QString("QPushButton:disabled{color:%1;").arg(cssColour(faded(s.onSurface, 0.38)));
    int weight = 500;
    switch (kind_) {
    // Disabled, this kind only fades its label and keeps its background; the filled kind fades
    // both.
    case DialogButtonKind::text:
        look += QString("border-radius:%1px;border:none;background:%2;color:%3;}")
                    .arg(buttonHeight / 2)
                    .arg(cssColour(s.surfaceContainerHighest.value_or(s.surface)), cssColour(s.onSurface));
        disabled += "}";
        weight = 600;
        break;
    case DialogButtonKind::filled: {
        const QColor fill = action.destructive ? s.error : s.primary;
        const QColor ink = action.destructive ? s.onError : s.onPrimary;
        look += QString("border-radius:%1px;border:none;background:%2;color:%3;}")
                    .arg(buttonHeight / 2)
                    .arg(cssColour(fill), cssColour(ink));
        disabled += QString("background:%1;}").arg(cssColour(faded(s.onSurface, 0.12)));
        weight = 700;
        break;
    }
    case DialogButtonKind::outlined:
        look += QString("border-radius:%1px;border:1px solid %2;background:transparent;color:%3;}")
                    .arg(buttonHeight / 2)
                    .arg(cssColour(s.outline), cssColour(s.primary));
        disabled += QString("border-color:%1;}").arg(cssColour(faded(s.onSurface, 0.12)));
        break;
    case DialogButtonKind::raised:
        look += QString("border-radius:%1px;border:none;background:%2;color:%3;}")
                    .arg(theme.metrics.radius.button)
                    .arg(cssColour(s.surfaceContainerLow.value_or(s.surface)), cssColour(s.primary));
        disabled += "}";
        break;
    }
    look += QString("QPushButton:focus{outline:none;border:2px solid %1;}").arg(cssColour(s.secondary));
    setStyleSheet(look + disabled);
    setFont(theme.text.labelLarge.withWeight(weight).fontFor(parent));
    setCursor(Qt::PointingHandCursor);
    // The focused button handles that key itself, so Enter on a focused "Cancel" does not travel
    // up to the frame and press the default button.
    setAutoDefault(true);  // Enter presses the button that has the focus
    setAccessibleName(action.label);
    // An action without a handler is left unconnected, since calling an empty std::function
    // throws. The handler is copied because the action is only a reference and may be gone by the
    // time of the click.
    if (action.onPressed) {
        auto pressed = action.onPressed;
        connect(this, &QPushButton::clicked, this, [this, pressed] { pressed(this); });
    }
}

// The count alone settles stacked_: three or more go in a column from the start. The cast gives
// both branches of the choice one pointer type.
VeltoDialogActions::VeltoDialogActions(const std::vector<DialogAction>& actions, QWidget* parent)
    : QWidget(parent), stacked_(actions.size() >= 3) {
    auto* box = stacked_ ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    const Spacing& gap = Theme::of(parent).metrics.spacing;
    box->setSpacing(stacked_ ? gap.s : gap.m);
    for (const DialogAction& action : actions) {
        auto* button = new VeltoDialogButton(action, this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        box->addWidget(button, 1);
        buttons_.push_back(button);
    }
    // Two buttons start in a row, and this helper gets both gaps, one for the row and one for the
    // stack. A single button needs no such care.
    if (!stacked_ && actions.size() == 2) new SideBySideWhileTheyFit(box, gap.m, gap.s, this);
}

// Builds the column from top to bottom and skips absent parts together with their gaps. The
// content is made elsewhere but is reparented here, so from then on it lives and dies with the
// frame.
VeltoDialogFrame::VeltoDialogFrame(DialogFrameParts parts, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(parts.contentPadding.value_or(defaultPadding));
    column_->setSpacing(0);
    // Depends on an icon being asked for, not on a badge having been made.
    const bool centred = parts.icon.has_value();
    if (parts.icon) icon_ = badgeOf(*parts.icon, this);
    if (icon_) {
        column_->addWidget(icon_, 0, Qt::AlignHCenter);
        column_->addSpacing(theme.metrics.spacing.m);
    }
    if (parts.title) {
        title_ = new WrappedLabel(*parts.title, this);
        title_->setWordWrap(true);
        // Titles carry names others chose; they are never markup.
        title_->setTextFormat(Qt::PlainText);
        theme.text.titleLarge.withWeight(700).withColour(s.onSurface).applyTo(title_);
        title_->setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
        column_->addWidget(title_);
    }
    if (parts.content) {
        content_ = parts.content;
        content_->setParent(this);
        // Font and colour are set on the content itself; child labels without their own inherit
        // them, so simple bodies need no styling.
        content_->setFont(theme.text.bodyMedium.fontFor(parent));
        QPalette palette = content_->palette();
        palette.setColor(QPalette::WindowText, theme.mutedText());
        content_->setPalette(palette);
        // Under a badge, the content's direct child labels are centred too, but only those still
        // at Qt's default alignment; one that was aligned on purpose keeps its place. A content
        // that is itself a label, as words() makes, is centred in any case.
        if (centred) {
            for (QLabel* label : content_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (label->alignment() == (Qt::AlignLeft | Qt::AlignVCenter)) label->setAlignment(Qt::AlignHCenter);
            if (auto* label = qobject_cast<QLabel*>(content_)) label->setAlignment(Qt::AlignHCenter);
        }
        if (icon_ || title_) column_->addSpacing(theme.metrics.spacing.m);
        // Only the body has a stretch, so spare height goes to it and not to the title or the
        // buttons.
        column_->addWidget(new FittedScroll(content_, this), 1);
    }
    if (!parts.actions.empty()) {
        column_->addSpacing(theme.metrics.spacing.xl);
        actions_ = new VeltoDialogActions(parts.actions, this);
        column_->addWidget(actions_);
        // The loop runs to the end, so a later filled button replaces an earlier one. Without a
        // filled button default_ stays null and Enter is passed on.
        for (VeltoDialogButton* button : actions_->buttons())
            if (button->kind() == DialogButtonKind::filled) default_ = button;
    }
}

QLabel* VeltoDialogFrame::words(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* label = new WrappedLabel(text, parent);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(label);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// The height follows the width because titles and words wrap; the column adds up its parts for the
// width asked.
int VeltoDialogFrame::heightForWidth(int width) const { return column_->totalHeightForWidth(width); }

// Prefers the full 460 units and the height the parts need at that width.
QSize VeltoDialogFrame::sizeHint() const {
    const int width = maxWidth;
    return QSize(width, heightForWidth(width));
}

// The frame paints its own rounded surface because its route is opened with framed set to false.
// Nothing is painted outside the corners.
void VeltoDialogFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = Theme::of(this).scheme;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(shape, s.surfaceContainerHigh.value_or(s.surface));
}

void VeltoDialogFrame::keyPressEvent(QKeyEvent* event) {
    // Enter from a field that leaves it unhandled presses the dialog's default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && default_) {
        // A disabled default button is not pressed, yet the key is still accepted, so it does not
        // go on to a parent widget.
        if (default_->isEnabled()) default_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only describes the dialog; the widgets are made when the route runs the builder, fresh on each
// run.
std::unique_ptr<DialogRoute> veltoDialogRoute(VeltoDialogParts parts, QWidget* themeSource) {
    // The builder runs later, so the source is held by a QPointer: if it has been destroyed by
    // then the parent is null, not a dangling pointer.
    QPointer<QWidget> source = themeSource;
    auto build = [parts, source]() -> QWidget* {
        QWidget* parent = source.data();
        if (parts.builder) return parts.builder(parent);
        return new VeltoDialogFrame({.icon = parts.icon,
                                     .title = parts.title,
                                     .content = parts.content ? parts.content(parent) : nullptr,
                                     .actions = parts.actions,
                                     .contentPadding = parts.contentPadding},
                                    parent);
    };
    // The navigator's route must not add a frame of its own, since the widget brings one; edge
    // margin and widest size come from the same constants the frame uses.
    return std::make_unique<DialogRoute>(
        std::move(build), parts.dismissible, RouteSettings{},
        DialogLook{.framed = false, .edgeMargin = VeltoDialogFrame::edgeMargin, .minWidth = 280,
                   .maxWidth = VeltoDialogFrame::maxWidth});
}

// Without any navigator the dialog cannot open, and the result is none, the same as for a
// dismissal.
QCoro::Task<std::optional<QVariant>> veltoDialog(const QWidget* context, VeltoDialogParts parts) {
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    auto route = veltoDialogRoute(std::move(parts), navigator);
    co_return co_await navigator->push(std::move(route));
}

// Fills in the parts of a two-button dialog and waits for the answer. Nothing reads context after
// the wait, so it need not outlive the question.
QCoro::Task<bool> veltoConfirm(const QWidget* context, QString title, VeltoConfirmParts parts) {
    VeltoDialogParts dialog{.title = std::move(title), .dismissible = parts.dismissible};
    if (!parts.icon.isEmpty()) {
        dialog.icon = DialogIcon{.glyph = parts.icon};
        // A destructive question tints its badge with the error colour; others take the primary.
        if (parts.destructive) dialog.icon->colour = Theme::of(context).scheme.error;
    }
    // A content builder takes precedence over the words; with neither, the dialog has only its
    // title and buttons.
    if (parts.content) dialog.content = parts.content;
    else if (!parts.words.isEmpty())
        dialog.content = [words = parts.words](QWidget* parent) { return VeltoDialogFrame::words(words, parent); };
    // The confirm button is the only filled one, so it is also the one Enter presses, destructive
    // or not.
    dialog.actions = {DialogAction::closing(parts.cancelLabel, DialogButtonKind::text, false),
                      DialogAction::closing(parts.confirmLabel, DialogButtonKind::filled, true, parts.destructive)};
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    if (!navigator) co_return false;
    auto route = veltoDialogRoute(std::move(dialog), navigator);
    // A dismissal then yields false as "Cancel" does, and the last line also turns a missing
    // answer into false.
    route->setDismissValue(false);
    const std::optional<QVariant> answer = co_await navigator->push(std::move(route));
    co_return answer && answer->toBool();
}

}  // namespace velto
