#pragma once
// One sync pass of the notes store with the member's notes on the service: the deletions told
// first, the service's listing merged in, the notes it no longer has dropped here, the pictures
// of the notes' pages synced, and the changed notes sent. The store runs one pass at a time and
// shows its state; a pass works on the store's notes through the store's own operations, and
// never keeps a record it read before a wait.
#include "notes/src/services/notes.h"

namespace velto {

class NotesSync {
public:
    explicit NotesSync(Notes& store) : store_(store) {}

    QCoro::Task<> run();

private:
    // The remote listing of one pass, by local id.
    struct Remote {
        QString at;
        QList<NoteMember> members;
        qint64 owner = 0;
        QString role;
    };
    using RemoteMap = std::vector<std::pair<QString, Remote>>;

    // The notes of the account signed in before stay on this device for it.
    void moveToAccount(qint64 account);
    QCoro::Task<> sendDeletions();
    QCoro::Task<RemoteMap> listRemote();
    QCoro::Task<> merge(const RemoteMap& remote);
    void dropGone(const RemoteMap& remote);
    QCoro::Task<> syncFiles();
    QCoro::Task<> sendDirty();
    QCoro::Task<std::optional<Note>> fetch(QString localId, qint64 owner);
    QCoro::Task<std::optional<Note>> noteFrom(Json answer, qint64 owner, QString roleHad);
    QCoro::Task<> send(QString localId);
    void keepConflictCopy(const Note& local);
    void refused(const QString& localId, const ApiException& error);

    Notes& store_;
};

}  // namespace velto
