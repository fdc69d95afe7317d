#pragma once
// The notes of this device, kept in step with the member's account. Notes live on the device
// first: every change is stored at once (the index and the switches in the preferences, each
// note's text in a file of its own, note_texts.h), and when saving to the account is on and a
// member is signed in, a sync brings the store and the service into step. Screens list and
// change notes here and listen to changed(); the note editor, sharing and the note files work
// through the internal operations at the end.
//
// One sync pass runs at a time (a request during a pass folds into one more). A pass never
// keeps a record it read before a wait: it looks the note up again by id and keeps a copy of
// that, so words typed during a sync are never overwritten.
#include "account/src/services/device_account.h"
#include "notes/src/models/note.h"
#include "notes/src/services/note_texts.h"
#include "platform/src/json.h"
#include "toolkit_core/src/coalesced_run.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QColor;
class QWidget;

namespace velto {

class ApiClient;
class ApiException;
class NoteFiles;
class NotesSync;
class Preferences;

// Where the notes stand, as the notes page tells the member.
enum class NotesSaving {
    deviceOnly,  // saving to the account is off
    signedOut,   // saving is on, nobody is signed in
    saved,       // the service has everything
    working,     // a sync runs, or deletions or changes wait to be sent
    waiting,     // the last sync failed; the notes stay on this device until one succeeds
};

// A person sharing picked for a note.
struct PickedMember {
    qint64 id = 0;
    QString name;
};

// The member's account as a notes store sees it.
class NotesAccount {
public:
    // The signed-in account (none, or one without a token, when signed out).
    virtual std::optional<DeviceAccount> account() const = 0;
    // Completes once the stored account has loaded (and signed in by itself when it does).
    virtual QCoro::Task<> ensure() = 0;
    // Calls `changed` on every account change, until the connection is cut.
    virtual QMetaObject::Connection watch(QObject* context, std::function<void()> changed) = 0;

protected:
    ~NotesAccount() = default;
};

// This device's keys, which open and seal the texts of sealed notes.
class NotesKeys {
public:
    // Calls `arrived` whenever new device keys opened texts that were waiting for them.
    virtual QMetaObject::Connection watchNewKeys(QObject* context, std::function<void()> arrived) = 0;
    // Pre-opens the sealed texts of an answer, where the client's body hook does not.
    virtual QCoro::Task<> prepare(Json answer) = 0;
    virtual QString open(const QString& sealed) = 0;
    virtual QCoro::Task<QString> lockFor(qint64 userId, QString text) = 0;
    virtual QCoro::Task<QString> lockForMany(QList<qint64> userIds, QString text) = 0;
    // Whether every device of the member can receive sealed texts.
    virtual QCoro::Task<bool> canLockFor(qint64 userId) = 0;

protected:
    ~NotesKeys() = default;
};

// What a store reaches outside itself. Notes::instance() wires the process's account, device
// keys, preferences and support folder; tests give each store its own. The account and the
// keys outlive the store.
struct NotesSetup {
    Preferences* prefs = nullptr;
    QString textsFolder;
    std::shared_ptr<ApiClient> api;
    // The pictures of the notes' pages: a pass syncs them, a deleted note's go with it.
    NoteFiles* files = nullptr;
    // None: nobody is ever signed in.
    NotesAccount* account = nullptr;
    // None: sealed texts stay closed, and nobody can receive a sealed note.
    NotesKeys* keys = nullptr;
};

class Notes : public Listenable {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds syncDelay{2};
    static constexpr std::chrono::seconds serviceTimeout{10};
    static constexpr int idLength = 20;
    static const QString idAlphabet;  // "abcdefghijklmnopqrstuvwxyz0123456789"

    // Slots that start-up fills; an empty one leaves its feature out.
    struct Hooks {
        // Saving to the account is on after every load, and the notes page offers no way off.
        // (No initialiser: `hooks` is defined inside this class; static storage starts false.)
        bool alwaysToAccount;
        // A member's display name, or none.
        std::function<std::optional<QString>(qint64 memberId)> memberName;
        // Sharing: asks for one person to share a note with; none when nobody was picked.
        std::function<QCoro::Task<std::optional<PickedMember>>(QWidget* over)> pickMember;
        // Sharing: tells a member by chat.
        std::function<QCoro::Task<>(qint64 memberId, QString text)> tellMember;
        // The notes page: a member's avatar and colour.
        std::function<QWidget*(qint64 memberId, QWidget* parent)> memberPicture;
        std::function<QColor(qint64 memberId)> memberColour;
        VELTO_HOOK_FIELDS(alwaysToAccount, memberName, pickMember, tellMember, memberPicture, memberColour)
    };
    static inline Hooks hooks;

    explicit Notes(NotesSetup setup, QObject* parent = nullptr);
    ~Notes() override;
    // The store of the process, made on first use.
    static Notes& instance();

    // The one load; every caller awaits the same run.
    QCoro::Task<> load();
    bool loaded() const { return loaded_; }
    bool toAccount() const { return toAccount_; }
    // A sync pass runs now.
    bool syncing() const { return syncing_; }

    // Every listed note, newest edit first.
    QList<Note> all() const;
    std::optional<Note> byId(const QString& id) const;
    // A new empty own note, kept at once; no sync is scheduled, since an empty note is never sent.
    Note create();
    // Nothing changes for the same text, nor for another member's note without the edit role.
    void write(const QString& id, const QString& text);
    // Deletes the note here and leaves the deletion for the next sync to tell the service.
    void deleteNote(const QString& id);
    // Drops a blank note that was never on the service (the editor closed on it).
    void dropIfEmpty(const QString& id);

    // 20 characters of idAlphabet from the secure random source.
    static QString newId();
    // The memberName hook's name, else "Member #<id>".
    static QString nameFor(qint64 memberId);

    NotesSaving saving() const;
    // Whether a member is signed in afterwards.
    QCoro::Task<bool> turnOn();
    void turnOff();

    // Waits for the load, then runs one sync when saving is on and a member is signed in. A call
    // during a pass asks for one more and returns at once. Failures show as `waiting`.
    QCoro::Task<> sync();
    // The local id of the note a chat link names (owner's account id, service id), or none
    // when this member cannot open it.
    QCoro::Task<std::optional<QString>> openable(qint64 owner, QString id);

    // Sharing an own note with a member as "view" or "edit"; sharing again changes the role.
    // None when done, else the sentence that tells the member why not (the note is unchanged).
    QCoro::Task<std::optional<QString>> share(QString id, qint64 memberId, QString role);
    // None when done or when there is nothing to stop, else the sentence.
    QCoro::Task<std::optional<QString>> unshare(QString id, qint64 memberId);
    // Seals an own note for its readers from the next send on, or sends it plain again.
    void setSealed(const QString& id, bool sealed);

    // Deletions the service has not been told of: local id and the note's serverAt at the time
    // (empty for another member's note), in the order made.
    const std::vector<std::pair<QString, QString>>& pendingDeletions() const { return deletions_; }
    // The signed-in member (0: nobody).
    qint64 signedInId() const;
    // The account whose notes the store holds (0: none yet).
    qint64 accountId() const { return accountId_; }
    // Unsent notes of another account, kept here until that account signs in again.
    QList<Note> setAsideFor(qint64 account) const;
    // Whether a note of the store other than `besides` (a set-aside one too) shows the picture
    // of that file reference: a conflict copy shares its note's pages.
    bool otherNoteShows(const QString& besides, const QString& reference) const;
    const NoteTexts& texts() const { return texts_; }

    // Internal operations of the notes package.
    void keep(const Note& note);
    void saveIndex();
    void drop(const QString& id);
    void syncSoon();

private:
    // A pass works on the store's notes, set-aside notes and deletions.
    friend class NotesSync;

    struct SetAside {
        Note note;
        qint64 account = 0;
    };
    QCoro::Task<> runLoad();
    // The note's members as the service now has them; a sealed note whose readers changed is
    // sent again, sealed for them.
    void membersNow(const QString& id, const QList<NoteMember>& members);
    void readPreferences();
    void listenToAccount();
    void accountChanged();
    void keysArrived();
    QString token() const;

    QCoro::Task<> syncPass();

    // The text key of a note set aside for `account`. Local ids never begin with a letter and a
    // ".", so it meets no note's own key.
    static QString asideKey(qint64 account, const QString& id);
    std::vector<Note>::iterator find(const QString& id);
    std::vector<Note>::const_iterator find(const QString& id) const;
    void setDeletion(const QString& id, const QString& serverAt);

    NotesSetup setup_;
    NoteTexts texts_;
    std::vector<Note> notes_;
    // Each listed note's index entry as written last, by id: a keep rewrites the index from
    // these, encoding only the note that changed. Every change of a note forgets its entry.
    QHash<QString, QByteArray> indexEntries_;
    std::vector<SetAside> setAside_;
    std::vector<std::pair<QString, QString>> deletions_;
    bool loaded_ = false;
    bool toAccount_ = false;
    bool syncing_ = false;
    bool failed_ = false;
    qint64 accountId_ = 0;
    QString signature_;
    Timer timer_;
    SharedRun<void> loading_{true};
    CoalescedRun sync_;
    std::unique_ptr<NotesSync> pass_;
    QMetaObject::Connection accountWatch_;
    QMetaObject::Connection keysWatch_;
};

}  // namespace velto
