#pragma once
// A press on the crop screen's frame: a corner taken and dragged, the opposite corner staying
// where it is, or the whole frame moved, always within the turned picture. Points and frames
// are in the turned picture's pixels.
#include <QPointF>
#include <QRectF>
#include <optional>

namespace velto {

class PhotoCropDrag {
public:
    // Takes hold of the corner of `crop` within `reach` of `turned`, else of the whole frame when
    // `turned` lies inside it, else of nothing.
    void press(QPointF turned, const QRectF& crop, double reach);
    void release() { handle_ = -1; }
    bool held() const { return handle_ >= 0; }
    bool movesWhole() const { return handle_ == wholeFrame; }

    // The frame with what is held dragged to `turned`, as parts (0 to 1) of `bounds`. A dragged
    // corner keeps the frame's width to height at `keepRatio` when there is one, and none comes
    // back when it would make a side shorter than `least`.
    std::optional<QRectF> moved(QPointF turned, const QRectF& bounds, std::optional<double> keepRatio, double least) const;

private:
    static constexpr int wholeFrame = 4;  // 0 to 3 are the corners, clockwise from the top left

    int handle_ = -1;
    QRectF atPress_;
    QPointF pressedAt_;
};

}  // namespace velto
