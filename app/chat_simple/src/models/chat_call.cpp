/*
 * Converts the record of a call to and from its stored JSON and decides whether it counts as
 * missed.
 */
#include "chat_simple/src/models/chat_call.h"

#include "chat_simple/src/models/chat_json.h"

namespace velto {

using namespace chatjson;

Json ChatCall::toJson() const {
    Json out = Json::object();
    putText(out, "id", id);
    putText(out, "outcome", outcome);
    // The local JSON object hides the field of the same name, hence "this->".
    putFlagIf(out, "out", this->out);
    putFlagIf(out, "video", video);
    if (s > 0) out["s"] = s;
    putFlagIf(out, "up", up);
    putTextIf(out, "reason", reason);
    // The list is written only when someone is in it; isConference depends on that same emptiness.
    if (!people.isEmpty()) {
        Json list = Json::array();
        for (const QString& person : people) list.push_back(json::fromText(person));
        out["people"] = std::move(list);
    }
    return out;
}

std::optional<ChatCall> ChatCall::fromJson(const Json& value) {
    const auto id = json::optionalText(value, "id");
    const auto outcome = json::optionalText(value, "outcome");
    // Both texts must be there, but neither is tested for being empty.
    if (!id || !outcome) return std::nullopt;
    return ChatCall{.id = *id,
                    .outcome = *outcome,
                    .out = json::flag(value, "out"),
                    .video = json::flag(value, "video"),
                    .s = json::integerOr(value, "s"),
                    .up = json::flag(value, "up"),
                    .reason = json::text(value, "reason"),
                    .people = json::texts(value, "people")};
}

// The outcome alone does not decide: a call with out or up set is not missed, even when its
// outcome says so.
bool ChatCall::missed() const { return outcome == QLatin1String("missed") && !out && !up; }

}  // namespace velto
