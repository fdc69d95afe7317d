#pragma once
// The signature pad: a full page where the member draws a signature with a finger, a mouse or
// a pen, and which hands it back as a PNG with a transparent background, cropped to the ink.
// The document page asks for signatures through askSignature.
#include "ui/src/page_frame.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QWidget>
#include <array>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QPainter;

namespace velto {

class BarAction;

// The strokes of a signature, each the points of one press and drag in the pad's own
// coordinates, painted the same on screen and into the picture.
struct SignatureInk {
    static constexpr double width = 3.2;
    static constexpr int pictureScale = 3;
    // Dark navy (the first ink), black and blue.
    static const std::array<QColor, 3> inks;

    static void paint(QPainter& painter, const QList<QPolygonF>& strokes, const QColor& ink);
    // Whether any stroke holds a point.
    static bool hasInk(const QList<QPolygonF>& strokes);
    // The PNG of the strokes at three times their size, cropped to the ink with a margin.
    static QByteArray render(const QList<QPolygonF>& strokes, const QColor& ink);
};

// Pushes the pad; the PNG of the accepted signature, or none when the member left.
QCoro::Task<std::optional<QByteArray>> askSignature(const QWidget* context);

// The white box the member draws in.
class SignatureBox : public QWidget {
    Q_OBJECT
public:
    explicit SignatureBox(QWidget* parent = nullptr);
    const QList<QPolygonF>& strokes() const { return strokes_; }
    void setInk(const QColor& ink);
    void undo();
    void clear();

signals:
    void strokesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<QPolygonF> strokes_;
    QColor ink_ = SignatureInk::inks[0];
};

class SignaturePage : public PageFrame {
    Q_OBJECT
public:
    explicit SignaturePage(QWidget* parent = nullptr);
    SignatureBox* box() const { return box_; }
    QColor ink() const { return ink_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* inkRow();
    void chooseInk(const QColor& ink);
    void accept();
    void follow();

    SignatureBox* box_ = nullptr;
    BarAction* undo_ = nullptr;
    BarAction* clear_ = nullptr;
    BarAction* acceptAction_ = nullptr;
    QColor ink_ = SignatureInk::inks[0];
};

}  // namespace velto
