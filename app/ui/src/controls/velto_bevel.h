#pragma once
// The raised surface of every card: a thin brand-gradient rim, a soft shadow below and a faint
// top-to-bottom shading of the low container colour. The child lies on the inner shape.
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
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
};

// The colour C of the kit's cards: the theme's low container colour, else its surface.
QColor veltoCardColour(const QWidget* context);

}  // namespace velto
