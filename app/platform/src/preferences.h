#pragma once
// The key-value preference store: one JSON object on disk (`preferences.json` in the support
// folder), read once and cached in memory, with typed reads and writes. Every service that keeps
// small settings uses it; `instance()` is the production wiring, tests build their own on a path.
//
// Writes are synchronous on purpose: the document is a few kilobytes, and writing it before a
// setter returns means a read after a set, in this process or after a restart, always sees it,
// and no two writes can land out of order. Each write goes to "preferences.json.tmp" and is
// renamed over the old file, so a crash mid-write leaves the old file whole.
//
// Used on the UI thread only, like every service of the app.
#include "platform/src/json.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace velto {

class Preferences : public QObject {
    Q_OBJECT
public:
    // The store in the support folder.
    explicit Preferences(QObject* parent = nullptr);
    // The store in the file `path`.
    explicit Preferences(const QString& path, QObject* parent = nullptr);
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

    bool contains(const QString& key) const;
    // The keys that start with `prefix` (all keys for the empty prefix), in the file's order.
    QStringList keys(const QString& prefix = {}) const;

    // Reads the file again (another process may have written it) and signals every key whose
    // value changed.
    void reload();

signals:
    void changed(const QString& key);

private:
    const Json* find(const QString& key) const;
    bool store(const QString& key, Json value);
    Json readFile() const;

    QString path_;
    Json values_ = Json::object();
};

}  // namespace velto
