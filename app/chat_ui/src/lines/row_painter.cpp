/*
 * Draws a finished row layout with a QPainter, piece by piece in list order, so that later pieces
 * cover earlier ones. Each kind has its own routine, which sets the pen and brush it needs, since
 * these carry over from piece to piece. Nothing is measured or fetched for the row here: pictures
 * are looked up by line id in the loader, and live widgets are left to draw themselves. The layout
 * is const, yet painting words can fill in their kept text layout.
 */
#include "chat_ui/src/lines/row_painter.h"

#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/lines/row_words.h"
#include "toolkit/src/fixed_roles.h"
#include "ui/src/velto_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velto {

namespace {

// Runs clockwise from the top edge, each arc starting where the line before it ended; Qt counts
// angles anticlockwise, hence the sweeps of -90. In a box 100 by 40 with a top right radius of 12
// the line stops at 88 and the arc ends at 12 down the right side. A radius of 0 leaves a square
// corner. Radii are not limited here, so neighbouring ones have to fit the side they share.
QPainterPath roundedPath(const QRectF& rect, const std::array<double, 4>& radii) {
    const auto [topLeft, topRight, bottomRight, bottomLeft] = radii;
    QPainterPath path;
    path.moveTo(rect.left() + topLeft, rect.top());
    path.lineTo(rect.right() - topRight, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * topRight, rect.top(), 2 * topRight, 2 * topRight), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - bottomRight);
    path.arcTo(QRectF(rect.right() - 2 * bottomRight, rect.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
    path.lineTo(rect.left() + bottomLeft, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(rect.left(), rect.top() + topLeft);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * topLeft, 2 * topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

void paintBox(QPainter& painter, const RowPiece& piece) {
    const QPainterPath path = roundedPath(piece.rect, piece.radii);
    // The shadow is the same shape one unit lower and goes first, so an opaque fill leaves only a
    // thin edge of it showing below.
    if (piece.shadow) painter.fillPath(path.translated(0, 1), *piece.shadow);
    if (piece.fill.alpha() > 0) painter.fillPath(path, piece.fill);
    if (piece.borderWidth > 0 && piece.border.alpha() > 0) {
        // A pen draws half its width to each side of the path, so the path moves in by half: a
        // border 2 wide is drawn 1 inside the box and ends at its edge.
        painter.setPen(QPen(piece.border, piece.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedPath(piece.rect.adjusted(piece.borderWidth / 2, piece.borderWidth / 2, -piece.borderWidth / 2,
                                                         -piece.borderWidth / 2),
                                     piece.radii));
    }
}

// A member's picture when the hook has one, else their initial on their colour.
void paintMember(QPainter& painter, const RowPiece& piece) {
    // A hook that returns true has drawn the picture itself; false, or no hook, falls through to
    // the letter on a circle.
    if (ChatLineHooks::hooks.memberPicture && ChatLineHooks::hooks.memberPicture(painter, piece.rect, piece.userId, piece.text)) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(piece.fill);
    painter.drawEllipse(piece.rect);
    QFont font = piece.font;
    painter.setFont(font);
    painter.setPen(FixedRoles::actions.ink);
    painter.drawText(piece.rect, Qt::AlignCenter, piece.text.left(1).toUpper());
}

void paintPicture(QPainter& painter, const RowPiece& piece, PictureLoader* pictures) {
    if (!pictures) return;
    // The picture was decoded when its layout was made; a forgotten one draws nothing until the
    // loader brings it back.
    const PictureLoader::Picture* picture = pictures->find(piece.lineId);
    if (!picture || picture->image.isNull()) return;
    const QImage& image = picture->image;
    const QSizeF box = piece.rect.size();
    // The larger ratio makes the image cover the box, and the surplus is cut equally from both
    // sides. An image of 720 by 480 in a box of 240 by 240 has ratios of a third and a half; at a
    // half, 480 by 480 of the image is shown, starting 120 from its left.
    const double scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF source(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown);
    // The rounded clip and the smoothing hint are for this picture only; without the restore the
    // next pieces would be clipped to it.
    painter.save();
    painter.setClipPath(roundedPath(piece.rect, piece.radii));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(piece.rect, image, source);
    painter.restore();
}

void paintSpinner(QPainter& painter, const RowPiece& piece) {
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = piece.rect.adjusted(1, 1, -1, -1);
    if (piece.share) {
        // The share done over a faint track.
        QColor track = piece.ink;
        track.setAlphaF(0.25f);
        painter.setPen(QPen(track, 1.5));
        painter.drawEllipse(ring);
        painter.setPen(QPen(piece.ink, 1.5, Qt::SolidLine, Qt::RoundCap));
        // Arc angles are in sixteenths of a degree, from 90 at the top, and negative is clockwise:
        // a share of 0.25 sweeps -1440, a quarter turn to the right. The clamp keeps a share
        // outside 0 to 1 from drawing backwards or past the full ring.
        painter.drawArc(ring, 90 * 16, -int(std::clamp(*piece.share, 0.0, 1.0) * 360 * 16));
        return;
    }
    // With no share known, three quarters of a ring in a fixed position. The box is taken in by 2
    // so that the pen stays inside it.
    painter.setPen(QPen(piece.ink, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(piece.rect.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
}

}  // namespace

// Pieces are placed relative to the row, and `origin` moves them to where the row is painted. The
// outer save and restore hand the painter back with its transform, opacity and hints as they were.
void paintRow(QPainter& painter, const RowLayout& layout, const QPointF& origin, PictureLoader* pictures) {
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const RowPiece& piece : layout.pieces) {
        // Set anew for each piece, as it replaces the last piece's opacity instead of multiplying
        // with it.
        painter.setOpacity(piece.opacity);
        if (piece.clip) {
            painter.save();
            // Intersecting keeps a clip the caller has already set, such as the area being
            // repainted; the matching restore after the switch ends this one before the next
            // piece.
            painter.setClipRect(*piece.clip, Qt::IntersectClip);
        }
        switch (piece.kind) {
        case RowPiece::Kind::box: paintBox(painter, piece); break;
        case RowPiece::Kind::words:
            // Passing the kept layout by address lets words laid out once be used again the next
            // time this row is painted.
            paintWords(painter, piece.text, piece.font, piece.rect, piece.ink, piece.marks, piece.maxLines, piece.align, &piece.laidOut);
            break;
        case RowPiece::Kind::icon: VeltoIcons::paint(painter, piece.rect, piece.text, piece.ink); break;
        case RowPiece::Kind::picture: paintPicture(painter, piece, pictures); break;
        case RowPiece::Kind::spinner: paintSpinner(painter, piece); break;
        case RowPiece::Kind::widget: break;  // the widget draws itself
        case RowPiece::Kind::member: paintMember(painter, piece); break;
        }
        if (piece.clip) painter.restore();
    }
    painter.restore();
}

}  // namespace velto
