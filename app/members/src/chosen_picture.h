#pragma once
// One picture a member chose for another member, as the chosen pictures keep it, with its form
// in the per-account document.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace velto {

struct ChosenPicture {
    QByteArray picture;
    Timestamp chosenAt;
    QString theirs;  // the fingerprint of their own picture when chosen or last put in use
    bool inUse = true;
    std::optional<Timestamp> changedAt;  // when their own picture was first seen to differ
    std::optional<QString> dismissed;    // the fingerprint whose new-picture notice was dismissed
    std::optional<Timestamp> updatedAt;  // none: never uploaded

    // The same picture bytes object and the same choice; the local times are not compared.
    bool sameAs(const ChosenPicture& other) const;

    Json toJson() const;
    // None for a value without a text "picture" and "theirs" and an integer "at".
    static std::optional<ChosenPicture> fromJson(const Json& value);
};

}  // namespace velto
