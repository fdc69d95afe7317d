/*
 * Writes a link as one line of a post's words and carries it to and from JSON.
 */
#include "create/src/create_link.h"

#include "platform/src/json.h"

namespace velto {

// The mark is written even for an empty link, so the line is never empty. A label of " Menu "
// gives "🔗 Menu: " before the address, and a label of spaces counts as none.
QString CreateLink::line() const {
    const QString mark = QStringLiteral("🔗 ");
    const QString words = label.trimmed();
    if (words.isEmpty()) return mark + url;
    return mark + words + QStringLiteral(": ") + url;
}

Json CreateLink::toJson() const {
    Json link = Json::object();
    link["url"] = json::fromText(url);
    link["label"] = json::fromText(label);
    return link;
}

std::optional<CreateLink> CreateLink::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<QString> url = json::optionalText(value, "url");
    if (!url) return std::nullopt;
    return CreateLink{*url, json::text(value, "label")};
}

}  // namespace velto
