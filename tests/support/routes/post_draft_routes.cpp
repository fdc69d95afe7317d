// Create drafts kept in members' accounts, in the store "post drafts": per member id,
// {"next", "limit", "limitBytes", "drafts": {"<id>": {"name", "project", "media", "version",
// "updatedAt"}}}. Media files go by the SHA-256 of their bytes and are held on disk, one folder
// per member; a file over 60 MiB is refused with 413, bytes that do not hash to their name
// with 422, and a file past the member's byte limit with the 409 that carries the figures.
// The controls set a member's limits ("POST /test/post-drafts/limits" with "userId", "limit"
// and "limitBytes") and put bytes under a name whatever they hash to
// ("PUT /test/post-drafts/media/:user/:hash"; with "?stall=1" the file is then served as its
// first half followed by silence).
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

namespace velto {

namespace {

// A file of exactly this size still passes, since storeMedia refuses only what is larger.
constexpr qint64 kMostFileBytes = 62'914'560;
constexpr qint64 kDefaultLimit = 5;
// 1 GiB. Like the draft limit it is written into an account when that is made, and it serves again
// as the fallback when the account's field can't be read as an integer.
constexpr qint64 kDefaultLimitBytes = 1'073'741'824;

// The service's media, one folder per member under a folder of its own.
using MediaRoot = std::shared_ptr<QTemporaryDir>;

// Makes the folder when it is first asked for, so even a lookup for a member without media leaves
// an empty folder behind, and callers can open a file in it at once.
QString mediaFolderOf(const MediaRoot& root, qint64 member) {
    const QString folder = root->filePath(QString::number(member));
    QDir().mkpath(folder);
    return folder;
}

// Takes 64 lowercase hex digits, the form toHex() gives the 32 bytes of a SHA-256. The same hash
// in capitals is refused, so one content can't be kept under two spellings.
bool isHash(const QString& text) {
    static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{64}$"));
    return hash.match(text).hasMatch();
}

// Makes the account with its defaults at first use. The reference leads into the store itself:
// what a route changes through it is kept without writing anything back.
Json& accountOf(TestService& service, qint64 member) {
    Json& all = service.store("post drafts");
    if (!all.is_object()) all = Json::object();
    Json& account = all[std::to_string(member)];
    if (!account.is_object())
        account = Json{{"next", 1}, {"limit", kDefaultLimit}, {"limitBytes", kDefaultLimitBytes}, {"drafts", Json::object()}};
    return account;
}

// Adds up the files on disk at each call, so there is no counter to keep in step. Bytes put there
// by the test control count too, and so do files whose draft was deleted.
qint64 usedBytes(const MediaRoot& root, qint64 member) {
    qint64 used = 0;
    for (const QFileInfo& file : QDir(mediaFolderOf(root, member)).entryInfoList(QDir::Files)) used += file.size();
    return used;
}

// The form is checked before the path is built, so a name that is no hash is simply not held and
// the disk is not asked.
bool holds(const MediaRoot& root, qint64 member, const QString& hash) { return isHash(hash) && QFile::exists(mediaFolderOf(root, member) + "/" + hash); }

// Names the media the member still has to upload, in the order of the draft. Items that are not
// texts are skipped, a hash listed twice is reported twice, and anything but an array counts as no
// media.
Json missingOf(const MediaRoot& root, qint64 member, const Json& media) {
    Json missing = Json::array();
    if (!media.is_array()) return missing;
    for (const Json& item : media)
        if (item.is_string() && !holds(root, member, json::toText(item))) missing.push_back(item);
    return missing;
}

// Keeps the body's draft under `id` with `version` and answers what the client reads back.
ServiceResponse keepDraft(const MediaRoot& root, Json& account, qint64 member, const QString& id, qint64 version, const Json& body) {
    const Json media = body.contains("media") ? body["media"] : Json::array();
    // Replaces the whole record, so nothing of the earlier version carries over: a body without
    // "media" leaves the draft with an empty list.
    account["drafts"][id.toStdString()] =
        Json{{"name", json::text(body, "name").toStdString()},
             {"project", json::text(body, "project").toStdString()},
             {"media", media},
             {"version", version},
             {"updatedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}};
    // The draft is kept even when media are missing; the answer only names them, so the client may
    // upload them afterwards.
    return ServiceResponse::json(Json{{"id", id.toLongLong()}, {"version", version}, {"missingMedia", missingOf(root, member, media)}});
}

ServiceResponse listDrafts(const MediaRoot& root, TestService& service, qint64 member) {
    Json& account = accountOf(service, member);
    Json drafts = Json::array();
    // Drafts are keyed by their id as text, hence the way back to a number. "size" is the
    // project's length in UTF-8 bytes without its media: a project of two "é" counts 4.
    for (auto it = account["drafts"].begin(); it != account["drafts"].end(); ++it)
        drafts.push_back(Json{{"id", std::stoll(it.key())},
                              {"name", it.value()["name"]},
                              {"version", it.value()["version"]},
                              {"updatedAt", it.value()["updatedAt"]},
                              {"size", qint64(json::text(it.value(), "project").toUtf8().size())}});
    return ServiceResponse::json(Json{{"limit", account["limit"]},
                                      {"keepDays", 90},
                                      {"usedBytes", usedBytes(root, member)},
                                      {"limitBytes", account["limitBytes"]},
                                      {"drafts", drafts}});
}

// Checks run from cheap to costly: the name, the size, the hash, then the space left. A file that
// is too big is therefore refused before its bytes are hashed.
ServiceResponse storeMedia(const MediaRoot& root, TestService& service, qint64 member, const QString& hash, const QByteArray& bytes) {
    if (!isHash(hash)) return ServiceResponse::error(404, QStringLiteral("no such media"));
    if (bytes.size() > kMostFileBytes) return ServiceResponse::error(413, QStringLiteral("file too big"));
    if (QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) != hash)
        return ServiceResponse::error(422, QStringLiteral("the bytes do not match their hash"));
    const qint64 limitBytes = json::integerOr(accountOf(service, member), "limitBytes", kDefaultLimitBytes);
    const qint64 used = usedBytes(root, member);
    // A file already held needs no new space, so sending it again works even in a full account.
    // With a limit of 100 and 90 used, a new file of 10 bytes fits (100 is not over 100) and one
    // of 11 is refused.
    if (!holds(root, member, hash) && used + bytes.size() > limitBytes) {
        ServiceResponse full = ServiceResponse::error(409, QStringLiteral("drafts space full"));
        full.body["usedBytes"] = used;
        full.body["limitBytes"] = limitBytes;
        return full;
    }
    QFile file(mediaFolderOf(root, member) + "/" + hash);
    // WriteOnly empties an existing file first, so a proper upload replaces whatever the test
    // control put under that name. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return ServiceResponse::error(500, QStringLiteral("not kept"));
    return ServiceResponse::empty(201);
}

}  // namespace

void addPostDraftRoutes(TestService& service) {
    // The handlers share this folder through their copies of the pointer, and it is deleted from
    // disk with the last of them. Each call of this function makes a new one, so two services
    // don't see each other's media.
    const MediaRoot root = std::make_shared<QTemporaryDir>();
    const auto stalled = std::make_shared<QSet<QString>>();  // member "/" hash
    service.addRoute("GET", "/api/post-drafts",
                     [&service, root](ServiceRequest& request) { return listDrafts(root, service, request.device->userId); });
    service.addRoute("POST", "/api/post-drafts", [&service, root](ServiceRequest& request) {
        const qint64 me = request.device->userId;
        Json& account = accountOf(service, me);
        const qint64 limit = json::integerOr(account, "limit", kDefaultLimit);
        // Checked before an id is drawn, so a refused draft uses up no number.
        if (qint64(account["drafts"].size()) >= limit) {
            ServiceResponse refused = ServiceResponse::error(409, QStringLiteral("too many drafts"));
            refused.body["limit"] = limit;
            return refused;
        }
        const qint64 id = json::integerOr(account, "next", 1);
        // The counter only moves up, so an id is not given twice: after draft 3 is deleted, the
        // next one is still 4.
        account["next"] = id + 1;
        return keepDraft(root, account, me, QString::number(id), 1, request.json);
    });
    service.addRoute("PUT", "/api/post-drafts/:id", [&service, root](ServiceRequest& request) {
        const qint64 me = request.device->userId;
        Json& account = accountOf(service, me);
        const QString id = request.params.value("id");
        const Json* kept = json::member(account["drafts"], id.toStdString());
        if (!kept) return ServiceResponse::error(404, QStringLiteral("no such draft"));
        const qint64 version = json::integerOr(*kept, "version", 1);
        // A body without a version differs from every number and is refused as well. With version
        // 3 kept, a change naming 3 is stored as 4; a second client that still names 3 then gets
        // 409 with 4.
        if (json::integer(request.json, "version") != version) {
            ServiceResponse refused = ServiceResponse::error(409, QStringLiteral("changed elsewhere"));
            refused.body["version"] = version;
            return refused;
        }
        return keepDraft(root, account, me, id, version + 1, request.json);
    });
    service.addRoute("GET", "/api/post-drafts/:id", [&service](ServiceRequest& request) {
        const Json* kept = json::member(accountOf(service, request.device->userId)["drafts"],
                                        request.params.value("id").toStdString());
        if (!kept) return ServiceResponse::error(404, QStringLiteral("no such draft"));
        // Gives only what the list leaves out, the project, and the version the next change must
        // name.
        return ServiceResponse::json(Json{{"project", (*kept)["project"]}, {"version", (*kept)["version"]}});
    });
    service.addRoute("DELETE", "/api/post-drafts/:id", [&service](ServiceRequest& request) {
        Json& drafts = accountOf(service, request.device->userId)["drafts"];
        const auto it = drafts.find(request.params.value("id").toStdString());
        if (it == drafts.end()) return ServiceResponse::error(404, QStringLiteral("no such draft"));
        // Removes the record only; the media files stay in the member's folder, where another
        // draft may name them.
        drafts.erase(it);
        return ServiceResponse::json(Json::object());
    });

    service.addRoute("HEAD", "/api/post-drafts/media/:hash", [root](ServiceRequest& request) {
        // Lets a client ask whether an upload is needed without fetching the bytes.
        return ServiceResponse::empty(holds(root, request.device->userId, request.params.value("hash")) ? 200 : 404);
    });
    service.addRoute("PUT", "/api/post-drafts/media/:hash", [&service, root](ServiceRequest& request) {
        return storeMedia(root, service, request.device->userId, request.params.value("hash"), request.body);
    });
    service.addRoute("GET", "/api/post-drafts/media/:hash", [root, stalled](ServiceRequest& request) {
        const QString hash = request.params.value("hash");
        if (!holds(root, request.device->userId, hash)) return ServiceResponse::error(404, QStringLiteral("no such media"));
        QFile file(mediaFolderOf(root, request.device->userId) + "/" + hash);
        if (!file.open(QIODevice::ReadOnly)) return ServiceResponse::error(404, QStringLiteral("no such media"));
        ServiceResponse answer;
        // The bytes are not hashed again on the way out, so a client meets exactly what the test
        // control put there.
        answer.raw = file.readAll();
        // Half is rounded down: of 5 bytes, 2 are sent before the silence.
        if (stalled->contains(QString::number(request.device->userId) + "/" + hash)) answer.stallAfter = answer.raw.size() / 2;
        answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
        return answer;
    });

    service.addRoute("POST", "/test/post-drafts/limits", [&service](ServiceRequest& request) {
        // The member comes from the body, and only the limits it names change. Lowering one
        // removes nothing already kept; it only counts at the next new draft or upload.
        Json& account = accountOf(service, json::integerOr(request.json, "userId"));
        if (const auto limit = json::integer(request.json, "limit")) account["limit"] = *limit;
        if (const auto limitBytes = json::integer(request.json, "limitBytes")) account["limitBytes"] = *limitBytes;
        return ServiceResponse::json(Json::object());
    }, RouteAuth::Open);
    service.addRoute("PUT", "/test/post-drafts/media/:user/:hash", [root, stalled](ServiceRequest& request) {
        const QString hash = request.params.value("hash");
        // Only the presence of "stall" counts, not its value, and a later put without it does not
        // lift the mark. The key must equal the one the GET route builds from the number, so the
        // user is written "7" and not "07".
        if (request.query.hasQueryItem("stall")) stalled->insert(request.params.value("user") + "/" + hash);
        if (!isHash(hash)) return ServiceResponse::error(404, QStringLiteral("no such media"));
        QFile file(mediaFolderOf(root, request.params.value("user").toLongLong()) + "/" + hash);
        // No size, hash or space check is made here, yet the file counts in the member's used
        // bytes from now on.
        if (!file.open(QIODevice::WriteOnly)) return ServiceResponse::error(500, QStringLiteral("not kept"));
        file.write(request.body);
        return ServiceResponse::empty(201);
    }, RouteAuth::Open);
}

}  // namespace velto
