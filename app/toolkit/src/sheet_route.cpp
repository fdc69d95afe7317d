/*
 * Builds a bottom sheet's surface, places it at the bottom edge and lets the pointer drag it.
 * frame() puts the content, with an optional handle, on a SheetSurface, and placeContent() works
 * out its resting rectangle. The surface moves itself during a drag and reports the release to
 * dragEnded(), which pops the route or lays it out again.
 */
#include "toolkit/src/sheet_route.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/rounded_surface.h"
#include "toolkit/src/ui/fill_painter.h"
#include <QMouseEvent>
#include <QPainter>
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
        if (!route_->look().draggable) return;
        // Global coordinates are needed because the surface moves under the pointer: a local
        // position would shift with each move and upset the offset.
        startY_ = event->globalPosition().y();
        restY_ = y();
        dragging_ = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        // The floor of zero keeps the sheet from being pulled above its resting place, which would
        // open a gap at the bottom edge.
        int offset = qMax(0, int(event->globalPosition().y() - startY_));
        move(x(), restY_ + offset);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        dragging_ = false;
        int offset = qMax(0, int(event->globalPosition().y() - startY_));
        // This may pop the route that owns the surface, so no member is touched after it.
        route_->dragEnded(offset, height());
    }

private:
    SheetRoute* route_;
    double startY_ = 0;
    int restY_ = 0;
    bool dragging_ = false;
};

// The short rounded bar at the top of a sheet that shows it can be dragged.
class DragHandle : public QWidget {
public:
    explicit DragHandle(const Theme& theme) : colour_(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)) {
        colour_.setAlphaF(0.4f);
        setFixedSize(32, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        FillPainter p(this, colour_);
        p.drawRoundedRect(QRectF(0, 9, 32, 4), 2, 2);
    }

private:
    QColor colour_;
};

SheetRoute::SheetRoute(ContentBuilder content, double maxHeightShare, bool dismissible, RouteSettings settings)
    : SheetRoute(std::move(content), SheetLook{.maxHeightShare = maxHeightShare}, dismissible, std::move(settings)) {}

SheetRoute::SheetRoute(ContentBuilder content, SheetLook look, bool dismissible, RouteSettings settings)
    : ModalRoute(std::move(content), dismissible, FixedRoles::scrim, std::move(settings)), look_(look) {
    setFades(true);
}

std::unique_ptr<SheetRoute> SheetRoute::make(ContentBuilder content, double maxHeightShare) {
    return std::make_unique<SheetRoute>(std::move(content), maxHeightShare);
}

QWidget* SheetRoute::frame(QWidget* content, QWidget* barrier) {
    const Theme& theme = Theme::of(barrier);
    auto* surface = new SheetSurface(this, theme.components.sheetBackground, theme.components.sheetTopRadius);
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(look_.padding);
    layout->setSpacing(0);
    if (look_.dragHandle) layout->addWidget(new DragHandle(theme), 0, Qt::AlignHCenter);
    layout->addWidget(content);
    return surface;
}

// The sheet is centred and takes its wanted height up to the share. In a 1000 by 800 area with the
// share 9/16, content wanting 600 gets width 640, left 180, height 450 and top 350.
QRect SheetRoute::placeContent(const QRect& area, QWidget* framed) const {
    int width = qMin(area.width(), maxWidth);
    int wanted = framed->hasHeightForWidth() ? framed->heightForWidth(width) : framed->sizeHint().height();
    int height = qMin(wanted, int(area.height() * look_.maxHeightShare));
    // QRect::bottom() is top + height - 1, so the + 1 makes the sheet meet the edge.
    return QRect(area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
}

void SheetRoute::dragEnded(int offset, int height) {
    // With a height of 400 the limit is 120: an offset of 121 closes the sheet, 119 sends it back.
    if (isDismissible() && offset > height * closingDragShare && navigator()) {
        navigator()->popRoute(this);
        return;
    }
    // Laying out over the navigator's area undoes the drag's move().
    if (navigator()) layout(navigator()->rect());
}

}  // namespace velto
