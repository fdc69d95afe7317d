/*
 * Lets the user reshape a crop by its four corners, with the crop held as fractions of the picture
 * and turned into pixels only for drawing and placing. Handles turn mouse and key input into pixel
 * offsets and pass them to the overlay's moveCorner, which converts them to fractions, limits
 * them, moves the handles and reports the result. The picture's box is worked out afresh from the
 * area and aspect whenever needed, so a change to either must be followed by placeHandles() to
 * keep the handles on the crop.
 */
#include "video_editor_advanced/src/ui/crop_overlay.h"

#include "video_editor_advanced/src/ui/media_edit_colours.h"
#include "toolkit/src/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velto {

namespace crop {

QRectF pictureBox(QSizeF area, double aspect) {
    // Without a usable aspect the whole area serves as the picture; an empty area returns here
    // too, before its height is divided by.
    if (aspect <= 0 || area.isEmpty()) return QRectF(QPointF(), area);
    QSizeF size;
    // A picture wider in shape than the area fills its width: aspect 2 in 800×600 gives 800×400 at
    // (0, 100). Otherwise it fills the height.
    if (aspect > area.width() / area.height()) {
        size = QSizeF(area.width(), area.width() / aspect);
    } else {
        size = QSizeF(aspect * area.height(), area.height());
    }
    return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

// With a box 800 wide starting at 100, a left of 0.25 lands at x = 300.
QRectF inBox(const EditCrop& crop, const QRectF& box) {
    return QRectF(QPointF(box.left() + crop.left * box.width(), box.top() + crop.top * box.height()),
                  QPointF(box.left() + crop.right * box.width(), box.top() + crop.bottom * box.height()));
}

// Moves the two edges that meet at the corner and leaves the opposite two fixed. The crop must
// come in within 0 to 1 and at least `smallest` each way, or the limits given to std::clamp would
// cross.
EditCrop dragCorner(EditCrop crop, Corner corner, double dx, double dy) {
    const bool left = corner == Corner::topLeft || corner == Corner::bottomLeft;
    const bool top = corner == Corner::topLeft || corner == Corner::topRight;
    if (left) {
        crop.left = std::clamp(crop.left + dx, 0.0, crop.right - smallest);
    } else {
        crop.right = std::clamp(crop.right + dx, crop.left + smallest, 1.0);
    }
    if (top) {
        crop.top = std::clamp(crop.top + dy, 0.0, crop.bottom - smallest);
    } else {
        crop.bottom = std::clamp(crop.bottom + dy, crop.top + smallest, 1.0);
    }
    return crop;
}

// Exact comparison works for dragged crops, because the clamp in dragCorner gives exactly 0 or 1
// at the picture's edges.
bool isWhole(const EditCrop& crop) { return crop.left == 0 && crop.top == 0 && crop.right == 1 && crop.bottom == 1; }

}  // namespace crop

namespace {

QString cornerName(crop::Corner corner) {
    switch (corner) {
    case crop::Corner::topLeft: return QStringLiteral("Top left corner");
    case crop::Corner::topRight: return QStringLiteral("Top right corner");
    case crop::Corner::bottomLeft: return QStringLiteral("Bottom left corner");
    case crop::Corner::bottomRight: break;
    }
    return QStringLiteral("Bottom right corner");
}

QPointF cornerPoint(const QRectF& rect, crop::Corner corner) {
    switch (corner) {
    case crop::Corner::topLeft: return rect.topLeft();
    case crop::Corner::topRight: return rect.topRight();
    case crop::Corner::bottomLeft: return rect.bottomLeft();
    case crop::Corner::bottomRight: break;
    }
    return rect.bottomRight();
}

}  // namespace

CropOverlay::CropOverlay(EditCrop crop, double aspect, std::function<void(EditCrop)> onChanged, QWidget* parent)
    : QWidget(parent), crop_(crop), aspect_(aspect), onChanged_(std::move(onChanged)) {
    setAccessibleName(QStringLiteral("Crop area"));
    for (crop::Corner corner : {crop::Corner::topLeft, crop::Corner::topRight, crop::Corner::bottomLeft,
                                crop::Corner::bottomRight}) {
        // Stored at the corner's own number, which placeHandles() turns back into a corner. The
        // overlay is the handle's parent and so deletes it.
        handles_[size_t(corner)] = new CropHandle(this, corner);
    }
    placeHandles();
}

// Does not call onChanged_, so the owner can set a crop, even from within that callback, without
// starting a loop.
void CropOverlay::setCrop(EditCrop crop) {
    crop_ = crop;
    placeHandles();
    update();
}

void CropOverlay::setAspect(double aspect) {
    aspect_ = aspect;
    placeHandles();
    update();
}

void CropOverlay::setPictureArea(QRect area) {
    area_ = area;
    placeHandles();
    update();
}

QRectF CropOverlay::box() const {
    const QRect area = area_.value_or(rect());
    // pictureBox() centres within an area starting at the origin, so the result is shifted to
    // where the area really lies.
    return crop::pictureBox(area.size(), aspect_).translated(area.topLeft());
}

void CropOverlay::moveCorner(crop::Corner corner, QPointF by) {
    const QRectF picture = box();
    // With no picture there is nothing to measure the move against, and the divisions below would
    // be by zero.
    if (picture.isEmpty()) return;
    // Pixels become a share of the picture: 40 across a picture 800 wide moves the edge by 0.05.
    setCrop(crop::dragCorner(crop_, corner, by.x() / picture.width(), by.y() / picture.height()));
    // Passes on the crop after limiting, which may be less than the move asked for.
    if (onChanged_) onChanged_(crop_);
}

void CropOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a set picture area the box follows the widget's own size, so the handles must follow
    // too.
    placeHandles();
}

void CropOverlay::placeHandles() {
    const QRectF cropped = crop::inBox(crop_, box());
    for (size_t i = 0; i < handles_.size(); ++i) {
        const QPointF centre = cornerPoint(cropped, crop::Corner(i));
        handles_[i]->setGeometry(QRect(QPoint(int(std::lround(centre.x())) - crop::handleSize / 2,
                                              int(std::lround(centre.y())) - crop::handleSize / 2),
                                       QSize(crop::handleSize, crop::handleSize)));
    }
}

void CropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = box();
    const QRectF cropped = crop::inBox(crop_, picture);
    // Inside the picture only: the picture less the crop, in one even-odd fill.
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(picture);
    // The crop lies inside the picture and is thus covered twice, which the even-odd rule leaves
    // unfilled.
    outside.addRect(cropped);
    painter.fillPath(outside, mediaEditColours::dimmed());
    painter.setPen(QPen(mediaEditColours::mark(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cropped);
}

CropHandle::CropHandle(CropOverlay* overlay, crop::Corner corner) : QWidget(overlay), overlay_(overlay), corner_(corner) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(cornerName(corner));
    setAccessibleDescription(QStringLiteral("Arrow keys move it"));
    setCursor(Qt::SizeAllCursor);
}

void CropHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(QPointF(double(width() - crop::dotSize) / 2, double(height() - crop::dotSize) / 2),
                     QSizeF(crop::dotSize, crop::dotSize));
    if (hasFocus()) {
        painter.setPen(QPen(Theme::of(this).scheme.primary, 2));
        // Drawn one pixel in, so the outer half of the two-pixel pen is not cut off at the
        // widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    painter.setPen(QPen(mediaEditColours::handleEdge(), 1.5));
    painter.setBrush(mediaEditColours::mark());
    painter.drawEllipse(dot);
}

void CropHandle::mousePressEvent(QMouseEvent* event) {
    // Global positions, because the handle moves under the pointer during a drag and its local
    // coordinates move with it.
    last_ = event->globalPosition();
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void CropHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF now = event->globalPosition();
    const QPointF by = now - last_;
    // Each move is measured from the one before, even if the corner was held at a limit, so
    // turning back moves it at once.
    last_ = now;
    overlay_->moveCorner(corner_, by);
}

void CropHandle::keyPressEvent(QKeyEvent* event) {
    const QRectF picture = overlay_->box();
    // moveCorner() divides by the same width, so one key press moves an edge by keyStep of the
    // picture at any widget size.
    const double across = crop::keyStep * picture.width();
    const double down = crop::keyStep * picture.height();
    QPointF by;
    switch (event->key()) {
    case Qt::Key_Left: by = QPointF(-across, 0); break;
    case Qt::Key_Right: by = QPointF(across, 0); break;
    case Qt::Key_Up: by = QPointF(0, -down); break;
    case Qt::Key_Down: by = QPointF(0, down); break;
    // Other keys go to QWidget, which ignores them so that they can reach the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    overlay_->moveCorner(corner_, by);
    event->accept();
}

}  // namespace velto
