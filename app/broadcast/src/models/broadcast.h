#pragma once
// A post (the service's "status"): a title and a text with pictures and videos, optionally a
// place or a colour palette, for an audience and a lifetime, with its counts and this member's
// marks. One JSON form serves the service's answers and the posts' kept document: what toJson
// writes, fromJson reads back. The palette travels as the last line of the text (wireText).
#include "broadcast/src/models/broadcast_audience.h"
#include "broadcast/src/models/broadcast_media.h"
#include "broadcast/src/models/broadcast_place.h"
#include "device_contacts/src/models/contact_palette.h"
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

namespace velto {

// What copyWith replaces; an empty member keeps the old value.
struct BroadcastChanges {
    std::optional<bool> routeZavevid{};
    std::optional<bool> saved{};
    std::optional<bool> viewed{};
};

struct Broadcast {
    qint64 id = 0;
    qint64 userId = 0;
    QString title;
    QString text;  // the body, without the palette line
    std::optional<ContactPalette> palette{};
    bool permanent = false;
    std::optional<Timestamp> expiresAt{};
    std::optional<Timestamp> createdAt{};
    QList<BroadcastMedia> items;
    qint64 replyCount = 0;
    QMap<QString, qint64> reactions;  // counts of 1 and more per kind
    QStringList myReactions;          // without repeats, in the service's order
    QMap<QString, qint64> myTimes;    // counts of 2 and more; a kind given without one counts once
    std::optional<BroadcastAudience> audience{};
    QList<qint64> audienceUserIds;
    bool ended = false;
    qint64 viewCount = 0;
    qint64 repliesWaiting = 0;
    qint64 repliesNew = 0;
    bool viewed = false;
    bool saved = false;
    std::optional<bool> routeZavevid{};  // none where the service does not offer passing it on
    std::optional<QString> publicNickname{};
    std::optional<QString> publicPin{};
    std::optional<BroadcastPlace> place{};
    std::optional<double> distanceMiles{};  // nearby posts only; never written

    // None for anything that is no object, for an object without an integer "id", and for one
    // whose "items" or "audienceUserIds" is no list or whose "distanceMiles" is no number.
    static std::optional<Broadcast> fromJson(const Json& object);
    // The posts of a list that read; each entry that does not is dropped with one debug line
    // "<area>: ...". Anything that is no list gives none.
    static QList<Broadcast> listFrom(const Json& list, const QString& area);
    // The posts under `key` of an answer or kept document: a missing list is empty, entries
    // that do not read are dropped; a value that is no list, or an entry that is no object,
    // throws std::runtime_error.
    static QList<Broadcast> listIn(const Json& object, std::string_view key = "statuses");
    Json toJson() const;

    // The body with the palette's wire line at its end, as the service keeps the text.
    QString wireText() const;
    // One line for lists and logs: "Colour palette", or the counts of photos and videos and
    // "Text", joined by " · ".
    QString summary() const;
    int videos() const;
    int pictures() const;

    // A copy cannot set routeZavevid back to none.
    Broadcast copyWith(const BroadcastChanges& changes) const;
};

}  // namespace velto
