#include "toolkit/src/sheet_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/rounded_surface.h"
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velto {

// The sheet's surface follows the pointer down while dragged.
class SheetSurface : public RoundedSurface {
public:
    SheetSurface(SheetRoute* route, QColor colour, double radius) : RoundedSurface(colour, radius), route_(route) {
        setBottomRadius(0);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        startY_ = event->globalPosition().y();
        restY_ = y();
        dragging_ = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        int offset = qMax(0, int(event->globalPosition().y() - startY_));
        move(x(), restY_ + offset);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        dragging_ = false;
        int offset = qMax(0, int(event->globalPosition().y() - startY_));
        route_->dragEnded(offset, height());
    }

private:
    SheetRoute* route_;
    double startY_ = 0;
    int restY_ = 0;
    bool dragging_ = false;
};

SheetRoute::SheetRoute(ContentBuilder content, double maxHeightShare, bool dismissible, RouteSettings settings)
    : ModalRoute(std::move(content), dismissible, QColor(0, 0, 0, 138), std::move(settings)),
      maxHeightShare_(maxHeightShare) {}

std::unique_ptr<SheetRoute> SheetRoute::make(ContentBuilder content, double maxHeightShare) {
    return std::make_unique<SheetRoute>(std::move(content), maxHeightShare);
}

QWidget* SheetRoute::frame(QWidget* content, QWidget* barrier) {
    const Theme& theme = Theme::of(barrier);
    auto* surface = new SheetSurface(this, theme.components.sheetBackground, theme.components.sheetTopRadius);
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->addWidget(content);
    return surface;
}

QRect SheetRoute::placeContent(const QRect& area, QWidget* framed) const {
    int width = qMin(area.width(), maxWidth);
    int wanted = framed->hasHeightForWidth() ? framed->heightForWidth(width) : framed->sizeHint().height();
    int height = qMin(wanted, int(area.height() * maxHeightShare_));
    return QRect(area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
}

void SheetRoute::dragEnded(int offset, int height) {
    if (isDismissible() && offset > height * closingDragShare && navigator()) {
        navigator()->popRoute(this);
        return;
    }
    if (navigator()) layout(navigator()->rect());
}

}  // namespace velto
