#pragma once
// Placing a signature on a page: the page picture with the signature in a box over it, which
// the member drags into place and sizes by pinching, with the slider or with the keys, and
// then burns into the page at the page's own pixel size. Closes with the signed picture (PNG,
// or JPEG for a scan too large for a PNG), or none when the member leaves.
#include "ui/src/page_frame.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QSlider;
class QPushButton;

namespace velto {

class BarAction;
class SignaturePlacement;

class PlaceSignaturePage : public PageFrame {
    Q_OBJECT
public:
    static constexpr double smallest = 0.08;
    static constexpr double largest = 0.95;
    // Asks for a new signature; none when the member backed out.
    using Redraw = std::function<QCoro::Task<std::optional<QByteArray>>()>;

    PlaceSignaturePage(QByteArray page, QByteArray signature, Redraw redraw, QWidget* parent = nullptr);
    static QCoro::Task<std::optional<QByteArray>> open(QWidget* context, QByteArray page, QByteArray signature,
                                                       Redraw redraw);

    bool ready() const { return !pageImage_.isNull() && !signatureImage_.isNull(); }
    QPointF centre() const { return centre_; }
    double size() const { return size_; }
    // Moves the centre by fractions of the page, each kept within the page.
    void moveBy(QPointF fractions);
    void setSize(double size);
    // Where the signature's box lies over the shown page, in the placement view's coordinates.
    QRectF boxOnScreen() const;
    SignaturePlacement* placement() const { return placement_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class SignaturePlacement;
    QCoro::Task<> decode(QByteArray page, QByteArray signature);
    QCoro::Task<> redrawSignature();
    QCoro::Task<> save();
    void follow();

    Redraw redraw_;
    QImage pageImage_;
    QImage signatureImage_;
    QPointF centre_{0.7, 0.85};
    double size_ = 0.3;
    bool saving_ = false;
    SignaturePlacement* placement_ = nullptr;
    QSlider* slider_ = nullptr;
    QPushButton* sign_ = nullptr;
    BarAction* signAction_ = nullptr;
    BarAction* redrawAction_ = nullptr;
};

// The page picture as large as fits, with the signature's box over it.
class SignaturePlacement : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePlacement(PlaceSignaturePage* page);
    // The shown page's rectangle.
    QRectF pageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    PlaceSignaturePage* page_;
    QPointF last_;
    // A pinch: the size and the focal point where it began or last moved.
    double sizeAtStart_ = 0.3;
    double distanceAtStart_ = 0;
    QPointF focal_;
};

}  // namespace velto
