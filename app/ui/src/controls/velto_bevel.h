#pragma once
// The raised surface of every card: a thin brand-gradient rim, a soft shadow below and a faint
// top-to-bottom shading of the low container colour. The child lies on the inner shape.
#include <QColor>
#include <QWidget>

namespace velto {

class VeltoBevel : public QWidget {
    Q_OBJECT
public:
    explicit VeltoBevel(QWidget* child, double radius = 16, QWidget* parent = nullptr);
    // The inner shape's colour at the top, middle and bottom of its shading.
    static QColor innerTop(const QWidget* context);
    static QColor innerBottom(const QWidget* context);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintShape(QPainter& p, const QRectF& box) const;
    // Where the shadow lies in the parent, and its picture for this size, made once per size.
    QRect shadowRect(const QRect& geometry) const;
    QPixmap shadowPicture() const;
    void watchParent();

    double radius_;
    QColor shadow_;
    QWidget* watched_ = nullptr;
};

// The colour C of the kit's cards: the theme's low container colour, else its surface.
QColor veltoCardColour(const QWidget* context);

}  // namespace velto
