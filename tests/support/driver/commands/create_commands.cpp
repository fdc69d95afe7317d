// Driver commands of create drafts kept in the account: make and save a draft with a text
// screen or a photo, change its title, list the drafts with their states, wait for a draft's
// state, fetch back from the account the media its link names, list and download the drafts
// only in the account, settle a conflict, and read a local draft's project and media hashes.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "create/src/create_cloud.h"
#include "create/src/create_drafts.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "toolkit_core/src/timers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace velto {

namespace {

QString kindText(CreateCloudKind kind) {
    switch (kind) {
    case CreateCloudKind::none: return QStringLiteral("none");
    case CreateCloudKind::pending: return QStringLiteral("pending");
    case CreateCloudKind::uploading: return QStringLiteral("uploading");
    case CreateCloudKind::saved: return QStringLiteral("saved");
    case CreateCloudKind::waiting: return QStringLiteral("waiting");
    case CreateCloudKind::conflict: return QStringLiteral("conflict");
    case CreateCloudKind::full: return QStringLiteral("full");
    case CreateCloudKind::refused: return QStringLiteral("refused");
    case CreateCloudKind::remote: return QStringLiteral("remote");
    case CreateCloudKind::downloading: return QStringLiteral("downloading");
    }
    return {};
}

// {"name"?, "text"?, "photo"?: base64 JPEG}: a saved draft with a text screen and, when given,
// a photo clip; its id. The engine starts as the studio's opening would start it.
QCoro::Task<Json> makeDraft(Json args) {
    auto ensuring = VeltoAccount::instance().ensure();
    co_await ensuring;
    CreateDrafts& drafts = CreateDrafts::instance();
    CreateCloud::instance().start();
    auto creating = drafts.create();
    CreateProject project = co_await creating;
    auto finding = drafts.folderOf(project.id);
    const QString folder = co_await finding;
    if (const QString name = json::text(args, "name"); !name.isEmpty()) project.name = name;
    if (const QString text = json::text(args, "text"); !text.isEmpty())
        project.clips.push_back(CreateClip{.id = project.nextId(), .kind = ClipKind::text, .text = text, .background = 0xFF204060});
    if (const QString photo = json::text(args, "photo"); !photo.isEmpty()) {
        auto keeping = drafts.keepBytes(folder, QByteArray::fromBase64(photo.toLatin1()), QStringLiteral("jpg"));
        const QString file = co_await keeping;
        project.clips.push_back(CreateClip{.id = project.nextId(), .kind = ClipKind::photo, .file = file});
    }
    CreateSaveOptions options;
    options.folder = folder;
    auto saving = drafts.save(project, options);
    co_await saving;
    co_return Json{{"id", project.id.toStdString()}};
}

Json stateJson(const CreateDraftInfo& info) {
    const CreateCloudState state = CreateCloud::instance().stateOf(info);
    Json entry{{"id", info.id.toStdString()},
               {"name", info.name.toStdString()},
               {"state", kindText(state.kind).toStdString()},
               {"words", state.words.toStdString()}};
    if (const auto link = CreateCloud::instance().linkOf(info.id); link && link->server) entry["server"] = *link->server;
    return entry;
}

QCoro::Task<Json> listDrafts() {
    CreateDrafts& drafts = CreateDrafts::instance();
    auto loading = drafts.load();
    co_await loading;
    Json list = Json::array();
    for (const CreateDraftInfo& info : drafts.drafts()) list.push_back(stateJson(info));
    co_return Json{{"drafts", list}};
}

// {"id", "state", "within"?: seconds, 30 when absent}: the draft's entry once its state is the
// one named, or at the end of the wait.
QCoro::Task<Json> waitForState(Json args) {
    const QString id = json::text(args, "id");
    const QString wanted = json::text(args, "state");
    const qint64 within = json::integerOr(args, "within", 30) * 1000;
    QElapsedTimer waited;
    waited.start();
    while (true) {
        const std::optional<CreateDraftInfo> info = CreateDrafts::instance().infoOf(id);
        if (!info) co_return Json{{"id", id.toStdString()}, {"state", "gone"}};
        const Json entry = stateJson(*info);
        if (json::text(entry, "state") == wanted || waited.elapsed() > within) co_return entry;
        auto pause = delay(std::chrono::milliseconds(20));
        co_await pause;
    }
}

// {"id"}: the SHA-256 of each media file of the draft's link as fetched from the account, by
// file name; a file the account does not hold has none.
QCoro::Task<Json> fetchMedia(Json args) {
    const std::optional<CreateCloudLink> link = CreateCloud::instance().linkOf(json::text(args, "id"));
    Json fetched = Json::object();
    if (!link) co_return Json{{"files", fetched}};
    ApiClient api(CreateCloud::kTimeout);
    CreateCloudMedia media(api, [] {
        const auto& account = VeltoAccount::instance().account();
        return account ? account->deviceToken : QString();
    });
    QTemporaryDir into;
    for (auto it = link->hashes.cbegin(); it != link->hashes.cend(); ++it) {
        auto fetching = media.fetchFile(into.path(), it.key(), it.value());
        if (!co_await fetching) continue;
        QFile file(into.filePath(it.key()));
        if (!file.open(QIODevice::ReadOnly)) continue;
        fetched[it.key().toStdString()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
    }
    co_return Json{{"files", fetched}};
}

// The drafts only in the account, as a fresh sync lists them: {"remote": [{"server", "name"}]}.
QCoro::Task<Json> listRemote() {
    auto ensuring = VeltoAccount::instance().ensure();
    co_await ensuring;
    CreateCloud& cloud = CreateCloud::instance();
    cloud.start();
    auto syncing = cloud.syncAll();
    co_await syncing;
    QElapsedTimer waited;
    waited.start();
    while ((!cloud.heard() || !cloud.idle()) && waited.elapsed() < 20000) {
        auto pause = delay(std::chrono::milliseconds(20));
        co_await pause;
    }
    Json list = Json::array();
    for (const CreateRemoteDraft& draft : cloud.remote())
        list.push_back(Json{{"server", draft.id}, {"name", draft.name.toStdString()}});
    co_return Json{{"remote", list}};
}

// {"server"}: the account's draft brought in as a local one: {"id", "name", "posted", "clips"}.
QCoro::Task<Json> downloadDraft(Json args) {
    const qint64 server = json::integerOr(args, "server");
    for (const CreateRemoteDraft& draft : CreateCloud::instance().remote()) {
        if (draft.id != server) continue;
        auto downloading = CreateCloud::instance().download(draft);
        const CreateProject project = co_await downloading;
        co_return Json{{"id", project.id.toStdString()},
                       {"name", project.name.toStdString()},
                       {"posted", project.published.has_value()},
                       {"clips", qint64(project.clips.size())}};
    }
    throw std::runtime_error("no such draft in the account");
}

// {"id", "title"}: the draft saved again with a new title; it goes up after the usual pause.
QCoro::Task<Json> changeDraft(Json args) {
    auto opening = CreateDrafts::instance().open(json::text(args, "id"));
    std::optional<CreateProject> project = co_await opening;
    if (!project) throw std::runtime_error("no such draft here");
    project->title = json::text(args, "title");
    auto saving = CreateDrafts::instance().save(*project);
    co_await saving;
    // The driver runs without the program's start-up wiring, which tells the engine of saves.
    if (!CreateDrafts::hooks.changed) CreateCloud::instance().changed(project->id);
    co_return stateJson(*CreateDrafts::instance().infoOf(project->id));
}

// {"id", "choice": "keepThis" | "useOther" | "keepBoth"}: the conflict settled; {"id"} of the
// project that replaced the draft, or {} for the other choices.
QCoro::Task<Json> resolveConflict(Json args) {
    const QString choice = json::text(args, "choice");
    const CreateConflictChoice chosen = choice == QStringLiteral("useOther")   ? CreateConflictChoice::useOther
                                        : choice == QStringLiteral("keepBoth") ? CreateConflictChoice::keepBoth
                                                                               : CreateConflictChoice::keepThis;
    auto resolving = CreateCloud::instance().resolve(json::text(args, "id"), chosen);
    const std::optional<CreateProject> project = co_await resolving;
    co_return project ? Json{{"id", project->id.toStdString()}} : Json::object();
}

// {"id"}: the local draft's name, title and the SHA-256 of each file in its folder by name.
QCoro::Task<Json> readDraft(Json args) {
    const QString id = json::text(args, "id");
    auto opening = CreateDrafts::instance().open(id);
    const std::optional<CreateProject> project = co_await opening;
    if (!project) throw std::runtime_error("no such draft here");
    auto finding = CreateDrafts::instance().folderOf(id);
    const QString folder = co_await finding;
    Json files = Json::object();
    for (const CreateClip& clip : project->clips) {
        if (clip.file.isEmpty()) continue;
        QFile file(QDir(folder).filePath(clip.file));
        if (!file.open(QIODevice::ReadOnly)) continue;
        files[clip.file.toStdString()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
    }
    co_return Json{{"id", id.toStdString()}, {"name", project->name.toStdString()}, {"title", project->title.toStdString()},
                   {"files", files}};
}

}  // namespace

void addCreateCommands(ClientDriver& driver) {
    driver.addCommand("create_remote", [](ClientDriver& self, const QString&) { self.runTask("create_remote", listRemote()); });
    driver.addCommand("create_download", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("create_downloaded", downloadDraft(*args));
    });
    driver.addCommand("create_draft", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("create_draft_made", makeDraft(*args));
    });
    driver.addCommand("create_list", [](ClientDriver& self, const QString&) { self.runTask("create_listed", listDrafts()); });
    driver.addCommand("create_wait", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("create_state", waitForState(*args));
    });
    driver.addCommand("create_change", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("create_changed", changeDraft(*args));
    });
    driver.addCommand("create_resolve", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("create_resolved", resolveConflict(*args));
    });
    driver.addCommand("create_read", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("create_read", readDraft(*args));
    });
    driver.addCommand("create_fetch", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("create_fetched", fetchMedia(*args));
    });
}

}  // namespace velto
