#pragma once
// The key-value preference store: one JSON object on disk (`preferences.json` in the support
// folder), read once and cached in memory, with typed reads and writes. Every service that keeps
// small settings uses it; `instance()` is the production wiring, tests build their own on a path.
//
// The setters write synchronously on purpose: writing the file before a setter returns means a
// read after a set, in this process or after a restart, always sees it, and a caller learns
// from the answer whether it is on disk. Each write goes to "preferences.json.tmp" and is
// renamed over the old file, so a crash mid-write leaves the old file whole.
//
// A large document kept often (a feed of thousands of posts) would hold the UI loop for a whole
// write each time: setTextInBackground takes it into memory at once and leaves the file to the
// store's one writer thread. Writes still land in the order they were asked for: the writer
// writes the newest whole document, and a synchronous write first waits for it. A background
// write that fails is a debug line and notWritten(); the value stays in memory and goes with
// the next write. The writer is flushed when the store goes and when the app quits.
//
// Used on the UI thread only, like every service of the app.
#include "platform/src/json.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace velto {

class Preferences : public QObject {
    Q_OBJECT
public:
    // The store in the support folder.
    explicit Preferences(QObject* parent = nullptr);
    // The store in the file `path`.
    explicit Preferences(const QString& path, QObject* parent = nullptr);
    ~Preferences() override;
    static Preferences& instance();

    QString path() const { return path_; }

    // None for a missing key or a value of another type. An int is only a JSON integer (4.0 is
    // none); a double is any JSON number; a text list is a list of texts only.
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getText(const QString& key) const;
    std::optional<QStringList> getTextList(const QString& key) const;

    // False when the file could not be written; the store then keeps the value it had, so memory
    // and disk never disagree.
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    // A non-finite number has no JSON form and is refused.
    bool setDouble(const QString& key, double value);
    bool setText(const QString& key, const QString& value);
    bool setTextList(const QString& key, const QStringList& value);
    // True when the key is gone afterwards (also when it was never there).
    bool remove(const QString& key);
    // As setText, but the file is written on the writer thread; false only when there is no
    // file to write (the store then keeps the value it had).
    bool setTextInBackground(const QString& key, const QString& value);
    // Returns once every background write has landed (or failed).
    void flush();

    bool contains(const QString& key) const;
    // The keys that start with `prefix` (all keys for the empty prefix), in the file's order.
    QStringList keys(const QString& prefix = {}) const;

    // Reads the file again (another process may have written it) and signals every key whose
    // value changed.
    void reload();

signals:
    void changed(const QString& key);
    // A background write failed; `error` says why.
    void notWritten(const QString& error);

private:
    const Json* find(const QString& key) const;
    bool store(const QString& key, Json value);
    // Writes `next` on this thread once the writer is idle; a document still waiting for the
    // writer is older than `next` and is dropped.
    bool writeNow(const Json& next);
    void writeInBackground(Json next);
    void runWriter();
    Json readFile() const;

    QString path_;
    Json values_ = Json::object();

    // Shared with the writer thread, under `mutex_`.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Json> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace velto
