/*
 * Names chat enum values as text, two of the enums by position in a name list and the third by a
 * plain test.
 */
#include "chat_ui/src/lines/chat_enums.h"

#include <QStringList>

namespace velto {

QString textOf(SelfieMode mode) {
    // The order must match SelfieMode: picture is 2 and gives "SelfieMode.picture"; an index past
    // the end adds nothing.
    static const QStringList names{"off", "media", "picture", "video"};
    return QStringLiteral("SelfieMode.") + names.value(int(mode));
}

QString textOf(ChatLineAction action) {
    static const QStringList names{"reply", "replyPrivately", "copy", "selectText", "edit", "editDelayed",
                                   "sendDelayedNow", "mergeDelayed", "cancelDelayed", "pin", "unpin", "react",
                                   "info", "report", "retry", "delete"};
    return QStringLiteral("ChatLineAction.") + names.value(int(action));
}

QString textOf(ChatSendingStage stage) {
    return QStringLiteral("ChatSendingStage.") + (stage == ChatSendingStage::converting ? "converting" : "sending");
}

}  // namespace velto
