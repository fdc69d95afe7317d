/*
 * Reads the keys of a received frame's body as typed values, one accessor per key. An absent or
 * null key gives a fallback, while a value of the wrong type throws WireFrameError, and does so
 * when its accessor is called. Hashes and labels come from the texts beside the body when there
 * are any, else from the body, so callers need not know how the frame was parsed.
 */
#include "session_share/src/models/wire_reader.h"

#include "platform/src/json.h"

#include <string_view>

namespace velto {

namespace {

// The member when present and not null; null counts as absent.
const Json* present(const Json& body, const char* key) {
    const Json* value = json::member(body, key);
    return value && !value->is_null() ? value : nullptr;
}

// Never returns, which lets the readers below use the value right after their check. The message
// names the key and the wanted type but not the value received.
[[noreturn]] void wrongType(const char* key, const char* wanted) {
    throw WireFrameError(std::string("frame key \"") + key + "\" is not " + wanted);
}

// The fallback stands in for an absent or null key alone; a text that is present but empty stays
// empty.
QString textAt(const Json& body, const char* key, const QString& fallback = {}) {
    const Json* value = present(body, key);
    if (!value) return fallback;
    if (!value->is_string()) wrongType(key, "a text");
    return json::toText(*value);
}

bool flagAt(const Json& body, const char* key) {
    const Json* value = present(body, key);
    if (!value) return false;
    if (!value->is_boolean()) wrongType(key, "a boolean");
    return value->get<bool>();
}

qint64 wholeAt(const Json& body, const char* key, qint64 fallback) {
    const Json* value = present(body, key);
    if (!value) return fallback;
    auto whole = json::wholeNumber(*value);
    if (!whole) wrongType(key, "a number");
    return *whole;
}

// One item of another type fails the whole list: ["a", 1] throws and does not give ["a"].
QStringList textsAt(const Json& body, const char* key) {
    const Json* value = present(body, key);
    if (!value) return {};
    if (!value->is_array()) wrongType(key, "a list");
    QStringList texts;
    for (const Json& item : *value) {
        if (!item.is_string()) wrongType(key, "a list of texts");
        texts.append(json::toText(item));
    }
    return texts;
}

// Returns a reference into the body, valid no longer than the body is. The fallback is static
// because a local object would be gone once the function returns.
const Json& objectAt(const Json& body, const char* key) {
    static const Json empty = Json::object();
    const Json* value = present(body, key);
    if (!value) return empty;
    if (!value->is_object()) wrongType(key, "an object");
    return *value;
}

}  // namespace

QString WireReader::from() const { return textAt(body_, "from"); }
QString WireReader::to() const { return textAt(body_, "to"); }
QString WireReader::text() const { return textAt(body_, "text"); }
QString WireReader::number() const { return textAt(body_, "number"); }
QString WireReader::digest() const { return textAt(body_, "digest"); }
QString WireReader::deviceKey() const { return textAt(body_, "deviceKey"); }
QString WireReader::photo() const { return textAt(body_, "photo"); }
QString WireReader::id() const { return textAt(body_, "id"); }
QString WireReader::device() const { return textAt(body_, "device"); }
QString WireReader::token() const { return textAt(body_, "token"); }
QString WireReader::proof() const { return textAt(body_, "proof"); }
QString WireReader::name() const { return textAt(body_, "name", MemberInfo::defaultName); }
// An absent count means one message waiting, so a sender has to write 0 explicitly.
qint64 WireReader::waiting() const { return wholeAt(body_, "waiting", 1); }
bool WireReader::accepted() const { return flagAt(body_, "accepted"); }
bool WireReader::remember() const { return flagAt(body_, "remember"); }
bool WireReader::shareNames() const { return flagAt(body_, "shareNames"); }
qint64 WireReader::userId() const { return wholeAt(body_, "userId", 0); }
qint64 WireReader::accountDevice() const { return wholeAt(body_, "accountDevice", 0); }
// With texts beside the body, the body has no "hashes" key, so looking there would give an empty
// list.
QStringList WireReader::hashes() const { return texts_ ? texts_->hashes : textsAt(body_, "hashes"); }
QStringList WireReader::tellers() const { return textsAt(body_, "tellers"); }
QStringList WireReader::tellerIds() const { return textsAt(body_, "tellerIds"); }

QMap<QString, QString> WireReader::labels() const {
    if (texts_) return texts_->labels;
    QMap<QString, QString> map;
    // An absent "labels" gives the shared empty object, so the loop does not run and the map stays
    // empty.
    const Json& object = objectAt(body_, "labels");
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().is_string()) wrongType("labels", "an object of texts");
        // Senders write their labels in key order, so each mostly goes in at the end.
        map.insert(map.cend(), QString::fromStdString(it.key()), json::toText(it.value()));
    }
    return map;
}

ContactCard WireReader::card() const { return ContactCard::fromJson(cardObject()); }
// The card as it was received, for passing on with its unknown keys; card() above builds the typed
// form from it.
const Json& WireReader::cardObject() const { return objectAt(body_, "card"); }

// An absent prompt reads as an empty text, which parses as tellStory. A prompt that is not a text
// still throws.
StoryPrompt WireReader::prompt() const { return storyPrompt::parse(textAt(body_, "prompt")); }

QList<MemberInfo> WireReader::members() const {
    const Json* value = present(body_, "members");
    if (!value) return {};
    if (!value->is_array()) wrongType("members", "a list");
    QList<MemberInfo> members;
    // The type of each item is not checked here; that is left to MemberInfo::fromJson.
    for (const Json& item : *value) members.append(MemberInfo::fromJson(item));
    return members;
}

MemberInfo WireReader::memberInfo() const { return MemberInfo::fromJson(body_); }
QString WireReader::publicKey() const { return textAt(body_, "p"); }
QString WireReader::locked() const { return textAt(body_, "c"); }
bool WireReader::has(const char* key) const {
    // The body lacks the key of texts kept beside it, so textsKey_ answers for it. The string_view
    // makes this a comparison of characters, not of pointers.
    if (textsKey_ && std::string_view(key) == textsKey_) return true;
    // A null value counts as there, unlike in the accessors: for "reason":null this is true.
    return json::member(body_, key) != nullptr;
}

}  // namespace velto
