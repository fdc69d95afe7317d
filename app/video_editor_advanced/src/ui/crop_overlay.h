#pragma once
// The crop overlay of the media editor's preview: the picture's box centred in the area, the
// part outside the crop dimmed, a white outline along the crop and four corner handles. A
// handle moves its two edges as it is dragged, or by 1 % of the picture per arrow key, and the
// crop always stays inside the picture and at least 5 % of it each way.
#include "video_editor_advanced/src/edit_project.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace velto {

namespace crop {

inline constexpr double smallest = 0.05;  // of the picture, each way
inline constexpr double keyStep = 0.01;
inline constexpr int handleSize = 28;
inline constexpr int dotSize = 16;

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// The box of a picture of that aspect ratio (width over height) fitted in the area and centred.
QRectF pictureBox(QSizeF area, double aspect);
// The crop in pixels of that box.
QRectF inBox(const EditCrop& crop, const QRectF& box);
// The crop after the corner moved by (dx, dy) in fractions of the picture: only its two edges
// move, each clamped to the picture and to 5 % short of the opposite edge.
EditCrop dragCorner(EditCrop crop, Corner corner, double dx, double dy);
bool isWhole(const EditCrop& crop);

}  // namespace crop

class CropHandle;

class CropOverlay : public QWidget {
    Q_OBJECT
public:
    CropOverlay(EditCrop crop, double aspect, std::function<void(EditCrop)> onChanged, QWidget* parent = nullptr);

    void setCrop(EditCrop crop);
    void setAspect(double aspect);
    const EditCrop& cropShown() const { return crop_; }
    // Where the picture stands inside the overlay; the whole overlay unless set.
    void setPictureArea(QRect area);
    QRectF box() const;
    CropHandle* handle(crop::Corner corner) const { return handles_[size_t(corner)]; }

    // A handle's move by (dx, dy) pixels.
    void moveCorner(crop::Corner corner, QPointF by);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeHandles();

    EditCrop crop_;
    double aspect_;
    std::optional<QRect> area_;
    std::function<void(EditCrop)> onChanged_;
    std::array<CropHandle*, 4> handles_{};
};

// One corner: 28 across, centred on its corner, a white dot in the middle. Tab reaches it and
// the arrows move it.
class CropHandle : public QWidget {
    Q_OBJECT
public:
    CropHandle(CropOverlay* overlay, crop::Corner corner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CropOverlay* overlay_;
    crop::Corner corner_;
    QPointF last_;
};

}  // namespace velto
