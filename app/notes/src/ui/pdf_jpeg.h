#pragma once
// Page pictures that go into a PDF as the JPEG bytes they already are. Qt's PDF engine encodes
// every picture it draws as a JPEG of its own, so a scan drawn unchanged was decoded and encoded
// again. Instead the painter draws a small stand-in where the picture goes, and once the writer
// is done each stand-in's image is swapped for the picture's own bytes (a DCT stream). Only
// upright baseline or progressive JPEGs in grey or colour go in so; any other picture is drawn
// as before. The note's PDF and a document's PDF use it.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <optional>

namespace velto::pdf_jpeg {

// The pixel size of a JPEG that can go in as it is; none for any other picture, a JPEG whose
// EXIF orientation turns it, or one that is cut short.
std::optional<QSize> embeddable(const QByteArray& picture);

// What the painter draws where a JPEG goes: a new one for each picture.
QImage standIn();

// The PDF with the image of the i-th stand-in drawn replaced by jpegs[i]. Throws when the
// stand-ins in it are not one for each JPEG or the PDF is not as Qt writes it.
QByteArray withJpegs(const QByteArray& pdf, const QList<QByteArray>& jpegs);

}  // namespace velto::pdf_jpeg
