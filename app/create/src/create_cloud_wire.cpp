#include "create/src/create_cloud_wire.h"

#include "api_client/src/api_client.h"
#include "create/src/create_json.h"

#include <QSet>

namespace velto {

namespace createWire {

std::optional<qint64> lenientInt(const Json* value) {
    if (!value || value->is_null()) return std::nullopt;
    return ApiClient::asInt(value);
}

bool isMediaHash(const QString& text) {
    if (text.size() != 64) return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

QString nameSent(const QString& name) {
    const QString trimmed = name.trimmed();
    qsizetype cut = std::min<qsizetype>(trimmed.size(), 100);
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
        if (hash == hashes.constEnd()) continue;
        files[name.toStdString()] = hash->toStdString();
        if (!listed.contains(*hash)) {
            listed.insert(*hash);
            media.push_back(hash->toStdString());
        }
    }
    projectJson["files"] = files;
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

}  // namespace createWire

std::optional<CreateRemoteDraft> CreateRemoteDraft::fromJson(const Json& value) {
    const std::optional<qint64> id = createWire::lenientInt(json::member(value, "id"));
    if (!id || *id <= 0) return std::nullopt;
    CreateRemoteDraft draft;
    draft.id = *id;
    if (const QString name = json::text(value, "name"); !name.isEmpty()) draft.name = name;
    draft.version = createWire::lenientInt(json::member(value, "version")).value_or(1);
    const QDateTime updated = QDateTime::fromString(json::text(value, "updatedAt"), Qt::ISODateWithMs);
    draft.updatedAt = updated.isValid() ? updated.toLocalTime() : createJson::now().toLocalTime();
    draft.size = createWire::lenientInt(json::member(value, "size")).value_or(0);
    return draft;
}

Json CreateRemoteDraft::toJson() const {
    return Json{{"id", id},
                {"name", name.toStdString()},
                {"version", version},
                {"updatedAt", updatedAt.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                {"size", size}};
}

}  // namespace velto
