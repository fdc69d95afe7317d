// Chat marks and app settings per member: the store "chat_marks" {"<userId>": {"<chat>":
// {"chat", "pinnedAt", "muted", "mutedUntil"}}}, where a pin gets the next "pinnedAt" (larger
// is more recent), and the store "app_settings" {"<userId>": {"chatInterface", ...}}.
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QUrl>

namespace velto {

namespace {

// Gives a reference into the store, so callers change it in place. Missing levels are created on
// the way, which means that a GET also leaves an empty object for the member.
Json& memberStore(TestService& service, const QString& name, const ServiceRequest& request) {
    Json& all = service.store(name);
    if (!all.is_object()) all = Json::object();
    Json& mine = all[std::to_string(request.device->userId)];
    if (!mine.is_object()) mine = Json::object();
    return mine;
}

}  // namespace

void addMessageMarkRoutes(TestService& service) {
    service.addRoute("GET", "/api/chats/marks", [&service](ServiceRequest& request) {
        Json list = Json::array();
        for (const auto& [chat, mark] : memberStore(service, "chat_marks", request).items()) list.push_back(mark);
        return ServiceResponse::json(Json{{"marks", list}});
    });
    service.addRoute("PUT", "/api/chats/marks/:chat", [&service](ServiceRequest& request) {
        // Chat names may carry reserved characters: "group%3A5" becomes the key "group:5".
        const QString chat = QUrl::fromPercentEncoding(request.params.value("chat").toUtf8());
        if (chat.isEmpty() || !request.json.is_object()) return ServiceResponse::error(422, "The mark is not readable.");
        Json& marks = memberStore(service, "chat_marks", request);
        Json& mark = marks[chat.toStdString()];
        if (!mark.is_object()) mark = Json{{"chat", chat.toStdString()}, {"muted", false}};
        if (const Json* pinned = json::member(request.json, "pinned")) {
            qint64 latest = 0;
            // The chat's own mark is among those compared, so pinning a pinned chat again moves it
            // to the top. With pins 1 and 4 the next is 5.
            for (const auto& [key, other] : marks.items()) latest = std::max(latest, json::integerOr(other, "pinnedAt"));
            // A value other than true unpins, and dropping the key takes the mark out of later
            // comparisons.
            if (pinned->is_boolean() && pinned->get<bool>()) mark["pinnedAt"] = latest + 1;
            else mark.erase("pinnedAt");
        }
        if (const Json* muted = json::member(request.json, "muted")) {
            mark["muted"] = muted->is_boolean() && muted->get<bool>();
            // The end belongs to this one change of "muted": posting "muted" without it drops an
            // earlier end, while a post that leaves "muted" out touches neither.
            if (request.json.contains("mutedUntil")) mark["mutedUntil"] = request.json["mutedUntil"];
            else mark.erase("mutedUntil");
        }
        return ServiceResponse::json(mark);
    });
    service.addRoute("GET", "/api/user/app-settings", [&service](ServiceRequest& request) {
        return ServiceResponse::json(memberStore(service, "app_settings", request));
    });
    service.addRoute("PUT", "/api/user/app-settings", [&service](ServiceRequest& request) {
        if (!request.json.is_object()) return ServiceResponse::error(400, "The settings are missing.");
        Json& settings = memberStore(service, "app_settings", request);
        // Merges at the top level: settings that were not posted stay, and a nested object is
        // replaced as a whole.
        for (const auto& [key, value] : request.json.items()) settings[key] = value;
        return ServiceResponse::json(settings);
    });
}

}  // namespace velto
