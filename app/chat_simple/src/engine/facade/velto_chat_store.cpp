// What the chat engine keeps at the head of the chat store, and taking it back from the file;
// the store keeper (store_keeper.h) decides when to write and reads the file back.
#include "chat_simple/src/engine/velto_chat.h"
#include "platform/src/json.h"

namespace velto {

void VeltoChat::keep() { keeper_->keep(); }

QCoro::Task<> VeltoChat::keepNow() { co_await keeper_->keepNow(); }

bool VeltoChat::keepPending() const { return keeper_->pending(); }

const QString& VeltoChat::storePath() const { return keeper_->path(); }

StoreKeeper::Engine VeltoChat::keeperEngine() {
    StoreKeeper::Engine engine;
    engine.me = [this] { return me(); };
    engine.head = [this] { return storeHead(); };
    engine.takeHead = [this](const Json& head) { takeStoreHead(head); };
    engine.notify = [this] { notifyListeners(); };
    return engine;
}

Json VeltoChat::storeHead() const {
    Json head = Json::object();
    head["version"] = 2;
    head["me"] = me();
    head["cursor"] = sync_->cursor();
    head["dedupes"] = sender_->dedupes();
    receiver_->marks().writeTo(head);
    Json removed = Json::array();
    for (const QString& mark : book_.removedMarks()) removed.push_back(json::fromText(mark));
    head["removedHere"] = std::move(removed);
    receiver_->marks().writeViewedTo(head);
    return head;
}

void VeltoChat::takeStoreHead(const Json& head) {
    // A cursor that is no whole number (damaged, or past 64 bits) only means reading the service's
    // lines from the start again, as with none; the chats and marks of the file still load.
    const Json* cursor = json::member(head, "cursor");
    sync_->setCursor(cursor ? json::wholeNumber(*cursor).value_or(0) : 0);
    const Json* dedupes = json::member(head, "dedupes");
    sender_->takeDedupes(dedupes && dedupes->is_boolean() && dedupes->get<bool>());
    receiver_->marks().takeFrom(head);
    for (const Json& mark : StoreKeeper::listField(head, "removedHere")) {
        if (mark.is_string()) book_.takeRemovedMark(json::toText(mark));
    }
    receiver_->marks().takeViewedFrom(head);
}

}  // namespace velto
