// The trusted-friends setup of a member, in the store "locate_setup" by user id; the
// service's defaults until the member saves one. Tests may write it directly. Its answer also
// lists the member's friends who chose trusted friends ("askable").
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

namespace {

// The member's friends who chose trusted friends: the ones this member's phone may ask for.
Json askableFor(TestService& service, qint64 member) {
    const Json& all = service.store("locate_setup");
    const std::shared_ptr<AccountBook> accounts = AccountBook::of(service);
    QList<qint64> friends = friendsOf(service, member).values();
    std::sort(friends.begin(), friends.end());
    Json askable = Json::array();
    for (const qint64 friendId : friends) {
        const Json* setup = all.is_object() ? json::member(all, std::to_string(friendId)) : nullptr;
        const std::optional<Json> helpers = setup ? json::list(*setup, "helpers") : std::nullopt;
        if (!helpers || helpers->empty()) continue;
        const BookAccount* account = accounts ? accounts->byId(friendId) : nullptr;
        QString name = account ? json::text(account->profile, "public_nickname") : QString();
        if (name.isEmpty() && account) name = account->handle;
        askable.push_back(Json{{"userId", friendId}, {"name", name.toStdString()}});
    }
    return askable;
}

}  // namespace

void addTrustedFriendRoutes(TestService& service) {
    service.addRoute("GET", "/api/locate/setup", [&service](ServiceRequest& request) {
        Json& all = service.store("locate_setup");
        const std::string key = std::to_string(request.device->userId);
        if (!all.is_object() || !all.contains(key))
            return ServiceResponse::json(Json{{"helpers", Json::array()}, {"required", 2}, {"waitMinutes", 10},
                                              {"accessMinutes", 60}, {"askable", askableFor(service, request.device->userId)}});
        Json mine = all[key];
        // A setup a test wrote with its own "askable" keeps it.
        if (!mine.contains("askable")) mine["askable"] = askableFor(service, request.device->userId);
        return ServiceResponse::json(mine);
    });
    service.addRoute("PUT", "/api/locate/setup", [&service](ServiceRequest& request) {
        Json& all = service.store("locate_setup");
        if (!all.is_object()) all = Json::object();
        Json& mine = all[std::to_string(request.device->userId)];
        if (!mine.is_object()) mine = Json{{"waitMinutes", 10}, {"accessMinutes", 60}};
        for (const char* key : {"helpers", "required", "waitMinutes", "accessMinutes"}) {
            if (request.json.contains(key)) mine[key] = request.json[key];
        }
        return ServiceResponse::json(mine);
    });
}

}  // namespace velto
