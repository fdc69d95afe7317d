/*
 * Moves the marks between memory and the JSON head of the chat store. Each write builds its field
 * anew, while each read adds to what is already held, so marks of another store must go through
 * clear() before a read. Pins and edits travel in one pair of calls, lines shown once in another.
 */
#include "chat_simple/src/engine/line_marks.h"

#include "chat_simple/src/engine/store_keeper.h"

#include <QString>

namespace velto {

void LineMarks::clear() {
    pinners_.clear();
    edited_.clear();
    viewedOnce_.clear();
}

void LineMarks::writeTo(Json& head) const {
    Json pinned = Json::object();
    for (const auto& [serverId, userId] : pinners_.entries()) pinned[std::to_string(serverId)] = userId;
    head["pinnedBy"] = std::move(pinned);
    Json edited = Json::array();
    for (qint64 id : edited_.values()) edited.push_back(id);
    head["edited"] = std::move(edited);
}

void LineMarks::takeFrom(const Json& head) {
    // A "pinnedBy" that is no object counts as none, as a missing one does.
    if (const Json* pinned = json::member(head, "pinnedBy"); pinned && pinned->is_object()) {
        for (auto it = pinned->begin(); it != pinned->end(); ++it) {
            // A key such as "12ab" leaves ok false, and that entry alone is skipped.
            bool ok = false;
            const qint64 serverId = QString::fromStdString(it.key()).toLongLong(&ok);
            if (ok && json::isInteger(it.value())) pinners_.set(serverId, it.value().get<qint64>());
        }
    }
    for (const Json& id : StoreKeeper::listField(head, "edited")) {
        if (json::isInteger(id)) edited_.insert(id.get<qint64>());
    }
}

void LineMarks::writeViewedTo(Json& head) const {
    Json viewed = Json::array();
    for (const QString& text : viewedOnce_.values()) viewed.push_back(json::fromText(text));
    head["viewedOnce"] = std::move(viewed);
}

void LineMarks::takeViewedFrom(const Json& head) {
    for (const Json& text : StoreKeeper::listField(head, "viewedOnce")) {
        if (text.is_string()) viewedOnce_.insert(json::toText(text));
    }
}

}  // namespace velto
