// Contact backups, in the store "contact_backups": by the owner's user id, "next" (the next
// backup id) and "backups" (newest first), each {"id", "createdAt", "automatic", "contacts"}.
// A backup is kept as it was sent, except that contacts sent more than once with the same name
// and numbers are kept once, with the places of all their copies. Tests may read and write it.
#include "routes/feature_routes.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"

#include <QMap>
#include <QStringList>

namespace velto {

namespace {

// Makes the member's entry on first use, with ids starting at 1, and returns it by reference, so
// callers change the store itself.
Json& backupsOf(TestService& service, qint64 userId) {
    Json& all = service.store("contact_backups");
    if (!all.is_object()) all = Json::object();
    Json& mine = all[std::to_string(userId)];
    if (!mine.is_object()) mine = Json{{"next", 1}, {"backups", Json::array()}};
    return mine;
}

// The name in lower case and the numbers sorted; a contact without numbers is only the same as
// another linked to the same member.
QString sameKey(const Json& contact) {
    QStringList numbers;
    if (const Json* phones = json::member(contact, "phones"); phones && phones->is_array())
        for (const Json& phone : *phones) numbers.append(json::text(phone, "number"));
    // Without repeats and in order, ["22", "11", "22"] and ["11", "22"] count as the same numbers.
    // They are compared as text, so two spellings of one number stay different.
    numbers.removeDuplicates();
    numbers.sort();
    const QString name = json::text(contact, "name").trimmed().toLower();
    if (numbers.isEmpty()) {
        const std::optional<qint64> member = json::integer(contact, "veltoContactId");
        // "Ann" linked to member 7 gives "ann", character 1 and "#7". The "#" keeps a member id
        // apart from a phone number with the same digits. An empty key means the contact can't be
        // matched with another.
        return member ? name + QChar(1) + "#" + QString::number(*member) : QString();
    }
    // Character 1 marks where the name ends, so digits at the end of a name don't run into the
    // numbers.
    return name + QChar(1) + numbers.join(',');
}

// The first copy keeps its position and its fields; later copies only add places to it. Entries
// that are not objects are dropped.
Json merged(const Json& contacts) {
    Json kept = Json::array();
    // Holds positions in the kept list, not pointers, because adding to the list may move its
    // elements. Nothing is removed from it, so a position stays right.
    QMap<QString, size_t> placeOf;
    for (const Json& contact : contacts) {
        if (!contact.is_object()) continue;
        const QString key = sameKey(contact);
        // A contact with an empty key is kept every time and not noted, so two such contacts don't
        // merge.
        if (key.isEmpty() || !placeOf.contains(key)) {
            if (!key.isEmpty()) placeOf.insert(key, kept.size());
            kept.push_back(contact);
            continue;
        }
        Json& first = kept[placeOf.value(key)];
        if (!first["places"].is_array()) first["places"] = Json::array();
        // A place is added only if an equal one is not there yet: [1] and then [1, 2] give [1, 2].
        if (const Json* places = json::member(contact, "places"); places && places->is_array())
            for (const Json& place : *places)
                if (std::find(first["places"].begin(), first["places"].end(), place) == first["places"].end())
                    first["places"].push_back(place);
    }
    return kept;
}

// Here "contacts" is the number of contacts, not the list. The backup is const, so its four keys
// must be there, also in backups a test writes.
Json summaryOf(const Json& backup) {
    return Json{{"id", backup["id"]}, {"createdAt", backup["createdAt"]},
                {"contacts", backup["contacts"].size()}, {"automatic", backup["automatic"]}};
}

// Returns a pointer into the member's array, good only until a backup is added or removed. Ids are
// compared as text.
Json* backupById(Json& mine, const QString& id) {
    for (Json& backup : mine["backups"])
        if (QString::number(backup["id"].get<qint64>()) == id) return &backup;
    return nullptr;
}

}  // namespace

void addContactBackupRoutes(TestService& service) {
    service.addRoute("POST", "/api/contacts", [&service](ServiceRequest& request) {
        const Json* contacts = json::member(request.json, "contacts");
        if (!contacts || !contacts->is_array()) return ServiceResponse::error(400, "contacts must be a list");
        // Counts the contacts as sent, before copies are merged; exactly 10000 still pass.
        if (contacts->size() > 10000) return ServiceResponse::error(413, "at most 10000 contacts");
        Json& mine = backupsOf(service, request.device->userId);
        const qint64 id = mine["next"].get<qint64>();
        mine["next"] = id + 1;
        Json backup{{"id", id},
                    {"createdAt", Clock::nowUtc().toUtc().toString(Qt::ISODateWithMs).toStdString()},
                    {"automatic", json::flag(request.json, "automatic")},
                    {"contacts", merged(*contacts)}};
        // Read before the backup is moved into the store on the next line. With three contacts
        // sent and two of them the same, the answer says 2.
        const size_t kept = backup["contacts"].size();
        // Put in at the front, which is what keeps the list newest first.
        mine["backups"].insert(mine["backups"].begin(), std::move(backup));
        return ServiceResponse::json(Json{{"id", id}, {"contacts", kept}}, 201);
    });
    service.addRoute("GET", "/api/contacts/backups", [&service](ServiceRequest& request) {
        Json list = Json::array();
        for (const Json& backup : backupsOf(service, request.device->userId)["backups"]) list.push_back(summaryOf(backup));
        return ServiceResponse::json(Json{{"backups", list}});
    });
    service.addRoute("GET", "/api/contacts/backups/:id", [&service](ServiceRequest& request) {
        const Json* backup = backupById(backupsOf(service, request.device->userId), request.params.value("id"));
        if (!backup) return ServiceResponse::error(404, "no such backup");
        Json answer = summaryOf(*backup);
        // Replaces the count from the summary with the full list, so one backup's answer differs
        // from its line in the list only in this key.
        answer["contacts"] = (*backup)["contacts"];
        return ServiceResponse::json(answer);
    });
    service.addRoute("DELETE", "/api/contacts/backups/:id", [&service](ServiceRequest& request) {
        Json& backups = backupsOf(service, request.device->userId)["backups"];
        const QString id = request.params.value("id");
        for (auto it = backups.begin(); it != backups.end(); ++it) {
            if (QString::number((*it)["id"].get<qint64>()) != id) continue;
            // Erasing makes the iterator invalid, so the loop must be left at once. "next" stays
            // as it is, and the id is not given again.
            backups.erase(it);
            return ServiceResponse::empty(204);
        }
        return ServiceResponse::error(404, "no such backup");
    });
}

}  // namespace velto
