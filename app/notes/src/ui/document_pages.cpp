/*
 * Builds a PDF from encoded page pictures, and draws and encodes a page with its signature. pdf
 * fills a memory buffer page by page; the bytes of JPEGs that can go in unchanged are collected on
 * the way and handed to pdf_jpeg::withJpegs once the writer has finished. Signing takes two steps,
 * burnIn for the pixels and then encodeSigned for the bytes to keep. Nothing is shared between
 * calls, so the functions can run on a worker thread, and failures leave as std::runtime_error.
 */
#include "notes/src/ui/document_pages.h"

#include "media/src/picture_decoding.h"
#include "notes/src/services/note_files.h"
#include "notes/src/ui/pdf_jpeg.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace velto::document_pages {

namespace {

// A negative quality leaves the writer's default in place. A failed write throws the writer's
// message, so half-written bytes are not returned.
QByteArray encoded(const QImage& picture, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(picture)) throw std::runtime_error(writer.errorString().toStdString());
    return bytes;
}

}  // namespace

QString caption(int index, int count, bool isSigned) {
    QString text = QStringLiteral("Page %1 of %2").arg(index + 1).arg(count);
    if (isSigned) text += QStringLiteral(" \u00b7 signed");
    return text;
}

bool isSigned(const QString& page) { return page.contains(QLatin1Char('~')); }

QString fileName(const QString& title) {
    QString name = title;
    for (QChar& character : name) {
        if (character.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(character)) character = QLatin1Char(' ');
    }
    name = name.trimmed();
    if (name.isEmpty()) name = QStringLiteral("Document");
    return name + QStringLiteral(".pdf");
}

QString typeOf(const QByteArray& picture) {
    // The cast matters where char is signed: there the byte 0x89 reads as -119 and would not equal
    // 0x89.
    return picture.size() > 3 && static_cast<unsigned char>(picture.at(0)) == 0x89 ? QStringLiteral("image/png")
                                                                                  : QStringLiteral("image/jpeg");
}

QByteArray pdf(const QString& title, const QList<QByteArray>& pictures) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    QList<QByteArray> jpegs;
    {
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so the sheet's size in points serves
        // directly as drawing coordinates.
        writer.setResolution(72);
        writer.setTitle(title);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        const QRectF sheet = writer.pageLayout().fullRectPoints();
        QPainter painter;
        // One picture decoded at a time: twenty scans held at once would take hundreds of MB.
        for (const QByteArray& picture : pictures) {
            // A JPEG drawn as it stands goes in as its own bytes; any other picture upright as
            // the photo's EXIF orientation says.
            const std::optional<QSize> jpeg = pdf_jpeg::embeddable(picture);
            std::optional<QImage> decoded;
            if (!jpeg) decoded = decodePictureNow(picture, PictureBound{});
            if (!jpeg && !decoded) throw std::runtime_error("A page picture of the document could not be read.");
            const QSize page = jpeg ? *jpeg : decoded->size();
            // begin opens the first page itself, so newPage is called from the second picture on;
            // otherwise the PDF would start with a blank sheet.
            if (!drawn) {
                if (!painter.begin(&writer)) throw std::runtime_error("The PDF writer did not start.");
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
            } else {
                writer.newPage();
            }
            drawn = true;
            // The smaller ratio wins: 1000 × 2000 pixels on 595 × 842 points give 0.595 and 0.421,
            // so the picture is drawn 421 × 842 with 87 points free at each side.
            const double scale = std::min(sheet.width() / page.width(), sheet.height() / page.height());
            const QSizeF size(page.width() * scale, page.height() * scale);
            const QRectF target(QPointF((sheet.width() - size.width()) / 2, (sheet.height() - size.height()) / 2), size);
            if (jpeg) {
                painter.drawImage(target, pdf_jpeg::standIn());
                // Collected in drawing order, which keeps the bytes in step with the placeholders
                // on the pages.
                jpegs.append(picture);
            } else {
                painter.drawImage(target, *decoded);
            }
        }
        if (painter.isActive()) painter.end();
    }
    if (!drawn) throw std::runtime_error("None of the pages is on this device yet.");
    return pdf_jpeg::withJpegs(bytes, jpegs);
}

QImage burnIn(const QImage& page, const QImage& signature, QPointF centre, double size) {
    QImage signedPage(page.size(), QImage::Format_ARGB32_Premultiplied);
    signedPage.fill(Qt::transparent);
    QPainter painter(&signedPage);
    painter.drawImage(QPointF(0, 0), page);
    const double width = size * page.width();
    const double height = width * signature.height() / std::max(1, signature.width());
    // For a page of 1000 × 1400, a signature of 400 × 100, centre (0.5, 0.9) and size 0.4, the
    // target is 400 × 100 with its corner at (300, 1210).
    const QRectF target(centre.x() * page.width() - width / 2, centre.y() * page.height() - height / 2, width, height);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(target, signature);
    painter.end();
    return signedPage;
}

QByteArray encodeSigned(const QImage& page) {
    const QByteArray png = encoded(page, "png");
    // A PNG of exactly maxBytes is still kept.
    if (png.size() <= NoteFiles::maxBytes) return png;
    // A large scan: a PNG of it passes the limit, a JPEG of the same pixels keeps its sharpness.
    return encoded(page.convertToFormat(QImage::Format_RGB32), "jpeg", 90);
}

}  // namespace velto::document_pages
