/*
 * Links the engine's signal to changed() when the first listener connects; following_ is set
 * before the link is made, so later listeners add no second one.
 */
#include "chat_advanced/src/addons/chat_changes.h"

#include "chat_simple/src/engine/velto_chat.h"

#include <QMetaMethod>

namespace velto {

ChatChanges& ChatChanges::instance() {
    static ChatChanges changes;
    return changes;
}

void ChatChanges::connectNotify(const QMetaMethod& signal) {
    if (following_ || signal != QMetaMethod::fromSignal(&ChatChanges::changed)) return;
    following_ = true;
    connect(&VeltoChat::instance(), &VeltoChat::changed, this, &ChatChanges::changed);
}

}  // namespace velto
