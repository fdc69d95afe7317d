#pragma once
// The one drawing routine of a create frame: the clip's picture or text screen, the overlays
// over it and the caption at the bottom. The studio canvas, the sheet previews and the made
// pictures all paint through it, so every size shows the same layout, scaled.
#include "create/src/create_clip.h"
#include "create/src/create_overlay.h"
#include "media/src/timed_words.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

class QPainter;

namespace velto {

// Paints one frame of `size` logical pixels: with a clip, its background (a text screen, or the
// picture on black; black without a picture), then the overlays in order, then the caption.
// Without a clip the frame is left as it was (transparent on a fresh image).
void paintCreateFrame(QPainter& canvas, QSizeF size, const std::optional<TimedWords>& caption,
                      const std::optional<CreateClip>& clip, const std::vector<CreateOverlay>& overlays,
                      const std::optional<QImage>& picture);

// Paints one overlay's words or sticker; nothing for blank words.
void paintCreateOverlay(QPainter& canvas, QSizeF size, const CreateOverlay& overlay);

// Drops the overlay pictures this thread keeps for painting frames again, so the next frame
// paints every overlay anew.
void forgetKeptCreateOverlays();

// Where an overlay lies on a frame of `size`, a box's margin included.
QRectF createOverlayRect(QSizeF size, const CreateOverlay& overlay);

// The part of a picture that is drawn and where it lands on the frame: covering the frame
// (cropped, centred) when `fill`, else lying inside it whole with black bars.
struct CreatePictureFit {
    QRectF source;
    QRectF target;
};
CreatePictureFit createPictureFit(QSizeF picture, QSizeF frame, bool fill);

// The font size of an overlay's words on a frame of `height`: its size times the height, but
// never below 6.
double createOverlayFontSize(double height, const CreateOverlay& overlay);

// The colour of a box overlay's words and of an outline's stroke: black over a light colour,
// white over a dark one.
QColor createContrastColour(quint32 argb);

}  // namespace velto
