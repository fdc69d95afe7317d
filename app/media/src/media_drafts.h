#pragma once
// The unfinished work of the media editors, one small JSON document per draft in the support
// folder's "drafts", so an editor that was left reopens where it stopped. The store does not
// look inside the documents. Writes go through ".tmp" and a rename, one at a time per draft;
// saves that arrive during a write replace one another and only the newest is written next.
// A load always answers the newest save, whether it waits, is being written or is on disk.
// Nothing here throws: a failure is one "drafts: " debug line.
#include "toolkit_core/src/json_value.h"
#include "toolkit_core/src/tasks.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class MediaDrafts {
public:
    static MediaDrafts& instance();
    // A store over `supportFolder` instead of the app's own (tests).
    explicit MediaDrafts(QString supportFolder);

    QCoro::Task<std::optional<Json>> load(QString kind, QString id);
    // Every draft of `kind`, the newest save of each (an editor's clean-up of what no draft
    // uses any more).
    QCoro::Task<std::vector<Json>> loadAll(QString kind);
    // Returns at once; the write runs in the background.
    void save(const QString& kind, const QString& id, Json draft);
    // Like save, for a draft that is costly to make and saved many times a second: `make` runs
    // on the loop only when the draft is about to be written or loaded, so saves that replace
    // one another before their write make it once.
    void saveMade(const QString& kind, const QString& id, std::function<Json()> make);
    // Ends when the draft is forgotten, any write of it has ended and its file is gone.
    QCoro::Task<> clear(QString kind, QString id);

    // True while a write of the draft runs or waits.
    bool isWriting(const QString& kind, const QString& id) const;

    static QString key(const QString& kind, const QString& id);

private:
    // A saved draft waiting for its write: the draft itself, or what makes it.
    struct Waiting {
        Json draft;
        std::function<Json()> make;
        Json made() const { return make ? make() : draft; }
    };

    MediaDrafts();
    void schedule(const QString& key);
    QString folder();
    QString file(const QString& key);
    QCoro::Task<> drain(QString key, std::shared_ptr<Completion<>> done);
    QCoro::Task<> write(QString key, Json draft);

    QString supportFolder_;
    QString folder_;
    QHash<QString, Waiting> pending_;
    QHash<QString, Json> onItsWay_;  // the draft each running write puts in its file
    QHash<QString, std::shared_ptr<Completion<>>> writing_;
};

}  // namespace velto
