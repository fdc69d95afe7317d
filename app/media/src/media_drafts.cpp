/*
 * Keeps drafts as JSON files, one for each kind and id, and writes the newest state of each.
 * Saving puts a draft into pending_ and starts a drain unless one runs for that key; drain moves
 * the draft to onItsWay_, writes it and repeats while a newer one waits. Loading looks in
 * pending_, then in onItsWay_, then on disk, so it finds the newest draft first. The maps have no
 * lock and belong to one thread; only the file work in write runs elsewhere, on copies.
 */
#include "media/src/media_drafts.h"

#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <filesystem>
#include <qcoro/qcorofuture.h>

namespace velto {

MediaDrafts::MediaDrafts() = default;

MediaDrafts::MediaDrafts(QString supportFolder) : supportFolder_(std::move(supportFolder)) {}

MediaDrafts& MediaDrafts::instance() {
    static MediaDrafts drafts;
    return drafts;
}

// The first 10 bytes of the SHA-1 become 20 hex digits, so the id may have any length and any
// characters and still fit a file name. The kind goes in as it is, which lets loadAll find its
// drafts by prefix.
QString MediaDrafts::key(const QString& kind, const QString& id) {
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1);
    return kind + QLatin1Char('-') + QString::fromLatin1(digest.left(10).toHex());
}

// The path is remembered only once the folder exists, so after a failure the next call tries
// again. It throws when there is no folder; the callers here catch that and log it.
QString MediaDrafts::folder() {
    if (!folder_.isEmpty()) return folder_;
    const QString support = supportFolder_.isEmpty() ? AppFolders::support() : supportFolder_;
    if (support.isEmpty()) throw std::runtime_error("no support folder");
    const QString drafts = support + QStringLiteral("/drafts");
    if (!QDir().mkpath(drafts)) throw std::runtime_error(("cannot create " + drafts).toStdString());
    folder_ = drafts;
    return folder_;
}

QString MediaDrafts::file(const QString& key) { return folder() + QLatin1Char('/') + key + QStringLiteral(".json"); }

QCoro::Task<std::optional<Json>> MediaDrafts::load(QString kind, QString id) {
    const QString draftKey = key(kind, id);
    // Checked before onItsWay_, because a draft that waits is newer than the one being written.
    if (auto waiting = pending_.constFind(draftKey); waiting != pending_.constEnd()) co_return waiting->made();
    // The file may still hold an older draft while this one is on its way to it.
    if (auto writing = onItsWay_.constFind(draftKey); writing != onItsWay_.constEnd()) co_return *writing;
    // A missing file is the normal case of no draft and is not logged, while an unreadable file or
    // broken JSON is. All of them, and JSON that is not an object, end as no draft.
    try {
        QFile draft(file(draftKey));
        if (!draft.exists()) co_return std::nullopt;
        if (!draft.open(QIODevice::ReadOnly)) throw std::runtime_error(draft.errorString().toStdString());
        auto value = json::parse(draft.readAll());
        if (!value) throw std::runtime_error(("not JSON: " + draft.fileName()).toStdString());
        if (value->is_object()) co_return *value;
    } catch (...) {
        debugLine(QStringLiteral("drafts: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::vector<Json>> MediaDrafts::loadAll(QString kind) {
    // The dash keeps the kind "post" from also matching the keys of a kind "posts".
    const QString prefix = kind + QLatin1Char('-');
    QStringList keys;
    for (auto waiting = pending_.constBegin(); waiting != pending_.constEnd(); ++waiting)
        if (waiting.key().startsWith(prefix)) keys << waiting.key();
    // A key can be in both maps, when a newer draft waits behind a running write, and must be
    // listed once.
    for (auto writing = onItsWay_.constBegin(); writing != onItsWay_.constEnd(); ++writing)
        if (writing.key().startsWith(prefix) && !keys.contains(writing.key())) keys << writing.key();
    try {
        // The pattern ends in .json, so a temporary file ending in .json.tmp is not taken for a
        // draft. If the folder cannot be read, the drafts held in memory are still returned.
        for (const QString& name : QDir(folder()).entryList({prefix + QStringLiteral("*.json")}, QDir::Files)) {
            const QString draftKey = name.chopped(5);
            if (!keys.contains(draftKey)) keys << draftKey;
        }
    } catch (...) {
        debugLine(QStringLiteral("drafts: ") + errorText(std::current_exception()));
    }
    std::vector<Json> drafts;
    for (const QString& draftKey : keys) {
        if (auto waiting = pending_.constFind(draftKey); waiting != pending_.constEnd()) {
            drafts.push_back(waiting->made());
            continue;
        }
        if (auto writing = onItsWay_.constFind(draftKey); writing != onItsWay_.constEnd()) {
            drafts.push_back(*writing);
            continue;
        }
        // Caught for each draft, so that one bad file does not cost the caller the others.
        try {
            QFile draft(file(draftKey));
            if (!draft.open(QIODevice::ReadOnly)) continue;
            auto value = json::parse(draft.readAll());
            if (value && value->is_object()) drafts.push_back(*value);
        } catch (...) {
            debugLine(QStringLiteral("drafts: ") + errorText(std::current_exception()));
        }
    }
    co_return drafts;
}

bool MediaDrafts::isWriting(const QString& kind, const QString& id) const { return writing_.contains(key(kind, id)); }

void MediaDrafts::save(const QString& kind, const QString& id, Json draft) {
    const QString draftKey = key(kind, id);
    // Replaces a draft that still waits: three quick saves during a running write lead to one more
    // write, of the last draft only.
    pending_.insert(draftKey, Waiting{std::move(draft), {}});
    schedule(draftKey);
}

void MediaDrafts::saveMade(const QString& kind, const QString& id, std::function<Json()> make) {
    const QString draftKey = key(kind, id);
    // Nothing is built yet. The function runs when the draft is written or loaded, so what it
    // captures must still be valid then.
    pending_.insert(draftKey, Waiting{Json(), std::move(make)});
    schedule(draftKey);
}

void MediaDrafts::schedule(const QString& draftKey) {
    // The running drain looks into pending_ again after each write and will find this draft. One
    // drain per key also means that two writes never share a temporary file.
    if (writing_.contains(draftKey)) return;
    auto done = std::make_shared<Completion<>>();
    // Entered before the drain starts: a QCoro task runs at once up to its first suspension, and a
    // drain that ends there must find the entry to remove.
    writing_.insert(draftKey, done);
    startTask(QStringLiteral("drafts"), drain(draftKey, done));
}

QCoro::Task<> MediaDrafts::drain(QString key, std::shared_ptr<Completion<>> done) {
    try {
        while (pending_.contains(key)) {
            // Nothing suspends between taking the draft and entering it in onItsWay_, so a load
            // finds it in one of the two maps at any moment.
            Json draft = pending_.take(key).made();
            onItsWay_.insert(key, draft);
            auto writing = write(key, std::move(draft));
            co_await writing;
            onItsWay_.remove(key);
        }
    } catch (...) {
        // write deals with its own failures, so this is chiefly a draft that could not be made.
        // The entries must go and the waiters be released before the error travels on, or the key
        // would count as writing for good and clear would wait without end.
        onItsWay_.remove(key);
        writing_.remove(key);
        done->complete();
        throw;
    }
    // No suspension lies between the last look into pending_ and this line, so a save cannot slip
    // in between and stay unwritten.
    writing_.remove(key);
    done->complete();
}

QCoro::Task<> MediaDrafts::write(QString key, Json draft) {
    // A failed write is logged and not thrown, so drain carries on with the next draft.
    try {
        const QString path = file(key);
        const QByteArray bytes = json::dump(draft);
        // The file work runs off the loop; a load meanwhile answers from `onItsWay_`.
        QFuture<QString> writing = QtConcurrent::run([path, bytes]() -> QString {
            // Written beside the draft first, so a write that fails halfway leaves the old draft
            // whole.
            const QString temporary = path + QStringLiteral(".tmp");
            QFile out(temporary);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
                !out.flush()) {
                const QString error = temporary + QStringLiteral(": ") + out.errorString();
                out.close();
                QFile::remove(temporary);
                return error;
            }
            // Closed before the rename, as Windows does not rename a file that is held open this
            // way.
            out.close();
            // std::filesystem::rename replaces the old draft in one step on both systems.
            std::error_code error;
            // UTF-16 carries any character of the path over to std::filesystem, whatever the
            // system's own encoding.
            std::filesystem::rename(temporary.toStdU16String(), path.toStdU16String(), error);
            if (!error) return {};
            QFile::remove(temporary);
            return temporary + QStringLiteral(": ") + QString::fromStdString(error.message());
        });
        const QString failure = co_await writing;
        if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
    } catch (...) {
        debugLine(QStringLiteral("drafts: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> MediaDrafts::clear(QString kind, QString id) {
    const QString draftKey = key(kind, id);
    // The order matters: dropping the waiting draft lets the drain end after its current write,
    // then that write is awaited, and only then is the file removed. Removed earlier, the file
    // would be put back by the write.
    pending_.remove(draftKey);
    // A key that is not being written gives a null pointer here, and nothing is waited for.
    if (auto running = writing_.value(draftKey)) {
        auto waiting = running->wait();
        co_await waiting;
    }
    try {
        QFile draft(file(draftKey));
        if (draft.exists() && !draft.remove()) throw std::runtime_error(draft.errorString().toStdString());
    } catch (...) {
        debugLine(QStringLiteral("drafts: ") + errorText(std::current_exception()));
    }
}

}  // namespace velto
