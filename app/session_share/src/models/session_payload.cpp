/*
 * Turns a session's details into the text code guests scan or paste, and back. encode() packs the
 * fields into one-letter JSON keys and leaves out optional ones at their empty or false value;
 * tryDecode() undoes this step by step and gives none at the first step that fails. The two must
 * agree on every key, so a change to one needs the same change in the other.
 */
#include "session_share/src/models/session_payload.h"

#include "e2e/src/strict_utf8.h"
#include "platform/src/json.h"
#include "session_share/src/models/base64url.h"

namespace velto {

namespace {

// A present key must hold a text; an absent one gives the fallback.
std::optional<QString> textOr(const Json& object, const char* key, const QString& fallback) {
    const Json* value = json::member(object, key);
    if (!value) return fallback;
    if (!value->is_string()) return std::nullopt;
    return json::toText(*value);
}

// Both 1 and 1.0 count as set. An absent key, true, "1" or 2 reads as false instead of refusing
// the code.
bool isNumberOne(const Json& object, const char* key) {
    const Json* value = json::member(object, key);
    return value && value->is_number() && value->get<double>() == 1.0;
}

}  // namespace

QString SessionPayload::encode() const {
    Json object = Json::object();
    object["h"] = json::fromText(host);
    object["p"] = port;
    object["s"] = json::fromText(salt);
    object["t"] = json::fromText(token);
    object["n"] = json::fromText(hostName);
    object["c"] = json::fromText(countryCode);
    if (!publicHost.isEmpty()) object["w"] = json::fromText(publicHost);
    if (relay) object["r"] = 1;
    if (locked) object["k"] = 1;
    if (!hostPin.isEmpty()) object["i"] = json::fromText(hostPin);
    if (!sessionKey.isEmpty()) object["e"] = json::fromText(sessionKey);
    return prefix + base64url::encodePadded(json::dump(object));
}

std::optional<SessionPayload> SessionPayload::tryDecode(const QString& text) {
    const QString trimmed = text.trimmed();
    // The match is case-sensitive, so "MC1:" is refused.
    if (!trimmed.startsWith(prefix)) return std::nullopt;
    auto bytes = base64url::decode(trimmed.mid(prefix.size()));
    if (!bytes) return std::nullopt;
    // Strict UTF-8: a replaced character would make a code that was never written.
    if (!strictUtf8(*bytes)) return std::nullopt;
    auto object = json::parse(*bytes);
    if (!object || !object->is_object()) return std::nullopt;

    const Json* host = json::member(*object, "h");
    const Json* salt = json::member(*object, "s");
    const Json* token = json::member(*object, "t");
    auto port = json::integer(*object, "p");
    if (!host || !host->is_string() || !salt || !salt->is_string() || !token || !token->is_string() || !port)
        return std::nullopt;
    // Checked before the narrowing to int below. 0 and 65535 pass, 65536 is refused.
    if (*port < 0 || *port > 65535) return std::nullopt;
    auto hostName = textOr(*object, "n", defaultHostName);
    auto countryCode = textOr(*object, "c", defaultCountryCode);
    auto publicHost = textOr(*object, "w", {});
    auto hostPin = textOr(*object, "i", {});
    auto sessionKey = textOr(*object, "e", {});
    // Absent keys have their fallbacks by now, so what ends here is a key of the wrong type, such
    // as "n":5, which refuses the whole code.
    if (!hostName || !countryCode || !publicHost || !hostPin || !sessionKey) return std::nullopt;

    SessionPayload payload;
    payload.host = json::toText(*host);
    payload.port = int(*port);
    payload.salt = json::toText(*salt);
    payload.token = json::toText(*token);
    payload.hostName = *hostName;
    payload.countryCode = *countryCode;
    payload.publicHost = *publicHost;
    payload.relay = isNumberOne(*object, "r");
    payload.locked = isNumberOne(*object, "k");
    payload.hostPin = *hostPin;
    payload.sessionKey = *sessionKey;
    return payload;
}

// Port, salt, host name, country code and session key are carried over as they are. A member set
// to "" is still a change: publicHost "" clears the address, and encode() then leaves out "w".
SessionPayload SessionPayload::copyWith(const SessionPayloadChanges& changes) const {
    SessionPayload copy = *this;
    if (changes.host) copy.host = *changes.host;
    if (changes.publicHost) copy.publicHost = *changes.publicHost;
    if (changes.relay) copy.relay = *changes.relay;
    if (changes.locked) copy.locked = *changes.locked;
    if (changes.hostPin) copy.hostPin = *changes.hostPin;
    if (changes.token) copy.token = *changes.token;
    return copy;
}

// Salt, token, PIN and session key stay out of this text.
QString SessionPayload::toString() const {
    return QStringLiteral("SessionPayload(%1:%2, host=%3)").arg(host).arg(port).arg(hostName);
}

}  // namespace velto
