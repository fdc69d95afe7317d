/*
 * Turns a signal into JSON and back. Fields at their default are left out when written, and
 * fromJson gives a missing key that same default, so the two must change together.
 */
#include "chat_advanced/src/calls/call_signal.h"

namespace velto {

namespace {

// Only a JSON true counts; 1 or "true" reads as false, as does a missing key.
bool isTrue(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

Json CallSignal::toJson() const {
    Json out = Json::object();
    out["call"] = call.toStdString();
    out["type"] = type.toStdString();
    if (!sdp.isEmpty()) out["sdp"] = sdp.toStdString();
    if (!reason.isEmpty()) out["reason"] = reason.toStdString();
    // Written the other way round, so that a missing key means video: video = false gives "voice":
    // true, which fromJson turns back into false.
    if (!video) out["voice"] = true;
    if (max) out["max"] = *max;
    if (!id.isEmpty()) out["id"] = id.toStdString();
    if (early) out["early"] = true;
    if (!by.isEmpty()) out["by"] = by.toStdString();
    if (!only.isEmpty()) out["only"] = only.toStdString();
    if (canAddVideo) out["mv"] = true;
    // The file fields are tested for presence, not content, so an empty name that is set is still
    // written.
    if (fileName) out["fn"] = fileName->toStdString();
    if (fileSize) out["fz"] = *fileSize;
    if (fileMime) out["fm"] = fileMime->toStdString();
    return out;
}

std::optional<CallSignal> CallSignal::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const Json* call = json::member(value, "call");
    const Json* type = json::member(value, "type");
    if (!call || !call->is_string() || call->get<std::string>().empty() || !type || !type->is_string()) return std::nullopt;
    CallSignal signal;
    signal.call = json::text(value, "call");
    signal.type = json::text(value, "type");
    signal.sdp = json::text(value, "sdp");
    signal.reason = json::text(value, "reason");
    signal.video = !isTrue(value, "voice");
    // A limit below 1 is treated as not given; the rest of the signal is still accepted.
    if (const auto max = json::integer(value, "max"); max && *max >= 1) signal.max = max;
    signal.id = json::text(value, "id");
    signal.early = isTrue(value, "early");
    signal.by = json::text(value, "by");
    signal.only = json::text(value, "only");
    signal.canAddVideo = isTrue(value, "mv");
    signal.fileName = json::optionalText(value, "fn");
    signal.fileSize = json::integer(value, "fz");
    signal.fileMime = json::optionalText(value, "fm");
    return signal;
}

// Works on a copy, so the signal it is called on keeps its own id.
CallSignal CallSignal::withNonce(const QString& nonce) const {
    CallSignal stamped = *this;
    stamped.id = nonce;
    return stamped;
}

// The other fields keep their defaults, so the signal says video and has no nonce until withNonce
// adds one.
CallSignal CallSignal::of(const QString& callId, const QString& type, QString sdp) {
    CallSignal signal;
    signal.call = callId;
    signal.type = type;
    signal.sdp = std::move(sdp);
    return signal;
}

}  // namespace velto
