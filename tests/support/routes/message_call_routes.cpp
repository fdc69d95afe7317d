// Calls on messages already stored: edits and deletes by their sender, pins, reactions, read
// marks, delivery details, reveals, threads, voice-note titles, files and posters (a poster
// only from the sender and at most 1 MB), places, clearing and delete requests, and a
// member's device list. Per-friend chat settings are the member routes'. Every call on a
// message answers 404 unless the message concerns the caller.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "routes/message_store.h"
#include "test_service.h"

#include <QDateTime>

namespace velto {

namespace {

// The size is taken from the raw body, before base64 makes it about a third longer. A poster of
// exactly 1048576 bytes still passes, since the check asks for more than this.
constexpr qsizetype kMaxPoster = 1 << 20;

// One answer serves both an unknown id and a message that does not concern the caller, so the
// reply does not tell which of the two it was.
ServiceResponse noMessage() { return ServiceResponse::error(404, "There is no such message."); }

// The message of the route's ":id" when it concerns the caller.
Json* ownMessage(TestService& service, const ServiceRequest& request) {
    // The pointer leads into the stored list itself, so it holds until a message is added or
    // erased. An id that is not a number is looked up as 0.
    Json* message = messagestore::find(service, request.params.value("id").toLongLong());
    // The null test has to come first, because concerns() is handed the message itself.
    if (!message || !messagestore::concerns(service, *message, request.device->userId)) return nullptr;
    return message;
}

// Compares the member, not the device, so a message sent from one device can be changed from
// another of the same member.
bool sentByCaller(const Json& message, const ServiceRequest& request) {
    return json::integerOr(message, "fromUserId") == request.device->userId;
}

// Reads one stored file of a message. The message is checked first, so somebody it does not
// concern gets the same 404 as for an unknown id and learns nothing about its files.
ServiceResponse file(TestService& service, const ServiceRequest& request, const char* kind) {
    if (!ownMessage(service, request)) return noMessage();
    const Json& files = service.store("message_files");
    // The key joins id and kind, for example "12/audio", and has to match the key written when the
    // file was stored.
    const std::string key = request.params.value("id").toStdString() + "/" + kind;
    if (!files.is_object() || !files.contains(key)) return ServiceResponse::error(404, "There is no such file.");
    ServiceResponse answer;
    // Files are kept as base64, because a JSON string cannot carry arbitrary bytes. Decoding gives
    // back exactly what was uploaded.
    answer.raw = QByteArray::fromBase64(QByteArray::fromStdString(files[key].get<std::string>()));
    // The type is the same for the three kinds; the type named at upload is in the message's own
    // record, not beside the bytes.
    answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    return answer;
}

using MessageHandler = std::function<ServiceResponse(Json& message, ServiceRequest& request)>;

// Registers a route whose handler starts with a message already found and checked. The handler
// gets a reference into the store, so what it assigns is stored at once, with no step to write it
// back.
void onMessage(TestService& service, const QString& method, const QString& path, MessageHandler handler) {
    // The handler is captured by copy because it runs long after this call has returned. The
    // service is captured by reference and has to outlive its routes.
    service.addRoute(method, path, [&service, handler](ServiceRequest& request) {
        Json* message = ownMessage(service, request);
        return message ? handler(*message, request) : noMessage();
    });
}

void addMessageListRoutes(TestService& service) {
    service.addRoute("GET", "/api/messages/pins", [&service](ServiceRequest& request) {
        // A parameter left out reads as 0. A group above 0 decides alone, and "with" is then not
        // looked at.
        const qint64 with = request.query.queryItemValue("with").toLongLong();
        const qint64 group = request.query.queryItemValue("group").toLongLong();
        const qint64 me = request.device->userId;
        // Copies are collected, so the sort below leaves the order of the stored list alone.
        std::vector<Json> pinned;
        for (const Json& message : messagestore::messages(service)) {
            if (!json::flag(message, "pinned") || !messagestore::concerns(service, message, me)) continue;
            const bool inChat = group > 0 ? json::integerOr(message, "groupId") == group
                                          : json::integerOr(message, "fromUserId") == with ||
                                                json::integerOr(message, "toUserId") == with;
            if (inChat) pinned.push_back(message);
        }
        // Newest pin first, as the service lists them.
        std::stable_sort(pinned.begin(), pinned.end(), [](const Json& a, const Json& b) {
            // The stamps are compared as text, which gives the order in time as long as they share
            // one fixed-width format. Pins with equal stamps stay in the list's order.
            return json::text(a, "pinnedAt") > json::text(b, "pinnedAt");
        });
        Json pins = Json::array();
        // Reading a key of a const object needs the key to exist. The pin route writes "pinnedAt"
        // and "pinnedBy" together with "pinned", so a message that got this far has them.
        for (const Json& message : pinned)
            pins.push_back(Json{{"messageId", message["id"]}, {"pinnedAt", message["pinnedAt"]}, {"pinnedBy", message["pinnedBy"]}});
        return ServiceResponse::json(Json{{"pins", pins}});
    });
    service.addRoute("POST", "/api/messages/read", [&service](ServiceRequest& request) {
        // Marks the direct messages from one member to the caller, up to and including "upTo":
        // with 10, messages 8 and 10 are marked and 11 is not.
        const qint64 from = json::integerOr(request.json, "from");
        const qint64 upTo = json::integerOr(request.json, "upTo");
        // A message that has "readAt" is passed over, so the time of the first read stays and a
        // repeated call changes nothing.
        for (Json& message : messagestore::messages(service))
            if (json::integerOr(message, "fromUserId") == from && json::integerOr(message, "toUserId") == request.device->userId &&
                json::integerOr(message, "id") <= upTo && !message.contains("readAt"))
                message["readAt"] = AccountBook::nowText().toStdString();
        // The answer is the same when nothing matched.
        return ServiceResponse::empty(204);
    });
}

void addMessageChangeRoutes(TestService& service) {
    onMessage(service, "PUT", "/api/messages/:id", [](Json& message, ServiceRequest& request) {
        // The caller may be the receiver, who is allowed to see the message but not to change it;
        // hence 403 here, not 404.
        if (!sentByCaller(message, request)) return ServiceResponse::error(403, "Only the sender edits a message.");
        const Json* body = json::member(request.json, "body");
        // Checked before the first assignment, so a refused edit leaves both the text and
        // "editedAt" as they were.
        if (!body || !body->is_string()) return ServiceResponse::error(400, "body is needed.");
        message["body"] = *body;
        message["editedAt"] = AccountBook::nowText().toStdString();
        return ServiceResponse::json(Json::object());
    });
    // Registered without onMessage, as the handler works with the message's address inside the
    // list, not just its content.
    service.addRoute("DELETE", "/api/messages/:id", [&service](ServiceRequest& request) {
        Json* message = ownMessage(service, request);
        if (!message) return noMessage();
        if (!sentByCaller(*message, request)) return ServiceResponse::error(403, "Only the sender deletes a message.");
        Json& all = messagestore::messages(service);
        // The message lies in the list's contiguous storage, so the distance from the first
        // element is its index: the third message gives 2. The list cannot be empty here, since
        // the message was found in it. After the erase the pointer must not be used again.
        all.erase(all.begin() + (message - &all[0]));
        return ServiceResponse::json(Json::object());
    });
    // Both methods share one handler; PUT pins and DELETE unpins. The flag is captured by value,
    // so each route keeps its own.
    for (const char* method : {"PUT", "DELETE"}) {
        const bool pin = QLatin1String(method) == QLatin1String("PUT");
        onMessage(service, method, "/api/messages/:id/pin", [pin](Json& message, ServiceRequest& request) {
            // There is no test of the sender: whoever the message concerns may pin it or take the
            // pin away, also one set by somebody else. Pinning again renews the stamp and moves
            // the message to the front of the list.
            message["pinned"] = pin;
            // Unpinning keeps the keys and sets them to 0 and null, so a reader has to go by
            // "pinned" and not by whether these exist.
            message["pinnedBy"] = pin ? request.device->userId : 0;
            message["pinnedAt"] = pin ? Json(AccountBook::nowText().toStdString()) : Json();
            return ServiceResponse::json(Json::object());
        });
    }
    onMessage(service, "GET", "/api/messages/:id/reactions", [](Json& message, ServiceRequest&) {
        return ServiceResponse::json(Json{{"reactions", message.value("reactions", Json::array())}});
    });
    // Replaces the caller's whole set of reactions. The entries of others are carried over first,
    // then the posted ones are appended, so the caller's end up last.
    onMessage(service, "PUT", "/api/messages/:id/reactions", [](Json& message, ServiceRequest& request) {
        Json kept = Json::array();
        for (const Json& entry : message.value("reactions", Json::array()))
            if (json::integerOr(entry, "userId") != request.device->userId) kept.push_back(entry);
        const Json* emojis = json::member(request.json, "emojis");
        const Json* times = json::member(request.json, "times");
        // Without a list of emojis nothing is appended, which takes the caller's reactions away.
        if (emojis && emojis->is_array())
            for (size_t i = 0; i < emojis->size(); ++i) {
                Json entry = Json{{"userId", request.device->userId}, {"emoji", (*emojis)[i]}};
                // The length is tested before the index, because "times" may be shorter than
                // "emojis". A count is kept from 2 upwards: two emojis with times [1, 3] give a
                // first entry without "times" and a second with 3.
                if (times && times->is_array() && i < times->size() && (*times)[i].is_number_integer() && (*times)[i] > 1)
                    entry["times"] = (*times)[i];
                kept.push_back(entry);
            }
        message["reactions"] = kept;
        return ServiceResponse::json(Json{{"reactions", kept}});
    });
    onMessage(service, "GET", "/api/messages/:id/info", [&service](Json& message, ServiceRequest&) {
        Json info = Json{{"id", message["id"]}, {"sentAt", message["sentAt"]}};
        // A key the message lacks is left out of the answer, not sent as null.
        for (const char* key : {"deliveredAt", "readAt", "editedAt", "groupId"})
            if (message.contains(key)) info[key] = message[key];
        // For a group the answer also names its members except the sender, by id alone and without
        // a time per member.
        if (const auto groupId = json::integer(message, "groupId")) {
            Json members = Json::array();
            for (qint64 member : messagestore::groupMemberIds(service, *groupId))
                if (member != json::integerOr(message, "fromUserId")) members.push_back(Json{{"userId", member}});
            info["members"] = members;
        }
        return ServiceResponse::json(info);
    });
    onMessage(service, "GET", "/api/messages/:id/reveal", [](Json& message, ServiceRequest&) {
        // This GET writes: the first call stamps the message, and later calls return that same
        // time. The stamp belongs to the message, not to the member who asked.
        if (!message.contains("revealedAt")) message["revealedAt"] = AccountBook::nowText().toStdString();
        return ServiceResponse::json(Json{{"body", message["body"]}, {"revealedAt", message["revealedAt"]}});
    });
    onMessage(service, "PUT", "/api/messages/:id/thread", [](Json& message, ServiceRequest& request) {
        const Json* thread = json::member(request.json, "thread");
        // A null thread and a missing one both take the message out of its thread; anything else
        // replaces the stored value as a whole.
        if (!thread || thread->is_null()) message.erase("thread");
        else message["thread"] = *thread;
        return ServiceResponse::json(Json::object());
    });
    onMessage(service, "PUT", "/api/messages/:id/audio-title", [](Json& message, ServiceRequest& request) {
        // Without this test the assignment below would create an "audio" object on a message that
        // has no recording.
        if (!message.contains("audio")) return ServiceResponse::error(422, "This message has no voice note.");
        message["audio"]["title"] = request.json.value("title", Json(""));
        return ServiceResponse::json(Json{{"title", message["audio"]["title"]}});
    });
}

void addFileRoutes(TestService& service) {
    service.addRoute("GET", "/api/messages/:id/attachment", [&service](ServiceRequest& request) { return file(service, request, "attachment"); });
    service.addRoute("GET", "/api/messages/:id/audio", [&service](ServiceRequest& request) { return file(service, request, "audio"); });
    service.addRoute("GET", "/api/messages/:id/poster", [&service](ServiceRequest& request) { return file(service, request, "poster"); });
    onMessage(service, "PUT", "/api/messages/:id/poster", [&service](Json& message, ServiceRequest& request) {
        // The message is needed just for this test; the picture itself goes to the file store,
        // where the GET route above reads it.
        if (!sentByCaller(message, request)) return ServiceResponse::error(403, "Only the sender sets a poster.");
        if (request.body.size() > kMaxPoster) return ServiceResponse::error(413, "The poster is too large.");
        Json& files = service.store("message_files");
        // The store may hold no object yet, and text keys can be assigned only on an object or
        // null. A second poster replaces the first under the same key.
        if (!files.is_object()) files = Json::object();
        files[request.params.value("id").toStdString() + "/poster"] = request.body.toBase64().toStdString();
        return ServiceResponse::json(Json::object());
    });
}

// Whether a live place has ended: stopped, ended by a test, or past its end.
bool placeEnded(const Json& place) {
    // The flag comes first: a place that was stopped has ended even if its "liveUntil" still lies
    // ahead.
    if (!json::flag(place, "live")) return true;
    const QString until = json::text(place, "liveUntil");
    // A live place without an end time goes on until it is stopped. The end itself counts as over:
    // one set for 12:30:00 has ended at 12:30:00.
    return !until.isEmpty() && QDateTime::fromString(until, Qt::ISODateWithMs) <= QDateTime::currentDateTimeUtc();
}

// Moves the end to now as well as clearing the flag, so a reader who looks at "liveUntil" alone
// also sees that it is over. The last coordinates stay.
void endPlace(Json& place) {
    place["live"] = false;
    place["liveUntil"] = AccountBook::nowText().toStdString();
}

// The place as a member who is not its sender sees it: held back while the test withholds
// it from them, until they count three tries that could not give a place of their own.
Json placeFor(const Json& message, qint64 viewer) {
    // The message must have a "location", since it is read through a const reference; both callers
    // test for it first.
    const Json& place = message["location"];
    const std::string who = std::to_string(viewer);
    const Json* withheld = json::member(message, "locationWithheldFrom");
    // The sender is never held back, and neither is a member without a true entry in the withheld
    // list. Entries are keyed by the id as text, because JSON object keys are strings.
    if (json::integerOr(message, "fromUserId") == viewer || !withheld || !json::flag(*withheld, who)) return place;
    // The held answer is built from nothing instead of trimmed from the place, so coordinates
    // cannot slip in when the place gains a field.
    Json held{{"mutual", "shareToSee"}, {"live", json::flag(place, "live")}};
    for (const char* key : {"liveUntil", "updatedAt"})
        if (place.contains(key)) held[key] = place[key];
    return held;
}

void addLocationRoutes(TestService& service) {
    onMessage(service, "GET", "/api/messages/:id/location", [](Json& message, ServiceRequest& request) {
        // A message without a place is no error for a reader: the answer is an empty object, while
        // the two POST routes below refuse it with 422.
        if (!message.contains("location")) return ServiceResponse::json(Json::object());
        return ServiceResponse::json(sentByCaller(message, request) ? message["location"]
                                                                     : placeFor(message, request.device->userId));
    });
    // A fix or {"stop": true}, from the sender only. The answer tells whether anybody watches;
    // 409 when the place is no longer live.
    onMessage(service, "POST", "/api/messages/:id/location", [&service](Json& message, ServiceRequest& request) {
        if (!message.contains("location")) return ServiceResponse::error(422, "This message has no place.");
        if (!sentByCaller(message, request)) return ServiceResponse::error(403, "Only its sender moves this place.");
        Json& place = message["location"];
        // Comes before "stop" is looked at, so stopping a second time is answered 409 too.
        if (placeEnded(place)) return ServiceResponse::error(409, "This location is no longer live.");
        // Stopping wins over coordinates in the same post, and it works while places are frozen,
        // because the freeze is tested only in the other branch.
        if (json::flag(request.json, "stop")) {
            endPlace(place);
        } else if (!json::flag(service.store("locations_frozen"), "frozen")) {
            // Just the keys that were posted are replaced. A fix without "speed" keeps the earlier
            // speed beside the new coordinates.
            for (const char* key : {"latitude", "longitude", "accuracy", "speed", "avgSpeed"})
                if (request.json.contains(key)) place[key] = request.json[key];
            place["updatedAt"] = AccountBook::nowText().toStdString();
        }
        // A copy, so that "watched" goes into the answer without being stored in the place other
        // members read.
        Json answer = place;
        answer["watched"] = !json::flag(message, "locationUnwatched");
        return ServiceResponse::json(answer);
    });
    // One more try of the caller that could not give a place of their own. The service counts
    // the tries itself; the number the body names is not trusted.
    onMessage(service, "POST", "/api/messages/:id/location/unable", [](Json& message, ServiceRequest& request) {
        if (!message.contains("location")) return ServiceResponse::error(422, "This message has no place.");
        const std::string who = std::to_string(request.device->userId);
        Json& tries = message["locationUnableTries"];
        if (!tries.is_object()) tries = Json::object();
        // The count is per member and is not reset after the place is given out, so if a test
        // withholds it again, the next try releases it at once.
        tries[who] = json::integerOr(tries, who) + 1;
        // With 2 tries stored, this call makes 3 and lifts the hold before the answer is built, so
        // the third try already returns the full place. The test for the key keeps the line from
        // creating an empty withheld list.
        if (json::integerOr(tries, who) >= 3 && message.contains("locationWithheldFrom"))
            message["locationWithheldFrom"].erase(who);
        return ServiceResponse::json(placeFor(message, request.device->userId));
    });
}

// Controls for tests, on any message by id: {"watched": bool} says whether anybody looks;
// {"end": true} ends the place as the service would; {"withholdFrom": userId} holds it back
// from that member; "/test/locations/notice" writes an end notice {"from", "to", "body"};
// "/test/locations/freeze" {"frozen": bool} keeps every live place where it is while frozen,
// its senders' fixes answered as usual but not taken.
void addLocationControls(TestService& service) {
    service.addRoute("POST", "/test/locations/freeze", [&service](ServiceRequest& request) {
        // Kept in a store of its own, apart from the messages, so one call holds for all places;
        // the location POST reads it at each fix.
        service.store("locations_frozen") = Json{{"frozen", json::flag(request.json, "frozen")}};
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    service.addRoute("POST", "/test/locations/notice", [&service](ServiceRequest& request) {
        Json notice{{"fromUserId", json::integerOr(request.json, "from")}, {"toUserId", json::integerOr(request.json, "to")},
                    {"body", json::text(request.json, "body").toStdString()}};
        // Goes straight to the store, past the posting route's refusal of service lines. The id is
        // read from the stored copy because the notice was built without one.
        const Json& stored = messagestore::add(service, notice);
        return ServiceResponse::json(Json{{"id", stored["id"]}});
    }, RouteAuth::Open);
    service.addRoute("POST", "/test/locations/:id", [&service](ServiceRequest& request) {
        // Found by id alone, with no test whether it concerns somebody: the route is open and does
        // not read the caller's device.
        Json* message = messagestore::find(service, request.params.value("id").toLongLong());
        if (!message || !message->contains("location")) return noMessage();
        // Stored the other way round, so a message no test has touched counts as watched. The key
        // is tested first, so a call that just ends the place leaves this setting alone.
        if (json::member(request.json, "watched")) (*message)["locationUnwatched"] = !json::flag(request.json, "watched", true);
        if (json::flag(request.json, "end")) endPlace((*message)["location"]);
        // The withheld list comes into being with its first member; more calls add more members.
        if (const auto from = json::integer(request.json, "withholdFrom"))
            (*message)["locationWithheldFrom"][std::to_string(*from)] = true;
        return ServiceResponse::json((*message)["location"]);
    }, RouteAuth::Open);
}

void addChatCallRoutes(TestService& service) {
    service.addRoute("POST", "/api/chats/clear", [&service](ServiceRequest& request) {
        const qint64 me = request.device->userId;
        const qint64 with = json::integerOr(request.json, "with");
        const qint64 group = json::integerOr(request.json, "group");
        const bool self = json::flag(request.json, "self");
        // Nothing is removed here: the route answers with the highest message id of the chat, up
        // to which the caller can clear. Ids 3, 8 and 5 give 8, and an empty chat gives 0.
        qint64 upTo = 0;
        for (const Json& message : messagestore::messages(service)) {
            const qint64 from = json::integerOr(message, "fromUserId");
            const qint64 to = json::integerOr(message, "toUserId");
            // A group above 0 comes first, then "self", then "with". The chat with oneself needs
            // both sides to be the caller.
            const bool inChat = group > 0 ? json::integerOr(message, "groupId") == group
                                : self    ? from == me && to == me
                                          : (from == me && to == with) || (from == with && to == me);
            if (inChat) upTo = std::max(upTo, json::integerOr(message, "id"));
        }
        return ServiceResponse::json(Json{{"upTo", upTo}});
    });
    service.addRoute("POST", "/api/chats/:id/delete-from-server", [&service](ServiceRequest& request) {
        Json& requests = service.store("delete_requests");
        if (!requests.is_array()) requests = Json::array();
        // Requests are appended and not removed in these routes, so number n stays at index n - 1,
        // which the answer route relies on.
        const qint64 id = qint64(requests.size()) + 1;
        // The ":id" of this path is the other member of the chat, who is the one allowed to
        // answer.
        requests.push_back(Json{{"id", id}, {"by", request.device->userId}, {"with", request.params.value("id").toLongLong()}});
        return ServiceResponse::json(Json{{"requestId", id}});
    });
    service.addRoute("POST", "/api/chats/delete-requests/:id/answer", [&service](ServiceRequest& request) {
        Json& requests = service.store("delete_requests");
        const qint64 id = request.params.value("id").toLongLong();
        // The range is tested before the list is indexed: request 1 is element 0, and an id that
        // is not a number reads as 0 and is refused. A member who was not asked gets the same 404.
        if (!requests.is_array() || id < 1 || id > qint64(requests.size()) ||
            json::integerOr(requests[id - 1], "with") != request.device->userId)
            return ServiceResponse::error(404, "There is no such request.");
        // Records the decision and leaves the messages as they are. Answering again replaces the
        // earlier decision.
        requests[id - 1]["deleted"] = json::flag(request.json, "delete");
        return ServiceResponse::json(Json::object());
    });
}

}  // namespace

void addMessageCallRoutes(TestService& service) {
    addMessageListRoutes(service);
    addMessageChangeRoutes(service);
    addFileRoutes(service);
    addLocationRoutes(service);
    addLocationControls(service);
    addChatCallRoutes(service);
}

}  // namespace velto
