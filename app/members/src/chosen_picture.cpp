/*
 * Compares chosen pictures and turns them into JSON and back. fromJson accepts what toJson writes:
 * the bytes go as base64 text and the times as whole milliseconds, so anything finer is lost.
 */
#include "members/src/chosen_picture.h"

namespace velto {

bool ChosenPicture::sameAs(const ChosenPicture& other) const {
    // isSharedWith compares the buffer, not the content: a copy of the same QByteArray matches,
    // while equal bytes downloaded anew do not. The check stays cheap and errs towards reporting a
    // difference.
    return picture.isSharedWith(other.picture) && chosenAt == other.chosenAt && theirs == other.theirs &&
           inUse == other.inUse && dismissed == other.dismissed;
}

Json ChosenPicture::toJson() const {
    Json value{{"picture", picture.toBase64().toStdString()},
               {"at", chosenAt.millis()},
               {"theirs", theirs.toStdString()},
               {"inUse", inUse}};
    if (changedAt) value["changedAt"] = changedAt->millis();
    if (updatedAt) value["updatedAt"] = updatedAt->millis();
    if (dismissed) value["dismissed"] = dismissed->toStdString();
    return value;
}

std::optional<ChosenPicture> ChosenPicture::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const Json* picture = json::member(value, "picture");
    const Json* at = json::member(value, "at");
    const Json* theirs = json::member(value, "theirs");
    if (!picture || !picture->is_string() || !at || !json::isInteger(*at) || !theirs || !theirs->is_string())
        return std::nullopt;
    ChosenPicture chosen;
    chosen.picture = QByteArray::fromBase64(QByteArray::fromStdString(picture->get<std::string>()));
    chosen.chosenAt = Timestamp::fromMillis(at->get<qint64>());
    chosen.theirs = QString::fromStdString(theirs->get<std::string>());
    const Json* inUse = json::member(value, "inUse");
    // Anything but an explicit false counts as in use, so a value with the field missing or of
    // another type still loads.
    chosen.inUse = !(inUse && inUse->is_boolean() && !inUse->get<bool>());
    if (const auto changed = json::integer(value, "changedAt")) chosen.changedAt = Timestamp::fromMillis(*changed);
    if (const auto updated = json::integer(value, "updatedAt")) chosen.updatedAt = Timestamp::fromMillis(*updated);
    chosen.dismissed = json::optionalText(value, "dismissed");
    return chosen;
}

}  // namespace velto
