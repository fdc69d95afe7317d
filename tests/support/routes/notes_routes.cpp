// Notes, in the store "notes": by the owner's user id, by note id, each {"id", "title", "text",
// "updatedAt", "members": [{"id", "role"}]}, kept as they were sent (a sealed note's text stays
// sealed). "updatedAt" is an ISO text with microseconds that grows with every change, so an
// older copy is always told apart (the store "note_stamps" holds the newest one given). A change
// or deletion that names another "updatedAt" than the kept one is refused with 409 and the
// kept copy under "note". Only the owner changes a note's members (PUT and DELETE
// "/api/notes/{id}/members/{member}"); tests may also read and write the store, and a test in
// another process reads it whole at "/test/notes".
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"

#include <variant>

namespace velto {

namespace {

Json& notesOf(TestService& service, qint64 owner) {
    Json& all = service.store("notes");
    if (!all.is_object()) all = Json::object();
    Json& mine = all[std::to_string(owner)];
    if (!mine.is_object()) mine = Json::object();
    return mine;
}

Json* noteOf(TestService& service, qint64 owner, const QString& id) {
    Json& mine = notesOf(service, owner);
    const auto it = mine.find(id.toStdString());
    return it == mine.end() ? nullptr : &*it;
}

// A new stamp, later than every one given before, even while a virtual clock stands still.
QString nextStamp(TestService& service) {
    Json& stamps = service.store("note_stamps");
    if (!stamps.is_object()) stamps = Json{{"last", 0}};
    const qint64 micros = std::max(Clock::nowUtc().micros(), stamps["last"].get<qint64>() + 1);
    stamps["last"] = micros;
    const Timestamp time = Timestamp::fromMicros(micros);
    return time.toUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1Z").arg(time.microsOfMilli(), 3, 10, QLatin1Char('0'));
}

// The role `member` has in the note, or the empty text when the note is not shared with them.
QString roleOf(const Json& note, qint64 member) {
    for (const Json& entry : note["members"])
        if (json::integer(entry, "id") == member) return json::text(entry, "role");
    return {};
}

Json ownForm(const Json& note) {
    return Json{{"id", note["id"]}, {"text", note["text"]}, {"updatedAt", note["updatedAt"]}, {"members", note["members"]}};
}

Json sharedForm(const Json& note, qint64 member) {
    Json form = ownForm(note);
    form["role"] = json::fromText(roleOf(note, member));
    return form;
}

ServiceResponse conflict(Json copy) {
    ServiceResponse answer = ServiceResponse::error(409, QStringLiteral("the note changed since"));
    answer.body["note"] = std::move(copy);
    return answer;
}

// Checks a change's body; the refusal, or none when it may be kept.
std::optional<ServiceResponse> refusalOf(const Json& body) {
    if (!json::member(body, "text") || !json::member(body, "text")->is_string())
        return ServiceResponse::error(422, QStringLiteral("text must be a text"));
    if (const Json* title = json::member(body, "title"); title && !title->is_string())
        return ServiceResponse::error(422, QStringLiteral("title must be a text"));
    return std::nullopt;
}

// Whether the change names the kept copy ("updatedAt" as the service gave it).
bool isCurrent(const Json& note, const Json& body) {
    const Json* at = json::member(body, "updatedAt");
    return at && at->is_string() && *at == note["updatedAt"];
}

ServiceResponse keepChange(TestService& service, Json& note, const Json& body) {
    note["title"] = json::fromText(json::text(body, "title"));
    note["text"] = body["text"];
    note["updatedAt"] = json::fromText(nextStamp(service));
    return ServiceResponse::json(Json{{"updatedAt", note["updatedAt"]}});
}

// Whether `member` is someone the service knows: an account, or a member with a device.
bool isKnown(TestService& service, qint64 member) {
    const std::shared_ptr<AccountBook> accounts = AccountBook::of(service);
    return (accounts && accounts->byId(member)) || !service.devices().devicesOf(member).isEmpty();
}

// Whether a member other than `me` keeps a note with that id.
bool anotherOwns(TestService& service, qint64 me, const QString& id) {
    for (const auto& [owner, notes] : service.store("notes").items())
        if (std::stoll(owner) != me && notes.contains(id.toStdString())) return true;
    return false;
}

// The owner's note named by a members call, or the refusal.
std::variant<Json*, ServiceResponse> memberCallNote(TestService& service, ServiceRequest& request) {
    const qint64 me = request.device->userId;
    const QString id = request.params.value("id");
    Json* note = noteOf(service, me, id);
    if (!note && anotherOwns(service, me, id))
        return ServiceResponse::error(403, QStringLiteral("Only the note's owner can share it."));
    if (!note) return ServiceResponse::error(404, QStringLiteral("no such note"));
    bool ok = false;
    const qint64 member = request.params.value("member").toLongLong(&ok);
    if (!ok || member <= 0 || member == me || !isKnown(service, member))
        return ServiceResponse::error(404, QStringLiteral("There is no such member."));
    return note;
}

}  // namespace

void addNotesRoutes(TestService& service) {
    service.addRoute("GET", "/test/notes", [&service](ServiceRequest&) {
        const Json& all = service.store("notes");
        return ServiceResponse::json(Json{{"notes", all.is_object() ? all : Json::object()}});
    }, RouteAuth::Open);
    service.addRoute("GET", "/api/notes", [&service](ServiceRequest& request) {
        const qint64 me = request.device->userId;
        Json own = Json::array();
        for (const Json& note : notesOf(service, me))
            own.push_back(Json{{"id", note["id"]}, {"updatedAt", note["updatedAt"]}, {"members", note["members"]}});
        Json shared = Json::array();
        for (const auto& [owner, notes] : service.store("notes").items()) {
            const qint64 ownerId = std::stoll(owner);
            if (ownerId == me) continue;
            for (const Json& note : notes) {
                const QString role = roleOf(note, me);
                if (role.isEmpty()) continue;
                shared.push_back(Json{{"owner", ownerId}, {"id", note["id"]}, {"updatedAt", note["updatedAt"]},
                                      {"role", json::fromText(role)}});
            }
        }
        return ServiceResponse::json(Json{{"notes", own}, {"shared", shared}});
    });
    service.addRoute("GET", "/api/notes/:id", [&service](ServiceRequest& request) {
        const Json* note = noteOf(service, request.device->userId, request.params.value("id"));
        if (!note) return ServiceResponse::error(404, QStringLiteral("no such note"));
        return ServiceResponse::json(ownForm(*note));
    });
    service.addRoute("PUT", "/api/notes/:id", [&service](ServiceRequest& request) {
        if (std::optional<ServiceResponse> refusal = refusalOf(request.json)) return *refusal;
        const QString id = request.params.value("id");
        if (Json* note = noteOf(service, request.device->userId, id)) {
            if (!isCurrent(*note, request.json)) return conflict(ownForm(*note));
            return keepChange(service, *note, request.json);
        }
        Json& made = notesOf(service, request.device->userId)[id.toStdString()];
        made = Json{{"id", json::fromText(id)}, {"members", Json::array()}};
        return keepChange(service, made, request.json);
    });
    service.addRoute("DELETE", "/api/notes/:id", [&service](ServiceRequest& request) {
        Json& mine = notesOf(service, request.device->userId);
        const auto it = mine.find(request.params.value("id").toStdString());
        if (it == mine.end()) return ServiceResponse::error(409, QStringLiteral("the note is gone already"));
        if (json::fromText(request.query.queryItemValue(QStringLiteral("updatedAt"), QUrl::FullyDecoded)) !=
            (*it)["updatedAt"])
            return conflict(ownForm(*it));
        mine.erase(it);
        return ServiceResponse::empty(204);
    });
    service.addRoute("PUT", "/api/notes/:id/members/:member", [&service](ServiceRequest& request) {
        std::variant<Json*, ServiceResponse> found = memberCallNote(service, request);
        if (auto* refusal = std::get_if<ServiceResponse>(&found)) return *refusal;
        Json& note = *std::get<Json*>(found);
        const QString role = json::text(request.json, "role");
        if (role != QLatin1String("view") && role != QLatin1String("edit"))
            return ServiceResponse::error(422, QStringLiteral("role must be view or edit"));
        const qint64 member = request.params.value("member").toLongLong();
        Json& members = note["members"];
        bool listed = false;
        for (Json& entry : members) {
            if (json::integer(entry, "id") != member) continue;
            entry["role"] = json::fromText(role);
            listed = true;
        }
        if (!listed) members.push_back(Json{{"id", member}, {"role", json::fromText(role)}});
        return ServiceResponse::json(Json{{"members", members}});
    });
    service.addRoute("DELETE", "/api/notes/:id/members/:member", [&service](ServiceRequest& request) {
        std::variant<Json*, ServiceResponse> found = memberCallNote(service, request);
        if (auto* refusal = std::get_if<ServiceResponse>(&found)) return *refusal;
        Json& members = (*std::get<Json*>(found))["members"];
        const qint64 member = request.params.value("member").toLongLong();
        Json kept = Json::array();
        for (const Json& entry : members)
            if (json::integer(entry, "id") != member) kept.push_back(entry);
        members = kept;
        return ServiceResponse::json(Json{{"members", members}});
    });
    service.addRoute("GET", "/api/notes/shared/:owner/:id", [&service](ServiceRequest& request) {
        const qint64 me = request.device->userId;
        const Json* note = noteOf(service, request.params.value("owner").toLongLong(), request.params.value("id"));
        if (!note || roleOf(*note, me).isEmpty()) return ServiceResponse::error(404, QStringLiteral("no such note"));
        return ServiceResponse::json(sharedForm(*note, me));
    });
    service.addRoute("PUT", "/api/notes/shared/:owner/:id", [&service](ServiceRequest& request) {
        const qint64 me = request.device->userId;
        Json* note = noteOf(service, request.params.value("owner").toLongLong(), request.params.value("id"));
        if (!note || roleOf(*note, me).isEmpty()) return ServiceResponse::error(404, QStringLiteral("no such note"));
        if (roleOf(*note, me) != QLatin1String("edit"))
            return ServiceResponse::error(403, QStringLiteral("you may only read this note"));
        if (std::optional<ServiceResponse> refusal = refusalOf(request.json)) return *refusal;
        if (!isCurrent(*note, request.json)) return conflict(sharedForm(*note, me));
        return keepChange(service, *note, request.json);
    });
    service.addRoute("DELETE", "/api/notes/shared/:owner/:id", [&service](ServiceRequest& request) {
        const qint64 me = request.device->userId;
        Json* note = noteOf(service, request.params.value("owner").toLongLong(), request.params.value("id"));
        if (!note || roleOf(*note, me).isEmpty()) return ServiceResponse::error(409, QStringLiteral("not shared with you"));
        Json& members = (*note)["members"];
        for (auto it = members.begin(); it != members.end(); ++it) {
            if (json::integer(*it, "id") != me) continue;
            members.erase(it);
            break;
        }
        return ServiceResponse::empty(204);
    });
}

}  // namespace velto
