#pragma once
// What crosses the wire for drafts kept in the account: the summaries of the draft list, the
// body of a POST or PUT of a draft and what its answer says, and the names media files go by
// on the service (the SHA-256 of their bytes in lowercase hexadecimal).
#include "create/src/create_project.h"
#include "platform/src/json.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace velto {

namespace createWire {

inline const QString draftsPath = QStringLiteral("/api/post-drafts");
inline const QString mediaPath = QStringLiteral("/api/post-drafts/media/");

// A JSON integer, else the decimal integer the value's text spells, else none.
std::optional<qint64> lenientInt(const Json* value);
// 64 lowercase hexadecimal digits: the only hashes used in an address.
bool isMediaHash(const QString& text);
// The name as sent: white space at both ends removed, then its first 100 characters, one
// fewer when the cut would split a surrogate pair.
QString nameSent(const QString& name);

// The body of a POST (no version) or PUT: the project's JSON with `files` (name to hash)
// added as a text, and the distinct hashes in the order of their first use.
Json draftBody(const CreateProject& project, const QMap<QString, QString>& hashes,
               std::optional<qint64> version = std::nullopt);

// What a POST or PUT answered.
struct DraftStored {
    std::optional<qint64> id;
    std::optional<qint64> version;
    QStringList missingMedia;  // only well-formed hashes

    static DraftStored fromJson(const Json& answer);
};

// What a GET of one draft answered: the project's JSON object as it was sent, the files it names
// (file name to media hash) and the version of the account's copy.
struct DraftCopy {
    Json project;
    QMap<QString, QString> files;
    qint64 version = 1;

    // None when the project text is not a JSON object, or when its `files` map holds a name that
    // is not a plain file name or a hash that is not a media hash: those names become files in
    // a draft folder, so such a copy is not taken at all. Entries that are not text to text are
    // skipped.
    static std::optional<DraftCopy> fromJson(const Json& answer);
};

}  // namespace createWire

// One draft of the account's list.
struct CreateRemoteDraft {
    qint64 id = 0;
    QString name = QStringLiteral("Draft");
    qint64 version = 1;
    QDateTime updatedAt;  // local time
    qint64 size = 0;

    // None unless `id` reads as an integer above 0.
    static std::optional<CreateRemoteDraft> fromJson(const Json& value);
    Json toJson() const;

    bool operator==(const CreateRemoteDraft&) const = default;
};

}  // namespace velto
