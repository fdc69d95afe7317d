// Sharing an own note with other members, and sealing it for its readers.
#include "notes/src/services/notes.h"

#include "api_client/src/api_client.h"
#include "toolkit_core/src/owned_task.h"

#include <QUrl>
#include <algorithm>

namespace velto {

namespace {

// Changes who may read an own note and whether its text is sealed for them. Sharing and unsharing
// ask the service first and touch the local note only once it has agreed; both then pass the new
// member list to membersNow, which decides whether the note must be sealed and sent again. Sealing
// is a local change that the next sync carries out. Notes are looked up again after a wait, since
// they may have changed or gone meanwhile.
QString membersPath(const QString& id, qint64 memberId) {
    return QStringLiteral("/api/notes/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("/members/") +
           QString::number(memberId);
}

// The ids of the readers besides the owner, in ascending order.
QList<qint64> readerIds(const QList<NoteMember>& members) {
    QList<qint64> ids;
    for (const NoteMember& member : members) ids.append(member.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

QCoro::Task<std::optional<QString>> Notes::share(QString id, qint64 memberId, QString role) {
    const std::optional<Note> note = byId(id);
    if (!note || note->owner != 0) co_return QStringLiteral("Only your own notes can be shared.");
    const qint64 me = signedInId();
    if (me == 0) co_return QStringLiteral("Log in to share notes.");
    if (memberId == me) co_return QStringLiteral("This note is already yours.");
    // Asked before anything is sent, so a member who could not open the text is never added to a
    // sealed note; without device keys the answer is no.
    if (note->sealed) {
        bool canLock = false;
        if (setup_.keys) {
            auto asking = guarded(this, setup_.keys->canLockFor(memberId));
            canLock = co_await asking;
        }
        if (!canLock)
            co_return nameFor(memberId) +
                QStringLiteral("'s app can't open encrypted notes yet. Ask them to open Velto One once, then share it again.");
    }
    // The service must know the note before a member can be added to it, so unsent notes are
    // synced first. During a running pass sync() returns at once, so serverAt may still be missing
    // below.
    if (!note->serverAt || note->dirty) {
        auto syncing = guarded(this, sync());
        co_await syncing;
    }
    const std::optional<Note> now = byId(id);
    if (!now || !now->serverAt) co_return QStringLiteral("This note is not saved to your account yet. Try again in a moment.");
    std::optional<Json> answer;
    try {
        auto putting = guarded(this, setup_.api->send(QStringLiteral("PUT"), membersPath(id, memberId),
                                                      Json{{"role", json::fromText(role)}}, token()));
        answer = co_await putting;
    } catch (const ApiException& error) {
        co_return error.message;
    }
    const Json* members = json::member(*answer, "members");
    membersNow(id, NoteMember::listFrom(members ? *members : Json()));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Notes::unshare(QString id, qint64 memberId) {
    const std::optional<Note> note = byId(id);
    if (!note || note->owner != 0) co_return std::nullopt;
    try {
        ApiClient::SendEmptyOptions options;
        auto deleting = guarded(this, setup_.api->sendEmpty(QStringLiteral("DELETE"), membersPath(id, memberId), token(), options));
        co_await deleting;
    } catch (const ApiException& error) {
        co_return error.message;
    }
    const std::optional<Note> now = byId(id);
    if (!now) co_return std::nullopt;
    // Filtered from the list as it is after the wait, so members who came or went meanwhile are
    // not undone.
    QList<NoteMember> left;
    for (const NoteMember& member : now->members)
        if (member.id != memberId) left.append(member);
    membersNow(id, left);
    co_return std::nullopt;
}

void Notes::membersNow(const QString& id, const QList<NoteMember>& members) {
    const std::optional<Note> note = byId(id);
    if (!note) return;
    NoteChanges changes;
    changes.members = members;
    // Only the sorted ids count: readers 5 and 9 becoming 5, 9 and 12 need a new sealing, while a
    // changed role or order does not.
    const bool reseal = note->sealed && readerIds(note->members) != readerIds(members);
    if (reseal) changes.dirty = true;
    keep(note->copyWith(changes));
    if (reseal) syncSoon();
}

void Notes::setSealed(const QString& id, bool sealed) {
    const std::optional<Note> note = byId(id);
    if (!note || note->owner != 0 || note->sealed == sealed) return;
    NoteChanges changes;
    changes.sealed = sealed;
    // Marked unsent although the words are the same, because sendDirty passes over notes that are
    // not dirty.
    changes.dirty = true;
    keep(note->copyWith(changes));
    syncSoon();
}

}  // namespace velto
