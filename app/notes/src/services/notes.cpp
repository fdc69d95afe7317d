/*
 * Holds the notes in memory, keeps them on the device and decides when they are synced with the
 * account. load() fills the lists from the index in preferences and from one text file per note.
 * Changes then go through keep() and drop(), which update the list, tell the listeners, and bring
 * the text file and the index in line. Deletions the service must hear of wait in deletions_,
 * saved along with the index. Syncs start from edits after a delay, and from loading, account
 * changes, new keys and turnOn() without it.
 */
#include "notes/src/services/notes.h"

#include "e2e/src/velto_e2e.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes_sync.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <stdexcept>
#include <QSet>
#include <algorithm>

namespace velto {

namespace {

const QString kSaveToAccount = QStringLiteral("velto_notes.save_to_account");
const QString kAccount = QStringLiteral("velto_notes.account");
const QString kIndex = QStringLiteral("velto_notes.index");
const QString kDeletes = QStringLiteral("velto_notes.deletes");
// The index entry of a note set aside for another account carries that account's id.
constexpr std::string_view kSetAsideFor = "setAsideFor";

}  // namespace

// newId() cuts its random bytes at 252, which fits exactly 36 characters; another length needs
// another cut. All of these characters also pass the name check of the note files, whose ids come
// from newId() too.
const QString Notes::idAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");

// The texts folder is read from setup_ because the parameter has already been moved from, so
// setup_ has to be initialized before texts_.
Notes::Notes(NotesSetup setup, QObject* parent)
    : Listenable(parent),
      setup_(std::move(setup)),
      texts_(setup_.textsFolder),
      sync_([this] { return syncPass(); }),
      pass_(std::make_unique<NotesSync>(*this)) {
    // Both are reached without a check on every load, deletion and sync pass.
    if (!setup_.prefs || !setup_.files)
        throw std::invalid_argument("a notes store needs its preferences and its note files");
}

// Both watches call back into this object, so they end with it.
Notes::~Notes() {
    QObject::disconnect(accountWatch_);
    QObject::disconnect(keysWatch_);
}

QCoro::Task<> Notes::load() {
    return loading_.run([this] { return runLoad(); });
}

QCoro::Task<> Notes::runLoad() {
    readPreferences();
    loaded_ = true;
    // Applied after reading, so that it wins over the stored choice; it is not written back.
    if (hooks.alwaysToAccount) toAccount_ = true;
    emit changed();
    if (setup_.keys) keysWatch_ = setup_.keys->watchNewKeys(this, [this] { keysArrived(); });
    if (toAccount_) {
        listenToAccount();
        // Runs as a task of its own, so loading ends without waiting for the network. `self` is a
        // parameter rather than a capture: a coroutine copies its parameters into its frame, while
        // captures would go with the temporary lambda.
        startTask(QStringLiteral("notes: first sync"), [](Notes* self) -> QCoro::Task<> {
            if (self->setup_.account) {
                auto ensuring = guarded(self, self->setup_.account->ensure());
                co_await ensuring;
            }
            auto syncing = guarded(self, self->sync());
            co_await syncing;
        }(this));
    }
    co_return;
}

void Notes::readPreferences() {
    Preferences& prefs = *setup_.prefs;
    toAccount_ = prefs.getBool(kSaveToAccount).value_or(false);
    accountId_ = prefs.getInt(kAccount).value_or(0);
    try {
        const std::optional<Json> index = json::parse(prefs.getText(kIndex).value_or(QStringLiteral("[]")).toUtf8());
        if (!index) throw std::runtime_error("the index is not JSON");
        if (index->is_array()) {
            for (const Json& entry : *index) {
                if (!entry.is_object() || !json::member(entry, "id") || !json::member(entry, "id")->is_string()) continue;
                const QString id = json::text(entry, "id");
                const std::optional<qint64> asideFor = json::integer(entry, kSetAsideFor);
                // A note set aside keeps its text under its own key, since a note with the same id
                // may also be in the current list.
                const std::optional<QString> text = texts_.read(asideFor ? asideKey(*asideFor, id) : id);
                if (!text) throw std::runtime_error(("cannot read the text of " + id).toStdString());
                std::optional<Note> note = Note::fromIndex(entry, *text);
                if (!note) continue;
                // Set-aside notes are kept even when ids repeat; among the current notes the first
                // entry with an id wins.
                if (asideFor)
                    setAside_.push_back({std::move(*note), *asideFor});
                else if (find(note->id) == notes_.end())
                    notes_.push_back(std::move(*note));
            }
        }
        const std::optional<Json> deletes =
            json::parse(prefs.getText(kDeletes).value_or(QStringLiteral("{}")).toUtf8());
        if (!deletes) throw std::runtime_error("the pending deletions are not JSON");
        if (deletes->is_object())
            for (const auto& [key, value] : deletes->items())
                if (value.is_string()) setDeletion(QString::fromStdString(key), json::toText(value));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("notes: reading this device's copy: ") + QString::fromUtf8(error.what()));
    }
}

// For account 7 and note "abc" this gives "aside.7.abc". Ids from newId() contain no ".", so they
// cannot equal such a key.
QString Notes::asideKey(qint64 account, const QString& id) {
    return QStringLiteral("aside.") + QString::number(account) + QLatin1Char('.') + id;
}

// Does nothing when already listening, so both loading and turnOn() may call it without causing
// double notices.
void Notes::listenToAccount() {
    if (accountWatch_ || !setup_.account) return;
    accountWatch_ = setup_.account->watch(this, [this] { accountChanged(); });
}

// Compares the id and token with those last seen, as in "42|token" against "0|", so a notice that
// changes neither starts no sync. Signing out tells the listeners but syncs nothing.
void Notes::accountChanged() {
    const QString signature = QString::number(signedInId()) + QLatin1Char('|') + token();
    if (signature == signature_) return;
    signature_ = signature;
    emit changed();
    if (signedInId() != 0) startTask(QStringLiteral("notes: sync"), sync());
}

void Notes::keysArrived() { startTask(QStringLiteral("notes: sync"), sync()); }

// An account without a device token counts as signed out and gives 0.
qint64 Notes::signedInId() const {
    const std::optional<DeviceAccount> account = setup_.account ? setup_.account->account() : std::nullopt;
    return account && !account->deviceToken.isEmpty() ? account->userId : 0;
}

QString Notes::token() const {
    const std::optional<DeviceAccount> account = setup_.account ? setup_.account->account() : std::nullopt;
    return account ? account->deviceToken : QString();
}

QList<Note> Notes::all() const {
    QList<Note> listed(notes_.begin(), notes_.end());
    // Newest edit first; notes edited at the same instant keep their order in the list.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Note& a, const Note& b) { return a.editedAt.micros() > b.editedAt.micros(); });
    return listed;
}

std::optional<Note> Notes::byId(const QString& id) const {
    const auto it = find(id);
    return it == notes_.end() ? std::nullopt : std::optional<Note>(*it);
}

// The note is kept at once but no sync is scheduled; write() does that when text comes. A note
// left blank can be taken away again by dropIfEmpty().
Note Notes::create() {
    Note note;
    note.id = newId();
    note.editedAt = Clock::nowUtc();
    note.dirty = true;
    keep(note);
    return note;
}

void Notes::write(const QString& id, const QString& text) {
    const auto it = find(id);
    // Unchanged text returns early, so it neither moves the note to the top through a new edit
    // time nor marks it for sending.
    if (it == notes_.end() || it->text == text) return;
    // Another member's note takes changes only with the role "edit"; otherwise the call leaves it
    // as it is.
    if (it->owner != 0 && it->role != QLatin1String("edit")) return;
    NoteChanges changes;
    changes.text = text;
    changes.editedAt = Clock::nowUtc();
    changes.dirty = true;
    keep(it->copyWith(changes));
    syncSoon();
}

void Notes::deleteNote(const QString& id) {
    const auto it = find(id);
    if (it == notes_.end()) return;
    // Another member's note is recorded with an empty time, an own note with the service's time
    // for it. An own note the service never had needs no record. This comes before drop(), whose
    // saveIndex() is what writes the deletion to the preferences.
    if (it->owner != 0)
        setDeletion(id, QString());
    else if (it->serverAt)
        setDeletion(id, *it->serverAt);
    // Collected before drop(), which erases the note and leaves `it` invalid.
    const QSet<QString> pictures = NoteDoc::files(it->text);
    drop(id);
    // The note's page pictures go with it, unless another note shows them too.
    QSet<QString> stillShown;
    for (const Note& note : notes_) stillShown.unite(NoteDoc::files(note.text));
    QStringList gone = (pictures - stillShown).values();
    // A set has no fixed order; sorting makes the removals run in the same order each time.
    gone.sort();
    for (const QString& reference : gone) setup_.files->remove(reference);
    syncSoon();
}

// Compares file ids alone, so references with the same id and different keys count as the same
// file. `besides` leaves out a current note only: set-aside notes count whatever their id.
bool Notes::otherNoteShows(const QString& besides, const QString& reference) const {
    const QString file = NoteFiles::parse(reference).first;
    const auto shows = [&file](const Note& note) {
        const QSet<QString> references = NoteDoc::files(note.text);
        return std::any_of(references.begin(), references.end(),
                           [&file](const QString& each) { return NoteFiles::parse(each).first == file; });
    };
    return std::any_of(notes_.begin(), notes_.end(), [&](const Note& note) { return note.id != besides && shows(note); }) ||
           std::any_of(setAside_.begin(), setAside_.end(), [&](const SetAside& aside) { return shows(aside.note); });
}

void Notes::dropIfEmpty(const QString& id) {
    const auto it = find(id);
    // drop() records no deletion, so a blank note the service already has must stay; deleteNote()
    // is the way to remove that one.
    if (it != notes_.end() && it->isEmpty() && !it->serverAt) drop(id);
}

QString Notes::newId() {
    QString id;
    id.reserve(idLength);
    // Draws another batch when discarded bytes left the id short.
    while (id.size() < idLength) {
        // 252 is the largest multiple of 36 a byte holds; higher bytes would favour the first
        // letters, so they are drawn again.
        for (const char byte : VeltoE2e::randomBytes(idLength)) {
            // Where char is signed, the byte 200 would read as -56 and give a negative index. As
            // unsigned values, 37 gives 37 % 36 = 1, "b", and 251 gives 35, "9".
            const int value = static_cast<unsigned char>(byte);
            if (value >= 252) continue;
            id.append(idAlphabet.at(value % idAlphabet.size()));
            if (id.size() == idLength) break;
        }
    }
    return id;
}

QString Notes::nameFor(qint64 memberId) {
    if (hooks.memberName)
        if (const std::optional<QString> name = hooks.memberName(memberId)) return *name;
    return QStringLiteral("Member #") + QString::number(memberId);
}

// The order of the checks is the order of importance: a failed sync shows as waiting even while
// deletions are pending, and a running one hides an earlier failure.
NotesSaving Notes::saving() const {
    if (!toAccount_) return NotesSaving::deviceOnly;
    if (signedInId() == 0) return NotesSaving::signedOut;
    if (syncing_) return NotesSaving::working;
    if (failed_) return NotesSaving::waiting;
    if (!deletions_.empty()) return NotesSaving::working;
    // A blank note that was never sent does not count: it never will be.
    const bool unsent = std::any_of(notes_.begin(), notes_.end(), [](const Note& note) {
        return note.dirty && (!note.isEmpty() || note.serverAt);
    });
    return unsent ? NotesSaving::working : NotesSaving::saved;
}

QCoro::Task<bool> Notes::turnOn() {
    if (!toAccount_) {
        toAccount_ = true;
        setup_.prefs->setBool(kSaveToAccount, true);
        listenToAccount();
    }
    emit changed();
    if (setup_.account) {
        auto ensuring = guarded(this, setup_.account->ensure());
        co_await ensuring;
    }
    // Asked only after the wait, as ensure() may have changed the account. When nobody is signed
    // in, the setting stays on and the watch starts the sync once an account appears.
    const bool signedIn = signedInId() != 0;
    if (signedIn) startTask(QStringLiteral("notes: sync"), sync());
    emit changed();
    co_return signedIn;
}

// Cancels the delayed sync, not a sync task already started. Notes and pending deletions stay.
// accountWatch_ is emptied because listenToAccount() takes a set one as already listening.
void Notes::turnOff() {
    toAccount_ = false;
    timer_.cancel();
    QObject::disconnect(accountWatch_);
    accountWatch_ = {};
    setup_.prefs->setBool(kSaveToAccount, false);
    emit changed();
}

QList<Note> Notes::setAsideFor(qint64 account) const {
    QList<Note> kept;
    for (const SetAside& aside : setAside_)
        if (aside.account == account) kept.append(aside.note);
    return kept;
}

void Notes::keep(const Note& note) {
    // saveIndex() reuses cached entries, so without this the note's old entry would be saved
    // again.
    indexEntries_.remove(note.id);
    if (const auto it = find(note.id); it != notes_.end())
        *it = note;
    else
        notes_.push_back(note);
    emit changed();
    if (!texts_.write(note.id, note.text))
        debugLine(QStringLiteral("notes: keeping ") + note.id + QStringLiteral(": the text could not be written"));
    // Comes after the text, so that being cut off in between cannot leave a new note in the index
    // without its text file.
    saveIndex();
}

void Notes::saveIndex() {
    QByteArray index("[");
    for (const Note& note : notes_) {
        auto entry = indexEntries_.find(note.id);
        // Only notes without a cached entry are turned into JSON again, so one edit does not cost
        // a pass over all notes' fields.
        if (entry == indexEntries_.end()) entry = indexEntries_.insert(note.id, json::dump(note.toIndex()));
        if (index.size() > 1) index.append(',');
        index.append(*entry);
    }
    // Written without the cache, which is keyed by note id alone and could hold a current note
    // with the same id.
    for (const SetAside& aside : setAside_) {
        Json entry = aside.note.toIndex();
        entry[std::string(kSetAsideFor)] = aside.account;
        if (index.size() > 1) index.append(',');
        index.append(json::dump(entry));
    }
    index.append(']');
    Json deletes = Json::object();
    for (const auto& [id, serverAt] : deletions_) deletes[id.toStdString()] = json::fromText(serverAt);
    Preferences& prefs = *setup_.prefs;
    // If the index cannot be written, the deletions are not attempted either.
    if (!prefs.setText(kIndex, QString::fromUtf8(index)) ||
        !prefs.setText(kDeletes, QString::fromUtf8(json::dump(deletes))))
        debugLine(QStringLiteral("notes: keeping the index: the preferences could not be written"));
}

void Notes::drop(const QString& id) {
    const auto it = find(id);
    if (it == notes_.end()) return;
    notes_.erase(it);
    indexEntries_.remove(id);
    emit changed();
    texts_.remove(id);
    saveIndex();
}

void Notes::syncSoon() {
    if (!toAccount_) return;
    // Each call puts a new timer in place of the last, so a run of quick edits ends in one sync,
    // syncDelay after the final edit.
    timer_ = Timer::singleShot(syncDelay, [this] { startTask(QStringLiteral("notes: sync"), sync()); }, this);
    emit changed();
}

std::vector<Note>::iterator Notes::find(const QString& id) {
    return std::find_if(notes_.begin(), notes_.end(), [&](const Note& note) { return note.id == id; });
}

std::vector<Note>::const_iterator Notes::find(const QString& id) const {
    return std::find_if(notes_.begin(), notes_.end(), [&](const Note& note) { return note.id == id; });
}

// Keeps one entry per id, the latest time replacing the earlier one. It changes memory only; the
// caller sees to saving.
void Notes::setDeletion(const QString& id, const QString& serverAt) {
    const auto it = std::find_if(deletions_.begin(), deletions_.end(), [&](const auto& entry) { return entry.first == id; });
    if (it != deletions_.end())
        it->second = serverAt;
    else
        deletions_.emplace_back(id, serverAt);
}

}  // namespace velto
