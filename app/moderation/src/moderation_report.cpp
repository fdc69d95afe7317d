/*
 * Turns the service's JSON answers into the console's records, from the page inwards.
 * ModerationReports::fromJson walks the list and hands each object to ModerationReport::fromJson,
 * which builds the two people and the media from the nested objects. Fields are read through the
 * small helpers at the top, which check the JSON type first, so a bad value costs that one field
 * and not the whole report. No state is kept between calls.
 */
#include "moderation/src/moderation_report.h"

#include "api_client/src/api_client.h"
#include "api_client/src/server_time.h"

namespace velto {

namespace {

// Nothing comes back for a missing key or a value that is not a string, while an empty JSON string
// comes back as an empty text. Callers that need the difference keep the optional; the others
// collapse both with value_or.
std::optional<QString> textOf(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return json::toText(*value);
}

// An empty text counts as absent.
QString filledText(const Json& object, std::string_view key, const QString& fallback) {
    const QString text = textOf(object, key).value_or(QString());
    return text.isEmpty() ? fallback : text;
}

// Only a JSON boolean counts: the number 1 and the string "true" both read as false.
bool isTrue(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<Timestamp> timeOf(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value ? serverTime(*value) : std::nullopt;
}

// Zero stands for a missing or unreadable number as well as for a real 0, so use this only where
// the two may look alike.
qint64 integerOf(const Json& object, std::string_view key) {
    return ApiClient::asInt(json::member(object, key)).value_or(0);
}

}  // namespace

// A nickname of blanks trims to nothing and falls through to the PIN. The PIN is tested for
// presence only and returned untrimmed. With neither, userId 7 gives "Velto #7".
QString ModerationPerson::name() const {
    const QString trimmed = nickname.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    if (pin) return *pin;
    return QStringLiteral("Velto #") + QString::number(userId);
}

ModerationPerson ModerationPerson::fromJson(const Json& value) {
    const Json object = value.is_object() ? value : Json::object();
    ModerationPerson person;
    person.userId = integerOf(object, "userId");
    person.nickname = textOf(object, "nickname");
    person.pin = textOf(object, "pin");
    person.suspended = isTrue(object, "suspended");
    person.suspendedUntil = timeOf(object, "suspendedUntil");
    person.suspendedReason = textOf(object, "suspendedReason");
    person.reports = integerOf(object, "reports");
    return person;
}

std::optional<ModerationMedia> ModerationMedia::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<QString> url = textOf(value, "url");
    if (!url) return std::nullopt;
    return ModerationMedia{textOf(value, "type").value_or(QString()), *url, integerOf(value, "bytes")};
}

ModerationReport ModerationReport::fromJson(const Json& value) {
    const Json object = value.is_object() ? value : Json::object();
    ModerationReport report;
    report.id = integerOf(object, "id");
    report.reason = textOf(object, "reason").value_or(QString());
    // The fallback is the member's own initial value, so the default "member" is written only in
    // the struct. The same goes for "open" in status below.
    report.kind = filledText(object, "kind", report.kind);
    report.subject = textOf(object, "subject").value_or(QString());
    report.details = textOf(object, "details").value_or(QString());
    report.content = textOf(object, "content").value_or(QString());
    report.status = filledText(object, "status", report.status);
    report.outcome = textOf(object, "outcome").value_or(QString());
    report.handledNote = textOf(object, "handledNote").value_or(QString());
    report.reportedAt = timeOf(object, "reportedAt");
    report.handledAt = timeOf(object, "handledAt");
    const Json* reporter = json::member(object, "reporter");
    // A default Json is null, which the person's fromJson reads as an empty object, so a report
    // without a reporter still loads, with userId 0.
    report.reporter = ModerationPerson::fromJson(reporter ? *reporter : Json());
    const Json* reported = json::member(object, "reported");
    report.reported = ModerationPerson::fromJson(reported ? *reported : Json());
    const Json* current = json::member(object, "current");
    if (current && current->is_object()) {
        report.exists = isTrue(*current, "exists");
        report.takenDown = isTrue(*current, "takenDown");
        report.title = textOf(*current, "title");
        report.text = textOf(*current, "text");
        if (const Json* items = json::member(*current, "items"); items && items->is_array()) {
            // Elements without a usable url are dropped, so the list can be shorter than the JSON
            // array; the order of the rest is kept.
            for (const Json& item : *items)
                if (auto media = ModerationMedia::fromJson(item)) report.items.append(*media);
        }
    }
    return report;
}

ModerationReports ModerationReports::fromJson(const Json& answer) {
    ModerationReports page;
    // Kept optional instead of going through integerOf, because a 0 in place of "none" would look
    // like a further page to ask for.
    page.next = ApiClient::asInt(json::member(answer, "next"));
    if (const Json* list = json::member(answer, "reports"); list && list->is_array()) {
        for (const Json& element : *list)
            if (element.is_object()) page.reports.append(ModerationReport::fromJson(element));
    }
    return page;
}

}  // namespace velto
