/*
 * Keeps the signed-in account's copies of the create drafts in step with those on this device. A
 * change waits out a timer, then push reads the draft, hashes its files, uploads those not yet
 * sent and sends the draft itself; syncAll does the wider round of deletes, refresh and overdue
 * pushes. What the account holds is remembered per draft as a link in book_, saved under a key for
 * that account. While a step is suspended the account may change or the draft may be deleted, so
 * on() or holdsLink is asked again before the work goes on.
 */
#include "create/src/create_cloud.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/api_exception.h"
#include "create/src/create_drafts.h"
#include "create/src/create_project.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/guarded_work.h"
#include "toolkit_core/src/owned_task.h"
#include "words/src/velto_when.h"

#include <algorithm>

namespace velto {

namespace {

const QString kSaving = QStringLiteral("Saving to your account\u2026");
const QString kTriedAgain = QStringLiteral("Not in your account yet: it will be tried again");
const QString kConflict = QStringLiteral("Changed on another device: tap to choose");
const QString kSpaceFull = QStringLiteral("Not in your account: your drafts space is full");

CreateCloudState pending() { return {CreateCloudKind::pending, kSaving}; }
CreateCloudState waiting(const QString& words) { return {CreateCloudKind::waiting, words}; }

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// How a message names the file: by the clip, the music or the voice-over that uses it.
QString whatIs(const CreateProject& project, const QString& name) {
    // Clips are searched first, then music, then voice-overs, so a file used twice is named by its
    // first use: in clips 2 and 5 it is called clip 2.
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const CreateClip& clip = project.clips[i];
        if (clip.file != name) continue;
        const QString kind = clip.kind == ClipKind::photo   ? QStringLiteral("The picture")
                             : clip.kind == ClipKind::video ? QStringLiteral("The video")
                                                            : QStringLiteral("The screen");
        return kind + QStringLiteral(" in clip ") + QString::number(i + 1);
    }
    if (project.music && project.music->file == name) return QStringLiteral("The music ") + quoted(project.music->name);
    for (std::size_t i = 0; i < project.voices.size(); ++i)
        if (project.voices[i].file == name) return QStringLiteral("Voice-over ") + QString::number(i + 1);
    return QStringLiteral("A file");
}

}  // namespace

// media_ is built from *api_, so api_ must be initialised before it. The token is passed as a
// function, so it is read when media_ asks and not fixed at construction.
CreateCloud::CreateCloud(CreateDrafts& drafts, VeltoAccount& account, Preferences& prefs, AppLifecycle& lifecycle,
                         std::unique_ptr<ApiClient> api)
    : drafts_(drafts),
      account_(account),
      prefs_(prefs),
      lifecycle_(lifecycle),
      api_(std::move(api)),
      media_(*api_, [this] { return token(); }) {}

CreateCloud::~CreateCloud() = default;

CreateCloud& CreateCloud::instance() {
    static CreateCloud* shared = new CreateCloud(CreateDrafts::instance(), VeltoAccount::instance(), Preferences::instance(),
                                                 AppLifecycle::instance(), std::make_unique<ApiClient>(kTimeout));
    return *shared;
}

qint64 CreateCloud::currentAccount() const {
    return account_.signedIn() ? account_.account()->userId : 0;
}

QString CreateCloud::token() const { return account_.deviceToken(); }

QString CreateCloud::keptKey(qint64 account) const { return KeptJson::accountKey(account, kKept); }

// False from the moment another account signs in until its book is loaded, which keeps work begun
// for the old account from acting on the new one.
bool CreateCloud::on() const { return loadedAccount_ > 0 && currentAccount() == loadedAccount_; }

int CreateCloud::count() const { return int(drafts_.drafts().size()) + int(remote().size()); }

std::optional<CreateCloudLink> CreateCloud::linkOf(const QString& id) const {
    const auto found = book_.links.find(id);
    if (found == book_.links.end()) return std::nullopt;
    return *found->second;
}

// Loading -----------------------------------------------------------------------------------

bool CreateCloud::ready() {
    const qint64 id = currentAccount();
    if (id <= 0) return false;
    // Loads when the account differs from the last one: signing out and back in to the same
    // account finds the book still in memory.
    if (id != loadingAccount_) {
        loadingAccount_ = id;
        load(id);
    }
    return on();
}

void CreateCloud::load(qint64 account) {
    // While this is 0, on() is false and save() does nothing, so a half-read book is neither used
    // nor written over the kept one.
    loadedAccount_ = 0;
    book_.forgetDrafts();
    hosts_.clear();
    const std::optional<Json> kept = KeptJson::read(prefs_, keptKey(account));
    if (kept && kept->is_object()) book_.read(*kept);
    loadedAccount_ = account;
    emit Listenable::changed();
}

void CreateCloud::save() {
    if (loadedAccount_ <= 0) return;
    KeptJson::write(prefs_, keptKey(loadedAccount_), book_.toJson());
}

// Cycles and local work ---------------------------------------------------------------------

void CreateCloud::start() {
    // The listeners are added once, but each call starts a sync, so opening a draft again also
    // catches up.
    if (!started_) {
        started_ = true;
        connect(&account_, &VeltoAccount::changed, this, &CreateCloud::accountChanged);
        lifecycle_.addListener(this, [this](AppLifecycleState state) {
            if (state == AppLifecycleState::resumed) startTask(QStringLiteral("create cloud"), syncAll());
        });
    }
    startTask(QStringLiteral("create cloud"), syncAll());
}

void CreateCloud::accountChanged() {
    const qint64 id = currentAccount();
    if (id == loadedAccount_) return;
    emit Listenable::changed();
    if (id > 0) startTask(QStringLiteral("create cloud"), syncAll());
}

QCoro::Task<> CreateCloud::syncAll() {
    if (!ready()) co_return;
    auto loading = guarded(this, drafts_.load());
    co_await loading;
    if (!on()) co_return;
    // Deletes are queued ahead of the refresh; the refresh is awaited so that the loop below sees
    // the links it may have changed.
    enqueue(guardedWork(this, [this] { return sendDeletes(); }));
    auto refreshing = attempt(queue_.submit<void>(guardedWork(this, [this] { return refresh(); })));
    const Attempt<> refreshed = co_await refreshing;
    if (!refreshed) debugLine(QStringLiteral("create cloud: ") + errorText(refreshed.failure()));
    if (!on()) co_return;
    // A copy of the list, because set and ask tell listeners and hosts while the loop runs.
    const std::vector<CreateDraftInfo> local = drafts_.drafts();
    for (const CreateDraftInfo& info : local) {
        const auto found = book_.links.find(info.id);
        // A conflict waits for the member's choice, so it is asked about and not pushed.
        if (found != book_.links.end() && found->second->conflict) {
            set(info.id, {CreateCloudKind::conflict, kConflict});
            ask(info.id);
        } else if (!book_.isSaved(info)) {
            queuePush(info.id);
        }
    }
}

void CreateCloud::changed(const QString& id) {
    if (!on()) return;
    set(id, pending());
    // The push comes kDebounce later and reads the draft then, so it sends what the draft holds at
    // that time, not at this call.
    debounce_[id] = Timer::singleShot(
        kDebounce, [this, id] { queuePush(id); }, this);
}

void CreateCloud::deleted(const QString& id) {
    // Marked first: a queued push then returns at once, and one whose call is out learns that the
    // answer belongs to a deleted draft.
    deletedIds_.insert(id);
    if (const auto timer = debounce_.find(id); timer != debounce_.end()) timer->second.cancel();
    hosts_.forgetState(id);
    hosts_.forgetTold(id);
    // One draft fewer may make room, so the message about the limit may be told again.
    hosts_.forgetTold(limitKey);
    const auto found = book_.links.find(id);
    std::optional<qint64> server;
    if (found != book_.links.end()) {
        server = found->second->server;
        book_.links.erase(found);
    }
    if (server) book_.gone.insert(*server);
    // Saved before the sync starts, so the delete is still remembered if the app ends first.
    save();
    if (server && on()) startTask(QStringLiteral("create cloud"), syncAll());
    emit Listenable::changed();
}

void CreateCloud::opened(const QString& id) {
    openCounts_[id] += 1;
    start();
}

void CreateCloud::closed(const QString& id) {
    if (--openCounts_[id] <= 0) openCounts_.remove(id);
    if (const auto timer = debounce_.find(id); timer != debounce_.end()) timer->second.cancel();
    if (on()) queuePush(id);
}

// The chain ---------------------------------------------------------------------------------

void CreateCloud::enqueue(std::function<QCoro::Task<>()> job) {
    startTask(QStringLiteral("create cloud"), queue_.submit<void>(std::move(job)));
}

void CreateCloud::queuePush(const QString& id, bool again) {
    enqueue(guardedWork(this, [this, id, again] { return push(id, again); }));
}

QCoro::Task<> CreateCloud::push(QString id, bool again) {
    // Checked when the job runs, not when it is queued; by then the account may have changed or
    // the draft may be gone.
    if (!on() || busy_.contains(id) || deletedIds_.contains(id)) co_return;
    auto opening = guarded(this, drafts_.open(id));
    std::optional<CreateProject> project = co_await opening;
    // Everything is asked again, because opening the draft suspended this coroutine.
    if (!project || !on() || busy_.contains(id) || deletedIds_.contains(id)) co_return;

    auto found = book_.links.find(id);
    // A draft with nothing in it is not sent unless the account already holds it; then the emptied
    // version must replace the old one.
    const bool empty = project->isEmpty() && project->voices.empty() && !project->music;
    if (empty && (found == book_.links.end() || !found->second->server)) {
        set(id, {});
        co_return;
    }
    // The link is shared, so the steps can go on using it after a delete has erased it from the
    // book.
    if (found == book_.links.end()) found = book_.links.emplace(id, std::make_shared<CreateCloudLink>()).first;
    const std::shared_ptr<CreateCloudLink> link = found->second;
    if (link->conflict) {
        set(id, {CreateCloudKind::conflict, kConflict});
        ask(id);
        co_return;
    }

    busy_.insert(id);
    // The time is taken from the project as it was read. An edit during the upload moves the
    // draft's own time on, so the two differ and it counts as unsaved.
    auto steps = attempt(pushSteps(id, again, std::make_shared<CreateProject>(*project), link, syncedTimeOf(project->changed)));
    // attempt holds a failure back so that busy_ is cleared and the book saved before it is thrown
    // on; a draft left in busy_ would not be pushed again.
    const std::exception_ptr failure = (co_await steps).failure();
    busy_.remove(id);
    save();
    if (failure) std::rethrow_exception(failure);
}

// Compares the link itself, not just the id: after the book is loaded again or the draft is
// deleted, an old push holds a link that is no longer the one in the book.
bool CreateCloud::holdsLink(const QString& id, const std::shared_ptr<CreateCloudLink>& link) const {
    const auto found = book_.links.find(id);
    return on() && found != book_.links.end() && found->second == link;
}

QCoro::Task<> CreateCloud::pushSteps(QString id, bool again, std::shared_ptr<CreateProject> project,
                                     std::shared_ptr<CreateCloudLink> link, qint64 changedAt) {
    // A push outlived by its account or its draft changes nothing that is shown.
    const auto gone = [&] { return !holdsLink(id, link); };

    auto finding = guarded(this, drafts_.folderOf(id));
    const QString folder = co_await finding;
    if (gone()) co_return;
    QMap<QString, QString> hashes;
    QSet<QString> seen;
    for (const QString& name : project->files()) {
        // Text clips have no file, and a file used by two clips is hashed once; blob: references
        // are left out.
        if (name.isEmpty() || name.startsWith(QLatin1String("blob:")) || seen.contains(name)) continue;
        seen.insert(name);
        auto hashing = guarded(this, media_.hashOf(folder, name, link));
        const std::optional<QString> hash = co_await hashing;
        if (gone()) co_return;
        if (hash) hashes.insert(name, *hash);
    }
    link->hashes = hashes;
    // Remembered sizes of files the project no longer uses are dropped; erase returns the next
    // entry, so the loop steps on by itself just when it keeps one.
    for (auto it = link->sizes.begin(); it != link->sizes.end();)
        it = hashes.contains(it.key()) ? std::next(it) : link->sizes.erase(it);

    const auto allSent = [&] {
        return std::all_of(link->hashes.begin(), link->hashes.end(), [&](const QString& hash) { return link->sent.contains(hash); });
    };
    // Both must hold: the draft itself may be up to date while a file the service reported missing
    // still has to be sent.
    if (link->server && link->synced == changedAt && allSent()) {
        set(id, {CreateCloudKind::saved, createSavedWords});
        co_return;
    }
    if (!link->server && book_.overLimit(id)) {
        set(id, {CreateCloudKind::full, QStringLiteral("Not in your account: you can keep %1 drafts").arg(book_.limit)});
        co_return;
    }
    auto sending = sendFiles(id, project, folder, link);
    if (!co_await sending || gone()) co_return;

    set(id, {CreateCloudKind::uploading, kSaving});
    // The version goes along when the account holds the draft; if the service answers 409 because
    // another device changed it, refused records the conflict.
    const Json body = createWire::draftBody(*project, hashes, link->server ? std::optional(link->version) : std::nullopt);
    Json answer;
    // The refusal is kept until after the try, since a delete or an account change during the call
    // must be looked at first, whether the call succeeded or not.
    std::optional<ApiException> refusal;
    try {
        if (link->server) {
            auto putting = guarded(this, api_->send(QStringLiteral("PUT"),
                                                    createWire::draftsPath + QLatin1Char('/') + QString::number(*link->server),
                                                    body, token()));
            answer = co_await putting;
        } else {
            ApiClient::PostOptions options;
            options.token = token();
            auto posting = guarded(this, api_->post(createWire::draftsPath, body, options));
            answer = co_await posting;
        }
    } catch (const ApiException& error) {
        refusal = error;
    } catch (const std::exception& error) {
        // Whatever else stopped the call leaves the draft waiting like an unreachable service.
        refusal = ApiException(ApiError::unreachable, QString::fromUtf8(error.what()), 0);
    }
    if (on() && deletedIds_.contains(id)) {
        // Deleted here while the call was out: the copy it made in the account goes too.
        if (!refusal) {
            // A new draft learns its id from this answer, so deleted() could not add it to gone;
            // without this the copy would stay in the account.
            if (const auto stored = createWire::DraftStored::fromJson(answer).id.value_or(link->server.value_or(0)); stored > 0) {
                book_.gone.insert(stored);
                save();
            }
        }
        co_return;
    }
    if (gone()) co_return;
    if (refusal) {
        if (refusal->status == 404 && link->server && !again) {
            // The account no longer holds it: it goes again as a new draft.
            link->server.reset();
            link->version = 0;
            link->sent.clear();
            save();
            queuePush(id, true);
        } else {
            refused(id, *project, *refusal, link);
        }
        co_return;
    }

    const auto stored = createWire::DraftStored::fromJson(answer);
    if (stored.id) link->server = stored.id;
    // An answer without a version counts as one step on: 4 becomes 5.
    link->version = stored.version.value_or(link->version + 1);
    link->synced = changedAt;
    save();
    if (!stored.missingMedia.isEmpty()) {
        // The draft is stored but the service lacks these files; taking their hashes out of sent
        // makes sendFiles upload just them.
        for (const QString& hash : stored.missingMedia) link->sent.remove(hash);
        save();
        auto resending = sendFiles(id, project, folder, link);
        if (!co_await resending || gone()) co_return;
    }
    hosts_.forgetTold(id);
    set(id, {CreateCloudKind::saved, createSavedWords});
    refreshSoon();
}

QCoro::Task<bool> CreateCloud::sendFiles(QString id, std::shared_ptr<CreateProject> project, QString folder,
                                         std::shared_ptr<CreateCloudLink> link) {
    QList<std::pair<QString, QString>> files;  // name and hash, each hash once
    QSet<QString> taken;
    for (auto it = link->hashes.cbegin(); it != link->hashes.cend(); ++it) {
        // Two names with the same content share a hash and are sent once: a.jpg and b.jpg with
        // equal bytes show as 1 of 1.
        if (link->sent.contains(it.value()) || taken.contains(it.value())) continue;
        taken.insert(it.value());
        files.append({it.key(), it.value()});
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto& [name, hash] = files[i];
        set(id, {CreateCloudKind::uploading, QStringLiteral("Uploading %1 of %2\u2026").arg(i + 1).arg(files.size())});
        auto sending = guarded(this, media_.sendFile(folder, name, hash));
        const CreateSendResult result = co_await sending;
        if (!holdsLink(id, link)) co_return false;
        // Inside this switch, continue goes to the next file, while break leaves the switch and
        // reaches co_return false, which ends the push.
        switch (result.outcome) {
        case CreateSent::ok:
            link->sent.insert(hash);
            // Saved after each file, so a push that is cut short does not send it again next time.
            save();
            continue;
        case CreateSent::tooBig: {
            const QString words = whatIs(*project, name) + QStringLiteral(" of ") + quoted(project->name) +
                                  QStringLiteral(" is too big to keep in your account (the most is 60 MB). "
                                                 "The draft stays on this device.");
            set(id, {CreateCloudKind::refused, words});
            hosts_.tell(id, words);
            break;
        }
        case CreateSent::full: {
            if (result.used) book_.used = *result.used;
            if (result.limitBytes) book_.limitBytes = *result.limitBytes;
            save();
            const QString words = QStringLiteral("Your account's space for drafts is full (") + velto_when::fileSize(book_.limitBytes) +
                                  QStringLiteral("). ") + quoted(project->name) +
                                  QStringLiteral(" stays on this device; delete drafts you no longer need to make room.");
            set(id, {CreateCloudKind::refused, kSpaceFull});
            hosts_.tell(id, words);
            break;
        }
        case CreateSent::changed:
            // Hashed again next time: the file is not what its hash said.
            link->hashes.remove(name);
            link->sizes.remove(name);
            set(id, waiting(createNoConnectionWords));
            retryLater();
            break;
        case CreateSent::unavailable:
            set(id, waiting(kTriedAgain));
            retryLater();
            break;
        case CreateSent::offline:
            set(id, waiting(createNoConnectionWords));
            retryLater();
            break;
        case CreateSent::signedOut:
            set(id, {});
            break;
        }
        co_return false;
    }
    co_return true;
}

void CreateCloud::refused(const QString& id, const CreateProject& project, const ApiException& error,
                          const std::shared_ptr<CreateCloudLink>& link) {
    // 409 covers two cases that are told apart by the error text, so these strings must match the
    // service's.
    const QString reason = json::text(error.data, "error", error.serverMessage);
    if (error.status == 409 && reason == QLatin1String("changed elsewhere")) {
        // The conflict holds the version the service names; without one in the answer, the version
        // after the link's own stands in, so 4 gives 5.
        link->conflict = createWire::lenientInt(json::member(error.data, "version")).value_or(link->version + 1);
        save();
        set(id, {CreateCloudKind::conflict, kConflict});
        ask(id);
    } else if (error.status == 409 && reason == QLatin1String("too many drafts")) {
        book_.limit = createWire::lenientInt(json::member(error.data, "limit")).value_or(book_.limit);
        save();
        set(id, {CreateCloudKind::full, QStringLiteral("Not in your account: you can keep %1 drafts").arg(book_.limit)});
        hosts_.tell(limitKey, fullWords(), true);
    } else if (error.status == 401 || error.status == 403) {
        set(id, {});
    } else if (error.status == 413 || error.status == 422) {
        const QString words = quoted(project.name) + QStringLiteral(" is too big to keep in your account. It stays on this device.");
        set(id, {CreateCloudKind::refused, words});
        hosts_.tell(id, words);
    } else {
        set(id, waiting(error.status == 503 ? kTriedAgain : createNoConnectionWords));
        // Other failures, among them status 0 from an unreachable service, are tried again later.
        retryLater();
    }
}

void CreateCloud::retryLater() {
    // One timer serves the waiting drafts together, because syncAll looks through the whole list.
    if (retryTimer_.isActive()) return;
    retryTimer_ = Timer::singleShot(
        kRetryAfter, [this] { startTask(QStringLiteral("create cloud"), syncAll()); }, this);
}

// Hosts, messages and states ----------------------------------------------------------------

void CreateCloud::addHost(CreateCloudHost* host) {
    hosts_.add(host);
    // A conflict found while no host was there is put to the new one.
    for (const auto& [id, link] : book_.links)
        if (link->conflict) ask(id);
}

void CreateCloud::removeHost(CreateCloudHost* host) { hosts_.remove(host); }

void CreateCloud::ask(const QString& id) {
    if (on()) hosts_.ask(id, this);
}

void CreateCloud::set(const QString& key, CreateCloudState state) {
    // A push can finish after a newer edit; the draft then shows as pending, as its time differs
    // from the one that was stored.
    if (state.kind == CreateCloudKind::saved) {
        const auto info = drafts_.infoOf(key);
        const auto link = book_.links.find(key);
        if (info && link != book_.links.end() && syncedTimeOf(info->changed) != link->second->synced) state = pending();
    }
    hosts_.setState(key, state);
    emit Listenable::changed();
}

bool CreateCloud::inConflict(const QString& id) const {
    const auto found = book_.links.find(id);
    return on() && found != book_.links.end() && found->second->conflict.has_value();
}

// The order decides: a conflict comes before a stored state, and a stored state before what the
// book says. A draft with neither clips nor a server copy then shows nothing.
CreateCloudState CreateCloud::stateOf(const CreateDraftInfo& info) const {
    if (!on()) return {};
    const auto found = book_.links.find(info.id);
    const CreateCloudLink* link = found != book_.links.end() ? found->second.get() : nullptr;
    if (link && link->conflict) return {CreateCloudKind::conflict, kConflict};
    if (const auto stored = hosts_.state(info.id)) return *stored;
    if (book_.isSaved(info)) return {CreateCloudKind::saved, createSavedWords};
    if (info.clips != 0 || (link && link->server)) return pending();
    return {};
}

// The r keeps the key of an account draft apart from the ids of local drafts in the same store.
CreateCloudState CreateCloud::stateOfRemote(const CreateRemoteDraft& draft) const {
    if (const auto stored = hosts_.state(QStringLiteral("r") + QString::number(draft.id))) return *stored;
    return {CreateCloudKind::remote, QStringLiteral("In your account: tap to download")};
}

}  // namespace velto
