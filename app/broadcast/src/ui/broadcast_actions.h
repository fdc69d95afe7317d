#pragma once
// What post screens share on screen: the save toggle and the delete question with their
// banners, a friend's colour, and the icons that stand for the audiences. A banner after a wait
// shows only while the calling page is still there.
#include "broadcast/src/models/broadcast.h"

#include <QColor>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class Broadcasts;
class VeltoChat;
class VeltoFriendColours;

// The post with its saved mark turned over, or none when the service refused it.
QCoro::Task<std::optional<Broadcast>> toggleBroadcastSaved(const QWidget* context, Broadcast post, Broadcasts& service);
QCoro::Task<std::optional<Broadcast>> toggleBroadcastSaved(const QWidget* context, Broadcast post);
// Asks first; true when the post was deleted.
QCoro::Task<bool> deleteBroadcastAsking(const QWidget* context, Broadcast post, Broadcasts& service);
QCoro::Task<bool> deleteBroadcastAsking(const QWidget* context, Broadcast post);

// The friend's colour slot in the screen's light or dark set; none for the member and for ids
// below 1.
std::optional<QColor> friendColour(const QWidget* context, qint64 userId, qint64 me, const VeltoFriendColours& colours);
std::optional<QColor> friendColour(const QWidget* context, qint64 userId);

// The icon name of an audience wherever one is listed or tagged.
QString audienceIcon(BroadcastAudience audience);

}  // namespace velto
