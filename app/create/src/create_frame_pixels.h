#pragma once
// The arithmetic on pixels under a create frame's overlays: the soft shadow of words (a box
// blur of their alpha, stretched onto the frame's pixels), the outline widened from their ink,
// and the words themselves put down from that ink. Plain loops over rows, in vector
// instructions where they pay.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <cmath>
#include <vector>

namespace velto::framePixels {

// Blurs `alpha` (`w` × `h` values up to 255) in place with three box passes, which come close to
// a Gaussian of the given radius.
void blurValues(std::vector<quint32>& alpha, int w, int h, int radius);

// Blurs the alpha of a premultiplied single-colour image in place.
void blurAlpha(QImage& image, int radius);

// A blurred shadow, `w` × `h` values up to 255, to be stretched smoothly over `target` (in
// device pixels).
struct BlurredShadow {
    std::vector<quint32> alpha;
    int w = 0;
    int h = 0;
    QRectF target;

    // The device pixels it reaches.
    QRect pixels() const {
        const QPoint corner(int(std::floor(target.left())), int(std::floor(target.top())));
        return QRect(corner, QPoint(int(std::ceil(target.right())) - 1, int(std::ceil(target.bottom())) - 1));
    }
};

// Writes the part of `shadow` that falls on `to`, whose top left pixel is `origin` in the
// shadow's device pixels, as black at `strength`, in place of what was there.
void stretchShadowInto(QImage& to, QPoint origin, const BlurredShadow& shadow, double strength);

// The alpha of words drawn into an alpha picture of lines exactly as wide as it, which of its
// rows hold any, from where to where along each, and the rectangle around it all.
struct Ink {
    int w = 0;
    int h = 0;
    QImage drawn;
    const quint8* values = nullptr;
    std::vector<char> inkedRow;
    std::vector<int> first;
    std::vector<int> last;
    QRect bounds;
};
Ink inkOf(const QImage& drawn);

// The words whose ink is `ink` become their outline in `colour`, their ink widened by
// `pixelReach` device pixels in every direction (`span`: that reach plus one, rounded up), written
// in place of what `to` holds where the ink's picture, with its top left corner at `offset`, falls
// on it.
void widenOutlineInto(QImage& to, QPoint offset, const Ink& ink, double pixelReach, int span, const QColor& colour);

// Words in the premultiplied `colour` over `picture`, from their ink drawn at `at` in its pixels.
void putWordsOver(QImage& picture, const Ink& ink, QPoint at, QRgb colour);

}  // namespace velto::framePixels
