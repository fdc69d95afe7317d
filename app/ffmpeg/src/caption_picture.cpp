/*
 * Draws a caption onto a transparent strip as wide as the frame and encodes the strip as TGA
 * bytes. The height and the top row of the strip depend on the frame size alone, so the pictures
 * of one video share one size and one position. captionPicture wraps the text first, sizes the box
 * from the measured lines, paints, converts to straight RGBA and passes the bytes to tgaFromRgba.
 * The strip height and the box are built from the same factors, so a change to one has to be made
 * in the other too.
 */
#include "ffmpeg/src/caption_picture.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>
#include <stdexcept>

namespace velto {

namespace {

constexpr double lineHeight = 1.25;
constexpr int maxLines = 3;
// Burnt into the video: white words on a translucent black box, whatever the app's theme.
const QColor backing(0, 0, 0, 153);
const QColor ink(Qt::white);

// The shorter side decides, so 1920×1080 and 1080×1920 both give 60 pixels.
double fontSizeFor(int width, int height) { return std::min(width, height) / 18.0; }

struct LaidOutText {
    std::vector<QString> lines;
    double width = 0;
};

// Wraps `text` to `maxWidth`, at most three lines, the third ending in "…" when more follows.
LaidOutText layOut(const QString& text, const QFont& font, double maxWidth) {
    LaidOutText result;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QFontMetricsF metrics(font);
    for (int index = 0; index < maxLines; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(maxWidth);
        QString part = text.mid(line.textStart(), line.textLength());
        // Only the last permitted line can be followed by more text; earlier lines simply flow
        // into the next one.
        const bool more = index == maxLines - 1 && line.textStart() + line.textLength() < text.size();
        // The added "…" marks the cut even when the line fits; if it makes the line too wide,
        // elidedText shortens it further.
        if (more) part = metrics.elidedText(part.trimmed() + QStringLiteral("…"), Qt::ElideRight, maxWidth);
        part = part.trimmed();
        // Measured after trimming, so the box hugs the widest line instead of spanning maxWidth.
        result.width = std::max(result.width, metrics.horizontalAdvance(part));
        result.lines.push_back(part);
    }
    layout.endLayout();
    return result;
}

}  // namespace

int captionStripHeight(int width, int height) {
    const double f = fontSizeFor(width, height);
    // Three lines, the padding above and below, some spare room and the bottom margin. For
    // 1920×1080 that is 225 + 54 + 18 + 86.4 = 383.4, rounded up to 384, which puts the top at row
    // 696.
    const double strip = maxLines * lineHeight * f + 2 * 0.45 * f + 0.3 * f + 0.08 * height;
    return std::min(int(std::ceil(strip)), height);
}

int captionStripTop(int width, int height) { return height - captionStripHeight(width, height); }

QByteArray captionPicture(const QString& text, int width, int height) {
    const int stripHeight = captionStripHeight(width, height);
    QImage picture(width, stripHeight, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) throw std::runtime_error("Could not draw the caption.");
    picture.fill(Qt::transparent);

    if (!text.trimmed().isEmpty()) {
        const double f = fontSizeFor(width, height);
        const double padding = 0.45 * f;
        QFont font;
        font.setPixelSize(std::max(1, int(std::lround(f))));
        font.setWeight(QFont::DemiBold);
        const LaidOutText laidOut = layOut(text, font, 0.86 * width);
        const double textHeight = double(laidOut.lines.size()) * lineHeight * f;
        // Placed from the bottom up, so a short caption keeps the same bottom margin as a long
        // one. One line at 1920×1080 gives a box 129 high that starts at 168.6 within the strip.
        const QRectF box((width - laidOut.width - 2 * padding) / 2,
                         stripHeight - 0.08 * height - textHeight - 2 * padding, laidOut.width + 2 * padding,
                         textHeight + 2 * padding);
        // The painter lives only in this block, so it has let go of the picture before the
        // conversion below.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(backing);
        painter.drawRoundedRect(box, padding, padding);
        painter.setFont(font);
        painter.setPen(ink);
        for (size_t index = 0; index < laidOut.lines.size(); ++index) {
            const QRectF lineBox(box.left() + padding, box.top() + padding + double(index) * lineHeight * f,
                                 laidOut.width, lineHeight * f);
            painter.drawText(lineBox, Qt::AlignHCenter | Qt::AlignVCenter, laidOut.lines[index]);
        }
    }

    // Painting used premultiplied colours, but tgaFromRgba expects straight ones; without this
    // step translucent pixels would come out too dark.
    const QImage straight = picture.convertToFormat(QImage::Format_RGBA8888);
    if (straight.isNull()) throw std::runtime_error("Could not draw the caption.");
    QByteArray rgba;
    rgba.reserve(qsizetype(width) * stripHeight * 4);
    for (int row = 0; row < stripHeight; ++row)
        rgba.append(reinterpret_cast<const char*>(straight.constScanLine(row)), qsizetype(width) * 4);
    return tgaFromRgba(rgba, width, stripHeight);
}

QByteArray tgaFromRgba(const QByteArray& rgba, int width, int height) {
    QByteArray tga(18, '\0');
    tga[2] = 2;
    // Width and height are stored low byte first: 1920 becomes 0x80, 0x07.
    tga[12] = char(width & 0xff);
    tga[13] = char((width >> 8) & 0xff);
    tga[14] = char(height & 0xff);
    tga[15] = char((height >> 8) & 0xff);
    tga[16] = 32;
    // Eight alpha bits, and rows that run from the top down, as the image rows do.
    tga[17] = 0x28;
    const qsizetype pixels = qsizetype(width) * height;
    tga.append(QByteArray(pixels * 4, '\0'));
    char* out = tga.data() + 18;
    const char* in = rgba.constData();
    // Swaps red and blue. Stops at the shorter of the two buffers, so pixels missing from `rgba`
    // stay transparent and extra bytes are ignored.
    for (qsizetype i = 0; i < pixels && (i + 1) * 4 <= rgba.size(); ++i) {
        out[i * 4] = in[i * 4 + 2];
        out[i * 4 + 1] = in[i * 4 + 1];
        out[i * 4 + 2] = in[i * 4];
        out[i * 4 + 3] = in[i * 4 + 3];
    }
    return tga;
}

}  // namespace velto
