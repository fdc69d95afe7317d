/*
 * Converts contact details to JSON and back. The fromJson readers share a few local helpers that
 * turn a missing or mistyped member into an empty text, no label, no id or an empty list, so that
 * one odd value does not cost the rest of the contact. Address, email and phone readers return
 * none when nothing usable is left, and partsAt drops those elements. The keys written by the
 * toJson methods must match the ones read here.
 */
#include "device/src/contact_info.h"

#include "platform/src/json.h"

#include <limits>

namespace velto {

namespace {

// The member's text, or the empty text for a missing, null or mistyped member.
QString textAt(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value && value->is_string() ? json::toText(*value) : QString();
}

// An empty text counts as a label and stays distinct from none. labelJson writes none as null,
// which reads back here as none.
std::optional<QString> labelAt(const Json& object) {
    const Json* value = json::member(object, "label");
    if (value && value->is_string()) return json::toText(*value);
    return std::nullopt;
}

Json labelJson(const std::optional<QString>& label) { return label ? json::fromText(*label) : Json(nullptr); }

// Takes an integer or its decimal text, so 42 and "42" both give 42. Zero, negative numbers,
// fractions such as 4.0 and other text give none.
std::optional<qint64> contactIdOf(const Json* value) {
    std::optional<qint64> id;
    if (!value) return id;
    if (value->is_number_integer()) {
        // is_number_integer holds for unsigned values too. One above the qint64 maximum, such as
        // 9223372036854775808, would turn negative when read as qint64, so it is refused first.
        if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return id;
        id = value->get<qint64>();
    } else if (value->is_string()) {
        bool ok = false;
        // A text that is no number, or is too large for qint64, leaves ok false and so gives no
        // id.
        const qint64 parsed = json::toText(*value).toLongLong(&ok);
        if (ok) id = parsed;
    }
    if (id && *id < 1) id.reset();
    return id;
}

// Works for a type whose static fromJson returns an optional. The elements that can be read keep
// their order, and a member that is not an array gives an empty list.
template <typename Part>
QList<Part> partsAt(const Json& object, std::string_view key) {
    QList<Part> parts;
    const Json* list = json::member(object, key);
    if (!list || !list->is_array()) return parts;
    for (const Json& element : *list)
        if (auto part = Part::fromJson(element)) parts.append(std::move(*part));
    return parts;
}

}  // namespace

bool PostalAddress::isEmpty() const {
    return street.isEmpty() && city.isEmpty() && region.isEmpty() && postalCode.isEmpty() && country.isEmpty();
}

Json PostalAddress::toJson() const {
    return Json{{"street", json::fromText(street)},         {"city", json::fromText(city)},
                {"region", json::fromText(region)},         {"postalCode", json::fromText(postalCode)},
                {"country", json::fromText(country)},       {"label", labelJson(label)}};
}

std::optional<PostalAddress> PostalAddress::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    // The values are matched to the fields by position, so this list must follow the order in
    // which PostalAddress declares them.
    PostalAddress address{textAt(value, "street"),     textAt(value, "city"),    textAt(value, "region"),
                          textAt(value, "postalCode"), textAt(value, "country"), labelAt(value)};
    // Tested after reading, so mistyped texts count as empty: {"city": 5, "label": "home"} gives
    // none.
    if (address.isEmpty()) return std::nullopt;
    return address;
}

Json LabeledEmail::toJson() const { return Json{{"address", json::fromText(address)}, {"label", labelJson(label)}}; }

std::optional<LabeledEmail> LabeledEmail::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const QString address = textAt(value, "address");
    if (address.isEmpty()) return std::nullopt;
    return LabeledEmail{address, labelAt(value)};
}

Json LabeledPhone::toJson() const { return Json{{"number", json::fromText(number)}, {"label", labelJson(label)}}; }

std::optional<LabeledPhone> LabeledPhone::fromJson(const Json& value) {
    // A bare text is a number without a label; the object form below can carry one.
    if (value.is_string()) {
        const QString number = json::toText(value);
        if (number.isEmpty()) return std::nullopt;
        return LabeledPhone{number, std::nullopt};
    }
    if (!value.is_object()) return std::nullopt;
    const Json* raw = json::member(value, "raw");
    // Only a missing or null "raw" gives way to "number". A "raw" that is empty or not a text is
    // still the one chosen, and the phone is then dropped by the next check.
    const Json* number = raw && !raw->is_null() ? raw : json::member(value, "number");
    if (!number || !number->is_string() || json::toText(*number).isEmpty()) return std::nullopt;
    return LabeledPhone{json::toText(*number), labelAt(value)};
}

Json ContactInfo::toJson() const {
    Json object = Json::object();
    // Holds pointers to the fields rather than copies, which is sound because the table does not
    // outlive this call.
    const std::pair<const char*, const QString*> texts[] = {
        {"firstName", &firstName}, {"middleName", &middleName}, {"lastName", &lastName},
        {"prefix", &prefix},       {"suffix", &suffix},         {"nickname", &nickname},
        {"company", &company},     {"jobTitle", &jobTitle},     {"notes", &notes},
    };
    // Leaving out an empty text loses nothing, since fromJson reads a missing key as empty.
    for (const auto& [key, text] : texts)
        if (!text->isEmpty()) object[key] = json::fromText(*text);
    if (veltoContactId) object["veltoContactId"] = *veltoContactId;
    Json emailList = Json::array();
    for (const LabeledEmail& email : emails) emailList.push_back(email.toJson());
    object["emails"] = std::move(emailList);
    Json addressList = Json::array();
    for (const PostalAddress& address : addresses) addressList.push_back(address.toJson());
    object["addresses"] = std::move(addressList);
    return object;
}

ContactInfo ContactInfo::fromJson(const Json& map) {
    ContactInfo info;
    // Anything but an object gives a contact with every field empty, not an error.
    if (!map.is_object()) return info;
    info.firstName = textAt(map, "firstName");
    info.middleName = textAt(map, "middleName");
    info.lastName = textAt(map, "lastName");
    info.prefix = textAt(map, "prefix");
    info.suffix = textAt(map, "suffix");
    info.nickname = textAt(map, "nickname");
    info.company = textAt(map, "company");
    info.jobTitle = textAt(map, "jobTitle");
    info.notes = textAt(map, "notes");
    info.phones = partsAt<LabeledPhone>(map, "phones");
    info.emails = partsAt<LabeledEmail>(map, "emails");
    info.addresses = partsAt<PostalAddress>(map, "addresses");
    if (const Json* places = json::member(map, "places"); places && places->is_array()) {
        // Unlike the parts above, a place is kept even when its name and type both read as empty;
        // only elements that are not objects are skipped.
        for (const Json& place : *places)
            if (place.is_object()) info.places.append(ContactAccountRef{textAt(place, "name"), textAt(place, "type")});
    }
    info.veltoContactId = contactIdOf(json::member(map, "veltoContactId"));
    return info;
}

}  // namespace velto
