#pragma once
// A circle's picture as a disc: the picture the member set for it (only they see it), else the
// circle mark on the primary container colour. It follows the circles' changes.
#include <QWidget>

namespace velto {

class VeltoCircles;

class CirclePicture : public QWidget {
    Q_OBJECT
public:
    CirclePicture(VeltoCircles& circles, qint64 circleId, double radius, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltoCircles& circles_;
    qint64 circleId_;
    double radius_;
};

}  // namespace velto
