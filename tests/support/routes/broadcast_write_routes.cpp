// The write side of the posts: posting and changing with multipart forms (several "media[]"
// parts, kept and served at /api/statuses/:id/media/:index), passing a post on again,
// deleting, saving, the pass-on choice, reactions (kinds and times per member), replies with
// the author's decisions, and views. A test sets an upload limit through /test/statuses/limit,
// above which a form answers 413; /test/statuses/forms reads back every post form sent.
#include "routes/account_book.h"
#include "routes/broadcast_book.h"
#include "routes/feature_routes.h"
#include "routes/message_form.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace velto {

namespace {

// Carries out the changes members make to posts, by editing the stored post JSON in place. A
// handler first gets the post from target(), which gives either a pointer into the store or a
// finished refusal; most then answer through answerWith(), so the caller gets their own view of
// the result. Forms pass through formOf() and applyForm() on a separate Json, and reach the store
// only when every field was accepted. State is shared through the service's "broadcasts" store and
// this process-wide map of upload limits, keyed by service address.
QHash<const TestService*, qint64>& uploadLimits() {
    static QHash<const TestService*, qint64> limits;
    return limits;
}

// Creation, view and expiry times written here share this one clock and format: UTC, ISO with
// milliseconds. With later = 24 hours the text lies 86400 seconds ahead of Clock::nowUtc().
QString nowText(std::chrono::hours later = std::chrono::hours(0)) {
    return Clock::nowUtc().toUtc().addSecs(std::chrono::seconds(later).count()).toString(Qt::ISODateWithMs);
}

// Gives an empty handle when the service has no account book or the member is not in it, so
// replies and views by unknown members can still be listed.
QString handleOf(TestService& service, qint64 member) {
    const std::shared_ptr<AccountBook> accounts = AccountBook::of(service);
    const BookAccount* account = accounts ? accounts->byId(member) : nullptr;
    return account ? account->handle : QString();
}

qint64 callerOf(const ServiceRequest& request) { return request.device->userId; }

// Treats the list as a set: adding a member twice leaves one entry, in its first position.
// Indexing an absent key creates a null, which the is_array test then turns into an empty list.
void addMember(Json& post, const char* list, qint64 member) {
    if (!post[list].is_array()) post[list] = Json::array();
    if (std::find(post[list].begin(), post[list].end(), Json(member)) == post[list].end()) post[list].push_back(member);
}

// Does nothing if the member is not listed. An absent list is left as null, which addMember later
// replaces with an array.
void dropMember(Json& post, const char* list, qint64 member) {
    if (!post[list].is_array()) return;
    Json kept = Json::array();
    for (const Json& id : post[list])
        if (id != Json(member)) kept.push_back(id);
    post[list] = kept;
}

// The post of the path that the caller may see (or, with `authorOnly`, that they wrote), or
// the answer that refuses them.
struct Target {
    // Points into the service's store and is not owned. It is null exactly when `refusal` is set,
    // so handlers must test `refusal` before using it, and must not keep the pointer across
    // anything that adds to or removes from the store.
    Json* post = nullptr;
    std::optional<ServiceResponse> refusal;
};
// Visibility is checked before authorship, so a member who cannot see the post gets the same 404
// as for a post that does not exist. Only someone who can see it but did not write it gets the
// 403. An id that is not a number also ends in 404.
Target target(TestService& service, ServiceRequest& request, bool authorOnly) {
    bool ok = false;
    const qint64 id = request.params.value("id").toLongLong(&ok);
    Json* post = ok ? broadcast_book::find(service, id) : nullptr;
    if (!post || !broadcast_book::seenBy(service, *post, callerOf(request)))
        return {nullptr, ServiceResponse::error(404, "no such post")};
    if (authorOnly && json::integerOr(*post, "userId") != callerOf(request))
        return {nullptr, ServiceResponse::error(403, "only the author may do that")};
    return {post, std::nullopt};
}

ServiceResponse answerWith(TestService& service, const Json& post, const ServiceRequest& request) {
    return ServiceResponse::json(broadcast_book::answer(service, post, callerOf(request)));
}

// Three cases: permanent drops any expiry; not permanent with hours counts the expiry from now,
// not from "createdAt"; not permanent without hours leaves the stored "expiresAt" as it was.
void setLifetime(Json& post, bool permanent, std::optional<int> hours) {
    post["permanent"] = permanent;
    if (permanent) post.erase("expiresAt");
    else if (hours) post["expiresAt"] = nowText(std::chrono::hours(*hours)).toStdString();
}

// The fields of a post or change form applied to `post`; the media parts are collected. A
// field the service cannot read gives the refusal's message.
struct FormOutcome {
    QList<broadcast_book::StoredMedia> media;
    // Lets a change form clear the media without sending new ones: changePost then calls setMedia
    // with an empty list. With neither this nor new media, the post keeps what it has.
    bool removeMedia = false;
    std::optional<QString> problem;
};
// Writes into `post` while reading and carries on after a bad field, so on a problem `post` is
// half changed. Callers must pass a separate Json and drop it when `problem` is set. If several
// fields are bad, the last one read is reported. Unknown field names are ignored.
FormOutcome applyForm(Json& post, const FormParts& parts) {
    FormOutcome outcome;
    // Held back until the loop is done, because the lifetime depends on both fields and they may
    // come in either order.
    std::optional<bool> permanent;
    std::optional<int> hours;
    for (const auto& [name, part] : parts) {
        const QString value = QString::fromUtf8(part.value);
        bool ok = true;
        if (name == "media[]") {
            outcome.media.append({part.value, part.contentType});
        } else if (name == "title" || name == "text" || name == "place") {
            post[name.toStdString()] = value.toStdString();
        } else if (name == "audience") {
            static const QStringList words = {"everyone", "zavevid", "zavevid1", "zavevid2", "zavevid3",
                                              "selected", "except", "me", "public", "anyone"};
            if (!words.contains(value)) outcome.problem = "unknown audience";
            post["audience"] = value.toStdString();
        } else if (name == "permanent") {
            // Any value other than exactly "true" counts as false.
            permanent = value == "true";
        } else if (name == "durationHours") {
            hours = value.toInt(&ok);
            // The range runs up to seven days. "200" is readable, so this message stands; "abc"
            // fails to parse, and the check at the end of the loop replaces it with "durationHours
            // cannot be read".
            if (!ok || *hours < 1 || *hours > 168) outcome.problem = "durationHours must be 1 to 168";
        } else if (name == "latitude" || name == "longitude") {
            post[name.toStdString()] = value.toDouble(&ok);
        } else if (name == "locationKm") {
            post["locationKm"] = value.toInt(&ok);
        } else if (name == "removeLocation") {
            // Erases what has been set so far, including by this form; location fields read after
            // this one are kept.
            for (const char* key : {"latitude", "longitude", "place", "locationKm"}) post.erase(key);
        } else if (name == "audienceUserIds") {
            Json ids = Json::array();
            for (const QString& id : value.split(',')) {
                ids.push_back(id.toLongLong(&ok));
                // Each toLongLong overwrites the flag, so going on would hide a bad id behind a
                // good one: in "5,x,7" the 7 would set it back to true. An empty value splits into
                // one empty piece and is refused as well.
                if (!ok) break;
            }
            post["audienceUserIds"] = ids;
        } else if (name == "removeMedia") {
            outcome.removeMedia = value == "true";
        }
        if (!ok) outcome.problem = name + " cannot be read";
    }
    // When the form gives only hours, the post's own "permanent" flag decides: a permanent post
    // sent durationHours=24 alone stays permanent and gets no expiry. When it gives neither field,
    // the lifetime is untouched.
    if (permanent || hours) setLifetime(post, permanent.value_or(json::flag(post, "permanent")), hours);
    return outcome;
}

// The form of the request, or the answer that refuses it (413 above a test's limit).
std::variant<FormParts, ServiceResponse> formOf(TestService& service, const ServiceRequest& request) {
    // -1 stands for no limit, so a limit of 0 is a real one that refuses any body with content.
    const qint64 limit = uploadLimits().value(&service, -1);
    // Compares the whole body, part headers and boundaries included, not just the media. With a
    // limit of 1000, a body of 1000 bytes passes and 1001 is refused. This comes before parsing,
    // so an oversized body answers 413 even if it is not a form.
    if (limit >= 0 && request.body.size() > limit) return ServiceResponse::error(413, "too large");
    std::optional<FormParts> parts = parseFormParts(request.header("Content-Type"), request.body);
    if (!parts) return ServiceResponse::error(400, "a multipart form is needed");
    return *parts;
}

ServiceResponse createPost(TestService& service, ServiceRequest& request) {
    auto form = formOf(service, request);
    if (auto* refusal = std::get_if<ServiceResponse>(&form)) return *refusal;
    // Built outside the store, so a refused form leaves no post behind.
    Json post = Json::object();
    FormOutcome outcome = applyForm(post, std::get<FormParts>(form));
    if (outcome.problem) return ServiceResponse::error(422, *outcome.problem);
    // The post has to be added first, because setMedia finds it by the id that add returns.
    const qint64 id = broadcast_book::add(service, callerOf(request), post);
    broadcast_book::setMedia(service, id, outcome.media, service.baseUrl());
    // Read back from the store: add took a copy, so the local `post` has neither the id nor the
    // media.
    return answerWith(service, *broadcast_book::find(service, id), request);
}

ServiceResponse changePost(TestService& service, ServiceRequest& request) {
    // Comes before the form is read, so someone who is not the author gets their 403 or 404
    // whatever they sent.
    Target found = target(service, request, true);
    if (found.refusal) return *found.refusal;
    auto form = formOf(service, request);
    if (auto* refusal = std::get_if<ServiceResponse>(&form)) return *refusal;
    // A working copy: if a field is refused, the stored post keeps its old values in full. Fields
    // the form does not mention carry over from it.
    Json changed = *found.post;
    FormOutcome outcome = applyForm(changed, std::get<FormParts>(form));
    if (outcome.problem) return ServiceResponse::error(422, *outcome.problem);
    *found.post = changed;
    const qint64 id = json::integerOr(changed, "id");
    // New media take the place of the old ones.
    if (!outcome.media.isEmpty() || outcome.removeMedia) broadcast_book::setMedia(service, id, outcome.media, service.baseUrl());
    return answerWith(service, *broadcast_book::find(service, id), request);
}

// Adds "mine" and "displayName" to a copy, so these values, which depend on the caller and on the
// current handle, do not end up in the store.
Json replyJson(TestService& service, const Json& reply, qint64 caller) {
    const qint64 writer = json::integerOr(reply, "userId");
    Json shown = reply;
    shown["mine"] = writer == caller;
    shown["displayName"] = handleOf(service, writer).toStdString();
    return shown;
}

ServiceResponse addReply(TestService& service, ServiceRequest& request) {
    // Taken before the post is looked up: a new key in the store may move the posts.
    Json& all = service.store("broadcasts");
    // Numbering starts at 1 and is shared by the replies of all posts. The number is used up even
    // if the request is refused below, so ids may have gaps but are not handed out twice.
    const qint64 id = json::integerOr(all, "nextReply", 1);
    all["nextReply"] = id + 1;
    Target found = target(service, request, false);
    if (found.refusal) return *found.refusal;
    // A text of nothing but spaces is trimmed to empty and refused.
    const QString text = json::text(request.json, "text").trimmed();
    if (text.isEmpty()) return ServiceResponse::error(422, "a reply needs a text");
    const bool isPublic = json::flag(request.json, "public");
    const qint64 caller = callerOf(request);
    const bool byAuthor = json::integerOr(*found.post, "userId") == caller;
    // The author's reply is approved at once, public or not. Anyone else's public reply waits as
    // "pending" for decideReply, and one that is not public is "private".
    Json reply{{"id", id}, {"userId", caller}, {"text", text.toStdString()}, {"public", isPublic},
               {"state", byAuthor ? "approved" : isPublic ? "pending" : "private"}};
    if (!(*found.post)["replies"].is_array()) (*found.post)["replies"] = Json::array();
    (*found.post)["replies"].push_back(reply);
    return ServiceResponse::json(replyJson(service, reply, caller));
}

// The author sees every reply; anyone else their own and, once they have a public reply, the
// approved public ones.
ServiceResponse listReplies(TestService& service, ServiceRequest& request) {
    Target found = target(service, request, false);
    if (found.refusal) return *found.refusal;
    const qint64 caller = callerOf(request);
    const bool author = json::integerOr(*found.post, "userId") == caller;
    const Json replies = found.post->value("replies", Json::array());
    // Needs its own pass, since a caller's public reply may come after the replies it unlocks. Its
    // state does not matter: with a public reply still pending, the caller already sees the
    // approved public ones, while a caller with only a private reply sees just their own.
    bool publicOwn = false;
    for (const Json& reply : replies)
        publicOwn = publicOwn || (json::integerOr(reply, "userId") == caller && json::flag(reply, "public"));
    Json shown = Json::array();
    for (const Json& reply : replies) {
        const bool own = json::integerOr(reply, "userId") == caller;
        // Both tests are needed: the author's own private reply has the state "approved" too, and
        // must stay hidden from others.
        const bool approvedPublic = json::flag(reply, "public") && json::text(reply, "state") == "approved";
        if (author || own || (publicOwn && approvedPublic)) shown.push_back(replyJson(service, reply, caller));
    }
    return ServiceResponse::json(Json{{"replies", shown}});
}

ServiceResponse decideReply(TestService& service, ServiceRequest& request) {
    Target found = target(service, request, true);
    if (found.refusal) return *found.refusal;
    const QString choice = request.params.value("choice");
    if (choice != "approve" && choice != "decline") return ServiceResponse::error(404, "no such choice");
    // Text that is not a number becomes 0, which matches no id given by addReply, so it ends in
    // the 404 below.
    const qint64 replyId = request.params.value("reply").toLongLong();
    // Iterates by reference so the new state lands in the store. A post without replies gets a
    // null here, which loops zero times. An earlier decision can be overturned, as the old state
    // is not looked at.
    for (Json& reply : (*found.post)["replies"])
        if (json::integerOr(reply, "id") == replyId) {
            reply["state"] = choice == "approve" ? "approved" : "declined";
            return ServiceResponse::json(Json{{"ok", true}});
        }
    return ServiceResponse::error(404, "no such reply");
}

ServiceResponse markView(TestService& service, ServiceRequest& request) {
    Target found = target(service, request, false);
    if (found.refusal) return *found.refusal;
    const qint64 caller = callerOf(request);
    // Authors looking at their own post get the same answer, but are not counted.
    if (json::integerOr(*found.post, "userId") == caller) return ServiceResponse::json(Json{{"ok", true}});
    Json& views = (*found.post)["viewsBy"];
    if (!views.is_object()) views = Json::object();
    Json& mine = views[std::to_string(caller)];
    // Starts at 0 because the count is raised below for this view too. After two views "first"
    // still holds the time of the first, "last" that of the second, and "count" is 2.
    if (!mine.is_object()) mine = Json{{"first", nowText().toStdString()}, {"count", 0}};
    mine["last"] = nowText().toStdString();
    mine["count"] = json::integerOr(mine, "count") + 1;
    // Comes after the last use of `views` and `mine`, since a new key in the post may move what
    // they refer to.
    addMember(*found.post, "viewedBy", caller);
    return ServiceResponse::json(Json{{"ok", true}});
}

ServiceResponse listViews(TestService& service, ServiceRequest& request) {
    Target found = target(service, request, true);
    if (found.refusal) return *found.refusal;
    Json shown = Json::array();
    // The keys are member ids that markView wrote as decimal text, so stoll turns them back into
    // numbers. A post nobody has viewed answers an empty list.
    if (const Json* views = json::member(*found.post, "viewsBy"); views && views->is_object())
        for (const auto& [member, view] : views->items())
            shown.push_back(Json{{"userId", std::stoll(member)},
                                 {"displayName", handleOf(service, std::stoll(member)).toStdString()},
                                 {"viewedAt", view.value("first", "")},
                                 {"lastViewedAt", view.value("last", "")},
                                 {"viewCount", view.value("count", 1)}});
    return ServiceResponse::json(Json{{"views", shown}});
}

ServiceResponse react(TestService& service, ServiceRequest& request) {
    Target found = target(service, request, false);
    if (found.refusal) return *found.refusal;
    const Json* kinds = json::member(request.json, "kinds");
    // An empty list passes, as all_of is true for no elements, and this is how a member takes
    // their reactions back.
    if (!kinds || !kinds->is_array() || !std::all_of(kinds->begin(), kinds->end(), [](const Json& k) { return k.is_string(); }))
        return ServiceResponse::error(422, "kinds must be a list of words");
    const std::string caller = std::to_string(callerOf(request));
    Json& post = *found.post;
    if (!post["reactionsBy"].is_object()) post["reactionsBy"] = Json::object();
    if (!post["timesBy"].is_object()) post["timesBy"] = Json::object();
    // Replaces the member's earlier kinds instead of adding to them.
    post["reactionsBy"][caller] = *kinds;
    // Old times go even when the request sends none, so counts for the previous kinds do not stay
    // beside the new ones.
    post["timesBy"].erase(caller);
    if (const Json* times = json::member(request.json, "times"); times && times->is_object()) post["timesBy"][caller] = *times;
    return answerWith(service, post, request);
}

// {"forms": [{"status", "fields": {name: text}, "media": [content type, …]}, …]}: each "POST
// /api/statuses" from the request log, oldest first, as the service read its form.
ServiceResponse postForms(const TestService& service) {
    // Parses the logged bodies afresh, so forms that were refused appear too, with the status they
    // got.
    Json forms = Json::array();
    for (const LoggedRequest& logged : service.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/statuses"))) {
        QByteArray contentType;
        // Header names are matched in any case, as HTTP allows; the content type carries the
        // boundary that parsing needs.
        for (const auto& [name, value] : logged.headers)
            if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) contentType = value;
        Json fields = Json::object();
        Json media = Json::array();
        // A body that is no readable form still gives an entry, with empty fields and media, so
        // entries match logged requests one to one.
        for (const auto& [name, part] : parseFormParts(contentType, logged.body).value_or(FormParts())) {
            // Media are listed by content type, not by their bytes. Other parts with a file name
            // are left out, and a field sent twice keeps its last value.
            if (name == "media[]") media.push_back(part.contentType.toStdString());
            else if (part.fileName.isEmpty()) fields[name.toStdString()] = part.value.toStdString();
        }
        forms.push_back(Json{{"status", logged.status}, {"fields", fields}, {"media", media}});
    }
    return ServiceResponse::json(Json{{"forms", forms}});
}

}  // namespace

void addBroadcastWriteRoutes(TestService& service) {
    broadcast_book::keepMediaAlongside(service);
    // Only the address is captured, as a key, because the service is already being torn down when
    // this runs. Without the removal, a later service created at the same address would inherit
    // the limit.
    QObject::connect(&service, &QObject::destroyed, [key = &service] { uploadLimits().remove(key); });
    service.addRoute("POST", "/api/statuses", [&service](ServiceRequest& request) { return createPost(service, request); });
    service.addRoute("GET", "/test/statuses/forms", [&service](ServiceRequest&) { return postForms(service); }, RouteAuth::Open);
    service.addRoute("POST", "/api/statuses/:id", [&service](ServiceRequest& request) { return changePost(service, request); });
    service.addRoute("DELETE", "/api/statuses/:id", [&service](ServiceRequest& request) {
        Target found = target(service, request, true);
        if (found.refusal) return *found.refusal;
        broadcast_book::remove(service, json::integerOr(*found.post, "id"));
        return ServiceResponse::json(Json{{"ok", true}});
    });
    service.addRoute("POST", "/api/statuses/:id/repost", [&service](ServiceRequest& request) {
        Target found = target(service, request, true);
        if (found.refusal) return *found.refusal;
        Json& post = *found.post;
        const std::optional<qint64> hours = json::integer(request.json, "durationHours");
        const bool permanent = json::flag(request.json, "permanent");
        // Unlike a change form, this does not fall back on the stored "permanent" flag: the
        // request must state the lifetime anew. A permanent post passed on with durationHours 24
        // therefore becomes one that expires.
        if (!permanent && (!hours || *hours < 1 || *hours > 168)) return ServiceResponse::error(422, "durationHours must be 1 to 168");
        post["createdAt"] = nowText().toStdString();
        // The mark ends a post whatever its expiry says, so leaving it would keep the post ended
        // despite the new lifetime.
        post.erase("endedByTest");
        // The cast to int cannot lose anything that counts: without `permanent` the hours are
        // already known to be 1 to 168, and with it they are not used.
        setLifetime(post, permanent, hours ? std::optional<int>(int(*hours)) : std::nullopt);
        return answerWith(service, post, request);
    });
    // One handler serves both methods and tells them apart by request.method. Repeating either
    // request changes nothing further.
    for (const char* method : {"POST", "DELETE"})
        service.addRoute(method, "/api/statuses/:id/save", [&service](ServiceRequest& request) {
            Target found = target(service, request, false);
            if (found.refusal) return *found.refusal;
            if (request.method == "POST") addMember(*found.post, "savedBy", callerOf(request));
            else dropMember(*found.post, "savedBy", callerOf(request));
            return answerWith(service, *found.post, request);
        });
    service.addRoute("PUT", "/api/statuses/:id/route", [&service](ServiceRequest& request) {
        Target found = target(service, request, false);
        if (found.refusal) return *found.refusal;
        const Json* allow = json::member(request.json, "allow");
        if (!allow || !allow->is_boolean()) return ServiceResponse::error(422, "allow must be true or false");
        // The list holds those who switched it off, so allowing means removing the caller, and a
        // member who never chose counts as allowing.
        if (allow->get<bool>()) dropMember(*found.post, "routeOff", callerOf(request));
        else addMember(*found.post, "routeOff", callerOf(request));
        return answerWith(service, *found.post, request);
    });
    service.addRoute("POST", "/api/statuses/:id/reaction", [&service](ServiceRequest& request) { return react(service, request); });
    service.addRoute("POST", "/api/statuses/:id/replies", [&service](ServiceRequest& request) { return addReply(service, request); });
    service.addRoute("GET", "/api/statuses/:id/replies", [&service](ServiceRequest& request) { return listReplies(service, request); });
    service.addRoute("POST", "/api/statuses/:id/replies/:reply/:choice",
                     [&service](ServiceRequest& request) { return decideReply(service, request); });
    service.addRoute("POST", "/api/statuses/:id/view", [&service](ServiceRequest& request) { return markView(service, request); });
    service.addRoute("GET", "/api/statuses/:id/views", [&service](ServiceRequest& request) { return listViews(service, request); });
    service.addRoute("GET", "/api/statuses/:id/media/:index", [&service](ServiceRequest& request) {
        // Media follow the visibility of their post: whoever cannot see the post gets 404 for its
        // files too.
        Target found = target(service, request, false);
        if (found.refusal) return *found.refusal;
        const std::optional<broadcast_book::StoredMedia> item =
            broadcast_book::media(service, json::integerOr(*found.post, "id"), request.params.value("index").toInt());
        if (!item) return ServiceResponse::error(404, "no such media");
        ServiceResponse response;
        // The stored bytes go out as they are, not as JSON, so the content type is set by hand
        // from the one kept with them.
        response.raw = item->bytes;
        response.headers.append(qMakePair(QByteArray("Content-Type"), item->mime.toUtf8()));
        return response;
    });
    // {"bytes": n}: forms larger than n bytes answer 413; a negative n lifts the limit.
    service.addRoute("POST", "/test/statuses/limit", [&service](ServiceRequest& request) {
        // A request without "bytes" lifts the limit as well. The limit belongs to this service
        // alone, so other services in the same process keep theirs.
        uploadLimits().insert(&service, json::integerOr(request.json, "bytes", -1));
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
}

}  // namespace velto
