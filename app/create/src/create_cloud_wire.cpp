/*
 * Translates between the service's JSON and the drafts' own types. `draftBody` builds what a push
 * sends, and the `fromJson` functions read the answers. Numbers go through `lenientInt`, so a
 * missing one gets a default or stays empty. Names and hashes are held to a strict form, because
 * they later become file paths and URLs.
 */
#include "create/src/create_cloud_wire.h"

#include "api_client/src/api_client.h"
#include "create/src/create_folder_work.h"
#include "create/src/create_json.h"

#include <QSet>

namespace velto {

namespace createWire {

std::optional<qint64> lenientInt(const Json* value) {
    if (!value || value->is_null()) return std::nullopt;
    return ApiClient::asInt(value);
}

// Exactly 64 lower-case hex digits. Upper case is refused because hashes are compared as plain
// text elsewhere.
bool isMediaHash(const QString& text) {
    if (text.size() != 64) return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

QString nameSent(const QString& name) {
    const QString trimmed = name.trimmed();
    qsizetype cut = std::min<qsizetype>(trimmed.size(), 100);
    // The limit counts UTF-16 units, so it can fall inside a surrogate pair. With 99 letters and
    // then an emoji, unit 100 is the emoji's first half; the cut moves back to 99 and no broken
    // character is sent.
    if (cut < trimmed.size() && cut > 0 && trimmed.at(cut - 1).isHighSurrogate()) --cut;
    return trimmed.left(cut);
}

Json draftBody(const CreateProject& project, const QMap<QString, QString>& hashes, std::optional<qint64> version) {
    Json projectJson = project.toJson();
    Json files = Json::object();
    Json media = Json::array();
    QSet<QString> listed;
    for (const QString& name : project.files()) {
        const auto hash = hashes.constFind(name);
        // A file without a known hash is left out of both lists, not treated as an error.
        if (hash == hashes.constEnd()) continue;
        files[name.toStdString()] = hash->toStdString();
        // Two names with the same bytes give two entries in `files` but one hash in `media`.
        if (!listed.contains(*hash)) {
            listed.insert(*hash);
            media.push_back(hash->toStdString());
        }
    }
    projectJson["files"] = files;
    // The project travels as text inside the body, and `DraftCopy::fromJson` parses it back from
    // text. The version is added only when there is one.
    Json body{{"name", nameSent(project.name).toStdString()},
              {"project", json::dump(projectJson).toStdString()},
              {"media", media}};
    if (version) body["version"] = *version;
    return body;
}

DraftStored DraftStored::fromJson(const Json& answer) {
    DraftStored stored;
    stored.id = lenientInt(json::member(answer, "id"));
    stored.version = lenientInt(json::member(answer, "version"));
    if (const Json* missing = json::member(answer, "missingMedia"); missing && missing->is_array())
        for (const Json& item : *missing)
            if (item.is_string() && isMediaHash(json::toText(item))) stored.missingMedia.append(json::toText(item));
    return stored;
}

std::optional<DraftCopy> DraftCopy::fromJson(const Json& answer) {
    const std::optional<Json> project = json::parse(json::text(answer, "project").toUtf8());
    if (!project || !project->is_object()) return std::nullopt;
    DraftCopy copy;
    copy.project = *project;
    if (const Json* files = json::member(*project, "files"); files && files->is_object()) {
        for (const auto& [name, hash] : files->items()) {
            if (!hash.is_string()) continue;
            const QString fileName = QString::fromStdString(name);
            const QString fileHash = json::toText(hash);
            // One bad name or hash rejects the whole copy, while an entry whose hash isn't a
            // string is merely skipped. The names accepted here are later joined to the draft's
            // folder.
            if (!createFolders::isPlainName(fileName) || !isMediaHash(fileHash)) return std::nullopt;
            copy.files.insert(fileName, fileHash);
        }
    }
    copy.version = lenientInt(json::member(answer, "version")).value_or(1);
    return copy;
}

}  // namespace createWire

std::optional<CreateRemoteDraft> CreateRemoteDraft::fromJson(const Json& value) {
    const std::optional<qint64> id = createWire::lenientInt(json::member(value, "id"));
    // An entry without a positive id can't be fetched or deleted, so it is dropped; other fields
    // fall back to defaults.
    if (!id || *id <= 0) return std::nullopt;
    CreateRemoteDraft draft;
    draft.id = *id;
    if (const QString name = json::text(value, "name"); !name.isEmpty()) draft.name = name;
    draft.version = createWire::lenientInt(json::member(value, "version")).value_or(1);
    const QDateTime updated = QDateTime::fromString(json::text(value, "updatedAt"), Qt::ISODateWithMs);
    // An unreadable time becomes the present one, so `updatedAt` is always valid.
    draft.updatedAt = updated.isValid() ? updated.toLocalTime() : createJson::now().toLocalTime();
    draft.size = createWire::lenientInt(json::member(value, "size")).value_or(0);
    return draft;
}

// Uses the keys that `fromJson` reads, with the time in UTC, so a stored entry reads back to the
// same moment in any time zone.
Json CreateRemoteDraft::toJson() const {
    return Json{{"id", id},
                {"name", name.toStdString()},
                {"version", version},
                {"updatedAt", updatedAt.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                {"size", size}};
}

}  // namespace velto
