#pragma once
// The sheet a live pin of the friends map opens: who, how precise, how fast, how fresh and
// where; the friend's chat; and for the member's own pin everyone they share with, each with a
// chat and a stop button, and "Add people". It is built once as it opens.
#include "broadcast/src/map/friends_map_data.h"
#include "toolkit_core/src/hooks.h"

#include <QSet>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class LiveLocationSheet {
public:
    static constexpr int sideBySideFrom = 640;

    // Start-up fills them; a missing one removes its controls.
    struct Hooks {
        // True when the share with that member was stopped.
        std::function<QCoro::Task<bool>(QWidget* context, qint64 userId)> stopSharing;
        // True when new shares went out; `already` are the members shared with now.
        std::function<QCoro::Task<bool>(QWidget* context, QSet<qint64> already)> share;
        VELTO_HOOK_FIELDS(stopSharing, share)
    };
    static inline Hooks hooks;

    // The sheet's content; `close` closes the sheet, `map` is the context the chat opens over.
    static QWidget* content(QWidget* parent, const LiveEntry& entry, const QString& name, const MapNames& names,
                            QWidget* map);
};

// Completes when the sheet closes.
QCoro::Task<> openLiveSheet(QWidget* context, LiveEntry entry, QString name, MapNames names);

}  // namespace velto
