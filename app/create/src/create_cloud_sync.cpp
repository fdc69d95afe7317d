// The account's side of the drafts engine: the queued deletes, the account's list reconciled
// with the local drafts, a draft brought in from the account, and a conflict settled as the
// member chose.
#include "create/src/create_cloud.h"

#include "api_client/src/api_client.h"
#include "api_client/src/api_exception.h"
#include "create/src/create_drafts.h"
#include "create/src/create_folder_work.h"
#include "create/src/create_project.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/guarded_work.h"
#include "toolkit_core/src/owned_task.h"

#include <QFileInfo>
#include <algorithm>

namespace velto {

namespace {

const QString kUnreadable = QStringLiteral("That draft in your account could not be read.");

// State key of a draft that exists only in the account: server id 42 gives "r42". Local drafts use
// their own id as key, and ids made here start with "d", so the two kinds stay apart.
QString remoteKey(qint64 serverId) { return QStringLiteral("r") + QString::number(serverId); }

QString draftPath(qint64 serverId) { return createWire::draftsPath + QLatin1Char('/') + QString::number(serverId); }

CreateCloudState remoteState() { return {CreateCloudKind::remote, QStringLiteral("In your account: tap to download")}; }

}  // namespace

void CreateCloud::refreshSoon() {
    // Each call restarts the wait, so a burst of calls ends in one refresh. Whether the account is
    // on is asked when the timer fires, since that may have changed by then.
    refreshTimer_.cancel();
    refreshTimer_ = Timer::singleShot(
        kRefreshAfter,
        [this] {
            if (on()) enqueue(guardedWork(this, [this] { return refresh(); }));
        },
        this);
}

// Cuts the tie to the account's copy so that the next push creates a new one. Hashes and sizes
// stay, as the files themselves haven't changed, but `sent` goes because it speaks of the old
// copy. With `force`, `synced` becomes -1, which matches no real change time. Saving and queueing
// the push are left to the caller.
void CreateCloud::sendAsNew(const QString& id, bool force) {
    const auto found = book_.links.find(id);
    if (found == book_.links.end()) return;
    CreateCloudLink& link = *found->second;
    link.server.reset();
    link.version = 0;
    link.conflict.reset();
    link.sent.clear();
    if (force) link.synced = -1;
}

// Deletes ----------------------------------------------------------------------------------

void CreateCloud::deleteRemote(qint64 serverId) {
    // The id stays in `gone` until the service confirms the delete. Until then `refresh` uses it
    // to keep the draft out of the remote list, even if the service still lists it.
    book_.gone.insert(serverId);
    book_.remote.removeIf([&](const CreateRemoteDraft& draft) { return draft.id == serverId; });
    hosts_.forgetState(remoteKey(serverId));
    hosts_.forgetTold(limitKey);
    save();
    if (on()) startTask(QStringLiteral("create cloud"), syncAll());
    emit Listenable::changed();
}

QCoro::Task<> CreateCloud::sendDeletes() {
    if (!on()) co_return;
    // Works on a copy, since `gone` may gain entries during a wait and loses one in each finished
    // round. Sorting gives a steady order that the set itself doesn't promise.
    QList<qint64> ids(book_.gone.begin(), book_.gone.end());
    std::sort(ids.begin(), ids.end());
    for (const qint64 id : ids) {
        try {
            auto deleting = guarded(this, api_->sendEmpty(QStringLiteral("DELETE"), draftPath(id), token()));
            co_await deleting;
        } catch (const ApiException& error) {
            // A 404 means the draft is already gone, which is the result wanted, so it counts as
            // done.
            if (error.status != 404) {
                // What is left stays for the next cycle; only a failure that may pass is retried.
                if (error.kind == ApiError::unreachable || error.status >= 500) retryLater();
                co_return;
            }
        }
        // Recorded after each id, so a stop halfway doesn't send the finished deletes again.
        book_.gone.remove(id);
        save();
    }
}

// Listing and reconciling --------------------------------------------------------------------

QCoro::Task<> CreateCloud::refresh() {
    if (!on()) co_return;
    ApiClient::GetOptions options;
    options.token = token();
    auto listing = attempt(guarded(this, api_->get(createWire::draftsPath, options)));
    Attempt<Json> answered = co_await listing;
    if (!answered) {
        debugLine(QStringLiteral("create cloud: list: ") + errorText(answered.failure()));
        co_return;
    }
    const Json answer = std::move(*answered);
    if (!on()) co_return;
    // A figure the answer leaves out keeps its last known value.
    book_.limit = createWire::lenientInt(json::member(answer, "limit")).value_or(book_.limit);
    book_.keepDays = createWire::lenientInt(json::member(answer, "keepDays")).value_or(book_.keepDays);
    book_.used = createWire::lenientInt(json::member(answer, "usedBytes")).value_or(book_.used);
    book_.limitBytes = createWire::lenientInt(json::member(answer, "limitBytes")).value_or(book_.limitBytes);

    QList<CreateRemoteDraft> listed;
    QHash<qint64, CreateRemoteDraft> byId;
    if (const Json* items = json::member(answer, "drafts"); items && items->is_array())
        for (const Json& item : *items)
            if (auto draft = CreateRemoteDraft::fromJson(item); draft && !byId.contains(draft->id)) {
                listed << *draft;
                byId.insert(draft->id, *draft);
            }
    auto loading = guarded(this, drafts_.load());
    co_await loading;
    // Asked again after the waits in this method, because the account may have been switched off
    // meanwhile and the answer would then be applied to the wrong state.
    if (!on()) co_return;

    // A list that holds none of the drafts known to be there says nothing about them.
    bool anyKnown = false, anyListed = false;
    for (const auto& [id, link] : book_.links)
        if (link->server) {
            anyKnown = true;
            anyListed = anyListed || byId.contains(*link->server);
        }
    // With links to 7 and 9, a list holding only 7 means that 9 was deleted elsewhere, but a list
    // holding neither is blind and deletes nothing locally. That includes an empty list when a
    // single draft is linked: the draft is sent again as new.
    const bool blind = anyKnown && !anyListed;

    QSet<qint64> matched;
    // The loop erases links and waits, either of which could upset iteration over the live map, so
    // it walks a copy. The copied entries point at the same link objects, hence the check in each
    // round that a link is still the current one.
    const auto links = book_.links;
    for (const auto& [id, link] : links) {
        if (!link->server || !holdsLink(id, link)) continue;
        const qint64 server = *link->server;
        const std::optional<CreateDraftInfo> info = drafts_.infoOf(id);
        if (!info) {
            // The account's copy now shows as a draft that is only there.
            book_.links.erase(id);
            continue;
        }
        // A link forced to push holds -1 and so always counts as changed, which protects its draft
        // from both the deletion and the replacement below.
        const bool unchanged = syncedTimeOf(info->changed) == link->synced;
        const bool open = openCounts_.contains(id);
        const auto listedDraft = byId.constFind(server);
        if (listedDraft == byId.constEnd()) {
            if (busy_.contains(id)) continue;
            // The local draft is deleted only if the member has no edits in it, isn't in it, and
            // the list can be believed. If one of these fails, the draft is kept and goes up as a
            // new one.
            if (unchanged && !blind && !open) {
                // Deleted on another device.
                book_.links.erase(id);
                hosts_.forgetState(id);
                auto deleting = guarded(this, drafts_.deleteDraft(id, {.fromAccount = true}));
                co_await deleting;
                if (!on()) co_return;
            } else {
                sendAsNew(id, false);
                queuePush(id);
            }
            continue;
        }
        // Marked even when nothing is brought in, for instance during a conflict; otherwise the
        // same draft would also appear below as one that is only in the account.
        matched.insert(server);
        // With link version 3 and listed version 5, the newer copy replaces the local one, but
        // only where no local work can be lost. On failure the link keeps version 3, so a later
        // refresh tries again.
        if (listedDraft->version > link->version && !link->conflict && !open && !busy_.contains(id) && unchanged) {
            auto bringing = attempt(bringIn(server, false, id));
            const Attempt<CreateProject> brought = co_await bringing;
            if (!brought)
                debugLine(QStringLiteral("create cloud: bringing in ") + id + QStringLiteral(": ") +
                          errorText(brought.failure()));
            if (!on()) co_return;
        }
    }
    book_.remote.clear();
    for (const CreateRemoteDraft& draft : listed)
        if (!matched.contains(draft.id) && !book_.gone.contains(draft.id)) book_.remote << draft;
    book_.heard = true;
    save();
    emit Listenable::changed();
}

// Downloads ----------------------------------------------------------------------------------

QCoro::Task<CreateProject> CreateCloud::download(CreateRemoteDraft draft) {
    if (!ready()) throw CreateDraftRefused(QStringLiteral("Sign in to open drafts in your account."));
    // Without a target draft, progress shows under the remote key, and the steps choose the local
    // id.
    auto bringing = bringIn(draft.id, false, std::nullopt);
    co_return co_await bringing;
}

QCoro::Task<CreateProject> CreateCloud::bringIn(qint64 serverId, bool asNew, std::optional<QString> into) {
    auto loading = guarded(this, drafts_.load());
    co_await loading;
    const QString key = into.value_or(remoteKey(serverId));
    // While the key is in `busy_`, `refresh` neither deletes, resends nor replaces that draft.
    busy_.insert(key);
    set(key, {CreateCloudKind::downloading, QStringLiteral("Downloading\u2026")});
    // Caught as a value so that the busy mark is removed on failure as well as on success.
    auto steps = attempt(bringInSteps(serverId, asNew, into, key));
    Attempt<CreateProject> project = co_await steps;
    busy_.remove(key);
    if (project) co_return std::move(*project);
    const std::exception_ptr failure = project.failure();
    set(key, into ? CreateCloudState{CreateCloudKind::waiting, createNoConnectionWords} : remoteState());
    // Rethrown only to sort it by type: an ApiException becomes words for the member, while
    // anything else, such as a refusal raised by the steps, leaves as it is.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        if (error.kind == ApiError::unreachable)
            throw CreateDraftRefused(QStringLiteral("Waiting for a connection: the draft could not be downloaded."));
        if (error.status == 404) throw CreateDraftRefused(QStringLiteral("That draft is no longer in your account."));
        throw CreateDraftRefused(error.message);
    }
}

// Does the work in an order that keeps a failure harmless to the records: the copy is read, the
// missing files are fetched, the project is saved, and only then is the link replaced. A failure
// before that leaves the old link, with its old version, in force.
QCoro::Task<CreateProject> CreateCloud::bringInSteps(qint64 serverId, bool asNew, std::optional<QString> into, QString key) {
    ApiClient::GetOptions options;
    options.token = token();
    auto getting = guarded(this, api_->get(draftPath(serverId), options));
    const Json answer = co_await getting;
    const std::optional<createWire::DraftCopy> copy = createWire::DraftCopy::fromJson(answer);
    if (!copy) throw CreateDraftRefused(kUnreadable);

    // The id names the draft's folder: one that is not a plain name is never used.
    QString id = into.value_or(json::text(copy->project, "id"));
    // A fresh id is also made when the copy's own id already belongs to a local draft and no
    // target was given, as saving under it would overwrite that draft. If d1700000000000 is taken,
    // the next try is d1700000000001.
    if (asNew || !createFolders::isPlainName(id) || (!into && drafts_.infoOf(id))) {
        qint64 millis = Clock::nowUtc().millis();
        while (drafts_.infoOf(QStringLiteral("d") + QString::number(millis))) ++millis;
        id = QStringLiteral("d") + QString::number(millis);
    }
    Json json = copy->project;
    json["id"] = id.toStdString();
    if (asNew) json["name"] = (json::text(copy->project, "name", QStringLiteral("Draft")) + QStringLiteral(" (other device)")).toStdString();
    std::optional<CreateProject> project = CreateProject::fromJson(json);
    if (!project) throw CreateDraftRefused(kUnreadable);

    auto finding = guarded(this, drafts_.folderOf(id));
    const QString folder = co_await finding;
    if (folder.isEmpty()) throw CreateDraftRefused(kUnreadable);
    auto listing = guarded(this, drafts_.filesKept(id));
    const QSet<QString> kept = co_await listing;
    QList<std::pair<QString, QString>> fetching;
    // Only names not yet in the folder are fetched, so replacing a draft transfers just its new
    // files.
    for (auto it = copy->files.cbegin(); it != copy->files.cend(); ++it)
        if (!kept.contains(it.key())) fetching.append({it.key(), it.value()});
    QSet<QString> missing;
    for (qsizetype i = 0; i < fetching.size(); ++i) {
        const auto& [name, hash] = fetching[i];
        set(key, {CreateCloudKind::downloading, QStringLiteral("Downloading %1 of %2\u2026").arg(i + 1).arg(fetching.size())});
        auto fetched = guarded(this, media_.fetchFile(folder, name, hash));
        // False means the service doesn't hold the file. The draft is still brought in without it,
        // whereas a failed transfer throws and ends the whole download before the project is
        // saved.
        if (!co_await fetched) {
            debugLine(QStringLiteral("create cloud: not in the account: ") + name);
            missing.insert(name);
        }
    }

    auto saving = guarded(this, drafts_.save(*project, {.folder = folder, .fromAccount = true}));
    co_await saving;
    auto link = std::make_shared<CreateCloudLink>();
    link->server = serverId;
    link->version = copy->version;
    // Set to the project's own change time, so the next `refresh` sees the draft as unchanged.
    link->synced = syncedTimeOf(project->changed);
    link->hashes = copy->files;
    // Sizes of the files on disk go in beside the copied hashes, which lets `hashOf` answer
    // without reading them. A hash the service turned out not to hold is kept out of `sent`.
    for (auto it = copy->files.cbegin(); it != copy->files.cend(); ++it) {
        const QFileInfo file(folder + QLatin1Char('/') + it.key());
        if (file.isFile()) link->sizes.insert(it.key(), file.size());
        if (!missing.contains(it.key())) link->sent.insert(it.value());
    }
    book_.links[id] = link;
    book_.remote.removeIf([&](const CreateRemoteDraft& draft) { return draft.id == serverId; });
    hosts_.forgetState(remoteKey(serverId));
    set(id, {CreateCloudKind::saved, createSavedWords});
    save();
    co_return *project;
}

// Conflicts ----------------------------------------------------------------------------------

QCoro::Task<std::optional<CreateProject>> CreateCloud::resolve(QString id, CreateConflictChoice choice) {
    const auto found = book_.links.find(id);
    if (!on() || found == book_.links.end() || !found->second->server) co_return std::nullopt;
    // Held by pointer, since the map entry may be erased or replaced during the waits below;
    // `holdsLink` is asked after each of them before the link is used.
    const std::shared_ptr<CreateCloudLink> link = found->second;
    const qint64 server = *link->server;
    switch (choice) {
    case CreateConflictChoice::keepThis: {
        try {
            ApiClient::GetOptions options;
            options.token = token();
            auto getting = guarded(this, api_->get(draftPath(server), options));
            const Json answer = co_await getting;
            if (!holdsLink(id, link)) co_return std::nullopt;
            // Taking over the service's current version makes the next push build on it. If the
            // answer has none, the version noted with the conflict serves, then 1. The -1 below
            // makes the push happen even if the draft hasn't changed since.
            link->version = createWire::lenientInt(json::member(answer, "version")).value_or(link->conflict.value_or(1));
            link->conflict.reset();
            link->synced = -1;
        } catch (const ApiException& error) {
            if (error.status != 404) {
                if (error.kind == ApiError::unreachable)
                    throw CreateDraftRefused(QStringLiteral("Waiting for a connection: try again when online."));
                throw CreateDraftRefused(error.message);
            }
            if (!holdsLink(id, link)) co_return std::nullopt;
            // The account's copy is gone, so there is nothing left to win over and the draft goes
            // up as a new one.
            sendAsNew(id, false);
        }
        break;
    }
    case CreateConflictChoice::useOther: {
        auto bringing = bringIn(server, false, id);
        CreateProject project = co_await bringing;
        // Returns without the shared ending below: the local draft now equals the account's, and
        // there is nothing to push.
        save();
        co_return project;
    }
    case CreateConflictChoice::keepBoth: {
        // Keeping both takes up one more draft, so room is checked before anything is downloaded.
        if (count() >= book_.limit) throw CreateDraftRefused(fullWords());
        // The account's version comes first, under a fresh id and linked to the server's draft. If
        // that throws, this draft still has its link and its conflict, and the member can choose
        // again.
        auto bringing = bringIn(server, true, std::nullopt);
        co_await bringing;
        if (!holdsLink(id, link)) co_return std::nullopt;
        sendAsNew(id, true);
        break;
    }
    }
    save();
    hosts_.forgetState(id);
    emit Listenable::changed();
    queuePush(id);
    co_return std::nullopt;
}

}  // namespace velto
