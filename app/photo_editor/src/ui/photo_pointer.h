#pragma once
// The pointer on the photo editor's canvas: a stroke drawn, a text layer or the crop frame
// dragged, a text layer turned and sized, the painting screen's view moved and zoomed. What a
// press changes shows as it goes and becomes one step of the editor's history on release.
#include "photo_editor/src/photo_crop_drag.h"
#include "photo_editor/src/photo_document.h"

#include <QPointF>
#include <QRectF>
#include <optional>

class QPainter;
class QTransform;

namespace velto {

class PhotoEditorView;

class PhotoPointer {
public:
    explicit PhotoPointer(PhotoEditorView& editor) : editor_(editor) {}

    // Points are in the photo's pixels.
    void press(QPointF at);
    void move(QPointF at);
    void release(QPointF at);
    // What the press began is dropped: the document stays as it was before it.
    void cancel();
    void zoomBy(double factor, QPointF widgetAt);

    // The text layer the turn-and-size screen works on.
    void transform(int id) { transformed_ = id; }
    // A sub-editor closed: nothing it had begun goes on.
    void leaveScreen();

    // The stroke being drawn and the frames of the crop and turn-and-size screens.
    void paintOverlay(QPainter& painter, const QTransform& photoToWidget) const;

private:
    void pressPaint(QPointF at);
    void dragText(QPointF at);
    void movePaint(QPointF at);
    void dragCrop(QPointF at);
    void turnAndSize(QPointF at);
    std::optional<int> textAt(QPointF at) const;
    double photoPixelsPerScreenPixel() const;
    QRectF cropOnScreenPhoto() const;

    PhotoEditorView& editor_;
    std::optional<PaintedStroke> drawing_;
    std::optional<int> draggedText_;
    QPointF pressedAt_;
    bool movedSincePress_ = false;
    PhotoCropDrag cropDrag_;
    std::optional<int> transformed_;
    QPointF panAtPress_;
};

}  // namespace velto
