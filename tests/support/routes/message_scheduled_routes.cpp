// Scheduled sends (the store "scheduled", filled by delayed and held posts) and transcripts
// kept per message (the store "transcripts": {"<id>": {"transcript", "cues", "lockedPieces",
// "unit", "of", "seconds", "claimed"}}). A sealed piece is kept as sent; the service never
// opens it, so it counts a run done once a piece for it arrives.
#include "routes/feature_routes.h"
#include "routes/message_store.h"
#include "test_service.h"

#include <QDateTime>

namespace velto {

namespace {

Json* scheduledOf(TestService& service, const ServiceRequest& request) {
    Json& all = service.store("scheduled");
    if (!all.is_array()) all = Json::array();
    const qint64 id = request.params.value("id").toLongLong();
    for (Json& entry : all)
        if (json::integerOr(entry, "scheduledId") == id && json::integerOr(entry, "fromUserId") == request.device->userId)
            return &entry;
    return nullptr;
}

Json servedScheduled(const Json& entry) {
    Json out = entry;
    if (!entry["to"].is_number_integer()) out.erase("to");
    if (entry.contains("audio")) out["audio"] = true;
    return out;
}

void addScheduledRoutes(TestService& service) {
    service.addRoute("GET", "/api/messages/scheduled", [&service](ServiceRequest& request) {
        Json& all = service.store("scheduled");
        Json mine = Json::array();
        if (all.is_array())
            for (const Json& entry : all)
                if (json::integerOr(entry, "fromUserId") == request.device->userId && json::text(entry, "status") == "pending")
                    mine.push_back(servedScheduled(entry));
        return ServiceResponse::json(Json{{"scheduled", mine}});
    });
    service.addRoute("GET", "/api/messages/scheduled/:id", [&service](ServiceRequest& request) {
        Json* entry = scheduledOf(service, request);
        return entry ? ServiceResponse::json(servedScheduled(*entry)) : ServiceResponse::error(404, "There is no such send.");
    });
    service.addRoute("PUT", "/api/messages/scheduled/:id", [&service](ServiceRequest& request) {
        Json* entry = scheduledOf(service, request);
        if (!entry) return ServiceResponse::error(404, "There is no such send.");
        const Json* body = json::member(request.json, "body");
        if (!body || !body->is_string()) return ServiceResponse::error(400, "body is needed.");
        (*entry)["body"] = *body;
        return ServiceResponse::json(servedScheduled(*entry));
    });
    service.addRoute("DELETE", "/api/messages/scheduled/:id", [&service](ServiceRequest& request) {
        Json* entry = scheduledOf(service, request);
        if (!entry) return ServiceResponse::error(404, "There is no such send.");
        (*entry)["status"] = "cancelled";
        return ServiceResponse::empty(204);
    });
}

Json& transcriptOf(TestService& service, qint64 id) {
    Json& all = service.store("transcripts");
    if (!all.is_object()) all = Json::object();
    Json& one = all[std::to_string(id)];
    if (!one.is_object()) one = Json{{"cues", Json::array()}, {"lockedPieces", Json::array()}, {"claimed", Json::array()}};
    return one;
}

Json transcriptState(const Json& kept) {
    Json state = kept;
    state.erase("claimed");
    state.erase("whole");
    Json minutes = Json::array();
    qint64 covered = 0;
    for (const Json& run : kept["claimed"])
        if (json::flag(run, "done")) {
            minutes.push_back(run["minute"]);
            covered += json::integerOr(run, "units", 1);
        }
    state["minutes"] = minutes;
    const qint64 of = json::integerOr(kept, "of");
    state["complete"] = json::flag(kept, "whole") || (of > 0 && covered >= of);
    return state;
}

void addTranscriptRoutes(TestService& service) {
    auto message = [&service](const ServiceRequest& request) -> Json* {
        Json* found = messagestore::find(service, request.params.value("id").toLongLong());
        return found && messagestore::concerns(service, *found, request.device->userId) ? found : nullptr;
    };
    service.addRoute("PUT", "/api/messages/:id/transcript", [&service, message](ServiceRequest& request) {
        if (!message(request)) return ServiceResponse::error(404, "There is no such message.");
        Json& kept = transcriptOf(service, request.params.value("id").toLongLong());
        const Json* text = json::member(request.json, "text");
        if (!text || !text->is_string()) return ServiceResponse::error(400, "text is needed.");
        if (!request.json.contains("minute")) {
            kept["transcript"] = *text;
            kept["whole"] = true;
            return ServiceResponse::json(transcriptState(kept));
        }
        const qint64 minute = json::integerOr(request.json, "minute");
        if (request.json.contains("cues")) {
            const QString sofar = json::text(kept, "transcript");
            kept["transcript"] = (sofar.isEmpty() ? json::toText(*text) : sofar + " " + json::toText(*text)).toStdString();
            for (const Json& cue : request.json["cues"]) kept["cues"].push_back(cue);
        } else {
            kept["lockedPieces"].push_back(*text);
        }
        bool claimed = false;
        for (Json& run : kept["claimed"])
            if (json::integerOr(run, "minute") == minute) {
                run["done"] = true;
                claimed = true;
            }
        if (!claimed) kept["claimed"].push_back(Json{{"minute", minute}, {"units", request.json.value("units", Json(1))}, {"done", true}});
        return ServiceResponse::json(transcriptState(kept));
    });
    service.addRoute("GET", "/api/messages/:id/transcript", [&service, message](ServiceRequest& request) {
        if (!message(request)) return ServiceResponse::error(404, "There is no such message.");
        return ServiceResponse::json(transcriptState(transcriptOf(service, request.params.value("id").toLongLong())));
    });
    service.addRoute("POST", "/api/messages/:id/transcript/next", [&service, message](ServiceRequest& request) {
        if (!message(request)) return ServiceResponse::error(404, "There is no such message.");
        Json& kept = transcriptOf(service, request.params.value("id").toLongLong());
        const qint64 unit = std::max<qint64>(1, json::integerOr(request.json, "unit", 5));
        if (const auto seconds = json::integer(request.json, "seconds"); seconds && !kept.contains("seconds")) {
            kept["seconds"] = *seconds;
            kept["unit"] = unit;
            kept["of"] = (*seconds + unit - 1) / unit;
        }
        const qint64 of = json::integerOr(kept, "of");
        qint64 next = 1;
        for (const Json& run : kept["claimed"])
            next = std::max(next, json::integerOr(run, "minute") + json::integerOr(run, "units", 1));
        if (of == 0 || next > of) return ServiceResponse::json(Json::object());
        const qint64 units = std::min(std::max<qint64>(1, json::integerOr(request.json, "units", 1)), of - next + 1);
        kept["claimed"].push_back(Json{{"minute", next}, {"units", units}, {"done", false}});
        return ServiceResponse::json(Json{{"minute", next}, {"units", units}, {"unit", unit}, {"of", of}, {"seconds", kept["seconds"]}});
    });
    service.addRoute("POST", "/api/messages/:id/transcript/reset", [&service, message](ServiceRequest& request) {
        if (!message(request)) return ServiceResponse::error(404, "There is no such message.");
        service.store("transcripts").erase(request.params.value("id").toStdString());
        return ServiceResponse::json(Json::object());
    });
}

}  // namespace

void addMessageScheduledRoutes(TestService& service) {
    addScheduledRoutes(service);
    addTranscriptRoutes(service);
}

}  // namespace velto
