/*
 * Writes a raw contact to JSON and reads it back; toJson() leaves out an absent info and a zero
 * frequency, and fromJson() gives the same defaults when they are missing.
 */
#include "device/src/raw_contact.h"

#include "platform/src/json.h"

namespace velto {

Json RawContact::toJson() const {
    Json object{{"id", json::fromText(id)}, {"displayName", json::fromText(displayName)}};
    Json list = Json::array();
    for (const QString& number : numbers) list.push_back(json::fromText(number));
    object["numbers"] = std::move(list);
    if (info) object["info"] = info->toJson();
    if (frequency != 0) object["frequency"] = frequency;
    return object;
}

std::optional<RawContact> RawContact::fromJson(const Json& value) {
    const Json* id = json::member(value, "id");
    const Json* name = json::member(value, "displayName");
    if (!id || !id->is_string() || !name || !name->is_string()) return std::nullopt;
    RawContact contact;
    contact.id = json::toText(*id);
    contact.displayName = json::toText(*name);
    // A missing or null list leaves the numbers empty. Another type throws instead of returning
    // none, so a caller has to handle both outcomes.
    if (const Json* numbers = json::member(value, "numbers"); numbers && !numbers->is_null()) {
        if (!numbers->is_array()) throw ContactTypeError("a contact's \"numbers\" is not a list");
        // Elements that are not text are skipped, so one odd number does not cost the whole
        // contact.
        for (const Json& number : *numbers)
            if (number.is_string()) contact.numbers.append(json::toText(number));
    }
    if (const Json* info = json::member(value, "info"); info && info->is_object())
        contact.info = ContactInfo::fromJson(*info);
    contact.frequency = json::integer(value, "frequency").value_or(0);
    return contact;
}

}  // namespace velto
