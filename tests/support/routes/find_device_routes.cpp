// Find my devices, in the store "find_device": "devices" by owner's user id (a list of device
// objects as the owner sees them, each with the bearer "token" of the device that answers for
// it, never sent out), "commands" by id, "details" and "places" by the reporting token,
// "settings" by user id (the map settings), and "photos" and "clips" of a command (bytes as
// text, or base64 under "base64"). Tests fill the devices and move a command along its life:
// pending, running (its device posted "start"), then done or failed (its result), or expired
// while pending.
#include "routes/feature_routes.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

const QStringList kOwnerCommands{"RING", "STOP_RING", "LOUD_PING", "LOCATE", "BATTERY",
                                 "PHOTO_FRONT", "PHOTO_BACK", "LISTEN", "STOP_LISTEN"};
constexpr int kCommandMinutes = 5;

QString isoNow() { return Clock::nowUtc().toUtc().toString(Qt::ISODateWithMs); }

Json& findStore(TestService& service) {
    Json& all = service.store("find_device");
    if (!all.is_object()) all = Json::object();
    for (const char* part : {"devices", "commands", "details", "places", "settings", "photos", "clips"})
        if (!all[part].is_object()) all[part] = Json::object();
    return all;
}

// The device as its owner reads it: without its token.
Json shown(const Json& device, const QString& askerToken) {
    Json copy = device;
    copy["thisDevice"] = json::text(device, "token") == askerToken;
    copy.erase("token");
    return copy;
}

Json* deviceOf(Json& store, qint64 owner, qint64 deviceId) {
    Json& mine = store["devices"][std::to_string(owner)];
    if (!mine.is_array()) return nullptr;
    for (Json& device : mine)
        if (json::integer(device, "deviceId") == deviceId) return &device;
    return nullptr;
}

// A pending command past its time has expired.
Json& current(Json& command) {
    if (json::text(command, "status") == "pending") {
        const QDateTime expires = QDateTime::fromString(json::text(command, "expiresAt"), Qt::ISODateWithMs);
        if (expires.isValid() && Clock::nowUtc().toUtc() > expires) command["status"] = "expired";
    }
    return command;
}

Json publicCommand(const Json& command) {
    Json copy = command;
    for (const char* hidden : {"ownerUserId", "deviceToken", "deviceId", "payload"}) copy.erase(hidden);
    return copy;
}

// The command of the path, when the caller owns it.
Json* ownedCommand(TestService& service, const ServiceRequest& request) {
    Json& commands = findStore(service)["commands"];
    Json* command = json::member(commands, request.params.value("id").toStdString())
                        ? &commands[request.params.value("id").toStdString()]
                        : nullptr;
    if (!command || json::integer(*command, "ownerUserId") != request.device->userId) return nullptr;
    return &current(*command);
}

// The command of the path, when the caller is the device it was sent to.
Json* answeredCommand(TestService& service, const ServiceRequest& request) {
    Json& commands = findStore(service)["commands"];
    const std::string id = request.params.value("id").toStdString();
    if (!json::member(commands, id)) return nullptr;
    Json& command = commands[id];
    if (json::text(command, "deviceToken") != request.bearerToken()) return nullptr;
    return &current(command);
}

// Stored as text, or as {"base64": ...} for bytes that are no text (a real JPEG).
ServiceResponse bytes(const Json* stored) {
    const bool encoded = stored && stored->is_object() && json::member(*stored, "base64");
    if (!stored || (!stored->is_string() && !encoded)) return ServiceResponse::error(404, "nothing here yet");
    ServiceResponse response = ServiceResponse::empty(200);
    response.raw = encoded ? QByteArray::fromBase64(json::text(*stored, "base64").toLatin1()) : json::toText(*stored).toUtf8();
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    return response;
}

}  // namespace

ServiceResponse createFindCommand(TestService& service, qint64 owner, const Json& body) {
    Json& store = findStore(service);
    const std::optional<qint64> deviceId = json::integer(body, "deviceId");
    const QString command = json::text(body, "command");
    if (!deviceId || !kOwnerCommands.contains(command)) return ServiceResponse::error(400, "deviceId and a command are required");
    Json* device = deviceOf(store, owner, *deviceId);
    if (!device) return ServiceResponse::error(404, "no such device");
    const qint64 id = qint64(store["commands"].size()) + 1;
    Json made = Json::object();
    made["id"] = id;
    made["command"] = command.toStdString();
    made["status"] = "pending";
    made["result"] = Json();
    made["error"] = Json();
    made["startedAt"] = Json();
    made["expiresAt"] = Clock::nowUtc().toUtc().addSecs(kCommandMinutes * 60).toString(Qt::ISODateWithMs).toStdString();
    made["ownerUserId"] = owner;
    made["deviceId"] = *deviceId;
    made["deviceToken"] = (*device)["token"];
    made["payload"] = json::object(body, "payload").value_or(Json::object());
    store["commands"][std::to_string(id)] = made;
    return ServiceResponse::json(Json{{"command", publicCommand(made)}});
}

ServiceResponse showFindCommand(TestService& service, qint64 owner, const QString& id) {
    Json& commands = findStore(service)["commands"];
    if (!json::member(commands, id.toStdString())) return ServiceResponse::error(404, "no such command");
    Json& command = commands[id.toStdString()];
    if (json::integer(command, "ownerUserId") != owner) return ServiceResponse::error(404, "no such command");
    return ServiceResponse::json(Json{{"command", publicCommand(current(command))}});
}

Json findDevicesOf(TestService& service, qint64 owner) {
    Json listed = Json::array();
    const Json& mine = findStore(service)["devices"][std::to_string(owner)];
    if (mine.is_array())
        for (const Json& device : mine) listed.push_back(shown(device, QString()));
    return listed;
}

void addFindDeviceRoutes(TestService& service) {
    // Tests outside the process list a member's devices: {"userId", "devices"}.
    service.addRoute("POST", "/test/find/devices", [&service](ServiceRequest& request) {
        const std::optional<qint64> owner = json::integer(request.json, "userId");
        const std::optional<Json> devices = json::list(request.json, "devices");
        if (!owner || !devices) return ServiceResponse::error(400, "userId and devices are required");
        findStore(service)["devices"][std::to_string(*owner)] = *devices;
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    service.addRoute("GET", "/api/commands/devices", [&service](ServiceRequest& request) {
        Json listed = Json::array();
        const Json& mine = findStore(service)["devices"][std::to_string(request.device->userId)];
        if (mine.is_array())
            for (const Json& device : mine) listed.push_back(shown(device, request.bearerToken()));
        return ServiceResponse::json(Json{{"devices", listed}});
    });
    // A device that asks for its pending commands is seen now. A listed device without a token
    // stands for the registered device of that id.
    service.addRoute("GET", "/api/commands/pending", [&service](ServiceRequest& request) {
        Json& devices = findStore(service)["devices"];
        const qint64 caller = request.device->deviceId.toLongLong();
        for (auto& [owner, list] : devices.items())
            if (list.is_array())
                for (Json& device : list)
                    if (json::text(device, "token") == request.bearerToken() ||
                        (!json::member(device, "token") && json::integer(device, "deviceId") == caller &&
                         owner == std::to_string(request.device->userId)))
                        device["lastSeenAt"] = isoNow().toStdString();
        return ServiceResponse::json(Json{{"commands", Json::array()}});
    });
    service.addRoute("POST", "/api/commands", [&service](ServiceRequest& request) {
        return createFindCommand(service, request.device->userId, request.json);
    });
    service.addRoute("GET", "/api/commands/:id", [&service](ServiceRequest& request) {
        Json* command = ownedCommand(service, request);
        if (!command) return ServiceResponse::error(404, "no such command");
        return ServiceResponse::json(Json{{"command", publicCommand(*command)}});
    });
    service.addRoute("POST", "/api/commands/:id/start", [&service](ServiceRequest& request) {
        Json* command = answeredCommand(service, request);
        if (!command) return ServiceResponse::error(404, "no such command");
        if (json::text(*command, "status") != "pending") return ServiceResponse::error(409, "This command is over.");
        (*command)["status"] = "running";
        (*command)["startedAt"] = isoNow().toStdString();
        return ServiceResponse::json(Json{{"ok", true}});
    });
    service.addRoute("POST", "/api/commands/:id/result", [&service](ServiceRequest& request) {
        Json* command = answeredCommand(service, request);
        if (!command) return ServiceResponse::error(404, "no such command");
        const QString status = json::text(*command, "status");
        if (status != "pending" && status != "running") return ServiceResponse::error(409, "This command is over.");
        const bool ok = json::flag(request.json, "ok");
        (*command)["status"] = ok ? "done" : "failed";
        (*command)["result"] = ok ? json::object(request.json, "result").value_or(Json::object()) : Json();
        (*command)["error"] = ok ? Json() : Json(json::text(request.json, "error").toStdString());
        return ServiceResponse::json(Json{{"ok", true}});
    });
    service.addRoute("GET", "/api/commands/:id/photo", [&service](ServiceRequest& request) {
        if (!ownedCommand(service, request)) return ServiceResponse::error(404, "no such command");
        return bytes(json::member(findStore(service)["photos"], request.params.value("id").toStdString()));
    });
    service.addRoute("GET", "/api/commands/:id/recordings", [&service](ServiceRequest& request) {
        Json* command = ownedCommand(service, request);
        if (!command) return ServiceResponse::error(404, "no such command");
        const qint64 after = request.query.queryItemValue("after").toLongLong();
        Json seqs = Json::array();
        const Json* clips = json::member(findStore(service)["clips"], request.params.value("id").toStdString());
        if (clips && clips->is_object())
            for (const auto& [seq, clip] : clips->items())
                if (std::stoll(seq) > after) seqs.push_back(Json{{"seq", std::stoll(seq)}});
        const QString status = json::text(*command, "status");
        return ServiceResponse::json(Json{{"over", status != "pending" && status != "running"}, {"seqs", seqs}});
    });
    service.addRoute("GET", "/api/commands/:id/recordings/:seq", [&service](ServiceRequest& request) {
        if (!ownedCommand(service, request)) return ServiceResponse::error(404, "no such command");
        const Json* clips = json::member(findStore(service)["clips"], request.params.value("id").toStdString());
        return bytes(clips ? json::member(*clips, request.params.value("seq").toStdString()) : nullptr);
    });
    service.addRoute("POST", "/api/commands/details", [&service](ServiceRequest& request) {
        findStore(service)["details"][request.bearerToken().toStdString()] = request.json;
        return ServiceResponse::json(Json{{"ok", true}});
    });
    service.addRoute("POST", "/api/device/location", [&service](ServiceRequest& request) {
        if (!json::number(request.json, "latitude") || !json::number(request.json, "longitude"))
            return ServiceResponse::error(400, "latitude and longitude are required");
        findStore(service)["places"][request.bearerToken().toStdString()] = request.json;
        return ServiceResponse::json(Json{{"ok", true}});
    });
    service.addRoute("GET", "/api/map/settings", [&service](ServiceRequest& request) {
        const Json* settings = json::member(findStore(service)["settings"], std::to_string(request.device->userId));
        return ServiceResponse::json(settings && settings->is_object() ? *settings : Json{{"findMyPhone", true}});
    });
}

}  // namespace velto
