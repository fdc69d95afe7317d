// Posting and receiving messages: JSON and multipart posts (client ids echoed, a repeated
// client id of the same sender answered with the first message instead of a second), held
// and delayed sends, the poll, this app's connection, the background socket, history and
// system events. A test may pause a member's incoming messages with the store
// "message_pauses" {"<userId>": true} and fill "system_events" with a list of event objects.
// Test controls: "GET /test/messages" gives the stored messages, "GET /test/messages/plaintext"
// the ids of stored bodies that are neither sealed nor control lines; "POST /test/messages/quiet"
// stores a line without telling any socket.
#include "routes/feature_routes.h"
#include "routes/message_form.h"
#include "routes/message_store.h"
#include "test_service.h"

#include <QDateTime>
#include <QUuid>

namespace velto {

namespace {

// UTC in one fixed format with milliseconds, so stamps can be compared as text. The argument moves
// the time ahead: 3600 gives an hour from now.
QString nowText(qint64 plusSeconds = 0) {
    return QDateTime::currentDateTimeUtc().addSecs(plusSeconds).toString(Qt::ISODateWithMs);
}

// Turns whatever is not a list into an empty one, so callers can loop over it or append without a
// test of their own.
Json& listStore(TestService& service, const QString& name) {
    Json& store = service.store(name);
    if (!store.is_array()) store = Json::array();
    return store;
}

// The posted fields of a JSON or multipart post, in one JSON object; files go to `files`.
std::optional<Json> postedFields(const ServiceRequest& request, QMap<QString, FormPart>& files) {
    // A JSON object is taken as it is and brings no files; anything else has to parse as a form.
    if (request.json.is_object()) return request.json;
    const auto form = parseForm(request.header("content-type"), request.body);
    if (!form) return std::nullopt;
    Json fields = Json::object();
    for (auto it = form->cbegin(); it != form->cend(); ++it) {
        // The file name alone tells a file from a field. A part with an empty one is read as text.
        if (!it->fileName.isEmpty()) {
            files.insert(it.key(), *it);
            continue;
        }
        const QString value = QString::fromUtf8(it->value);
        if (it.key() == QLatin1String("to")) {
            // Form values are all text, so the type is found here: "42" becomes the number 42, a
            // member's id, while "group:7" stays text for messageOf to resolve.
            bool number = false;
            const qint64 id = value.toLongLong(&number);
            fields["to"] = number ? Json(id) : Json(value.toStdString());
        } else if (it.key() == QLatin1String("thread[id]")) {
            // The object appears with whichever of the two thread fields comes first.
            fields["thread"]["id"] = value.toStdString();
        } else if (it.key() == QLatin1String("thread[name]")) {
            fields["thread"]["name"] = value.toStdString();
        } else if (it.key() == QLatin1String("replyTo") || it.key() == QLatin1String("addTo") ||
                   it.key() == QLatin1String("seconds")) {
            // These become numbers as they would be in a JSON post, so later code can read both
            // kinds of post alike. Text that is not a number gives 0.
            fields[it.key().toStdString()] = value.toLongLong();
        } else if (it.key() == QLatin1String("hidden")) {
            fields["hidden"] = value == QLatin1String("1");
        } else {
            // The remaining fields stay text. A "location" sent this way is therefore no object
            // and is refused by messageOf with 400.
            fields[it.key().toStdString()] = value.toStdString();
        }
    }
    return fields;
}

Json fileRecord(const FormPart& file, bool audio) {
    const QString mime = file.contentType.isEmpty() ? QStringLiteral("application/octet-stream") : file.contentType;
    // A voice note is recorded as audio/mp4 whatever type the part named, and without a file name.
    if (audio) return Json{{"mime", "audio/mp4"}, {"bytes", file.value.size()}};
    // The kind follows from the start of the type: "image/png" is an image, "application/pdf" a
    // file. A part without a type counts as a file as well.
    const QString kind = mime.startsWith(QLatin1String("image/"))   ? QStringLiteral("image")
                         : mime.startsWith(QLatin1String("video/")) ? QStringLiteral("video")
                                                                    : QStringLiteral("file");
    return Json{{"kind", kind.toStdString()}, {"name", file.fileName.toStdString()},
                {"mime", mime.toStdString()}, {"bytes", file.value.size()}};
}

// The bytes are kept apart from the message, so lists of messages do not carry them. The key, such
// as "12/attachment", is the one the download routes build.
void keepFile(TestService& service, qint64 id, const char* kind, const QByteArray& bytes) {
    Json& files = service.store("message_files");
    if (!files.is_object()) files = Json::object();
    files[std::to_string(id) + "/" + kind] = bytes.toBase64().toStdString();
}

// The message as stored, or the refusal of the post.
std::variant<Json, ServiceResponse> messageOf(TestService& service, const ServiceRequest& request,
                                              const Json& fields) {
    const Json* to = json::member(fields, "to");
    const Json* body = json::member(fields, "body");
    if (!to || !body || !body->is_string()) return ServiceResponse::error(400, "to and body are needed.");
    // The service fills a place's times in and reads a thread's id: either is an object or null.
    for (const char* key : {"location", "thread"})
        if (const Json* part = json::member(fields, key); part && !part->is_object() && !part->is_null())
            return ServiceResponse::error(400, QStringLiteral("%1 must be an object.").arg(QLatin1String(key)));
    // Refused before the receiver is resolved, so such a line gets 403 whoever it was meant for.
    if (messagestore::isServiceLine(json::toText(*body)))
        return ServiceResponse::error(403, "Only the service writes that line.");
    const qint64 from = request.device->userId;
    // The sender comes from the signed-in device, not from the post, so a "fromUserId" in the body
    // has no effect.
    Json message = Json{{"fromUserId", from}, {"fromDeviceId", request.device->deviceId.toLongLong()}, {"to", *to}};
    // Three forms of "to" are told apart: a number is a member's id, "group:7" a group, and other
    // text a PIN. The message ends up with either "toUserId" or "groupId", not both, and the pause
    // test and read marks count on that.
    if (to->is_number_integer()) {
        message["toUserId"] = *to;
    } else if (const QString text = json::toText(*to); text.startsWith(QLatin1String("group:"))) {
        // 6 is the length of "group:", so "group:7" gives 7.
        const qint64 groupId = text.mid(6).toLongLong();
        if (!messagestore::groupMemberIds(service, groupId).contains(from))
            return ServiceResponse::error(403, "You are not in this group.");
        message["groupId"] = groupId;
    } else if (const qint64 owner = ownerOfPin(service, text)) {
        // A public PIN stands for the member who holds it.
        message["toUserId"] = owner;
    } else {
        // Reached when the text names no group and no member holds it as a PIN.
        return ServiceResponse::error(404, "There is no such member.");
    }
    // Just the named fields are copied; others in the post do not reach the stored message. Values
    // are taken over with the type they came in.
    for (const char* key : {"body", "replyTo", "thread", "hidden", "addTo", "clientId", "audience", "ping",
                            "deviceId", "location"})
        if (const Json* value = json::member(fields, key)) message[key] = *value;
    if (const auto deviceId = json::integer(fields, "deviceId")) message["toDeviceId"] = *deviceId;
    // The bare id is replaced by a small copy of the quoted message, so the quote keeps its text
    // when the original is edited or deleted later. If no such message is found, the number stays.
    if (const auto replyTo = json::integer(fields, "replyTo"))
        if (const Json* quoted = messagestore::find(service, *replyTo))
            message["replyTo"] = Json{{"id", *replyTo}, {"fromUserId", (*quoted)["fromUserId"]},
                                      {"body", (*quoted)["body"]}};
    return message;
}

// Puts a message on the waiting list instead of among the stored messages and gives the answer for
// the sender. It takes the message by value, so the fields added here stay out of the caller's
// copy.
Json scheduleEntry(TestService& service, Json message, qint64 delayMinutes, const char* held) {
    Json& scheduled = listStore(service, "scheduled");
    qint64 id = 1;
    // One above the highest number in use: 2 and 5 give 6, and an empty list gives 1. Counting the
    // entries instead could repeat a number once one has been taken out.
    for (const Json& kept : scheduled) id = std::max(id, json::integerOr(kept, "scheduledId") + 1);
    message["scheduledId"] = id;
    message["createdAt"] = nowText().toStdString();
    message["sendAt"] = nowText(delayMinutes * 60).toStdString();
    message["status"] = "pending";
    // Null means the sender chose the delay; otherwise the word tells what the receiver has
    // paused.
    if (held) message["held"] = held;
    scheduled.push_back(message);
    Json answer = Json{{"scheduledId", id}, {"sendAt", message["sendAt"]}, {"status", "pending"}};
    if (held) answer["held"] = held;
    // Returned so the app can match the answer to the message it sent.
    if (message.contains("clientId")) answer["clientId"] = message["clientId"];
    return answer;
}

// Takes a post through its stages in a fixed order: read, check, look for a repeat, delay or hold,
// then store. Each early return leaves the message list and the file store untouched.
ServiceResponse postMessage(TestService& service, ServiceRequest& request) {
    QMap<QString, FormPart> files;
    const auto fields = postedFields(request, files);
    if (!fields) return ServiceResponse::error(400, "The post is neither JSON nor a form.");
    auto made = messageOf(service, request, *fields);
    if (auto* refusal = std::get_if<ServiceResponse>(&made)) return *refusal;
    Json message = std::get<Json>(made);

    const QString clientId = json::text(message, "clientId");
    // Client ids are compared within one sender, so two members may use the same one. This comes
    // before the delay and the pause, so repeating a post that was stored returns that message
    // even if the receiver has paused since.
    if (!clientId.isEmpty())
        for (const Json& kept : messagestore::messages(service))
            if (json::integerOr(kept, "fromUserId") == request.device->userId && json::text(kept, "clientId") == clientId)
                return ServiceResponse::json(Json{{"id", kept["id"]}, {"sentAt", kept["sentAt"]}, {"clientId", kept["clientId"]}});

    // The presence of the number decides, not its size: 0 also goes to the waiting list, with a
    // send time of now. A chosen delay comes before a pause of the receiver.
    if (const auto delay = json::integer(*fields, "delayMinutes"))
        return ServiceResponse::json(scheduleEntry(service, message, *delay, nullptr));
    // A pause holds direct messages back for 60 minutes. A group message has no "toUserId" and is
    // stored at once, also when one of the members has paused.
    const Json& pauses = service.store("message_pauses");
    if (message.contains("toUserId") && pauses.is_object() &&
        json::flag(pauses, std::to_string(json::integerOr(message, "toUserId"))))
        return ServiceResponse::json(scheduleEntry(service, message, 60, json::flag(message, "ping") ? "pings" : "messages"));

    // The records go in before the message is stored, so the stored copy describes its files from
    // the start.
    if (files.contains("file")) message["attachment"] = fileRecord(files["file"], false);
    if (files.contains("audio")) {
        message["audio"] = fileRecord(files["audio"], true);
        if (const Json* seconds = json::member(*fields, "seconds")) message["audio"]["seconds"] = *seconds;
        if (const Json* title = json::member(*fields, "title")) message["audio"]["title"] = *title;
    }
    // The sign of "liveMinutes" chooses the case: 15 gives a live place that ends 900 seconds from
    // now, 0 a place that does not move, and a negative number one that runs until stopped.
    if (Json* place = message.contains("location") ? &message["location"] : nullptr) {
        const qint64 minutes = json::integerOr(*place, "liveMinutes");
        (*place)["updatedAt"] = nowText().toStdString();
        (*place)["live"] = minutes != 0;
        if (minutes > 0) (*place)["liveUntil"] = nowText(minutes * 60).toStdString();
        // Until stopped: an end far beyond any length a member can choose.
        if (minutes < 0) (*place)["liveUntil"] = nowText(qint64(20) * 365 * 24 * 3600).toStdString();
        // The length has done its work: the stored place carries the end as a time, which needs no
        // starting point to be read.
        place->erase("liveMinutes");
    }
    const Json& stored = messagestore::add(service, message);
    // The id is known only after storing, and the file keys are built from it, so the bytes can be
    // kept no earlier than this.
    const qint64 id = json::integerOr(stored, "id");
    if (files.contains("file")) keepFile(service, id, "attachment", files["file"].value);
    if (files.contains("audio")) keepFile(service, id, "audio", files["audio"].value);
    Json answer = Json{{"id", id}, {"sentAt", stored["sentAt"]}};
    // The answer returns these as stored, so the sender learns what was filled in here, such as
    // the end of a live place. Keys the message lacks are left out.
    for (const char* key : {"clientId", "attachment", "audio", "location", "audience"})
        if (stored.contains(key)) answer[key] = stored[key];
    return ServiceResponse::json(answer);
}

// Gathers what a member has not fetched yet. The bound is exclusive: after 5 the first candidate
// is 6, so a client passes the last id it has seen.
Json messagesFor(TestService& service, qint64 userId, qint64 after) {
    Json found = Json::array();
    for (const Json& message : messagestore::messages(service))
        if (json::integerOr(message, "id") > after && messagestore::concerns(service, message, userId))
            found.push_back(messagestore::served(message));
    return found;
}

// Takes the last element for the newest, which holds as long as messages are appended in the order
// of their ids. An empty list gives 0.
qint64 lastId(TestService& service) {
    const Json& all = messagestore::messages(service);
    return all.empty() ? 0 : json::integerOr(all.back(), "id");
}

void addPostingRoutes(TestService& service) {
    service.addRoute("POST", "/api/messages", [&service](ServiceRequest& request) { return postMessage(service, request); });
    service.addRoute("GET", "/api/messages", [&service](ServiceRequest& request) {
        const qint64 after = request.query.queryItemValue("after").toLongLong();
        // The cursor covers the messages of all members, not just the caller's, so the next poll
        // skips what was already passed over. The maximum keeps it from going back: after 9, with
        // the newest message deleted and 7 the last, it stays 9.
        return ServiceResponse::json(Json{{"messages", messagesFor(service, request.device->userId, after)},
                                          {"cursor", std::max(after, lastId(service))},
                                          {"pollAfterSeconds", 5}});
    });
    service.addRoute("GET", "/api/messages/history", [&service](ServiceRequest& request) {
        const qint64 with = request.query.queryItemValue("with").toLongLong();
        const qint64 before = request.query.queryItemValue("before").toLongLong();
        // A missing or unreadable limit becomes 1, so a page that has something to show is not cut
        // to nothing.
        const qint64 limit = std::max<qint64>(1, request.query.queryItemValue("limit").toLongLong());
        const qint64 me = request.device->userId;
        Json page = Json::array();
        const Json& all = messagestore::messages(service);
        // Walks from the newest message back and gathers one more than asked for, which shows
        // whether older ones remain without counting them. With limit 2 and three matches the page
        // holds 3 here.
        for (auto it = all.rbegin(); it != all.rend() && qint64(page.size()) <= limit; ++it) {
            const qint64 from = json::integerOr(*it, "fromUserId");
            const qint64 to = json::integerOr(*it, "toUserId");
            const bool between = (from == me && to == with) || (from == with && to == me);
            // Each older message goes in at the front, so the page reads from oldest to newest.
            if (between && (before <= 0 || json::integerOr(*it, "id") < before))
                page.insert(page.begin(), messagestore::served(*it));
        }
        const bool more = qint64(page.size()) > limit;
        // The surplus message is the oldest and lies in front. It is dropped now and comes with
        // the next page.
        if (more) page.erase(page.begin());
        Json answer = Json{{"messages", page}, {"more", more}};
        // The oldest id that was sent. The next request takes ids strictly below it, so pages
        // neither overlap nor leave a gap.
        if (more) answer["before"] = page.front()["id"];
        return ServiceResponse::json(answer);
    });
    service.addRoute("GET", "/api/system-events", [&service](ServiceRequest& request) {
        const qint64 after = request.query.queryItemValue("after").toLongLong();
        Json events = Json::array();
        for (const Json& event : listStore(service, "system_events"))
            if (json::integerOr(event, "id") > after) events.push_back(event);
        return ServiceResponse::json(Json{{"events", events}});
    });
    service.addRoute("GET", "/test/messages/plaintext", [&service](ServiceRequest&) {
        Json ids = Json::array();
        for (qint64 id : messagestore::plaintextIds(service)) ids.push_back(id);
        return ServiceResponse::json(Json{{"plaintext", ids}});
    }, RouteAuth::Open);
    // A JSON post as "/api/messages" takes it, stored with no socket frame about it, as when a
    // frame is lost: devices find it at their next fetch.
    service.addRoute("POST", "/test/messages/quiet", [&service](ServiceRequest& request) {
        // Runs the same checks as a post but not the later stages: no search for a repeated client
        // id, no delay and no pause. The route needs a signed-in device, because messageOf takes
        // the sender from it.
        auto made = messageOf(service, request, request.json);
        if (auto* refusal = std::get_if<ServiceResponse>(&made)) return *refusal;
        // The last argument is what keeps the sockets silent.
        const Json& stored = messagestore::add(service, std::get<Json>(made), false);
        return ServiceResponse::json(Json{{"id", stored["id"]}, {"sentAt", stored["sentAt"]}});
    });
    service.addRoute("GET", "/test/messages", [&service](ServiceRequest&) {
        // Gives the list as it is stored, without passing the messages through served() as the
        // poll and the history do.
        return ServiceResponse::json(Json{{"messages", messagestore::messages(service)}});
    }, RouteAuth::Open);
}

void addConnectionRoutes(TestService& service) {
    service.addRoute("POST", "/api/connection", [](ServiceRequest&) {
        // The id is made up for each call and not kept, which is why the DELETE below has nothing
        // to undo.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return ServiceResponse::json(Json{{"connectionId", id.toStdString()}, {"pollAfterSeconds", 5},
                                          {"idleTimeoutSeconds", 60}});
    });
    service.addRoute("DELETE", "/api/connection", [](ServiceRequest&) { return ServiceResponse::json(Json::object()); });
    service.addSocketEndpoint("background", [&service](const SocketPeer& peer) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 after = peer.query.queryItemValue("after").toLongLong();
        // The greeting goes out before the backlog, so a client has its connection id when the
        // first messages arrive.
        peer.socket->sendTextMessage(QString::fromUtf8(json::dump(Json{{"type", "connected"}, {"connectionId", id.toStdString()}})));
        // Uses the same selection and cursor as the poll, so a client can change between the two
        // and go on from the id it has.
        const Json waiting = messagesFor(service, peer.device->userId, after);
        // With nothing waiting, no "messages" frame is sent at all.
        if (!waiting.empty())
            peer.socket->sendTextMessage(QString::fromUtf8(json::dump(
                Json{{"type", "messages"}, {"messages", waiting}, {"cursor", lastId(service)}})));
    });
}

}  // namespace

// The handlers registered here keep a reference to the service, so it has to live as long as its
// routes are called.
void addMessageRoutes(TestService& service) {
    addPostingRoutes(service);
    addConnectionRoutes(service);
}

}  // namespace velto
