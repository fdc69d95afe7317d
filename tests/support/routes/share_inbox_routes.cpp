// The share inbox: texts and files a member sent to their own account from a phone, waiting to
// be collected. Kept in the store "share_inbox" by the owner's user id: "next" (the next id) and
// "items", each {"id", "name", "mime", "size", "data" (base64)}. The test control
// POST /test/share-inbox {"userId", "name", "mime", "data" (base64)} puts one item in.
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

namespace {

// Gives a reference into the store itself, so changes made through it are kept. A missing or
// wrongly shaped inbox is replaced by an empty one whose ids begin at 1, which means that even a
// listing creates the member's entry.
Json& inboxOf(TestService& service, qint64 userId) {
    Json& all = service.store("share_inbox");
    if (!all.is_object()) all = Json::object();
    Json& mine = all[std::to_string(userId)];
    if (!mine.is_object()) mine = Json{{"next", 1}, {"items", Json::array()}};
    return mine;
}

// The pointer leads into the inbox's own array, so adding or erasing items can leave it dangling;
// use it before the array changes. Null means that no item has this id.
Json* itemOf(Json& inbox, qint64 id) {
    for (Json& item : inbox["items"])
        if (json::integerOr(item, "id") == id) return &item;
    return nullptr;
}

}  // namespace

// Ids come from the inbox's counter, not from the item count, so collecting an item never frees
// its id: after items 1 and 2 are added and 2 is deleted, the next one gets 3.
qint64 putInShareInbox(TestService& service, qint64 userId, const QString& name, const QString& mime,
                       const QByteArray& bytes) {
    Json& inbox = inboxOf(service, userId);
    const qint64 id = json::integerOr(inbox, "next", 1);
    inbox["next"] = id + 1;
    // The size counts the raw bytes, not the stored text: 3 bytes are kept as 4 base64 characters
    // with size 3.
    inbox["items"].push_back(Json{{"id", id},
                                  {"name", name.toStdString()},
                                  {"mime", mime.toStdString()},
                                  {"size", bytes.size()},
                                  {"data", bytes.toBase64().toStdString()}});
    return id;
}

void addShareInboxRoutes(TestService& service) {
    service.addRoute("GET", "/api/share-inbox", [&service](ServiceRequest& request) {
        Json items = Json::array();
        // The listing leaves out the data, which a device fetches by id.
        for (const Json& item : inboxOf(service, request.device->userId)["items"])
            items.push_back(Json{{"id", item["id"]}, {"name", item["name"]}, {"mime", item["mime"]}, {"size", item["size"]}});
        return ServiceResponse::json(Json{{"items", items}});
    });
    service.addRoute("GET", "/api/share-inbox/:id", [&service](ServiceRequest& request) {
        // An id that is not a number parses as 0, which the counter, starting at 1, does not hand
        // out.
        const Json* item = itemOf(inboxOf(service, request.device->userId), request.params.value("id").toLongLong());
        if (!item) return ServiceResponse::error(404, QStringLiteral("No such item."));
        ServiceResponse response;
        response.raw = QByteArray::fromBase64(QByteArray::fromStdString(json::text(*item, "data").toStdString()));
        response.headers.append({"Content-Type", QByteArray::fromStdString(json::text(*item, "mime").toStdString())});
        return response;
    });
    service.addRoute("DELETE", "/api/share-inbox/:id", [&service](ServiceRequest& request) {
        Json& items = inboxOf(service, request.device->userId)["items"];
        const qint64 id = request.params.value("id").toLongLong();
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (json::integerOr(*it, "id") != id) continue;
            // Erasing invalidates the iterator, so the loop must end here. An unknown id falls
            // through to the same empty answer, so a repeated delete succeeds too.
            items.erase(it);
            break;
        }
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("POST", "/test/share-inbox", [&service](ServiceRequest& request) {
        // This open route takes the owner from the body instead of from a signed-in device.
        const qint64 id = putInShareInbox(service, json::integerOr(request.json, "userId"), json::text(request.json, "name"),
                                          json::text(request.json, "mime"),
                                          QByteArray::fromBase64(json::text(request.json, "data").toUtf8()));
        return ServiceResponse::json(Json{{"id", id}});
    }, RouteAuth::Open);
}

}  // namespace velto
