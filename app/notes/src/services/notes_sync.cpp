// The sync of the notes store with the member's notes on the service.
#include "notes/src/services/notes_sync.h"

#include "api_client/src/api_client.h"
#include "api_client/src/server_time.h"
#include "e2e/src/device_keys.h"
#include "e2e/src/velto_e2e.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QUrl>
#include <algorithm>

namespace velto {

namespace {

// A path segment as the service reads it back: ids come from the service and may hold anything.
QString segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// Brings the local notes and the signed-in member's notes on the service into step. Notes::sync
// admits one pass at a time, and NotesSync::run takes it through its stages: move to another
// account if needed, send deletions, list the service's versions, merge them, drop what is gone,
// then send pictures and unsent texts. A note's serverAt is the service version it was last in
// step with, and dirty marks words still to be sent. Where both sides changed, the service's text
// keeps the id and the local words go into a new own note.
QString ownPath(const QString& id) { return QStringLiteral("/api/notes/") + segment(id); }

// A local id "7_abc" stands for note "abc" of member 7 and gives /api/notes/shared/7/abc.
QString sharedPath(qint64 owner, const QString& id) {
    return QStringLiteral("/api/notes/shared/") + QString::number(owner) + QLatin1Char('/') + segment(id);
}

// The part of another member's local id after its first "_".
QString serverIdOf(const QString& localId) { return localId.mid(localId.indexOf(QLatin1Char('_')) + 1); }

// A note that could not be sealed for all its readers: it waits, the other notes still go.
struct SealingFailed {
    // The original failure, carried along so that sendDirty can go on with other notes and rethrow
    // it at the end.
    std::exception_ptr error;
};

}  // namespace

QCoro::Task<> Notes::sync() {
    auto loading = guarded(this, load());
    co_await loading;
    if (!toAccount_ || signedInId() == 0) co_return;
    if (sync_.isRunning()) {
        sync_.request(QStringLiteral("notes: sync"));
        co_return;
    }
    auto running = guarded(this, sync_.run());
    co_await running;
}

QCoro::Task<std::optional<QString>> Notes::openable(qint64 owner, QString id) {
    auto loading = guarded(this, load());
    co_await loading;
    // The member's own notes are kept under the service's id as it is; those of others get the
    // owner worked into the id, so equal ids of two owners do not meet.
    const QString localId = owner == signedInId() ? id : Note::localId(owner, id);
    // A note shared a moment ago may not have been listed here yet, so one sync is tried before
    // giving up.
    if (!byId(localId)) {
        auto syncing = guarded(this, sync());
        co_await syncing;
    }
    co_return byId(localId) ? std::optional<QString>(localId) : std::nullopt;
}

QCoro::Task<> Notes::syncPass() {
    // A pass asked for during the last one finds the switch and the account as they are now.
    if (!toAccount_ || signedInId() == 0) co_return;
    syncing_ = true;
    emit changed();
    // attempt turns an exception into a result, so syncing_ is cleared and changed() sent after a
    // failed pass too.
    auto pass = attempt(guarded(this, pass_->run()));
    const Attempt<> synced = co_await pass;
    failed_ = !synced;
    if (!synced) debugLine(QStringLiteral("notes: sync: ") + errorText(synced.failure()));
    syncing_ = false;
    emit changed();
}

QCoro::Task<> NotesSync::run() {
    const qint64 account = store_.signedInId();
    // With no account recorded yet (0) nothing is moved, and the notes written before the first
    // sign-in go to this account.
    if (store_.accountId_ != 0 && store_.accountId_ != account) moveToAccount(account);
    if (store_.accountId_ != account) {
        store_.accountId_ = account;
        store_.setup_.prefs->setInt(QStringLiteral("velto_notes.account"), account);
    }
    // Deletions go before the listing. Otherwise the service would still list a note deleted here,
    // and merge would fetch it back.
    auto deleting = guarded(&store_, sendDeletions());
    co_await deleting;
    auto listing = guarded(&store_, listRemote());
    const RemoteMap remote = co_await listing;
    auto merging = guarded(&store_, merge(remote));
    co_await merging;
    // Works from the same listing as merge and comes before sending, so a note whose serverAt is
    // cleared here goes out again in this very pass.
    dropGone(remote);
    // A page that cannot go up now (a slow or broken uplink) keeps no text from the service: the
    // texts go, the page waits for the next pass, and the pass still counts as failed.
    auto syncingFiles = attempt(guarded(&store_, syncFiles()));
    const std::exception_ptr filesFailed = (co_await syncingFiles).failure();
    auto sending = guarded(&store_, sendDirty());
    co_await sending;
    if (filesFailed) std::rethrow_exception(filesFailed);
}

void NotesSync::moveToAccount(qint64 account) {
    // Deletions were the old account's business.
    store_.deletions_.clear();
    // The ids are copied first because the loop removes notes from the list it would otherwise be
    // walking.
    std::vector<QString> ids;
    for (const Note& note : store_.notes_) ids.push_back(note.id);
    for (const QString& id : ids) {
        const std::optional<Note> note = store_.byId(id);
        if (!note) continue;
        // A blank note that never went out belongs to nobody yet: it stays.
        if (!note->serverAt && note->isEmpty()) continue;
        // The service has all of this note, so the local copy can go; it is fetched again when the
        // old account returns.
        if (note->serverAt && !note->dirty) {
            store_.drop(id);
            continue;
        }
        // Unsent words of the old account, edited or never sent at all, stay here for it and
        // never go into this one.
        store_.texts_.write(store_.asideKey(store_.accountId_, id), note->text);
        store_.setAside_.push_back({*note, store_.accountId_});
        store_.notes_.erase(store_.find(id));
        store_.indexEntries_.remove(id);
        // The note's own text goes only after the set-aside copy was written above, under a key
        // that names the old account.
        store_.texts_.remove(id);
        emit store_.changed();
    }
    // What this account left unsent on an earlier move comes back.
    std::vector<Notes::SetAside> stillAside;
    // Splits the set-aside notes by account: on a move to account 9, an entry of account 5 stays
    // aside and one of account 9 returns to the list.
    for (Notes::SetAside& aside : store_.setAside_) {
        if (aside.account != account) {
            stillAside.push_back(std::move(aside));
            continue;
        }
        NoteChanges changes;
        changes.dirty = true;
        const QString key = store_.asideKey(account, aside.note.id);
        // The stored text is preferred; when none can be read, the text held in the set-aside
        // record stays.
        if (const std::optional<QString> text = store_.texts_.read(key)) changes.text = *text;
        const Note back = aside.note.copyWith(changes);
        store_.notes_.push_back(back);
        store_.indexEntries_.remove(back.id);
        if (!store_.texts_.write(back.id, back.text))
            debugLine(QStringLiteral("notes: keeping ") + back.id + QStringLiteral(": the text could not be written"));
        store_.texts_.remove(key);
    }
    // Entries kept aside were moved out of the old list, so it is replaced as a whole.
    store_.setAside_ = std::move(stillAside);
    emit store_.changed();
    store_.saveIndex();
}

QCoro::Task<> NotesSync::sendDeletions() {
    // A copy, since entries are erased below and new deletions may be added during the waits.
    const auto deletions = store_.deletions_;
    for (const auto& [id, serverAt] : deletions) {
        // An underscore marks another member's note: "7_abc" is split into owner 7 and service id
        // "abc". An own deletion also names the version it was made against, which lets the
        // service refuse it with 409 when its copy is a different one.
        const bool own = !id.contains(QLatin1Char('_'));
        const QString path = own ? ownPath(id) + QStringLiteral("?updatedAt=") + segment(serverAt)
                                 : sharedPath(id.left(id.indexOf(QLatin1Char('_'))).toLongLong(), serverIdOf(id));
        try {
            auto deleting = guarded(&store_, store_.setup_.api->sendEmpty(QStringLiteral("DELETE"), path, store_.token()));
            co_await deleting;
        } catch (const ApiException& error) {
            // The service no longer has that copy: nothing is left to delete.
            if (error.status != 409) throw;
        }
        // Both id and version must match, so a deletion of the same note recorded during the wait
        // with another version is kept and sent later.
        const auto it = std::find_if(store_.deletions_.begin(), store_.deletions_.end(),
                                     [&](const auto& entry) { return entry.first == id && entry.second == serverAt; });
        if (it != store_.deletions_.end()) store_.deletions_.erase(it);
        // Saved after each entry, so a later one that throws does not lose the progress made so
        // far.
        store_.saveIndex();
    }
}

QCoro::Task<NotesSync::RemoteMap> NotesSync::listRemote() {
    ApiClient::GetOptions options;
    options.token = store_.token();
    auto listing = guarded(&store_, store_.setup_.api->get(QStringLiteral("/api/notes"), options));
    const Json answer = co_await listing;
    RemoteMap remote;
    const auto add = [&](const QString& key, Remote entry) {
        // A key that comes twice keeps its first place and takes the later entry's values.
        const auto it = std::find_if(remote.begin(), remote.end(), [&](const auto& kept) { return kept.first == key; });
        if (it != remote.end())
            it->second = std::move(entry);
        else
            remote.emplace_back(key, std::move(entry));
    };
    if (const Json* own = json::member(answer, "notes"); own && own->is_array()) {
        for (const Json& item : *own) {
            const std::optional<QString> id = json::optionalText(item, "id");
            const std::optional<QString> at = json::optionalText(item, "updatedAt");
            if (!item.is_object() || !id || !at) continue;
            const Json* members = json::member(item, "members");
            // Owner 0 marks an own note, which has members but no role; a shared one below has an
            // owner and a role instead.
            add(*id, Remote{*at, NoteMember::listFrom(members ? *members : Json()), 0, QString()});
        }
    }
    if (const Json* shared = json::member(answer, "shared"); shared && shared->is_array()) {
        for (const Json& item : *shared) {
            const std::optional<QString> id = json::optionalText(item, "id");
            const std::optional<QString> at = json::optionalText(item, "updatedAt");
            const std::optional<qint64> owner = json::integer(item, "owner");
            if (!item.is_object() || !id || !at || !owner) continue;
            // Anything but "edit", a missing role included, counts as "view", so an unknown value
            // never grants editing.
            const QString role = json::text(item, "role") == QLatin1String("edit") ? QStringLiteral("edit")
                                                                                   : QStringLiteral("view");
            add(Note::localId(*owner, *id), Remote{*at, {}, *owner, role});
        }
    }
    co_return remote;
}

QCoro::Task<> NotesSync::merge(const RemoteMap& remote) {
    for (const auto& [key, entry] : remote) {
        const std::optional<Note> local = store_.byId(key);
        // Versions are compared for equality only, not for which is newer: any difference means
        // the service's copy is fetched.
        if (!local || local->serverAt != entry.at) {
            // A note of this device that was never sent and has nothing to send is left alone.
            if (local && !local->serverAt && !local->dirty) continue;
            auto fetching = guarded(&store_, fetch(key, entry.owner));
            const std::optional<Note> fetched = co_await fetching;
            // The service no longer has it, the answer lacks a needed field or its sealed text
            // cannot be opened; the local note, if there is one, stays as it is.
            if (!fetched) continue;
            // Looked up again because the member may have typed during the fetch. Unsent words
            // that differ from the fetched text are copied out before it replaces them; equal
            // words need no copy.
            const std::optional<Note> now = store_.byId(key);
            if (now && now->dirty && now->text != fetched->text) keepConflictCopy(*now);
            store_.keep(*fetched);
            continue;
        }
        // With the version unchanged only the sharing can differ: the members of an own note, or
        // this member's role in someone else's. When neither does, nothing is written.
        NoteChanges changes;
        if (entry.owner == 0 && local->members != entry.members)
            changes.members = entry.members;
        else if (entry.owner != 0 && local->role != entry.role)
            changes.role = entry.role;
        else
            continue;
        store_.keep(local->copyWith(changes));
    }
}

void NotesSync::dropGone(const RemoteMap& remote) {
    std::vector<QString> ids;
    for (const Note& note : store_.notes_) ids.push_back(note.id);
    for (const QString& id : ids) {
        // Still on the service, so merge has already dealt with it.
        if (std::any_of(remote.begin(), remote.end(), [&](const auto& entry) { return entry.first == id; })) continue;
        const std::optional<Note> note = store_.byId(id);
        if (!note) continue;
        if (note->owner != 0) {
            // A share that ended: its unsent words live on as an own note.
            if (note->dirty) keepConflictCopy(*note);
            store_.drop(id);
        } else if (!note->serverAt) {
            continue;  // sent below
        } else if (!note->dirty) {
            store_.drop(id);  // deleted on another device
        } else {
            NoteChanges changes;
            // A function instead of a plain value, so that "set to none" can be told from "leave
            // as it is". Without a serverAt, send names no version.
            changes.serverAt = [] { return std::optional<QString>(); };
            store_.keep(note->copyWith(changes));  // sent again as a new note
        }
    }
}

QCoro::Task<> NotesSync::syncFiles() {
    std::vector<UsedFile> used;
    for (const Note& note : store_.notes_) {
        QStringList references = NoteDoc::files(note.text).values();
        // Sorted, so the files are handed over in a steady order. A file that two notes show is
        // listed for each, with that note's owner.
        references.sort();
        for (const QString& reference : references) used.push_back(UsedFile{reference, note.owner});
    }
    auto syncing = guarded(&store_, store_.setup_.files->sync(std::move(used), store_.token()));
    co_await syncing;
}

QCoro::Task<> NotesSync::sendDirty() {
    std::exception_ptr sealingFailed;
    std::vector<QString> ids;
    for (const Note& note : store_.notes_) ids.push_back(note.id);
    for (const QString& id : ids) {
        const std::optional<Note> note = store_.byId(id);
        // A blank note goes out only if the service already has it, so that clearing a note
        // reaches the service while a never-used one stays here.
        if (!note || !note->dirty || (note->isEmpty() && !note->serverAt)) continue;
        if (note->owner != 0 && note->role != QLatin1String("edit")) {
            // Changes to a note this member may only read are not sent.
            NoteChanges changes;
            changes.dirty = false;
            store_.keep(note->copyWith(changes));
            continue;
        }
        try {
            auto sending = guarded(&store_, send(id));
            co_await sending;
        } catch (const SealingFailed& failed) {
            debugLine(QStringLiteral("note ") + id + QStringLiteral(" not sealed: ") + errorText(failed.error));
            // The first sealing failure is kept for the end. Any other exception is not caught
            // here and stops the loop at once.
            if (!sealingFailed) sealingFailed = failed.error;
        }
    }
    // The note stays unsent, and the pass shows as waiting until it goes.
    if (sealingFailed) std::rethrow_exception(sealingFailed);
}

QCoro::Task<std::optional<Note>> NotesSync::fetch(QString localId, qint64 owner) {
    const QString path = owner == 0 ? ownPath(localId) : sharedPath(owner, serverIdOf(localId));
    ApiClient::GetOptions options;
    options.token = store_.token();
    std::optional<Json> answer;
    try {
        auto fetching = guarded(&store_, store_.setup_.api->get(path, options));
        answer = co_await fetching;
    } catch (const ApiException& error) {
        // 404 means the note went between listing and fetching and gives none; other errors end
        // the pass.
        if (error.status != 404) throw;
    }
    if (!answer) co_return std::nullopt;
    auto making = guarded(&store_, noteFrom(*answer, owner, QString()));
    co_return co_await making;
}

QCoro::Task<std::optional<Note>> NotesSync::noteFrom(Json answer, qint64 owner, QString roleHad) {
    const std::optional<QString> id = json::optionalText(answer, "id");
    std::optional<QString> text = json::optionalText(answer, "text");
    const std::optional<QString> at = json::optionalText(answer, "updatedAt");
    if (!id || !text || !at) co_return std::nullopt;
    const bool sealed = VeltoE2e::isLocked(*text);
    if (sealed) {
        // Until keys that open it arrive, the note stays off this device.
        NotesKeys* keys = store_.setup_.keys;
        if (!keys) co_return std::nullopt;
        // Must finish before open below, which returns its text at once and cannot wait for keys.
        auto preparing = guarded(&store_, keys->prepare(answer));
        co_await preparing;
        text = keys->open(*text);
        if (DeviceKeys::isUnreadable(*text)) co_return std::nullopt;
    }
    Note note;
    note.id = owner == 0 ? *id : Note::localId(owner, *id);
    note.text = *text;
    // The time is parsed for the edit date only, with the present as a fallback. serverAt keeps
    // the service's text unchanged, since it is compared and sent back as it stands.
    note.editedAt = parseIsoTime(*at).value_or(Clock::nowUtc());
    note.serverAt = *at;
    note.sealed = sealed;
    note.owner = owner;
    if (owner != 0) {
        const std::optional<QString> role = json::optionalText(answer, "role");
        // The answer's role comes first, then the one the caller knew, then "view" as the least
        // right.
        note.role = role ? *role : !roleHad.isEmpty() ? roleHad : QStringLiteral("view");
    }
    const Json* members = json::member(answer, "members");
    note.members = NoteMember::listFrom(members ? *members : Json());
    co_return note;
}

QCoro::Task<> NotesSync::send(QString localId) {
    const std::optional<Note> note = store_.byId(localId);
    if (!note) co_return;
    const qint64 me = store_.signedInId();
    // The owner comes first, then the members: an own note of member 5 shared with 9 and 12 is
    // sealed for 5, 9 and 12.
    QList<qint64> readers{note->owner != 0 ? note->owner : me};
    for (const NoteMember& member : note->members) readers.append(member.id);
    // What goes out is remembered, so that typing during the request can be noticed afterwards.
    const QString sentText = note->text;
    QString bodyText = sentText;
    if (note->sealed && !sentText.isEmpty()) {
        NotesKeys* keys = store_.setup_.keys;
        // A missing key store throws inside the attempt, so it ends as SealingFailed like any
        // other sealing error and holds back only this note.
        auto sealing = attempt([&] {
            if (!keys) throw std::runtime_error("no device keys to seal with");
            return guarded(&store_, readers.size() > 1 || note->owner != 0 ? keys->lockForMany(readers, sentText)
                                                                        : keys->lockFor(me, sentText));
        });
        Attempt<QString> sealed = co_await sealing;
        if (!sealed) throw SealingFailed{sealed.failure()};
        bodyText = std::move(*sealed);
    }
    // The title field is not sealed, so a sealed note sends it empty to keep its words from going
    // out in the clear.
    Json body{{"title", json::fromText(note->sealed ? QString() : note->title())}, {"text", json::fromText(bodyText)}};
    // Tells the service which version this edit started from. A note without one goes out as new.
    if (note->serverAt) body["updatedAt"] = json::fromText(*note->serverAt);
    const QString path = note->owner == 0 ? ownPath(note->id) : sharedPath(note->owner, note->serverId());

    std::optional<Json> answer;
    std::optional<ApiException> refusal;
    try {
        auto putting = guarded(&store_, store_.setup_.api->send(QStringLiteral("PUT"), path, body, store_.token()));
        answer = co_await putting;
    } catch (const ApiException& error) {
        // Copied out of the handler because C++ allows no co_await inside a catch block, and the
        // steps below have to wait.
        refusal = error;
    }

    if (answer) {
        const std::optional<QString> at = json::optionalText(*answer, "updatedAt");
        const std::optional<Note> now = store_.byId(localId);
        if (!at || !now) co_return;
        NoteChanges changes;
        changes.serverAt = [at] { return at; };
        // If "milk" was sent and the note now reads "milk, eggs", it takes the new version but
        // stays unsent.
        changes.dirty = now->text != sentText;
        store_.keep(now->copyWith(changes));
        // Typed while the note was on its way: one more pass sends the new words.
        if (now->text != sentText) store_.sync_.request(QStringLiteral("notes: sync"));
        co_return;
    }

    const int status = refusal->status;
    const Json* serviceCopy = json::member(refusal->data, "note");
    if (status == 409 && serviceCopy && serviceCopy->is_object()) {
        // The refusal brings the service's current copy, which takes this note's place. The role
        // known here goes along in case that copy names none.
        auto making = guarded(&store_, noteFrom(*serviceCopy, note->owner, note->role));
        std::optional<Note> theirs = co_await making;
        if (!theirs) co_return;
        const std::optional<Note> now = store_.byId(localId);
        if (now && now->text != theirs->text) {
            keepConflictCopy(*now);
            // The copy has a new id that sendDirty's list, made before the loop, does not hold, so
            // another pass is asked for to send it.
            store_.sync_.request(QStringLiteral("notes: sync"));
        }
        // Members are taken from the local note, not from the copy inside the refusal.
        theirs->members = (now ? *now : *note).members;
        store_.keep(*theirs);
        co_return;
    }
    if ((status == 403 || status == 404) && note->owner != 0) {
        const std::optional<Note> now = store_.byId(localId);
        if (!now) co_return;
        // The member may no longer edit this note (403) or no longer reach it (404), so the words
        // move to an own note first.
        keepConflictCopy(*now);
        NoteChanges changes;
        changes.dirty = false;
        // Differs from the version the service lists, so the next pass fetches the note afresh if
        // it is still shared, or drops it if not. With dirty off, that drop makes no second copy.
        changes.serverAt = [] { return std::optional<QString>(QStringLiteral("stale")); };
        if (status == 403) changes.role = QStringLiteral("view");
        store_.keep(now->copyWith(changes));
        store_.sync_.request(QStringLiteral("notes: sync"));
        co_return;
    }
    if (status == 422) {
        refused(localId, *refusal);
        co_return;
    }
    // Whatever was not handled above, such as a 409 without a note, ends the pass, which syncPass
    // records as failed.
    throw *refusal;
}

void NotesSync::refused(const QString& localId, const ApiException& error) {
    debugLine(QStringLiteral("note ") + localId + QStringLiteral(" refused: ") + error.message);
    // Not offered again: the service will refuse the same words the same way.
    if (const std::optional<Note> now = store_.byId(localId)) {
        NoteChanges changes;
        changes.dirty = false;
        store_.keep(now->copyWith(changes));
    }
}

// Takes only the words, edit time and sealing. Owner, members and serverAt are left unset, so the
// copy starts unshared and is sent as a new note under its new id.
void NotesSync::keepConflictCopy(const Note& local) {
    Note copy;
    copy.id = store_.newId();
    copy.text = local.text;
    copy.editedAt = local.editedAt;
    copy.dirty = true;
    // Words the member sealed stay sealed in their copy, for the member's own devices.
    copy.sealed = local.sealed;
    store_.keep(copy);
}

}  // namespace velto
