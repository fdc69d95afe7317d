// The device-key calls: each device's public key, each member's signed device list (stored as
// sent; 409 for a second first list), key backups and the queue of key bundles for new
// devices. Data lives in the service's stores "device_keys", "device_lists", "key_backups" and
// "key_bundles"; groups and message posts (group-key hand-outs) are the message routes'. Two
// test controls stand in for a misbehaving service: one hands back a member's previous device
// list, one puts any bundle into a member's queue.
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

namespace {

std::string userKey(const ServiceRequest& request) { return std::to_string(request.device->userId); }

// Replaces whatever is in the store with an empty object if it is not one already, so callers can
// use keys right away. A value of another type that a test put there is lost.
Json& objectStore(TestService& service, const QString& name) {
    Json& store = service.store(name);
    if (!store.is_object()) store = Json::object();
    return store;
}

// The same for the stores that hold a list.
Json& listStore(TestService& service, const QString& name) {
    Json& store = service.store(name);
    if (!store.is_array()) store = Json::array();
    return store;
}

void addListRoutes(TestService& service) {
    service.addRoute("PUT", "/api/device/key", [&service](ServiceRequest& request) {
        const Json* key = json::member(request.json, "publicKey");
        if (!key || !key->is_string()) return ServiceResponse::error(400, "publicKey is missing.");
        // Kept by member and then by device, so a new key replaces only the one this device sent
        // before.
        objectStore(service, "device_keys")[userKey(request)][request.device->deviceId.toStdString()] = *key;
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("PUT", "/api/device/list", [&service](ServiceRequest& request) {
        const Json* list = json::member(request.json, "list");
        if (!list || !list->is_string()) return ServiceResponse::error(400, "list is missing.");
        Json& lists = objectStore(service, "device_lists");
        // The list is a string that itself holds JSON. It is parsed only to read its version; the
        // stored text is the one that was sent.
        const auto sent = json::parse(json::toText(*list).toUtf8());
        const bool first = sent && json::integerOr(*sent, "version") == 1;
        // With a list already stored, version 1 gets 409 unless "reset" is set, while version 4 is
        // stored. Other version numbers are not compared with the stored one, and text that can't
        // be parsed does not count as a first list.
        if (lists.contains(userKey(request)) && first && !json::flag(request.json, "reset"))
            return ServiceResponse::error(409, "This account already has a device list.");
        // The old list must go into the history before it is overwritten below, since the test
        // control that hands back an earlier list takes it from there.
        if (lists.contains(userKey(request)))
            objectStore(service, "device_list_history")[userKey(request)].push_back(lists[userKey(request)]);
        lists[userKey(request)] = *list;
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("GET", "/api/users/:id/device-list", [&service](ServiceRequest& request) {
        const Json& lists = objectStore(service, "device_lists");
        const std::string id = request.params.value("id").toStdString();
        // A member without a list gets an empty object and not a 404, so the caller has to look
        // for the "list" key.
        if (!lists.contains(id)) return ServiceResponse::json(Json::object());
        return ServiceResponse::json(Json{{"list", lists[id]}});
    });
    // Steps back one list per call. After A, B and C were sent, the first call makes B current,
    // the second A, and the third answers 404. The list it replaces is not put into the history,
    // so there is no way forward again except sending it anew.
    service.addRoute("POST", "/test/device-list/previous", [&service](ServiceRequest& request) {
        const std::string id = std::to_string(json::integerOr(request.json, "userId"));
        Json& history = objectStore(service, "device_list_history");
        if (!history.contains(id) || history[id].empty()) return ServiceResponse::error(404, "no earlier list");
        // Copied before the history entry is erased on the next line.
        objectStore(service, "device_lists")[id] = history[id].back();
        history[id].erase(history[id].size() - 1);
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
}

void addBackupRoutes(TestService& service) {
    service.addRoute("GET", "/api/device/key-backup", [&service](ServiceRequest& request) {
        const Json& backups = objectStore(service, "key_backups");
        if (!backups.contains(userKey(request))) return ServiceResponse::error(404, "There is no key backup.");
        // Sends the stored object whole, so "ownPin" comes back together with the backup.
        return ServiceResponse::json(backups[userKey(request)]);
    });
    service.addRoute("PUT", "/api/device/key-backup", [&service](ServiceRequest& request) {
        const Json* backup = json::member(request.json, "backup");
        if (!backup || !backup->is_string()) return ServiceResponse::error(400, "backup is missing.");
        // There is one backup per member, not per device: a new one from another device of the
        // same member replaces it, along with its "ownPin".
        objectStore(service, "key_backups")[userKey(request)] =
            Json{{"backup", *backup}, {"ownPin", json::flag(request.json, "ownPin")}};
        return ServiceResponse::json(Json::object());
    });
}

void addBundleRoutes(TestService& service) {
    service.addRoute("GET", "/api/device/key-bundles", [&service](ServiceRequest& request) {
        Json waiting = Json::array();
        // One queue serves all members, so both the member and the device must match. The stored
        // device id is a number and the caller's is text, hence the conversion. Reading removes
        // nothing; a bundle waits until it is deleted by id.
        for (const Json& bundle : listStore(service, "key_bundles"))
            if (json::integerOr(bundle, "userId") == request.device->userId &&
                QString::number(json::integerOr(bundle, "toDeviceId")) == request.device->deviceId)
                waiting.push_back(Json{{"id", bundle["id"]}, {"bundle", bundle["bundle"]}});
        return ServiceResponse::json(Json{{"bundles", waiting}});
    });
    service.addRoute("POST", "/api/device/key-bundles", [&service](ServiceRequest& request) {
        const auto to = json::integer(request.json, "toDeviceId");
        const Json* bundle = json::member(request.json, "bundle");
        if (!to || !bundle || !bundle->is_string()) return ServiceResponse::error(400, "toDeviceId and bundle are needed.");
        Json& bundles = listStore(service, "key_bundles");
        qint64 id = 1;
        // One more than the highest id in the queue: 1 and 4 give 5, an empty queue gives 1. Once
        // the highest is deleted, its number can be given again.
        for (const Json& kept : bundles) id = std::max(id, json::integerOr(kept, "id") + 1);
        // The member is taken from the posting device, not from the body, so this call queues
        // bundles only under the poster's own account.
        bundles.push_back(Json{{"id", id}, {"userId", request.device->userId}, {"toDeviceId", *to}, {"bundle", *bundle}});
        return ServiceResponse::json(Json{{"id", id}});
    });
    service.addRoute("DELETE", "/api/device/key-bundles/:id", [&service](ServiceRequest& request) {
        Json& bundles = listStore(service, "key_bundles");
        const qint64 id = request.params.value("id").toLongLong();
        Json kept = Json::array();
        // Builds the queue anew without the match. A bundle of another member is kept even if the
        // id fits, and an id that is not found gets the same answer as a removal.
        for (const Json& bundle : bundles)
            if (json::integerOr(bundle, "id") != id || json::integerOr(bundle, "userId") != request.device->userId)
                kept.push_back(bundle);
        bundles = kept;
        return ServiceResponse::json(Json::object());
    });
    // Unlike the call for devices, this one takes the member from the body and does not check the
    // bundle, so a test can queue broken text for whichever member it names. Ids come from the
    // same count as above.
    service.addRoute("POST", "/test/key-bundles", [&service](ServiceRequest& request) {
        Json& bundles = listStore(service, "key_bundles");
        qint64 id = 1;
        for (const Json& kept : bundles) id = std::max(id, json::integerOr(kept, "id") + 1);
        bundles.push_back(Json{{"id", id},
                               {"userId", json::integerOr(request.json, "userId")},
                               {"toDeviceId", json::integerOr(request.json, "toDeviceId")},
                               {"bundle", json::text(request.json, "bundle").toStdString()}});
        return ServiceResponse::json(Json{{"id", id}});
    }, RouteAuth::Open);
}

}  // namespace

// The three groups use separate stores, so their order here does not matter.
void addDeviceKeyRoutes(TestService& service) {
    addListRoutes(service);
    addBackupRoutes(service);
    addBundleRoutes(service);
}

}  // namespace velto
