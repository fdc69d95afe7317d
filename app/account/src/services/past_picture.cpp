/*
 * Reads picture history records from JSON, skipping entries without a usable id so that one bad
 * entry does not cost the rest of the list.
 */
#include "account/src/services/past_picture.h"

#include "account/src/services/account_password.h"

namespace velto {

std::optional<PastPicture> PastPicture::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto id = json::integer(value, "id");
    if (!id) return std::nullopt;
    return PastPicture{*id, account_json::localTime(value, "usedAt"), account_json::localTime(value, "savedAt")};
}

QList<PastPicture> PastPicture::listFrom(const Json& value) {
    QList<PastPicture> pictures;
    // Anything but an array gives an empty list; kept entries stay in order.
    if (!value.is_array()) return pictures;
    for (const Json& entry : value) {
        if (auto picture = fromJson(entry)) pictures.append(*picture);
    }
    return pictures;
}

}  // namespace velto
