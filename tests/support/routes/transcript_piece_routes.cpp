// Transcripts kept per message (the store "transcripts": {"<id>": {"transcript", "cues",
// "pieces", "lockedPieces", "unit", "of", "seconds", "claimed", "whole"}}), whole or in pieces.
// The service plans a recording in units once a device tells it the length, hands out runs of
// consecutive units one claim at a time, and merges the uploaded runs in unit order. A sealed
// piece is kept as sent; the service never opens it, so it counts a run done once a piece for
// it arrives. A run that is done already is refused as "ignored" and changes nothing. Each
// claimed run keeps the device token that claimed it ("by").
#include "routes/feature_routes.h"
#include "routes/message_store.h"
#include "test_service.h"

#include <algorithm>

namespace velto {

namespace {

Json& transcriptOf(TestService& service, qint64 id) {
    Json& all = service.store("transcripts");
    if (!all.is_object()) all = Json::object();
    Json& one = all[std::to_string(id)];
    if (!one.is_object())
        one = Json{{"cues", Json::array()}, {"pieces", Json::array()}, {"lockedPieces", Json::array()}, {"claimed", Json::array()}};
    return one;
}

// Every unit index of the runs that are done, in order.
std::vector<qint64> doneUnits(const Json& kept) {
    std::vector<qint64> units;
    for (const Json& run : kept["claimed"]) {
        if (!json::flag(run, "done")) continue;
        const qint64 minute = json::integerOr(run, "minute");
        for (qint64 unit = minute; unit < minute + json::integerOr(run, "units", 1); ++unit) units.push_back(unit);
    }
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    return units;
}

Json transcriptState(const Json& kept, bool ignored = false) {
    Json state = Json::object();
    if (kept.contains("transcript")) state["transcript"] = kept["transcript"];
    state["cues"] = kept["cues"];
    state["lockedPieces"] = kept["lockedPieces"];
    for (const char* key : {"unit", "of", "seconds"})
        if (kept.contains(key)) state[key] = kept[key];
    const std::vector<qint64> units = doneUnits(kept);
    Json minutes = Json::array();
    for (qint64 unit : units) minutes.push_back(unit);
    state["minutes"] = minutes;
    const qint64 of = json::integerOr(kept, "of");
    state["complete"] = json::flag(kept, "whole") || (of > 0 && qint64(units.size()) >= of);
    if (ignored) state["ignored"] = true;
    return state;
}

// The plain pieces joined in unit order, with their cues.
void mergePlainPieces(Json& kept) {
    std::vector<Json> pieces(kept["pieces"].begin(), kept["pieces"].end());
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Json& a, const Json& b) { return json::integerOr(a, "minute") < json::integerOr(b, "minute"); });
    QStringList texts;
    Json cues = Json::array();
    for (const Json& piece : pieces) {
        const QString text = json::text(piece, "text").trimmed();
        if (!text.isEmpty()) texts.append(text);
        for (const Json& cue : piece["cues"]) cues.push_back(cue);
    }
    kept["transcript"] = texts.join(QLatin1Char(' ')).toStdString();
    kept["cues"] = cues;
}

}  // namespace

void addTranscriptPieceRoutes(TestService& service) {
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
        const qint64 units = std::max<qint64>(1, json::integerOr(request.json, "units", 1));
        if (minute < 1) return ServiceResponse::error(400, "minute must be 1 or more.");
        const std::vector<qint64> done = doneUnits(kept);
        bool allDone = true;
        for (qint64 unit = minute; unit < minute + units && allDone; ++unit)
            allDone = std::binary_search(done.begin(), done.end(), unit);
        if (allDone) return ServiceResponse::json(transcriptState(kept, true));  // another device was first

        if (request.json.contains("cues")) {
            kept["pieces"].push_back(Json{{"minute", minute}, {"text", *text}, {"cues", request.json["cues"]}});
            mergePlainPieces(kept);
        } else {
            kept["lockedPieces"].push_back(*text);
        }
        bool claimed = false;
        for (Json& run : kept["claimed"])
            if (json::integerOr(run, "minute") == minute) {
                run["done"] = true;
                claimed = true;
            }
        if (!claimed) kept["claimed"].push_back(Json{{"minute", minute}, {"units", units}, {"done", true}});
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
        if (const auto seconds = json::integer(request.json, "seconds"); seconds && *seconds > 0 && !kept.contains("seconds")) {
            kept["seconds"] = *seconds;
            kept["unit"] = unit;
            kept["of"] = (*seconds + unit - 1) / unit;
        }
        const qint64 of = json::integerOr(kept, "of");
        const QString by = request.bearerToken();
        const auto handed = [&kept, of, unit](const Json& run) {
            return ServiceResponse::json(Json{{"minute", run["minute"]}, {"units", run["units"]},
                                              {"unit", json::integerOr(kept, "unit", unit)}, {"of", of}, {"seconds", kept["seconds"]}});
        };
        qint64 next = 1;
        for (const Json& run : kept["claimed"])
            next = std::max(next, json::integerOr(run, "minute") + json::integerOr(run, "units", 1));
        if (of > 0 && next > of && json::flag(service.store("transcriptHandAgain"), "on")) {
            // Nothing new is left: a run another device claimed and has not sent yet goes to
            // this one as well (the store "transcriptHandAgain": {"on": true} switches it on).
            for (Json& run : kept["claimed"])
                if (!json::flag(run, "done") && json::text(run, "by") != by) {
                    run["by"] = by.toStdString();
                    run["again"] = true;
                    return handed(run);
                }
        }
        if (of == 0 || next > of) return ServiceResponse::json(Json::object());
        const qint64 units = std::min(std::max<qint64>(1, json::integerOr(request.json, "units", 1)), of - next + 1);
        kept["claimed"].push_back(Json{{"minute", next}, {"units", units}, {"done", false}, {"by", by.toStdString()}});
        return handed(kept["claimed"].back());
    });
    service.addRoute("POST", "/api/messages/:id/transcript/reset", [&service, message](ServiceRequest& request) {
        if (!message(request)) return ServiceResponse::error(404, "There is no such message.");
        service.store("transcripts").erase(request.params.value("id").toStdString());
        return ServiceResponse::json(Json::object());
    });
}

}  // namespace velto
