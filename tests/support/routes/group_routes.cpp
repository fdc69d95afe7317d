// Groups: listing, creating, changing and deleting them, members, admins and ownership,
// invitations, read marks and history. Groups live in the store "groups" (see
// routes/message_store.h); a test may fill it directly. Members are added by user id; a handle
// is refused with 422 (the test service keeps no handle book here). Only staff (owner or
// admins) rename, configure and invite; only the owner deletes and hands over.
#include "routes/feature_routes.h"
#include "routes/message_store.h"
#include "test_service.h"

namespace velto {

namespace {

// Used both for an unknown group and for one the caller does not belong to, so the two look alike
// from outside.
ServiceResponse noGroup() { return ServiceResponse::error(404, "There is no such group."); }
ServiceResponse notStaff() { return ServiceResponse::error(403, "Only the group's admins do that."); }

// Text that is no number gives 0, an id that the create route never hands out.
qint64 groupId(const ServiceRequest& request) { return request.params.value("id").toLongLong(); }

// Null is allowed and means no, so the result of a member lookup can be passed in unchecked.
bool isOwner(const Json* member) { return member && json::flag(*member, "owner"); }
// A missing status counts as joined. An invited admin is not staff until they accept, and a joined
// owner is staff even when their role is "member".
bool isStaff(const Json* member) {
    return member && json::text(*member, "status", "member") == QLatin1String("member") &&
           (isOwner(member) || json::text(*member, "role") == QLatin1String("admin"));
}

// The group as the caller sees it.
Json served(TestService& service, qint64 id, qint64 caller) {
    // Dereferenced without a check, so callers must have made sure that the group exists.
    const Json& group = *messagestore::group(service, id);
    const Json* me = messagestore::groupMember(service, id, caller);
    Json answer = Json{{"id", id}};
    // The stored fields are copied first. "role", "owner" and "memberCount" come after, so the
    // values worked out for this caller win over stored ones of the same name.
    for (const auto& [key, value] : group.items()) answer[key] = value;
    answer["role"] = me && json::text(*me, "role") == QLatin1String("admin") ? "admin" : "member";
    answer["owner"] = isOwner(me);
    answer["memberCount"] = messagestore::groupMemberIds(service, id).size();
    return answer;
}

// Adds invited members; the refusal when an entry is no user id.
std::optional<ServiceResponse> addMembers(Json& group, const Json& members) {
    // A null, as from a request without "members", is refused here. The create route passes an
    // empty array instead, because there members are optional.
    if (!members.is_array()) return ServiceResponse::error(400, "members is needed.");
    for (const Json& entry : members) {
        if (!entry.is_number_integer()) return ServiceResponse::error(422, "No member with that handle.");
        // Someone already in the list keeps their status and role and is not invited anew. Entries
        // added in this same call count too, so [7, 7] adds 7 once.
        bool known = false;
        for (const Json& member : group["members"]) known = known || member["userId"] == entry;
        if (!known) group["members"].push_back(Json{{"userId", entry}, {"status", "invited"}, {"role", "member"}});
    }
    return std::nullopt;
}

using GroupHandler = std::function<ServiceResponse(Json& group, Json* me, ServiceRequest& request)>;

// A route on one group that the caller belongs to (invited or joined).
void onGroup(TestService& service, const QString& method, const QString& path, GroupHandler handler) {
    // Group and member are looked up anew at each request. The handler gets references into the
    // store, so what it writes lasts, and it can rely on both being there. Invited people get
    // through as well; a route that needs more must check the member itself.
    service.addRoute(method, path, [&service, handler](ServiceRequest& request) {
        Json* group = messagestore::group(service, groupId(request));
        Json* me = messagestore::groupMember(service, groupId(request), request.device->userId);
        return group && me ? handler(*group, me, request) : noGroup();
    });
}

void addGroupListRoutes(TestService& service) {
    service.addRoute("GET", "/api/groups", [&service](ServiceRequest& request) {
        Json groups = Json::array();
        Json invitations = Json::array();
        for (const auto& [key, group] : messagestore::groups(service).items()) {
            const qint64 id = QString::fromStdString(key).toLongLong();
            const Json* me = messagestore::groupMember(service, id, request.device->userId);
            // Groups the caller has no part in are left out without a word.
            if (!me) continue;
            // An invited person sees only the name and the size of the group. The full group, with
            // its member list, goes to those who have joined.
            if (json::text(*me, "status", "member") == QLatin1String("invited"))
                invitations.push_back(Json{{"groupId", id}, {"name", group.value("name", Json(""))},
                                           {"memberCount", messagestore::groupMemberIds(service, id).size()}});
            else
                groups.push_back(served(service, id, request.device->userId));
        }
        return ServiceResponse::json(Json{{"groups", groups}, {"invitations", invitations}});
    });
    service.addRoute("POST", "/api/groups", [&service](ServiceRequest& request) {
        const QString name = json::text(request.json, "name");
        if (name.isEmpty()) return ServiceResponse::error(422, "The group needs a name.");
        // The one who makes a group owns it and is its first admin.
        Json group = Json{{"name", name.toStdString()}, {"kind", request.json.value("kind", Json("open"))},
                          {"members", Json::array({Json{{"userId", request.device->userId}, {"status", "member"},
                                                        {"role", "admin"}, {"owner", true}}})}};
        // Copied only when sent, so a group made without a welcome lacks the key altogether.
        if (request.json.contains("welcome")) group["welcome"] = request.json["welcome"];
        // The group is still a local value here, so a refusal leaves nothing behind in the store.
        // The creator is already a member, so naming their own id adds no second entry.
        if (auto refusal = addMembers(group, request.json.value("members", Json::array()))) return *refusal;
        // One more than the highest id in use: groups 1, 2 and 5 give 6, and an empty store gives
        // 1. Counting the groups instead would give 4 and could later run into 5.
        qint64 id = 1;
        for (const auto& [key, value] : messagestore::groups(service).items())
            id = std::max(id, QString::fromStdString(key).toLongLong() + 1);
        messagestore::groups(service)[std::to_string(id)] = group;
        return ServiceResponse::json(served(service, id, request.device->userId));
    });
}

void addGroupChangeRoutes(TestService& service) {
    onGroup(service, "GET", "/api/groups/:id", [&service](Json&, Json*, ServiceRequest& request) {
        return ServiceResponse::json(served(service, groupId(request), request.device->userId));
    });
    onGroup(service, "PUT", "/api/groups/:id", [&service](Json& group, Json* me, ServiceRequest& request) {
        if (!isStaff(me)) return notStaff();
        // A request without "name" keeps the present one.
        group["name"] = request.json.value("name", group["name"]);
        return ServiceResponse::json(served(service, groupId(request), request.device->userId));
    });
    onGroup(service, "PUT", "/api/groups/:id/settings", [&service](Json& group, Json* me, ServiceRequest& request) {
        if (!isStaff(me)) return notStaff();
        // Only the keys that were sent change. For "welcome" a missing key leaves the text alone,
        // while null removes it.
        if (request.json.contains("kind")) group["kind"] = request.json["kind"];
        if (request.json.contains("welcome")) {
            if (request.json["welcome"].is_null()) group.erase("welcome");
            else group["welcome"] = request.json["welcome"];
        }
        return ServiceResponse::json(served(service, groupId(request), request.device->userId));
    });
    onGroup(service, "DELETE", "/api/groups/:id", [&service](Json&, Json* me, ServiceRequest& request) {
        if (!isOwner(me)) return ServiceResponse::error(403, "Only the owner deletes the group.");
        // The group and member references are dead after this line, so nothing may use them. The
        // id comes from the path.
        messagestore::groups(service).erase(std::to_string(groupId(request)));
        return ServiceResponse::empty(204);
    });
    onGroup(service, "POST", "/api/groups/:id/members", [&service](Json& group, Json* me, ServiceRequest& request) {
        if (!isStaff(me)) return notStaff();
        // Without "members" the default is null, which addMembers() answers with 400.
        if (auto refusal = addMembers(group, request.json.value("members", Json()))) return *refusal;
        return ServiceResponse::json(served(service, groupId(request), request.device->userId));
    });
    onGroup(service, "DELETE", "/api/groups/:id/members/:user", [](Json& group, Json* me, ServiceRequest& request) {
        const qint64 user = request.params.value("user").toLongLong();
        // Leaving and removing share this route: members may take themselves out, but taking out
        // somebody else needs staff.
        if (user != request.device->userId && !isStaff(me)) return notStaff();
        // The list is rebuilt without that user. An id that is not in the group changes nothing
        // and still gets 204.
        Json kept = Json::array();
        for (const Json& member : group["members"])
            if (json::integerOr(member, "userId") != user) kept.push_back(member);
        // Replacing the list ends the life of the entry `me` points to, so it must not be read
        // after this.
        group["members"] = kept;
        return ServiceResponse::empty(204);
    });
    onGroup(service, "POST", "/api/groups/:id/owner/:user", [&service](Json&, Json* me, ServiceRequest& request) {
        // May be null. It is only used once both checks below have passed.
        Json* next = messagestore::groupMember(service, groupId(request), request.params.value("user").toLongLong());
        if (!isOwner(me)) return ServiceResponse::error(403, "Only the owner hands the group over.");
        // The flag is cleared on the caller first and then set on the next owner. In that order an
        // owner who names themselves remains the owner; the other way round the group would have
        // none.
        if (!next) return ServiceResponse::error(404, "That member is not in the group.");
        (*me)["owner"] = false;
        (*next)["owner"] = true;
        // Built after the handover, so the caller already reads "owner" as false. Roles are not
        // touched: a former owner with the role "admin" is still staff.
        return ServiceResponse::json(served(service, groupId(request), request.device->userId));
    });
    // Both methods differ only in the role they set, so one handler is registered twice. `admin`
    // is captured by value because the loop variable is gone when a request comes.
    for (const char* method : {"POST", "DELETE"}) {
        const bool admin = QLatin1String(method) == QLatin1String("POST");
        onGroup(service, method, "/api/groups/:id/admins/:user", [&service, admin](Json&, Json* me, ServiceRequest& request) {
            const qint64 user = request.params.value("user").toLongLong();
            Json* member = messagestore::groupMember(service, groupId(request), user);
            if (!member) return ServiceResponse::error(404, "That member is not in the group.");
            // Staff may change anyone's role. Others may only give up their own: for user 7
            // without staff rights, DELETE on 7 passes, while POST on 7 or DELETE on 8 gets 403.
            if (!isStaff(me) && !(user == request.device->userId && !admin)) return notStaff();
            (*member)["role"] = admin ? "admin" : "member";
            return ServiceResponse::json(served(service, groupId(request), request.device->userId));
        });
    }
}

void addGroupMemberRoutes(TestService& service) {
    // onGroup() lets invited people in, which this route needs. Accepting twice changes nothing
    // more.
    onGroup(service, "POST", "/api/groups/:id/accept", [&service](Json&, Json* me, ServiceRequest& request) {
        (*me)["status"] = "member";
        return ServiceResponse::json(served(service, groupId(request), request.device->userId));
    });
    // Takes the caller's entry out of the list, so the group is no longer found for them and a
    // second decline gets 404.
    onGroup(service, "POST", "/api/groups/:id/decline", [](Json& group, Json*, ServiceRequest& request) {
        Json kept = Json::array();
        for (const Json& member : group["members"])
            if (json::integerOr(member, "userId") != request.device->userId) kept.push_back(member);
        group["members"] = kept;
        return ServiceResponse::empty(204);
    });
    // The mark is kept in the caller's own member entry, so it disappears when they leave the
    // group.
    onGroup(service, "POST", "/api/groups/:id/read", [](Json&, Json* me, ServiceRequest& request) {
        (*me)["readUpTo"] = json::integerOr(request.json, "upTo");
        return ServiceResponse::empty(204);
    });
    onGroup(service, "GET", "/api/groups/:id/history", [&service](Json&, Json*, ServiceRequest& request) {
        // A missing or unreadable value gives 0, which means no upper bound: the page starts at
        // the newest message.
        const qint64 before = request.query.queryItemValue("before").toLongLong();
        // At least 1, also when the limit is missing, zero or negative.
        const qint64 limit = std::max<qint64>(1, request.query.queryItemValue("limit").toLongLong());
        Json page = Json::array();
        const Json& all = messagestore::messages(service);
        // Walks from the end of the store to the front and stops at limit + 1 matches. The one
        // extra message only shows that there is more to fetch.
        for (auto it = all.rbegin(); it != all.rend() && qint64(page.size()) <= limit; ++it)
            if (json::integerOr(*it, "groupId") == groupId(request) && (before <= 0 || json::integerOr(*it, "id") < before)) {
                Json entry = messagestore::served(*it);
                entry.erase("groupId");  // the client fills it in from the path
                // Put in front, so the page reads in store order although it is gathered
                // backwards.
                page.insert(page.begin(), entry);
            }
        // With messages 1 to 5 and limit 2, the walk gathers 5, 4 and 3. The 3 is dropped, the
        // page is [4, 5] and "before" is 4. Asking again with 4 gives [2, 3], since the bound
        // itself is left out, and then [1] with "more" false.
        const bool more = qint64(page.size()) > limit;
        if (more) page.erase(page.begin());
        Json answer = Json{{"messages", page}, {"more", more}};
        if (more) answer["before"] = page.front()["id"];
        return ServiceResponse::json(answer);
    });
}

}  // namespace

void addGroupRoutes(TestService& service) {
    addGroupListRoutes(service);
    addGroupChangeRoutes(service);
    addGroupMemberRoutes(service);
}

}  // namespace velto
