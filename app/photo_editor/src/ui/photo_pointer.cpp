/*
 * Turns pointer input on the canvas into edits, with the editor's current screen deciding what a
 * press means. A press notes the start, moves update a preview, either the stroke in drawing_ or
 * the editor's dragged_ document, and the release records it through the editor's change() as one
 * step; cancel() drops it instead. Positions arrive in photo pixels, except for zooming and
 * panning, which work in widget coordinates. The overlay draws what isn't part of the rendered
 * picture: the unfinished stroke, the crop frame and the outline of the layer being turned.
 */
#include "photo_editor/src/ui/photo_pointer.h"

#include "photo_editor/src/ui/photo_canvas.h"
#include "photo_editor/src/ui/photo_editor_controls.h"
#include "photo_editor/src/ui/photo_editor_view.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit_core/src/owned_task.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velto {

namespace {

// How near a crop corner a press takes hold of it, in screen pixels.
constexpr double handleReach = 28;

double lengthOf(QPointF p) { return std::hypot(p.x(), p.y()); }

}  // namespace

using Screen = PhotoEditorView::Screen;

// Measures how long one photo pixel is on the canvas and inverts it: at a scale of 0.25 a screen
// pixel covers 4 photo pixels. A transform without size gives 1 instead of a division by zero.
double PhotoPointer::photoPixelsPerScreenPixel() const {
    const QTransform toWidget = editor_.canvas_->photoToWidget();
    const double scale = lengthOf(toWidget.map(QPointF(1, 0)) - toWidget.map(QPointF(0, 0)));
    return scale > 0 ? 1 / scale : 1;
}

std::optional<int> PhotoPointer::textAt(QPointF at) const {
    const PhotoDocument& doc = editor_.document();
    // Goes from the last layer to the first, so where texts overlap the later one is found.
    for (auto it = doc.layers.rbegin(); it != doc.layers.rend(); ++it) {
        const auto* text = std::get_if<TextLayer>(&(*it)->content);
        if (!text) continue;
        QTransform local;
        local.translate(text->centre.x(), text->centre.y());
        local.rotate(text->rotation);
        local.scale(text->scale, text->scale);
        // Undoes the text's place, turn and scale so that the point can be tested against an
        // upright box. With centre (100, 100) and scale 2, a press at (140, 100) is tested at
        // (120, 100).
        const QPointF inside = local.inverted().map(at) + text->centre;
        if (photoRender::textBox(*text).contains(inside)) return (*it)->id;
    }
    return std::nullopt;
}

QRectF PhotoPointer::cropOnScreenPhoto() const {
    return photoRender::cropRect(editor_.base_.size(), editor_.document().geometry);
}

void PhotoPointer::press(QPointF at) {
    pressedAt_ = at;
    movedSincePress_ = false;
    switch (editor_.screen_) {
        case Screen::main: draggedText_ = textAt(at); break;
        case Screen::paint: pressPaint(at); break;
        case Screen::cropRotate:
            // Crop and press are compared in the turned picture, and the reach is converted so
            // that corners are as easy to take at any scale.
            cropDrag_.press(photoRender::turning(editor_.base_.size(), editor_.document().geometry).map(at),
                            cropOnScreenPhoto(), handleReach * photoPixelsPerScreenPixel());
            break;
        case Screen::layerTransform: editor_.dragged_ = editor_.document(); break;
        case Screen::tune:
        case Screen::loading: break;
    }
}

// A pen or highlighter starts a stroke, the eraser takes what it touches, move-and-zoom holds
// the view.
void PhotoPointer::pressPaint(QPointF at) {
    const PaintSettings& paint = editor_.paintControls_->settings();
    if (paint.mode == PaintMode::pen || paint.mode == PaintMode::highlighter) {
        // The stroke stays out of the document until release; the overlay paints it. Its width is
        // set in screen pixels: 6 at 4 photo pixels each is stored as 24.
        drawing_ = PaintedStroke{.mode = paint.mode,
                                 .points = {at},
                                 .colour = paint.colour,
                                 .width = paint.width * photoPixelsPerScreenPixel(),
                                 .opacity = paint.opacity,
                                 .fill = paint.fill && paint.mode == PaintMode::pen};
        editor_.canvas_->update();
    } else if (paint.mode == PaintMode::eraser) {
        // Erasing works on a preview copy, so everything rubbed out in one drag is undone
        // together.
        editor_.dragged_ = editor_.document();
        editor_.dragged_->erase(at, paint.width * photoPixelsPerScreenPixel() / 2, editor_.configs_.paint.partialErase);
        editor_.redrawCanvas();
    } else {
        panAtPress_ = editor_.canvas_->pan();
        // Kept in widget coordinates here, because the photo slides under the pointer while the
        // view moves.
        pressedAt_ = editor_.canvas_->photoToWidget().map(at);
    }
}

void PhotoPointer::move(QPointF at) {
    switch (editor_.screen_) {
        case Screen::main: dragText(at); break;
        case Screen::paint: movePaint(at); break;
        case Screen::cropRotate: dragCrop(at); break;
        case Screen::layerTransform: turnAndSize(at); break;
        case Screen::tune:
        case Screen::loading: break;
    }
}

// A text layer on the main screen follows the pointer once it has gone a little way.
void PhotoPointer::dragText(QPointF at) {
    if (!draggedText_) return;
    // Measured on screen: 20 photo pixels at 4 to a screen pixel make 5, which is under 6 and
    // still counts as a plain press.
    const double moved = lengthOf(at - pressedAt_) / photoPixelsPerScreenPixel();
    if (!movedSincePress_ && moved < 6) return;
    movedSincePress_ = true;
    const Layer* layer = editor_.document().layer(*draggedText_);
    if (!layer) return;
    TextLayer text = std::get<TextLayer>(layer->content);
    // Starts from the recorded layer with the whole way since the press, so moves don't add up.
    text.centre += at - pressedAt_;
    editor_.dragged_ = editor_.document();
    editor_.dragged_->replace(*draggedText_, text);
    editor_.redrawCanvas();
}

void PhotoPointer::movePaint(QPointF at) {
    const PaintSettings& paint = editor_.paintControls_->settings();
    if (drawing_) {
        // Points close enough together that the eraser can take any part of the line.
        const QPointF last = *drawing_->points.back();
        const double spacing = std::max(1.0, drawing_->width / 3);
        // A width of 12 gives a spacing of 4, so a jump of 10 is split into 3 steps of about 3.3.
        const int steps = std::max(1, int(std::ceil(lengthOf(at - last) / spacing)));
        for (int i = 1; i <= steps; ++i) drawing_->points.push_back(last + (at - last) * (double(i) / steps));
        editor_.canvas_->update();
    } else if (editor_.dragged_) {
        editor_.dragged_->erase(at, paint.width * photoPixelsPerScreenPixel() / 2, editor_.configs_.paint.partialErase);
        editor_.redrawCanvas();
    } else if (paint.mode == PaintMode::moveZoom) {
        PhotoCanvas* canvas = editor_.canvas_;
        // Mapped before setView() changes the transform that this position belongs to.
        const QPointF widgetAt = canvas->photoToWidget().map(at);
        canvas->setView(canvas->zoom(), panAtPress_ + widgetAt - pressedAt_);
        // Reads back the pan the canvas really has, so the next move starts from there.
        panAtPress_ = canvas->pan();
        pressedAt_ = widgetAt;
    }
}

void PhotoPointer::dragCrop(QPointF at) {
    if (!cropDrag_.held()) return;
    const PhotoEditorConfigs& configs = editor_.configs_;
    const QSizeF picture = editor_.base_.size();
    const PhotoGeometry& geometry = editor_.document().geometry;
    std::optional<double> keep;
    // Moving the whole frame keeps its shape, so a ratio matters only when a corner is dragged.
    // The original ratio is the photo's width over its height, and a free one leaves keep empty.
    if (!cropDrag_.movesWhole()) {
        const AspectRatio& ratio = configs.ratios[size_t(std::clamp(geometry.ratio, 0, int(configs.ratios.size()) - 1))];
        keep = ratio.original ? std::optional(picture.width() / picture.height()) : ratio.ratio;
    }
    const std::optional<QRectF> crop =
        cropDrag_.moved(photoRender::turning(picture, geometry).map(at), photoRender::turnedBounds(picture, geometry),
                        keep, 24 * photoPixelsPerScreenPixel());
    if (!crop) return;
    editor_.dragged_ = editor_.document();
    editor_.dragged_->geometry.crop = *crop;
    editor_.redrawCanvas();
    // The frame is part of the overlay, so the canvas has to repaint even where the picture stays
    // the same.
    editor_.canvas_->update();
}

// The layer turns by the angle the pointer went round its centre and grows by how much
// farther from it the pointer is.
void PhotoPointer::turnAndSize(QPointF at) {
    if (!transformed_ || !editor_.dragged_) return;
    const Layer* layer = editor_.document().layer(*transformed_);
    if (!layer) return;
    TextLayer text = std::get<TextLayer>(layer->content);
    const QPointF from = pressedAt_ - text.centre, to = at - text.centre;
    // Within a pixel of the centre the angle means nothing, and the division below could be by
    // zero.
    if (lengthOf(from) < 1 || lengthOf(to) < 1) return;
    // Both are worked out from the recorded layer and the press: going from right of the centre to
    // below it turns by 90 degrees, and going from 50 to 100 pixels away doubles the scale, within
    // 0.1 to 20.
    text.rotation += (std::atan2(to.y(), to.x()) - std::atan2(from.y(), from.x())) * 180 / M_PI;
    text.scale = std::clamp(text.scale * lengthOf(to) / lengthOf(from), 0.1, 20.0);
    editor_.dragged_->replace(*transformed_, text);
    editor_.redrawCanvas();
}

void PhotoPointer::release(QPointF at) {
    // Takes in the last position first, so the recorded step ends where the pointer was let go.
    move(at);
    switch (editor_.screen_) {
        case Screen::main:
            if (draggedText_ && !movedSincePress_) {
                // The id is copied because draggedText_ is cleared below, while the menu goes on
                // waiting for an answer.
                const int id = *draggedText_;
                PhotoEditorView* editor = &editor_;
                startOwnedTask(editor, QStringLiteral("photo text"), [editor, id] { return editor->layerMenu(id); });
            } else if (editor_.dragged_) {
                editor_.change(*editor_.dragged_);
            }
            draggedText_.reset();
            break;
        case Screen::paint:
            if (drawing_) {
                PhotoDocument next = editor_.document();
                next.add(*drawing_);
                // Cleared before the change is shown, or the overlay would paint the stroke a
                // second time over the one in the picture.
                drawing_.reset();
                editor_.change(std::move(next));
            } else if (editor_.dragged_) {
                editor_.change(*editor_.dragged_);
            }
            break;
        case Screen::cropRotate:
        case Screen::layerTransform:
            if (editor_.dragged_) editor_.change(*editor_.dragged_);
            cropDrag_.release();
            break;
        case Screen::tune:
        case Screen::loading: break;
    }
}

// Nothing reaches the history. The redraw brings back the recorded document, and the update clears
// the overlay.
void PhotoPointer::cancel() {
    drawing_.reset();
    editor_.dragged_.reset();
    draggedText_.reset();
    cropDrag_.release();
    editor_.redrawCanvas();
    editor_.canvas_->update();
}

void PhotoPointer::leaveScreen() {
    drawing_.reset();
    transformed_.reset();
}

void PhotoPointer::zoomBy(double factor, QPointF widgetAt) {
    PhotoCanvas* canvas = editor_.canvas_;
    if (editor_.screen_ != Screen::paint || editor_.paintControls_->settings().mode != PaintMode::moveZoom) return;
    const double zoom = std::clamp(canvas->zoom() * factor, 1.0, 8.0);
    // The factor that is left after the limits: from zoom 6 a factor of 2 stops at 8, so 1.33 is
    // applied.
    const double applied = zoom / canvas->zoom();
    // The point under the pointer stays where it is.
    const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
    // With the canvas centre at x 200, the pointer at 300, no pan and zoom going from 1 to 2, the
    // pan becomes -100: the point, now 200 from the centre, is moved back to 300.
    const QPointF pan = (canvas->pan() + centre - widgetAt) * applied - (centre - widgetAt);
    canvas->setView(zoom, pan);
}

void PhotoPointer::paintOverlay(QPainter& painter, const QTransform& photoToWidget) const {
    if (editor_.base_.isNull()) return;
    if (drawing_) {
        // The stroke is painted in photo pixels and clipped to the photo; restoring lets the lines
        // below be drawn in screen pixels.
        painter.save();
        painter.setTransform(photoToWidget);
        painter.setClipRect(QRectF(QPointF(0, 0), editor_.base_.size()));
        photoRender::paintStroke(painter, *drawing_, editor_.configs_.paint, 1);
        painter.restore();
    }
    if (editor_.screen_ == Screen::cropRotate) {
        const QSizeF picture = editor_.base_.size();
        const PhotoGeometry& geometry = editor_.shownDocument().geometry;
        const QRectF crop = photoRender::cropRect(picture, geometry);
        // Leads from the turned picture, where the crop lies, back to the photo and on to the
        // widget.
        const QTransform turnedToWidget = photoRender::turning(picture, geometry).inverted() * photoToWidget;
        const QPolygonF frame = turnedToWidget.map(QPolygonF(crop));
        const QPolygonF all = turnedToWidget.map(QPolygonF(photoRender::turnedBounds(picture, geometry)));
        QPainterPath shade;
        shade.addPolygon(all);
        QPainterPath inside;
        inside.addPolygon(frame);
        painter.fillPath(shade.subtracted(inside), FixedRoles::media.controlsBackdrop);
        painter.setPen(QPen(FixedRoles::media.ink, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(frame);
        for (const QPointF& corner : frame) painter.drawEllipse(corner, 6, 6);
    }
    if (editor_.screen_ == Screen::layerTransform && transformed_) {
        if (const Layer* layer = editor_.shownDocument().layer(*transformed_)) {
            const auto& text = std::get<TextLayer>(layer->content);
            QTransform local;
            local.translate(text.centre.x(), text.centre.y());
            local.rotate(text.rotation);
            local.scale(text.scale, text.scale);
            // Moving back by the centre makes the box turn and grow around its own middle. This is
            // the forward way of the mapping that textAt() undoes.
            local.translate(-text.centre.x(), -text.centre.y());
            painter.setPen(QPen(FixedRoles::media.ink, 1.5, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon((local * photoToWidget).map(QPolygonF(photoRender::textBox(text))));
        }
    }
}

}  // namespace velto
