/*
 * Writes a draft's link as JSON and reads it back leniently: a damaged entry is dropped or falls
 * back to a default instead of failing the whole link.
 */
#include "create/src/create_cloud_link.h"

#include "create/src/create_cloud_wire.h"

#include <QStringList>
#include <algorithm>

namespace velto {

Json CreateCloudLink::toJson() const {
    Json value = Json::object();
    // `server` and `conflict` are written only when set, so a missing key reads back as none,
    // which differs from a stored 0.
    if (server) value["server"] = *server;
    value["version"] = version;
    value["synced"] = synced;
    if (conflict) value["conflict"] = *conflict;
    Json hashesJson = Json::object();
    for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it)
        hashesJson[it.key().toStdString()] = it.value().toStdString();
    value["hashes"] = hashesJson;
    Json sizesJson = Json::object();
    for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it) sizesJson[it.key().toStdString()] = it.value();
    value["sizes"] = sizesJson;
    // QSet has no fixed order, so the values are sorted before writing.
    QStringList sentList = sent.values();
    std::sort(sentList.begin(), sentList.end());  // the same document for the same link
    Json sentJson = Json::array();
    for (const QString& hash : sentList) sentJson.push_back(hash.toStdString());
    value["sent"] = sentJson;
    return value;
}

CreateCloudLink CreateCloudLink::fromJson(const Json& value) {
    CreateCloudLink link;
    // Anything but an object gives a fresh link with no account copy.
    if (!value.is_object()) return link;
    link.server = createWire::lenientInt(json::member(value, "server"));
    link.version = createWire::lenientInt(json::member(value, "version")).value_or(0);
    link.synced = createWire::lenientInt(json::member(value, "synced")).value_or(0);
    link.conflict = createWire::lenientInt(json::member(value, "conflict"));
    if (const Json* hashes = json::member(value, "hashes"); hashes && hashes->is_object())
        for (auto it = hashes->begin(); it != hashes->end(); ++it)
            if (it.value().is_string())
                link.hashes.insert(QString::fromStdString(it.key()), json::toText(it.value()));
    // A size that isn't an integer, such as 12.5 or "12", is passed over while the others are
    // kept.
    if (const Json* sizes = json::member(value, "sizes"); sizes && sizes->is_object())
        for (auto it = sizes->begin(); it != sizes->end(); ++it)
            if (it.value().is_number_integer())
                link.sizes.insert(QString::fromStdString(it.key()), it.value().get<qint64>());
    // A hash lost here counts as not sent, so CreateCloudBook::isSaved stays false for a draft
    // that still lists it in `hashes`.
    if (const Json* sent = json::member(value, "sent"); sent && sent->is_array())
        for (const Json& item : *sent)
            if (item.is_string()) link.sent.insert(json::toText(item));
    return link;
}

}  // namespace velto
