#pragma once
// What the look routines of the painter share: the face's landmarks in face units, the path
// routines, the paints, and one drawing routine per look. Private to the painter's files.
#include "face_filters/src/face_shape.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

namespace velto::face_painting {

// The landmarks of a FaceShape in face units.
struct Local {
    QPointF nose;
    QPointF mouth;
    QPointF chin;
    QPointF top;
    QPointF cheekA;
    QPointF cheekB;
    double mouthWidth = 0;
    double mouthOpen = 0;
    double halfWidth = 0;
    QList<QPointF> oval;
    QList<QPointF> lips;
    QList<QPointF> lipsInner;
    QList<QPointF> eyeAOutline;
    QList<QPointF> eyeBOutline;

    static Local of(const FaceShape& shape);
    // The top edge of the upper lip.
    double lipTop() const;
};

// A path that fills by the non-zero rule, as every look's paths do unless they say even-odd.
QPainterPath newPath();
QPainterPath closedPath(const QList<QPointF>& points);
void through(QPainterPath& path, const QList<QPointF>& points, bool move = true);
QPointF centre(const QList<QPointF>& points);
QPainterPath star(QPointF centre, int count, double outer, double inner);

QColor argb(quint32 value);
QColor atAlpha(QColor colour, double alpha);
QPen stroke(const QBrush& brush, double width, Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin);
QLinearGradient linear(QPointF from, QPointF to, const QList<QColor>& colours, const QList<double>& stops = {});
QRadialGradient radial(QPointF centre, double radius, const QList<QColor>& colours, const QList<double>& stops = {});

// A fill, blurred by sigma face units when sigma is above 0, blended with mode.
void fill(QPainter& canvas, const QPainterPath& path, const QBrush& brush, double blur = 0,
          QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
void strokePath(QPainter& canvas, const QPainterPath& path, const QPen& pen);
QPainterPath ovalPath(const QRectF& rect);
QPainterPath circlePath(QPointF centre, double radius);

// Make-up.
void paintBlush(QPainter& canvas, const Local& local, double strength);
void paintFreckles(QPainter& canvas, const Local& local, double strength);
void paintEyeshadow(QPainter& canvas, const Local& local, double strength);
void paintEyeliner(QPainter& canvas, const Local& local, double strength);
void paintEyelashes(QPainter& canvas, const Local& local, double strength);
void paintLipstick(QPainter& canvas, const Local& local, QColor colour, double strength);
// Facial hair.
void paintStubble(QPainter& canvas, const Local& local);
void paintBeard(QPainter& canvas, const Local& local);
void paintMoustache(QPainter& canvas, const Local& local);
// Fun items.
void paintGlasses(QPainter& canvas, const Local& local);
void paintGoogly(QPainter& canvas, QPointF direction, double time);
void paintLove(QPainter& canvas, double time);
void paintCat(QPainter& canvas, const Local& local, double time);
// Head-wear.
void paintPartyHat(QPainter& canvas, const Local& local);
void paintCrown(QPainter& canvas, const Local& local);
void paintTiara(QPainter& canvas, const Local& local);
void paintCowboyHat(QPainter& canvas, const Local& local);
void paintTruckerCap(QPainter& canvas, const Local& local);
void paintBackwardsCap(QPainter& canvas, const Local& local);
void paintToque(QPainter& canvas, const Local& local);

}  // namespace velto::face_painting
