#pragma once
// What the document page computes without widgets: page captions, the PDF's file name, the
// PDF of the pages, the type of a picked picture, and a signature burnt into a page.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <utility>

namespace velto::document_pages {

// Runs the work on a worker thread; its value, or its failure rethrown here.
template <typename Work>
auto offLoop(Work work) -> QCoro::Task<decltype(work())> {
    using Value = decltype(work());
    QFuture<std::pair<Value, std::exception_ptr>> running = QtConcurrent::run([work = std::move(work)] {
        try {
            return std::make_pair(work(), std::exception_ptr());
        } catch (...) {
            return std::make_pair(Value(), std::current_exception());
        }
    });
    auto [value, failure] = co_await running;
    if (failure) std::rethrow_exception(failure);
    co_return value;
}

// "Page 2 of 5", with " · signed" for a signed page.
QString caption(int index, int count, bool isSigned);
bool isSigned(const QString& page);
// The title without the characters file names cannot hold, "Document" when nothing is left,
// with ".pdf".
QString fileName(const QString& title);
// "image/png" for more than 3 bytes that start as a PNG does, else "image/jpeg".
QString typeOf(const QByteArray& picture);

// One A4 page (595 × 842 points, no margins) per picture, each centred and scaled to fit whole.
// Throws when a picture does not decode or there is none.
QByteArray pdf(const QString& title, const QList<QByteArray>& pictures);

// The page with the signature drawn into the rectangle centred at `centre` (fractions of the
// page's width and height), `size` of the page's width across; cut at the page's edges.
QImage burnIn(const QImage& page, const QImage& signature, QPointF centre, double size);
// The signed page as PNG, or as JPEG of the same pixel size when the PNG would pass the note
// files' limit.
QByteArray encodeSigned(const QImage& page);

}  // namespace velto::document_pages
