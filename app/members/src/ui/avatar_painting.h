#pragma once
// How a member avatar is drawn: the round picture, the initials disc, the presence half
// rings and the dashed post ring. The member picture element and its bench share these.
#include "account/src/services/member_presences.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace velto::avatar {

// The disc's colour when nobody chose one: a hue from the id.
QColor discColour(qint64 userId, bool dark);
// White on dark discs, a deep ink on light ones.
QColor initialsInk(const QColor& disc);
void paintInitialsDisc(QPainter& painter, const QRectF& box, const QString& initials, const QColor& colour);
// The picture filling the circle of the box, cut to cover it.
void paintPicture(QPainter& painter, const QRectF& box, const QImage& image);
// The picture cut to its centre square, scaled to `side` pixels and masked round, so that it
// draws with no clip and no scaling; safe off the UI loop.
QImage roundPicture(const QImage& picture, int side);
// A roundPicture() made for the box's device pixels, drawn as it stands; where the box does not
// sit on whole device pixels, scaled into it.
void paintRoundPicture(QPainter& painter, const QRectF& box, const QImage& round);

// Presence as the rings show it: none for unknown.
using Presence = std::optional<MemberPresence>;
double presenceRingWidth(double radius);
QColor presenceColour(Presence presence);
// The reached half on top, the online half below, on the box inset by half the width.
void paintPresenceRings(QPainter& painter, const QRectF& box, double width, Presence reached, Presence online);
// What a screen reader says of the rings.
QString presenceLabel(Presence reached, Presence online);

// Paints what `draw` paints into `box` from a finished picture of it, made once for each `look`
// (everything the drawing depends on, never whose it is) and place on the device's pixels; drawn
// straight where the painter turns or shears.
void paintFinished(QPainter& painter, const QRectF& box, const QByteArray& look,
                   const std::function<void(QPainter& painter, const QRectF& box)>& draw);

double postRingWidth(double radius);
void paintPostRing(QPainter& painter, const QRectF& box, double width, const QColor& colour);

}  // namespace velto::avatar
