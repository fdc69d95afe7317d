#pragma once
// What the chat engine remembers about sent lines beyond the lines themselves: who pinned a
// line, which lines were edited, and the lines shown once. Received control lines, history pages
// and the member's own edits and pins write it; the screens read it through the engine; the chat
// store keeps it in its head.
#include "platform/src/json.h"
#include "chat_simple/src/engine/ordered_set.h"

#include <QString>
#include <QtGlobal>

namespace velto {

class LineMarks {
public:
    // 0 when nobody is known to have pinned it.
    qint64 pinnedBy(qint64 serverId) const { return pinners_.value(serverId).value_or(0); }
    bool isEdited(qint64 serverId) const { return serverId != 0 && edited_.contains(serverId); }

    void pinned(qint64 serverId, qint64 by) { pinners_.set(serverId, by); }
    void unpinned(qint64 serverId) { pinners_.remove(serverId); }
    void edited(qint64 serverId) { edited_.insert(serverId); }
    void clear();

    // The store head's "pinnedBy" and "edited" fields, written into and read from `head`; one
    // of the wrong type counts as missing.
    void writeTo(Json& head) const;
    void takeFrom(const Json& head);
    // The store head's "viewedOnce" field.
    void writeViewedTo(Json& head) const;
    void takeViewedFrom(const Json& head);

private:
    OrderedMap<qint64, qint64> pinners_;
    OrderedSet<qint64> edited_;
    OrderedSet<QString> viewedOnce_;
};

}  // namespace velto
