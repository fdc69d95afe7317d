// Note files, in the store "note_files": by file id, {"uploader", "owner", "type", "bytes"
// (base64)}. Only sealed files are kept; a file for another member's note ("owner" in the
// query) needs the uploader to be an editor of one of that member's notes. Only the uploader
// deletes a file.
#include "routes/feature_routes.h"
#include "test_service.h"

namespace velto {

namespace {

// The start of every sealed file.
const QByteArray sealedFileHeader = QByteArrayLiteral("BWFILE1\n");

Json& filesOf(TestService& service) {
    Json& all = service.store("note_files");
    if (!all.is_object()) all = Json::object();
    return all;
}

// Whether `member` may edit some note of `owner`.
bool editsFor(TestService& service, qint64 member, qint64 owner) {
    // Notes are kept under their owner's id as text. The role "edit" on a single note is enough
    // for the whole owner, as a file is stored with an owner but no note; other roles do not
    // count.
    const Json* notes = json::member(service.store("notes"), std::to_string(owner));
    if (!notes || !notes->is_object()) return false;
    for (const Json& note : *notes) {
        const Json* members = json::member(note, "members");
        if (!members || !members->is_array()) continue;
        for (const Json& entry : *members)
            if (json::integer(entry, "id") == member && json::text(entry, "role") == QLatin1String("edit")) return true;
    }
    return false;
}

}  // namespace

void addNoteFileRoutes(TestService& service) {
    service.addRoute("PUT", "/api/notes/files/:id", [&service](ServiceRequest& request) {
        const qint64 me = request.device->userId;
        // Tested on the raw bytes before anything else, so an unsealed upload is refused whoever
        // the owner is.
        if (!request.body.startsWith(sealedFileHeader))
            return ServiceResponse::error(422, QStringLiteral("only sealed files are kept"));
        // Without "owner" the file belongs to the uploader, and naming oneself skips the editor
        // test.
        qint64 owner = me;
        if (request.query.hasQueryItem(QStringLiteral("owner"))) {
            owner = request.query.queryItemValue(QStringLiteral("owner")).toLongLong();
            if (owner != me && !editsFor(service, me, owner))
                return ServiceResponse::error(403, QStringLiteral("you may not add files to that member's notes"));
        }
        const std::string id = request.params.value("id").toStdString();
        Json& files = filesOf(service);
        // An uploader may replace their own file under the same id, but an id held by someone else
        // is refused. This has to come before the assignment below, which would overwrite the
        // entry and its uploader.
        if (const Json* kept = json::member(files, id); kept && json::integer(*kept, "uploader") != me)
            return ServiceResponse::error(403, QStringLiteral("that file is another member's"));
        // The bytes are kept as base64 because a JSON string has to be valid UTF-8 when written
        // out, which sealed bytes need not be.
        files[id] = Json{{"uploader", me},
                         {"owner", owner},
                         {"type", json::fromText(QString::fromLatin1(request.header("Content-Type")))},
                         {"bytes", request.body.toBase64().toStdString()}};
        return ServiceResponse::empty(201);
    });
    service.addRoute("GET", "/api/notes/files/:id", [&service](ServiceRequest& request) {
        const Json* kept = json::member(filesOf(service), request.params.value("id").toStdString());
        if (!kept) return ServiceResponse::error(404, QStringLiteral("no such file"));
        ServiceResponse answer;
        // Undoes the base64 of the upload, giving back the same bytes, header included. The
        // content type is fixed; the stored "type" is not used here.
        answer.raw = QByteArray::fromBase64(json::text(*kept, "bytes").toLatin1());
        answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
        return answer;
    });
    service.addRoute("DELETE", "/api/notes/files/:id", [&service](ServiceRequest& request) {
        Json& files = filesOf(service);
        const auto it = files.find(request.params.value("id").toStdString());
        if (it == files.end()) return ServiceResponse::error(404, QStringLiteral("no such file"));
        // The uploader decides, not the owner, so a member cannot delete a file an editor added to
        // their notes. An entry without an uploader matches nobody.
        if (json::integer(*it, "uploader") != request.device->userId)
            return ServiceResponse::error(403, QStringLiteral("that file is another member's"));
        files.erase(it);
        return ServiceResponse::json(Json::object());
    });
}

}  // namespace velto
