#pragma once
// Who saw a post: the sheet its author opens, listing each viewer with when they first and last
// opened it and how often.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/models/broadcast_person.h"
#include "broadcast/src/ui/broadcast_replies.h"

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

// The parts of a viewer row's subtitle joined by " · ".
QString viewerWords(const BroadcastView& view);

QCoro::Task<> showBroadcastViewers(const QWidget* context, Broadcast post, PostPageServices services);
QCoro::Task<> showBroadcastViewers(const QWidget* context, Broadcast post);

}  // namespace velto
