/*
 * Keeps one JSON object in values_ and mirrors it to a file. Getters look only in memory. The
 * synchronous setters change a copy, write it with writeNow() and then swap it in;
 * setTextInBackground() changes memory first and hands a copy to the writer thread. values_
 * belongs to the UI thread, and mutex_ guards only the handover: waiting_, writing_ and stopping_.
 * Both ways of writing use the same temporary file, so one write must end before the next begins.
 */
#include "platform/src/preferences.h"

#include "platform/src/app_folders.h"
#include "toolkit_core/src/debug_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>
#include <filesystem>

namespace velto {

namespace {

QString defaultPath() {
    const QString support = AppFolders::support();
    // No support folder: an empty path makes every write fail rather than land in the cwd.
    return support.isEmpty() ? QString() : QDir(support).filePath(QStringLiteral("preferences.json"));
}

std::string keyOf(const QString& key) { return key.toStdString(); }

// Compared by their text, so 4 and 4.0 differ (as the typed reads do) and a parsed 4 equals a set 4.
// Texts compare as they are: a large kept document is not dumped twice to find it unchanged.
bool sameValue(const Json* old, const Json& value) {
    // A missing key counts as different, so setting false on a new key is still written.
    if (!old) return false;
    if (old->is_string() && value.is_string()) return *old == value;
    // Objects are compared in their key order too: the same members in another order count as a
    // change.
    return json::dump(*old) == json::dump(value);
}

// The writer thread's write through "<path>.tmp" and a rename; the error, or "" when written.
// It logs nothing itself: the UI thread does.
QString writeThrough(const QString& path, const QByteArray& bytes) {
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return temporary + QStringLiteral(": ") + file.errorString();
    // QFile buffers, so a full disk may show only at the flush; a short write is a failure as
    // well.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = temporary + QStringLiteral(": ") + file.errorString();
        file.close();
        QFile::remove(temporary);
        return error;
    }
    // Closed before the rename, since Windows may refuse to move an open file.
    file.close();
    std::error_code error;
    // Replaces an existing file, which QFile::rename refuses to do. The error_code form does not
    // throw for a failed rename; an exception leaving the writer thread would end the process.
    std::filesystem::rename(temporary.toStdU16String(), path.toStdU16String(), error);
    if (!error) return {};
    QFile::remove(temporary);
    return temporary + QStringLiteral(": ") + QString::fromStdString(error.message());
}

}  // namespace

Preferences::Preferences(QObject* parent) : Preferences(defaultPath(), parent) {}

Preferences::Preferences(const QString& path, QObject* parent) : QObject(parent), path_(path) {
    values_ = readFile();
    // instance() is never destroyed: what the writer still holds lands before the app ends.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Preferences::flush);
}

Preferences::~Preferences() {
    // Lets the writer finish before it is told to stop. The join must come before the members go,
    // since the thread uses the mutex and the condition.
    flush();
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the lock: otherwise the writer could test its condition, miss the notify and
        // sleep on, and join() would never return.
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

void Preferences::flush() {
    std::unique_lock lock(mutex_);
    // Both are tested because the writer empties waiting_ before it starts writing. A failure may
    // not have been signalled when this returns: notWritten() is queued to the event loop.
    wake_.wait(lock, [this] { return !waiting_ && !writing_; });
}

bool Preferences::writeNow(const Json& next) {
    {
        std::unique_lock lock(mutex_);
        // Nothing is lost by dropping it: values_ already held the background change when `next`
        // was copied from it.
        waiting_.reset();
        // A write under way holds an older document and uses the same temporary file; if it were
        // renamed last, it would replace `next`.
        wake_.wait(lock, [this] { return !writing_; });
    }
    return json::writeJsonFile(path_, next);
}

void Preferences::writeInBackground(Json next) {
    {
        std::lock_guard lock(mutex_);
        // Each document is whole: the newest replaces one the writer has not begun.
        waiting_ = std::move(next);
    }
    // The thread starts with the first background write. The document is already in waiting_, so
    // the writer finds it even when the notify comes before its wait.
    if (!writer_.joinable()) writer_ = std::thread([this] { runWriter(); });
    wake_.notify_all();
}

void Preferences::runWriter() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        // Looks at waiting_ and not at stopping_, so a document still held is written before the
        // thread ends.
        if (!waiting_) return;
        const Json next = std::move(*waiting_);
        // A moved-from optional still counts as full; without the reset the writer would take it
        // again.
        waiting_.reset();
        // Set under the same lock that emptied waiting_, so flush() never sees both idle while a
        // document is in hand.
        writing_ = true;
        // Unlocked for the dump and the write, so the UI thread can hand over newer documents
        // meanwhile; three that arrive during one slow write leave only the last to be written.
        lock.unlock();
        const QString error = writeThrough(path_, json::dump(next));
        lock.lock();
        writing_ = false;
        // The writer, flush() and writeNow() wait on one condition, so all are woken and each
        // tests its own.
        wake_.notify_all();
        if (error.isEmpty()) continue;
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                debugLine(QStringLiteral("preferences: not written in the background: ") + error);
                emit notWritten(error);
            },
            Qt::QueuedConnection);
    }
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
    // The unusable file stays on disk until the next successful write replaces it.
    if (!value || !value->is_object()) {
        debugLine(QStringLiteral("preferences: %1 is not a JSON object, starting empty").arg(path_));
        return Json::object();
    }
    return *value;
}

// Points into values_, so it holds only until the next change to the store.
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
        // One entry that is not a text makes the whole list none, unlike json::texts, which skips
        // it. An empty list is returned as an empty list.
        if (!entry.is_string()) return std::nullopt;
        result.append(json::toText(entry));
    }
    return result;
}

bool Preferences::setBool(const QString& key, bool value) { return store(key, Json(value)); }

bool Preferences::setInt(const QString& key, qint64 value) { return store(key, Json(value)); }

bool Preferences::setDouble(const QString& key, double value) {
    // The JSON text would hold null instead, and after a restart the key would read as no number.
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
    // Works on a copy, so a failed write leaves the key readable.
    Json next = values_;
    next.erase(keyOf(key));
    if (path_.isEmpty() || !writeNow(next)) return false;
    values_ = std::move(next);
    emit changed(key);
    return true;
}

// The new document is written first and only then becomes the cached one, so a failed write
// leaves the store as it was on disk.
bool Preferences::store(const QString& key, Json value) {
    // An unchanged value costs no write and sends no changed().
    if (sameValue(find(key), value)) return true;
    Json next = values_;
    // A known key keeps its place in the file; a new one goes to the end.
    next[keyOf(key)] = std::move(value);
    if (path_.isEmpty()) {
        debugLine(QStringLiteral("preferences: %1 not written, no support folder").arg(key));
        return false;
    }
    if (!writeNow(next)) return false;
    values_ = std::move(next);
    // Comes last, so a slot that reads the key finds the new value.
    emit changed(key);
    return true;
}

bool Preferences::setTextInBackground(const QString& key, const QString& value) {
    Json text = json::fromText(value);
    if (sameValue(find(key), text)) return true;
    if (path_.isEmpty()) {
        debugLine(QStringLiteral("preferences: %1 not written, no support folder").arg(key));
        return false;
    }
    // Getters see the value at once, before it is on disk. The copy handed over is the whole
    // document, so two quick calls for different keys may become one write that holds both.
    values_[keyOf(key)] = std::move(text);
    writeInBackground(values_);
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
    // Without the flush the file could lack a background value, and reading it back would undo
    // that change.
    flush();
    Json fresh = readFile();
    QStringList changedKeys;
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        if (!sameValue(json::member(values_, it.key()), it.value()))
            changedKeys.append(QString::fromStdString(it.key()));
    }
    // Finds the keys that are gone. With a:1, b:2 in memory and a:1, c:3 on disk, c is signalled
    // first, then b.
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (!json::member(fresh, it.key())) changedKeys.append(QString::fromStdString(it.key()));
    values_ = std::move(fresh);
    // Sent after the swap, so slots read the fresh values. The loop runs over its own list, which
    // a slot that sets a key does not disturb.
    for (const auto& key : changedKeys) emit changed(key);
}

}  // namespace velto
