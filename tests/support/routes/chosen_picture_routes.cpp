// The pictures a member chose for other members, kept per member so that all of their devices
// show the same ones: the list, one picture's bytes, changes and removal. Held in the store
// "chosen_pictures" as {"<owner id>": {"<member id>": {"picture" (Base64), "chosenAt",
// "updatedAt", "theirs", "inUse", "dismissed"}}}; tests may write it directly.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

namespace {

Json& choicesOf(TestService& service, const ServiceRequest& request) {
    Json& all = service.store("chosen_pictures");
    if (!all.is_object()) all = Json::object();
    Json& mine = all[std::to_string(request.device->userId)];
    if (!mine.is_object()) mine = Json::object();
    return mine;
}

std::string memberKey(const ServiceRequest& request) {
    return std::to_string(request.params.value("userId").toLongLong());
}

}  // namespace

void addChosenPictureRoutes(TestService& service) {
    service.addRoute("GET", "/api/chosen-pictures", [&service](ServiceRequest& request) {
        Json list = Json::array();
        for (const auto& [userId, choice] : choicesOf(service, request).items()) {
            Json listed = choice;
            listed.erase("picture");
            listed["userId"] = userId;
            list.push_back(listed);
        }
        return ServiceResponse::json(Json{{"pictures", list}});
    });
    service.addRoute("GET", "/api/chosen-pictures/:userId", [&service](ServiceRequest& request) {
        const Json& mine = choicesOf(service, request);
        const auto choice = mine.find(memberKey(request));
        if (choice == mine.end()) return ServiceResponse::error(404, "no chosen picture");
        ServiceResponse response;
        response.raw = QByteArray::fromBase64(json::text(*choice, "picture").toLatin1());
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
        return response;
    });
    service.addRoute("PUT", "/api/chosen-pictures/:userId", [&service](ServiceRequest& request) {
        Json& choice = choicesOf(service, request)[memberKey(request)];
        const bool isNew = !choice.is_object();
        if (isNew && !request.json.contains("picture")) return ServiceResponse::error(404, "no chosen picture");
        if (isNew) choice = Json{{"inUse", true}, {"theirs", "none"}, {"dismissed", nullptr}};
        for (const char* key : {"picture", "theirs", "inUse", "dismissed"}) {
            if (request.json.contains(key)) choice[key] = request.json[key];
        }
        const std::string now = AccountBook::nowText().toStdString();
        if (request.json.contains("picture")) choice["chosenAt"] = now;
        choice["updatedAt"] = now;
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("DELETE", "/api/chosen-pictures/:userId", [&service](ServiceRequest& request) {
        choicesOf(service, request).erase(memberKey(request));
        return ServiceResponse::json(Json::object());
    });
}

}  // namespace velto
