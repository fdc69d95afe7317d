#pragma once
// The geometry of one face in picture coordinates, and the face frame every look is drawn in:
// origin at the eye midpoint, x from eye A (the smaller x) to eye B, y towards the chin, one
// unit the eye distance. Built from a detector's named landmarks, or made up by `sample`.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <array>
#include <optional>

namespace velto {

// What a face detector may report; every landmark left out gets its default from the eyes.
struct FaceLandmarks {
    std::optional<QPointF> cheekA;
    std::optional<QPointF> cheekB;
    std::optional<QPointF> chin;
    std::optional<QList<QPointF>> eyeAOutline;
    std::optional<QList<QPointF>> eyeBOutline;
    std::optional<QList<QPointF>> lips;
    std::optional<QList<QPointF>> lipsInner;
    std::optional<QPointF> mouth;
    std::optional<double> mouthOpen;
    std::optional<double> mouthWidth;
    std::optional<QPointF> nose;
    std::optional<QList<QPointF>> oval;
    std::optional<QPointF> top;
    std::optional<double> width;
};

struct FaceShape {
    QPointF eyeA;
    QPointF eyeB;
    QPointF nose;
    QPointF mouth;
    double mouthWidth = 0;
    double mouthOpen = 0;  // 0 closed to 1
    QPointF chin;
    QPointF top;
    QPointF cheekA;
    QPointF cheekB;
    double width = 0;
    QList<QPointF> oval;
    QList<QPointF> lips;
    QList<QPointF> lipsInner;
    QList<QPointF> eyeAOutline;
    QList<QPointF> eyeBOutline;
    QPointF across;
    QPointF down;

    // `anchor` is any point on the chin side of the eye line; it only decides which way `down` points.
    static FaceShape fromKeys(QPointF anchor, QPointF eyeA, QPointF eyeB, const FaceLandmarks& keys = {});
    // A made-up upright face whose eyes sit on the line `eyeLine` of the rectangle's height.
    static FaceShape sample(const QRectF& rect, double eyeLine = 0.56, double scale = 0.21);

    // Face units to picture coordinates, 16 reals in column-major order.
    std::array<double, 16> matrix() const;
    QTransform transform() const;
    // A picture point in face units.
    QPointF local(QPointF point) const;
    // The picture's downward direction in face axes.
    QPointF localDirection() const { return {across.y(), down.y()}; }
};

}  // namespace velto
