#include "platform/src/preferences.h"

#include "platform/src/app_folders.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace velto {

namespace {

QString defaultPath() {
    const QString support = AppFolders::support();
    // No support folder: an empty path makes every write fail rather than land in the cwd.
    return support.isEmpty() ? QString() : QDir(support).filePath(QStringLiteral("preferences.json"));
}

std::string keyOf(const QString& key) { return key.toStdString(); }

// Compared by their text, so 4 and 4.0 differ (as the typed reads do) and a parsed 4 equals a set 4.
bool sameValue(const Json* old, const Json& value) { return old && json::dump(*old) == json::dump(value); }

}  // namespace

Preferences::Preferences(QObject* parent) : Preferences(defaultPath(), parent) {}

Preferences::Preferences(const QString& path, QObject* parent) : QObject(parent), path_(path) {
    values_ = readFile();
}

Preferences& Preferences::instance() {
    static Preferences* shared = new Preferences();
    return *shared;
}

Json Preferences::readFile() const {
    if (path_.isEmpty()) {
        debugLine(QStringLiteral("preferences: no support folder, starting empty"));
        return Json::object();
    }
    if (!QFile::exists(path_)) {
        debugLine(QStringLiteral("preferences: no file at %1, starting empty").arg(path_));
        return Json::object();
    }
    auto value = json::readJsonFile(path_);
    if (!value || !value->is_object()) {
        debugLine(QStringLiteral("preferences: %1 is not a JSON object, starting empty").arg(path_));
        return Json::object();
    }
    return *value;
}

const Json* Preferences::find(const QString& key) const { return json::member(values_, keyOf(key)); }

std::optional<bool> Preferences::getBool(const QString& key) const {
    const Json* value = find(key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    const Json* value = find(key);
    if (!value || !json::isInteger(*value)) return std::nullopt;
    return value->get<qint64>();
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    const Json* value = find(key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<QString> Preferences::getText(const QString& key) const {
    const Json* value = find(key);
    if (!value || !value->is_string()) return std::nullopt;
    return json::toText(*value);
}

std::optional<QStringList> Preferences::getTextList(const QString& key) const {
    const Json* value = find(key);
    if (!value || !value->is_array()) return std::nullopt;
    QStringList result;
    for (const auto& entry : *value) {
        if (!entry.is_string()) return std::nullopt;
        result.append(json::toText(entry));
    }
    return result;
}

bool Preferences::setBool(const QString& key, bool value) { return store(key, Json(value)); }

bool Preferences::setInt(const QString& key, qint64 value) { return store(key, Json(value)); }

bool Preferences::setDouble(const QString& key, double value) {
    if (!std::isfinite(value)) {
        debugLine(QStringLiteral("preferences: %1 refused, not a finite number").arg(key));
        return false;
    }
    return store(key, Json(value));
}

bool Preferences::setText(const QString& key, const QString& value) { return store(key, json::fromText(value)); }

bool Preferences::setTextList(const QString& key, const QStringList& value) {
    Json list = Json::array();
    for (const auto& entry : value) list.push_back(json::fromText(entry));
    return store(key, std::move(list));
}

bool Preferences::remove(const QString& key) {
    if (!find(key)) return true;
    Json next = values_;
    next.erase(keyOf(key));
    if (path_.isEmpty() || !json::writeJsonFile(path_, next)) return false;
    values_ = std::move(next);
    emit changed(key);
    return true;
}

// The new document is written first and only then becomes the cached one, so a failed write
// leaves the store as it was on disk.
bool Preferences::store(const QString& key, Json value) {
    if (sameValue(find(key), value)) return true;
    Json next = values_;
    next[keyOf(key)] = std::move(value);
    if (path_.isEmpty()) {
        debugLine(QStringLiteral("preferences: %1 not written, no support folder").arg(key));
        return false;
    }
    if (!json::writeJsonFile(path_, next)) return false;
    values_ = std::move(next);
    emit changed(key);
    return true;
}

bool Preferences::contains(const QString& key) const { return find(key) != nullptr; }

QStringList Preferences::keys(const QString& prefix) const {
    QStringList result;
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (key.startsWith(prefix)) result.append(key);
    }
    return result;
}

void Preferences::reload() {
    Json fresh = readFile();
    QStringList changedKeys;
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        if (!sameValue(json::member(values_, it.key()), it.value()))
            changedKeys.append(QString::fromStdString(it.key()));
    }
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (!json::member(fresh, it.key())) changedKeys.append(QString::fromStdString(it.key()));
    values_ = std::move(fresh);
    for (const auto& key : changedKeys) emit changed(key);
}

}  // namespace velto
