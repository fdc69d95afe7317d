// Locating a member's devices from a friend's phone, in the store "locate": "requests" by id,
// each with the owner, the asking member ("askerUserId"), the owner's helpers' approvals and
// its status. A request goes pending (helpers asked), waiting (enough helpers approved; the
// owner may still refuse until "ownerWaitEndsAt"), approved (the phone may act until
// "expiresAt"), denied, or ended by the phone or the owner. The owner's helpers come from the
// trusted-friends setup; the devices and commands are find-device's.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

// Works with Clock and not the system time, as settle() does, so the times written and the time
// they are compared with come from one source. 0 seconds gives the present moment.
QString clockTimeIn(qint64 seconds) { return Clock::nowUtc().plusSeconds(seconds).toUtc().toString(Qt::ISODateWithMs); }

Json& requestsOf(TestService& service) {
    Json& all = service.store("locate");
    if (!all.is_object()) all = Json::object();
    // operator[] adds a null when "requests" is missing, and this line turns it into an object.
    // Callers can then iterate or insert at once, and the reference leads into the store.
    if (!all["requests"].is_object()) all["requests"] = Json::object();
    return all["requests"];
}

QString nameOf(TestService& service, qint64 userId, const QString& fallback) {
    const std::shared_ptr<AccountBook> accounts = AccountBook::of(service);
    // Neither a missing book nor an unknown user is an error: both end in the fallback. Otherwise
    // the nickname comes before the handle.
    const BookAccount* account = accounts ? accounts->byId(userId) : nullptr;
    const QString nickname = account ? json::text(account->profile, "public_nickname") : QString();
    if (!nickname.isEmpty()) return nickname;
    return account && !account->handle.isEmpty() ? account->handle : fallback;
}

// The owner's chance to refuse has run out: the phone may act.
void settle(Json& request) {
    // Any other status stays as it is, so calling this repeatedly does no harm, and a denied or
    // ended request can't become approved here.
    if (json::text(request, "status") != "waiting") return;
    const QDateTime ends = QDateTime::fromString(json::text(request, "ownerWaitEndsAt"), Qt::ISODateWithMs);
    // Without a valid end time the request goes on waiting. The exact end moment already counts as
    // over.
    if (ends.isValid() && Clock::nowUtc().toUtc() >= ends) {
        request["status"] = "approved";
        // Counted from the read that notices the end of the wait: 60 minutes add 3600 seconds to
        // the present time.
        request["expiresAt"] = clockTimeIn(json::integerOr(request, "accessMinutes", 60) * 60).toStdString();
    }
}

// The request as `viewer` sees it: a helper also reads their own answer.
Json viewOf(const Json& request, qint64 viewer) {
    // A copy, so erasing and adding keys below leaves the stored request alone. actingRequest()
    // still needs the "askerUserId" that is removed here.
    Json view = request;
    view.erase("askerUserId");
    for (Json& approval : view["approvals"]) {
        // "myAnswer" is null until the helper answers, and the key is missing for a viewer who is
        // no helper.
        if (json::integer(approval, "userId") == viewer) view["myAnswer"] = approval["answer"];
    }
    return view;
}

bool helps(const Json& request, qint64 member) {
    for (const Json& approval : request["approvals"])
        if (json::integer(approval, "userId") == member) return true;
    return false;
}

Json* requestFor(TestService& service, const ServiceRequest& request) {
    Json& requests = requestsOf(service);
    const std::string id = request.params.value("id").toStdString();
    // Checked first, because operator[] below would add an empty request under an unknown id.
    if (!json::member(requests, id)) return nullptr;
    // Settled before it is handed out, so the status checks in the routes see the state as of now.
    settle(requests[id]);
    return &requests[id];
}

// The request of the path when the caller is the phone that asked and it is approved.
Json* actingRequest(TestService& service, const ServiceRequest& request) {
    // Null stands for an unknown id, a caller who did not ask, or a request not approved. The
    // routes answer 403 to all of them. As requestFor() settles first, the phone can act right
    // after the wait without reading the list before.
    Json* found = requestFor(service, request);
    if (!found || json::integer(*found, "askerUserId") != request.device->userId) return nullptr;
    if (json::text(*found, "status") != "approved") return nullptr;
    return found;
}

}  // namespace

void addLocateRoutes(TestService& service) {
    service.addRoute("GET", "/api/locate/requests", [&service](ServiceRequest& request) {
        const qint64 me = request.device->userId;
        Json asked = Json::array(), fromThisPhone = Json::array(), aboutMe = Json::array();
        for (auto& [id, each] : requestsOf(service).items()) {
            settle(each);
            // Checked after settling. Ended requests disappear from the lists, while denied ones
            // stay visible.
            if (json::text(each, "status") == "ended") continue;
            // Three separate checks, so a request shows up in each list that fits, for example
            // when the asking member is also one of the owner's helpers.
            if (helps(each, me)) asked.push_back(viewOf(each, me));
            if (json::integer(each, "askerUserId") == me) fromThisPhone.push_back(viewOf(each, me));
            if (json::integer(each, "ownerUserId") == me) aboutMe.push_back(viewOf(each, me));
        }
        return ServiceResponse::json(Json{{"asked", asked}, {"fromThisPhone", fromThisPhone}, {"aboutMe", aboutMe}});
    });
    service.addRoute("POST", "/api/locate/requests", [&service](ServiceRequest& request) {
        const std::optional<qint64> owner = json::integer(request.json, "ownerUserId");
        if (!owner) return ServiceResponse::error(400, "ownerUserId is required");
        const Json& setups = service.store("locate_setup");
        // The store may not be an object yet when nobody has made a setup, and that counts as
        // having none.
        const Json* setup = setups.is_object() ? json::member(setups, std::to_string(*owner)) : nullptr;
        const std::optional<Json> helpers = setup ? json::list(*setup, "helpers") : std::nullopt;
        // `helpers` only has a value when `setup` was found, so `setup` can be dereferenced from
        // here on.
        if (!helpers || helpers->empty()) return ServiceResponse::error(409, "They have not chosen trusted friends yet.");
        Json& requests = requestsOf(service);
        // The routes here mark requests as ended but do not erase them, which keeps the count plus
        // one free: with requests 1 and 2 the next is 3.
        const qint64 id = qint64(requests.size()) + 1;
        Json approvals = Json::array();
        for (const Json& helper : *helpers) {
            // A helper may be stored as a plain id or as an object with "userId".
            const qint64 helperId = helper.is_number() ? helper.get<qint64>() : json::integerOr(helper, "userId");
            // A null answer means still open. The answer route counts null, true and false
            // differently.
            approvals.push_back(Json{{"userId", helperId}, {"name", nameOf(service, helperId, "A friend").toStdString()},
                                     {"answer", Json()}});
        }
        Json made = Json::object();
        made["id"] = id;
        made["ownerUserId"] = *owner;
        made["askerUserId"] = request.device->userId;
        made["ownerName"] = nameOf(service, *owner, "Your friend").toStdString();
        made["phoneName"] = nameOf(service, request.device->userId, "a friend").toStdString();
        // The number required and both durations are copied from the setup, so changing the setup
        // later does not affect a request already made.
        made["required"] = json::integerOr(*setup, "required", 1);
        made["status"] = "pending";
        made["approvals"] = approvals;
        made["createdAt"] = clockTimeIn(0).toStdString();
        // Null until a later step sets it, so the key is there for the client from the start.
        made["expiresAt"] = Json();
        made["ownerWaitEndsAt"] = Json();
        made["waitMinutes"] = json::integerOr(*setup, "waitMinutes", 10);
        made["accessMinutes"] = json::integerOr(*setup, "accessMinutes", 60);
        requests[std::to_string(id)] = made;
        return ServiceResponse::json(Json{{"request", viewOf(made, request.device->userId)}});
    });
    service.addRoute("POST", "/api/locate/requests/:id/answer", [&service](ServiceRequest& request) {
        Json* found = requestFor(service, request);
        const Json* approve = json::member(request.json, "approve");
        // The body is checked before the request is, so a malformed answer gets 400 even for an
        // unknown id.
        if (!approve || !approve->is_boolean()) return ServiceResponse::error(400, "approve is required");
        if (!found || !helps(*found, request.device->userId)) return ServiceResponse::error(404, "no such request");
        // Answers count only while the request is pending. Until then a helper may answer again,
        // and the new answer replaces the old one.
        if (json::text(*found, "status") != "pending") return ServiceResponse::error(409, "This request has moved on.");
        // Counted afresh over all helpers at each answer, after the caller's own is stored, so a
        // changed answer is not counted twice.
        int yes = 0, open = 0;
        for (Json& approval : (*found)["approvals"]) {
            if (json::integer(approval, "userId") == request.device->userId) approval["answer"] = *approve;
            if (approval["answer"].is_null()) ++open;
            else if (approval["answer"].get<bool>()) ++yes;
        }
        const qint64 required = json::integerOr(*found, "required", 1);
        // With 3 helpers and 2 required, two yeses start the owner's wait. After one no, 0 yes and
        // 2 open can still reach 2, so it stays pending. After a second no only 1 is left, and the
        // request is denied.
        if (yes >= required) {
            (*found)["status"] = "waiting";
            (*found)["ownerWaitEndsAt"] = clockTimeIn(json::integerOr(*found, "waitMinutes", 10) * 60).toStdString();
        } else if (yes + open < required) {
            (*found)["status"] = "denied";
        }
        return ServiceResponse::json(Json{{"ok", true}});
    });
    service.addRoute("POST", "/api/locate/requests/:id/owner", [&service](ServiceRequest& request) {
        Json* found = requestFor(service, request);
        const Json* approve = json::member(request.json, "approve");
        if (!approve || !approve->is_boolean()) return ServiceResponse::error(400, "approve is required");
        if (!found || json::integer(*found, "ownerUserId") != request.device->userId)
            return ServiceResponse::error(404, "no such request");
        const QString status = json::text(*found, "status");
        // The owner may refuse both while helpers are being asked and during the wait.
        if (status != "pending" && status != "waiting") return ServiceResponse::error(409, "This request has moved on.");
        // A yes from the owner only cuts the wait short. It can't stand in for the helpers, so it
        // is refused while the request is pending.
        if (approve->get<bool>() && status != "waiting") return ServiceResponse::error(409, "Your trusted friends have not approved it yet.");
        (*found)["status"] = approve->get<bool>() ? "approved" : "denied";
        // The owner's yes skips the step in settle() that sets this time, so it is set here, with
        // the same length.
        if (approve->get<bool>())
            (*found)["expiresAt"] = clockTimeIn(json::integerOr(*found, "accessMinutes", 60) * 60).toStdString();
        return ServiceResponse::json(Json{{"ok", true}});
    });
    service.addRoute("POST", "/api/locate/requests/:id/end", [&service](ServiceRequest& request) {
        Json* found = requestFor(service, request);
        const qint64 me = request.device->userId;
        // Either side may end the request, whatever its status is. From then on actingRequest() no
        // longer returns it and the phone can't act.
        if (!found || (json::integer(*found, "askerUserId") != me && json::integer(*found, "ownerUserId") != me))
            return ServiceResponse::error(404, "no such request");
        (*found)["status"] = "ended";
        return ServiceResponse::json(Json{{"ok", true}});
    });
    // The owner's devices as the service lists them, places included: the phone's client is
    // the one that must never show them.
    service.addRoute("GET", "/api/locate/requests/:id/devices", [&service](ServiceRequest& request) {
        Json* found = actingRequest(service, request);
        if (!found) return ServiceResponse::error(403, "This request does not let you do that.");
        // The devices are those of the request's owner, not of the caller, whose own id only
        // served to find out whether they may ask.
        return ServiceResponse::json(Json{{"devices", findDevicesOf(service, json::integerOr(*found, "ownerUserId"))}});
    });
    service.addRoute("POST", "/api/locate/requests/:id/commands", [&service](ServiceRequest& request) {
        Json* found = actingRequest(service, request);
        if (!found) return ServiceResponse::error(403, "This request does not let you do that.");
        // Made under the owner's id, as if the owner had sent it from find-device.
        return createFindCommand(service, json::integerOr(*found, "ownerUserId"), request.json);
    });
    service.addRoute("GET", "/api/locate/requests/:id/commands/:command", [&service](ServiceRequest& request) {
        // Checked again at each read, so once the request is ended the phone can no longer follow
        // a command it sent earlier.
        Json* found = actingRequest(service, request);
        if (!found) return ServiceResponse::error(403, "This request does not let you do that.");
        return showFindCommand(service, json::integerOr(*found, "ownerUserId"), request.params.value("command"));
    });
}

}  // namespace velto
