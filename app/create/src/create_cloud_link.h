#pragma once
// The account copy of one local draft as this device knows it: the draft's service id and
// version, when the local draft last matched it, a conflict with a copy changed elsewhere, and
// the media hashes with the sizes they were taken at (a cache: media names are never reused).
#include "platform/src/json.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace velto {

struct CreateCloudLink {
    std::optional<qint64> server;
    qint64 version = 0;
    qint64 synced = 0;  // the local change time in ms when it last matched; -1 forces a push
    std::optional<qint64> conflict;
    QMap<QString, QString> hashes;  // file name to media hash
    QMap<QString, qint64> sizes;    // file name to its size when hashed
    QSet<QString> sent;             // hashes the service holds for this draft

    Json toJson() const;
    // A new link for anything that is not an object; integers are read leniently and only
    // entries of the right types are taken.
    static CreateCloudLink fromJson(const Json& value);

    bool operator==(const CreateCloudLink&) const = default;
};

// A local change time as a link's `synced` keeps it.
inline qint64 syncedTimeOf(const QDateTime& changed) { return changed.toMSecsSinceEpoch(); }

}  // namespace velto
