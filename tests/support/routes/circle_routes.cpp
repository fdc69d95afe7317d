// A member's circles: the list, making, changing and deleting one, its history and its
// picture. Held in the store "circles" as {"<owner id>": {"<circle id>": {"circle": the circle
// object, "events": [event objects, oldest first], "picture": Base64 or absent}}}, with the
// last ids given under "nextCircle" and "nextEvent"; tests may write it directly. A history
// entry without a kind is refused with 422, a circle of another member is 404.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

namespace {

// Makes the store and the member's entry on first use, so even a plain read leaves an empty object
// there. The reference points into the store, and changes made through it are kept. Owner ids are
// digits, so they can't clash with the two counter names in the same object.
Json& circlesOf(TestService& service, const ServiceRequest& request) {
    Json& all = service.store("circles");
    if (!all.is_object()) all = Json{{"nextCircle", 0}, {"nextEvent", 0}};
    Json& mine = all[std::to_string(request.device->userId)];
    if (!mine.is_object()) mine = Json::object();
    return mine;
}

// Counts up and writes back the last id given, so the first id is 1 and a counter at 4 gives 5. A
// counter missing from a store that a test wrote starts from 0. Nothing here lowers a counter, so
// a deleted circle's id is not given again.
qint64 nextId(TestService& service, const char* counter) {
    Json& all = service.store("circles");
    if (!all.is_object()) all = Json{{"nextCircle", 0}, {"nextEvent", 0}};
    const qint64 next = all.value(counter, qint64(0)) + 1;
    all[counter] = next;
    return next;
}

// Looks only among the caller's own circles, which is why another member's circle comes back as
// null and ends in a 404. The id is compared as text, so "07" does not find circle 7. The pointer
// leads into the store and is good only until that circle is erased.
Json* circleOf(TestService& service, ServiceRequest& request) {
    Json& mine = circlesOf(service, request);
    const auto found = mine.find(request.params.value("id").toStdString());
    return found == mine.end() ? nullptr : &*found;
}

// Keeps whole numbers above zero, in the order sent and with repeats: [5, "7", 0, 5] becomes [5,
// 5]. A missing list, or a value that is not a list, gives an empty one.
Json membersOf(const Json& body) {
    Json members = Json::array();
    if (const Json* given = json::member(body, "members"); given && given->is_array()) {
        for (const Json& id : *given) {
            if (id.is_number_integer() && id.get<qint64>() > 0) members.push_back(id);
        }
    }
    return members;
}

// Writes the same event twice: at the end of the history, and as the circle's "lastEvent", so a
// circle answer shows it without the history. Both must change together. The held entry may be one
// already stored or one still being built.
Json addEvent(TestService& service, Json& held, const std::string& kind, const std::string& text, const Json& data) {
    Json event{{"id", nextId(service, "nextEvent")}, {"kind", kind}, {"text", text},
               {"deviceName", "Test device"}, {"at", AccountBook::nowText().toStdString()}};
    // Empty data, or data that is not an object, is left out, so such an event has no "data" key
    // at all.
    if (data.is_object() && !data.empty()) event["data"] = data;
    held["events"].push_back(event);
    held["circle"]["lastEvent"] = event;
    return event;
}

// Sends only the "circle" part; the history and the Base64 picture stay behind and have their own
// calls.
ServiceResponse answerCircle(const Json* held) {
    if (!held) return ServiceResponse::error(404, "no such circle");
    return ServiceResponse::json((*held)["circle"]);
}

}  // namespace

void addCircleRoutes(TestService& service) {
    service.addRoute("GET", "/api/circles", [&service](ServiceRequest& request) {
        Json list = Json::array();
        for (const auto& [id, held] : circlesOf(service, request).items()) list.push_back(held["circle"]);
        return ServiceResponse::json(Json{{"circles", list}});
    });
    service.addRoute("POST", "/api/circles", [&service](ServiceRequest& request) {
        const std::string name = json::text(request.json, "name").toStdString();
        // Refused before an id is taken, so a failed call leaves no gap in the circle ids.
        if (name.empty()) return ServiceResponse::error(422, "a circle needs a name");
        const qint64 id = nextId(service, "nextCircle");
        Json held{{"circle",
                   {{"id", id}, {"name", name}, {"members", membersOf(request.json)},
                    {"createdAt", AccountBook::nowText().toStdString()}}},
                  {"events", Json::array()}};
        // Added while the entry is still a local copy, so what is stored next already has its
        // "created" event and "lastEvent". The member list in the event is a copy, and later
        // changes to the circle leave it alone.
        addEvent(service, held, "created", "", Json{{"members", held["circle"]["members"]}});
        Json& stored = circlesOf(service, request)[std::to_string(id)] = held;
        return ServiceResponse::json(stored["circle"]);
    });
    service.addRoute("PUT", "/api/circles/:id", [&service](ServiceRequest& request) {
        Json* held = circleOf(service, request);
        if (!held) return ServiceResponse::error(404, "no such circle");
        // Only the keys that were sent change. A sent "members" replaces the whole list, it is not
        // joined to the old one, and neither change adds a history event.
        if (request.json.contains("name")) (*held)["circle"]["name"] = json::text(request.json, "name").toStdString();
        if (request.json.contains("members")) (*held)["circle"]["members"] = membersOf(request.json);
        return answerCircle(held);
    });
    service.addRoute("DELETE", "/api/circles/:id", [&service](ServiceRequest& request) {
        if (!circleOf(service, request)) return ServiceResponse::error(404, "no such circle");
        // The history and the picture sit in the same entry, so they go with the circle.
        circlesOf(service, request).erase(request.params.value("id").toStdString());
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("GET", "/api/circles/:id/events", [&service](ServiceRequest& request) {
        Json* held = circleOf(service, request);
        if (!held) return ServiceResponse::error(404, "no such circle");
        return ServiceResponse::json(Json{{"events", (*held)["events"]}});
    });
    service.addRoute("POST", "/api/circles/:id/events", [&service](ServiceRequest& request) {
        Json* held = circleOf(service, request);
        if (!held) return ServiceResponse::error(404, "no such circle");
        const std::string kind = json::text(request.json, "kind").toStdString();
        // Checked before addEvent, so a refused entry uses up no event id.
        if (kind.empty()) return ServiceResponse::error(422, "an entry needs a kind");
        const Json data = request.json.value("data", Json::object());
        return ServiceResponse::json(
            addEvent(service, *held, kind, json::text(request.json, "text").toStdString(), data));
    });
    service.addRoute("GET", "/api/circles/:id/picture", [&service](ServiceRequest& request) {
        Json* held = circleOf(service, request);
        // A circle that is not there and a circle without a picture give the same 404.
        if (!held || !held->contains("picture")) return ServiceResponse::error(404, "no picture");
        ServiceResponse response;
        // The store holds Base64 text, but the answer carries the decoded bytes, labelled as PNG
        // whatever was stored.
        response.raw = QByteArray::fromBase64(json::text(*held, "picture").toLatin1());
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
        return response;
    });
    service.addRoute("PUT", "/api/circles/:id/picture", [&service](ServiceRequest& request) {
        Json* held = circleOf(service, request);
        if (!held) return ServiceResponse::error(404, "no such circle");
        (*held)["picture"] = json::text(request.json, "picture").toStdString();
        (*held)["circle"]["pictureAt"] = AccountBook::nowText().toStdString();
        // "pictureAt" lies inside the circle object, so this answer and the circle list show when
        // the picture was set without carrying it.
        return answerCircle(held);
    });
    service.addRoute("DELETE", "/api/circles/:id/picture", [&service](ServiceRequest& request) {
        Json* held = circleOf(service, request);
        if (!held) return ServiceResponse::error(404, "no such circle");
        // Both the picture and its time must go, or the circle would still tell of a picture.
        // Deleting when there is none also succeeds.
        held->erase("picture");
        (*held)["circle"].erase("pictureAt");
        return answerCircle(held);
    });
}

}  // namespace velto
