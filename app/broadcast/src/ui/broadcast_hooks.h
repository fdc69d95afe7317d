#pragma once
// The posts screens' start-up slots. The composer offers "Camera" and "Photos and videos" only
// while their slot is filled.
#include "toolkit_core/src/hooks.h"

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
        VELTO_HOOK_FIELDS(camera, library)
    };
    static inline Hooks hooks;
};

}  // namespace velto
