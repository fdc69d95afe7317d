#pragma once
// The friends map's pins: a live location (the member's picture in a green ring, with its speed
// above and its age below when those labels are on), a post with a place (a white card in the
// author's colour with its first picture or video, its title or a photo icon, under the author's
// picture and a megaphone badge), and the mark of a found or shared place; and
// the small face of the map's result list.
#include "broadcast/src/map/friends_map_data.h"
#include "map/src/map_pin.h"
#include "media/src/viewable_media.h"
#include "places/src/place_search.h"

#include <QColor>
#include <QString>

class QWidget;

namespace velto {

struct PinLabels {
    bool speed = true;
    bool age = true;
    bool any() const { return speed || age; }
};

// The pin's tap is the caller's.
MapPin livePin(const LiveEntry& entry, const QString& name, PinLabels labels, Timestamp now);
// A post pin shows the first of `media` (the post's viewable items), else its words.
MapPin postPin(const Broadcast& post, const QString& name, bool unseen, const QWidget* context,
               const QList<ViewableMedia>& media = {});
MapPin markPin(const FoundPlace& mark);
QWidget* resultFace(qint64 userId, const QString& name, const QString& badgeIcon, const QColor& colour, QWidget* parent);

}  // namespace velto
