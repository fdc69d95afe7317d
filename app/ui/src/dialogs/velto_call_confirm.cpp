/*
 * Builds the body of a call question and asks it as a dialog. The body's two buttons close the
 * route around it with false or true. veltoCallConfirm pushes that route, waits for it, and turns
 * whatever comes back into a plain bool, so a missing answer counts as no.
 */
#include "ui/src/dialogs/velto_call_confirm.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_quick_actions.h"
#include "ui/src/nav_history.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int buttonWidth = 96;
constexpr int routeBand = 44;

// Fills the task that a quick action takes and finishes at once; the closing is done by the
// callback given beside it.
QCoro::Task<> nothing() { co_return; }

}  // namespace

// Used for the shown name and for the words passed with the call button, so neither is left with a
// blank name.
QString callConfirmName(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("this number") : trimmed;
}

QWidget* callConfirmContent(const CallConfirmParts& parts, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const QColor secondary = theme.mutedText();
    const Spacing& gap = theme.metrics.spacing;
    const QString shown = callConfirmName(parts.name);
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body);
    // The picture is optional; the gap below it is added either way.
    if (parts.picture) column->addWidget(parts.picture(body), 0, Qt::AlignHCenter);
    column->addSpacing(gap.m);
    auto* name = new ElidedText(shown, 2, body);
    name->setObjectName("callName");
    name->setFont(theme.text.headlineSmall.withWeight(700).fontFor(parent));
    name->setColour(parts.nameColour.value_or(s.onSurface));
    column->addWidget(name);
    column->addSpacing(gap.xs);
    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(gap.xs);
    kindRow->addStretch();
    kindRow->addWidget(new VeltoIcon(parts.video ? "videocam" : "phone", 18, secondary, body));
    auto* kind = new QLabel(parts.kindWords, body);
    theme.text.bodyMedium.withColour(secondary).applyTo(kind);
    kindRow->addWidget(kind);
    kindRow->addStretch();
    column->addLayout(kindRow);
    column->addSpacing(gap.m);
    // The band keeps its 44 units even without a route line, so the buttons stay at the same
    // height.
    auto* band = new QWidget(body);
    band->setFixedHeight(routeBand);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    if (parts.routeLine) bandRow->addWidget(parts.routeLine(band), 0, Qt::AlignCenter);
    column->addWidget(band);
    column->addSpacing(gap.m);
    auto* buttons = new QHBoxLayout;
    const QString callIcon = parts.video ? "videocam" : "phone";
    auto* cancel = new VeltoQuickActionButton(
        VeltoQuickAction::icon("close", FixedRoles::actions.cancel, "Cancel", nothing),
        [body] { Navigator::close(body, false); }, buttonWidth, body);
    auto* call = new VeltoQuickActionButton(
        VeltoQuickAction::icon(callIcon, FixedRoles::actions.call, "Call", nothing, parts.kindWords + " " + shown),
        [body] { Navigator::close(body, true); }, buttonWidth, body);
    // Three equal stretches leave the same free space before, between and after the buttons.
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(call);
    buttons->addStretch();
    column->addLayout(buttons);
    return body;
}

QCoro::Task<bool> veltoCallConfirm(const QWidget* context, CallConfirmParts parts) {
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    if (!navigator) co_return false;
    const Spacing& gap = Theme::of(context).metrics.spacing;
    // The parts are captured by value because the body is built later, when the route asks for it.
    VeltoDialogParts dialog{.content = [parts](QWidget* parent) { return callConfirmContent(parts, parent); },
                            .contentPadding = QMargins(gap.xl, gap.xl, gap.xl, gap.l)};
    auto route = veltoDialogRoute(std::move(dialog), navigator);
    // Leaving without a button gives the same answer as "Cancel".
    route->setDismissValue(false);
    const std::optional<QVariant> answer = co_await navigator->push(std::move(route));
    co_return answer && answer->toBool();
}

}  // namespace velto
