/*
 * Lays a dialog's content on a themed surface, or leaves it bare, then sizes it from its hint
 * within the look's limits and centres it in the area.
 */
#include "toolkit/src/dialog_route.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/ui/rounded_surface.h"
#include "toolkit/src/theme.h"
#include <QVBoxLayout>

namespace velto {

DialogRoute::DialogRoute(ContentBuilder content, bool dismissible, RouteSettings settings, DialogLook look)
    : ModalRoute(std::move(content), dismissible, FixedRoles::scrim, std::move(settings)), look_(look) {}

std::unique_ptr<DialogRoute> DialogRoute::make(ContentBuilder content, bool dismissible) {
    return std::make_unique<DialogRoute>(std::move(content), dismissible);
}

QWidget* DialogRoute::frame(QWidget* content, QWidget* barrier) {
    if (!look_.framed) return content;
    const Theme& theme = Theme::of(barrier);
    auto* surface = new RoundedSurface(theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface),
                                       theme.components.dialogRadius);
    auto* layout = new QVBoxLayout(surface);
    const int side = theme.metrics.spacing.xl;
    layout->setContentsMargins(side, side, side, side);
    layout->addWidget(content);
    return surface;
}

QRect DialogRoute::placeContent(const QRect& area, QWidget* content) const {
    QSize hint = content->sizeHint();
    int maxWidth = qMax(0, area.width() - 2 * look_.edgeMargin);
    // The least width gives way to a narrow window: 300 across with margins of 40 leaves 220, so
    // 280 drops to 220. A hint of 700 in a window of 1000 is held to 560.
    int width = qMin(qMax(hint.width(), qMin(look_.minWidth, maxWidth)), qMin(maxWidth, look_.maxWidth));
    int forWidth = content->heightForWidth(width);
    // Content whose height does not depend on its width answers -1, and the hint's height serves
    // instead.
    int wanted = forWidth > 0 ? forWidth : hint.height();
    // Above and below, the margin counts for at most 24, so by default a window 600 high leaves
    // 552.
    int height = qMin(wanted, qMax(0, area.height() - 2 * qMin(look_.edgeMargin, 24)));
    QRect rect(0, 0, width, height);
    rect.moveCenter(area.center());
    return rect;
}

}  // namespace velto
