#include "toolkit/src/dialog_route.h"
#include "toolkit/src/ui/rounded_surface.h"
#include "toolkit/src/theme.h"
#include <QVBoxLayout>

namespace velto {

DialogRoute::DialogRoute(ContentBuilder content, bool dismissible, RouteSettings settings)
    : ModalRoute(std::move(content), dismissible, QColor(0, 0, 0, 138), std::move(settings)) {}

std::unique_ptr<DialogRoute> DialogRoute::make(ContentBuilder content, bool dismissible) {
    return std::make_unique<DialogRoute>(std::move(content), dismissible);
}

QWidget* DialogRoute::frame(QWidget* content, QWidget* barrier) {
    const Theme& theme = Theme::of(barrier);
    auto* surface = new RoundedSurface(theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface),
                                       theme.components.dialogRadius);
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(content);
    return surface;
}

QRect DialogRoute::placeContent(const QRect& area, QWidget* content) const {
    // Dialogs keep 40 units from the window's edges and are at least 280 wide where that fits.
    QSize hint = content->sizeHint();
    int maxWidth = qMax(0, area.width() - 80);
    int width = qMin(qMax(hint.width(), qMin(280, maxWidth)), qMin(maxWidth, 560));
    int height = qMin(content->heightForWidth(width) > 0 ? content->heightForWidth(width) : hint.height(),
                      qMax(0, area.height() - 48));
    QRect rect(0, 0, width, height);
    rect.moveCenter(area.center());
    return rect;
}

}  // namespace velto
