#pragma once
// The posts screens' start-up slots. The composer offers "Camera" and "Photos and videos" only
// while their slot is filled. (The feed and the friend cards show Chat, threads and groups while
// the route registry has the conversation page.)
#include "toolkit_core/src/hooks.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

struct BroadcastHooks {
    struct Hooks {
        // The path of a captured photo or video; none when nothing was captured.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> camera;
        // The paths of up to ten picked pictures and videos; empty when nothing was picked.
        std::function<QCoro::Task<QStringList>(QWidget* context)> library;
        // Switches the home to its map; the home sets it while it has the map place.
        std::function<void(QWidget* context)> openMap;
        // Asks the friends map to move to a point (and mark it) when it is next shown.
        std::function<void(QPointF at, bool mark)> focusMap;
        VELTO_HOOK_FIELDS(camera, library, openMap, focusMap)
    };
    static inline Hooks hooks;
};

}  // namespace velto
