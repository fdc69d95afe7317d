/*
 * Lays a palette out on a fixed grid and paints it into an image, which contactPalettePicture()
 * encodes as PNG on a worker thread. The height follows from the number of colours, while the
 * positions inside a cell are fixed pixel values, so the grid constants and the numbers in the
 * loop must change together.
 */
#include "device_contacts/src/contact_palette_picture.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

constexpr int width = 1040;
constexpr int perRow = 5;
constexpr int rowHeight = 200;
constexpr int titleHeight = 150;
// The picture's own ink and paper, the same in either theme.
constexpr QRgb ink = 0x1F2328;
constexpr QRgb paper = 0xFFFFFF;

QFont pictureFont(int pixels, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// One line in the box, cut with "…" when it is wider.
void drawLine(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    const QString shown = QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, alignment | Qt::AlignTop | Qt::TextSingleLine, shown);
}

}  // namespace

QImage drawContactPalette(const ContactPalette& palette) {
    // Rounds up to whole rows: 7 colours give (7 + 4) / 5 = 2 rows and a height of 550, and an
    // empty palette gives the title alone.
    const int rows = int((palette.colours.size() + perRow - 1) / perRow);
    QImage picture(width, rows * rowHeight + titleHeight, QImage::Format_RGB32);
    picture.fill(opaqueRgb(paper));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(opaqueRgb(ink));

    painter.setFont(pictureFont(56, QFont::ExtraBold));
    const double titleLine = QFontMetricsF(painter.font()).height();
    drawLine(painter, QRectF(20, 36, 1000, titleLine), Qt::AlignLeft, QStringLiteral("🎨 ") + palette.name);

    const QFont nameFont = pictureFont(26, QFont::Medium);
    const double nameLine = QFontMetricsF(nameFont).height();
    for (int i = 0; i < palette.colours.size(); ++i) {
        const PaletteColour& colour = palette.colours[i];
        // Centres lie 200 apart from 120 to 920, which leaves 120 at either side; colour 6 sits at
        // (320, 400).
        const QPointF centre(120 + 200 * (i % perRow), 200 + 200 * (i / perRow));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour.colour.fill);
        painter.drawEllipse(centre, 64, 64);
        // The ring covers radii 48 to 64.
        painter.setPen(QPen(colour.colour.outline, 16));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 56, 56);

        // The ring left its own pen and the brush off, so the ink is set again for the name.
        painter.setPen(opaqueRgb(ink));
        painter.setFont(nameFont);
        drawLine(painter, QRectF(centre.x() - 94, centre.y() + 72, 188, nameLine), Qt::AlignHCenter, colour.name);
    }
    painter.end();
    return picture;
}

QCoro::Task<QByteArray> contactPalettePicture(ContactPalette palette) {
    // The task owns its palette, so the worker never reads the caller's.
    QFuture<QByteArray> drawing = QtConcurrent::run([palette = std::move(palette)] {
        QByteArray png;
        QBuffer target(&png);
        target.open(QIODevice::WriteOnly);
        drawContactPalette(palette).save(&target, "PNG");
        return png;
    });
    co_return co_await drawing;
}

}  // namespace velto
