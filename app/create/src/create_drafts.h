#pragma once
// The drafts of the create studio kept on this device: each project's JSON and the index of
// all drafts through the editors' drafts store, and one media folder per draft under the
// support folder's "create_drafts" holding copies of the media the draft uses. The studio saves
// here as the member edits; the account copy of drafts hears of every local save and delete
// through the hooks, and writes what comes from the account with `fromAccount`.
#include "create/src/create_draft_info.h"
#include "create/src/create_project.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class MediaDrafts;

struct CreateSaveOptions {
    QString folder{};  // the draft's media folder, for the cover picture's path
    bool fromAccount = false;  // keeps `changed` as it came and tells no one
};
struct CreateDeleteOptions {
    bool fromAccount = false;
};

class CreateDrafts : public Listenable {
    Q_OBJECT
public:
    struct Hooks {
        // A draft was saved or deleted on this device (never for `fromAccount` work).
        std::function<void(const QString& id)> changed;
        std::function<void(const QString& id)> deleted;
        VELTO_HOOK_FIELDS(changed, deleted)
    };
    static inline Hooks hooks;

    static inline const QString projectKind = QStringLiteral("velto_create");
    static inline const QString indexKind = QStringLiteral("velto_create_index");
    static inline const QString unreadable = QStringLiteral("That draft could not be read.");

    static CreateDrafts& instance();
    // Drafts in `store`, with their media folders under `supportFolder` (tests).
    CreateDrafts(MediaDrafts& store, QString supportFolder);

    // The index, newest change first; empty until loaded.
    const std::vector<CreateDraftInfo>& drafts() const { return drafts_; }
    bool loaded() const { return loaded_; }
    std::optional<CreateDraftInfo> infoOf(const QString& id) const;

    // Reads the index once; later calls share that read. Every change below waits for it, so
    // nothing writes an index that was never read.
    QCoro::Task<> load();
    // The project as last saved (even before its file is written), or none.
    QCoro::Task<std::optional<CreateProject>> open(QString id);
    // Sets the project's `changed` to now unless it comes from the account, stores it and its
    // index entry. Completes with a problem for the member, which is never one today.
    QCoro::Task<std::optional<QString>> save(CreateProject& project, CreateSaveOptions options = {});
    // A new, empty, saved draft named "Draft k" with its media folder.
    QCoro::Task<CreateProject> create();
    // "That draft could not be read." when it cannot be opened.
    QCoro::Task<std::optional<QString>> rename(QString id, QString name);
    // A saved copy with the same media, named "… (copy)"; none when the draft cannot be opened.
    QCoro::Task<std::optional<CreateProject>> duplicate(QString id);
    // Removes the project, its media folder and its index entry.
    QCoro::Task<> deleteDraft(QString id, CreateDeleteOptions options = {});

    // The draft's media folder, made when missing; empty for an id that is not a plain name.
    QCoro::Task<QString> folderOf(QString id);
    // Copies the file into the folder as "m", the microseconds and its lower-cased extension,
    // and completes with that name; with no folder, the path itself. A failed copy fails with
    // a CameraMediaException naming the file.
    QCoro::Task<QString> bringIn(QString folder, QString path, std::optional<QString> name = std::nullopt);
    // Writes the bytes into the folder as "m", the microseconds, "." and the extension, on disk
    // when it completes; a failed write fails with a CameraMediaException.
    QCoro::Task<QString> keepBytes(QString folder, QByteArray bytes, QString extension);
    // The names of the files in the draft's media folder.
    QCoro::Task<QSet<QString>> filesKept(QString id);
    // Removes from the folder each file the project no longer uses, keeping the made video
    // and made pictures.
    QCoro::Task<> tidyFolder(CreateProject project, QString folder);
    QCoro::Task<std::optional<QString>> thumbOf(CreateDraftInfo info);

private:
    QCoro::Task<> readIndex();
    static QCoro::Task<std::optional<QString>> saved();
    QCoro::Task<std::optional<QString>> storeAfterLoad(CreateProject project, CreateSaveOptions options);
    void storeNow(const CreateProject& project, const CreateSaveOptions& options);
    // The index stays in order as it changes: an entry goes in before the first one it is not
    // older than, and its JSON goes in beside it, so a save writes no more than one entry anew.
    void putEntry(CreateDraftInfo entry);
    void removeEntry(const QString& id);
    void writeIndex();
    QString root();
    // "d" and now in milliseconds, moved on past any id already listed.
    QString newId();
    // "m" and now in microseconds; two asked for in one microsecond take the next free one.
    QString newMediaName(const QString& extension);

    MediaDrafts& store_;
    QString supportFolder_;
    QString root_;
    std::vector<CreateDraftInfo> drafts_;
    // Each entry of drafts_ as written, in the same order; shared with the store, which makes
    // the index document from it only when it writes.
    std::shared_ptr<Json> entriesJson_ = std::make_shared<Json>(Json::array());
    bool loaded_ = false;
    SharedRun<void> loading_{true};
    qint64 lastMediaMicros_ = 0;
};

}  // namespace velto
