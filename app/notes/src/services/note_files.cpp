/*
 * Keeps each picture in memory, in a folder on the device and, once synced, sealed on the service,
 * and records in preferences what happened to it. add() stores a picture locally and leaves it
 * unmarked, which is what makes a later sync() upload it. bytes() looks in memory, then in the
 * folder, then on the service, and what it fetches is kept in both nearer places. remove() clears
 * the local copies and queues the service's copy for deletion, which the next sync() sends. The
 * marks are read from preferences again at each use, so no second copy of them can go stale.
 */
#include "notes/src/services/note_files.h"

#include "api_client/src/api_client.h"
#include "api_client/src/lane_client.h"
#include "e2e/src/velto_e2e.h"
#include "notes/src/services/note_files_io.h"
#include "notes/src/services/notes.h"
#include "platform/src/json.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QIODevice>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velto {

const QString NoteFiles::tooLarge = QStringLiteral("A page may be at most 15 MB.");
const QString NoteFiles::sentKey = QStringLiteral("velto_notes.files.sent");
const QString NoteFiles::goneKey = QStringLiteral("velto_notes.files.gone");
const QString NoteFiles::typesKey = QStringLiteral("velto_notes.files.types");

namespace {

// Also stored under goneKey, where the id alone matters: sendDeletions() reads the keys and
// ignores the values.
const QString ownMark = QStringLiteral("1");
const QString downloadedMark = QStringLiteral("d");
const QString refusedMark = QStringLiteral("x");

// The id comes out of a note's text, so it is percent-encoded: a "/" or "?" in it stays inside
// this one path segment.
QString filePath(const QString& id) {
    return QStringLiteral("/api/notes/files/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The upload on the shared lanes, read to its end.
QCoro::Task<HttpAnswer> put(LaneClient& lanes, HttpRequest request) {
    auto sending = lanes.send(std::move(request));
    const std::unique_ptr<LaneStream> stream = co_await sending;
    // The stream stays in this coroutine's frame until the answer has been read from it.
    auto reading = stream->readAnswer();
    co_return co_await reading;
}

// An upload's body that tells each time the transport takes more of it. The transport takes
// the body as the connection sends it, so these calls stop when the bytes stop moving. (Not a
// QBuffer: the transport reads a QBuffer's bytes directly, all at once.)
class WatchedBody : public QIODevice {
public:
    WatchedBody(QByteArray bytes, std::function<void()> taken) : bytes_(std::move(bytes)), taken_(std::move(taken)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }

protected:
    // Copies at most what is left: with 100 bytes, a position of 90 and room for 64, it gives 10.
    // The callback runs only after bytes were copied, so reads at the end do not put off the stall
    // limit.
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min(maxSize, qint64(bytes_.size()) - pos());
        if (count <= 0) return 0;
        std::memcpy(data, bytes_.constData() + pos(), size_t(count));
        taken_();
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    std::function<void()> taken_;
};

// The upload's answer; fails once no byte of it has moved for `limit`, however long the whole
// upload takes.
QCoro::Task<HttpAnswer> putWatched(LaneClient& lanes, HttpRequest request, QByteArray body,
                                   std::chrono::milliseconds limit) {
    // Two things can end the wait below: the relayed upload or the stall timer. Both hold this
    // completion, so it lasts as long as either may still use it.
    auto done = std::make_shared<Completion<HttpAnswer>>();
    auto stall = std::make_shared<Timer>();
    // Puts a new timer in place of the last one, so the limit counts from the latest bytes taken.
    // The timer's callback holds `done` but not `stall`; otherwise the timer would own itself and
    // never be freed.
    const auto restart = [done, stall, limit] {
        *stall = Timer::singleShot(limit, [done, limit] {
            done->fail(std::make_exception_ptr(TimeoutException(
                QStringLiteral("no bytes of the upload moved for %1 s")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count())
                    .toStdString())));
        });
    };
    // Started before the request goes out, so an upload whose body is never read runs into the
    // limit too. After the last bytes are taken, the same limit covers the wait for the answer.
    restart();
    request.bodyDevice = std::make_shared<WatchedBody>(std::move(body), restart);
    detail::relayInto(put(lanes, std::move(request)), done);
    auto waiting = done->wait();
    const HttpAnswer answer = co_await waiting;
    stall->cancel();
    co_return answer;
}

}  // namespace

NoteFiles::NoteFiles(NoteFilesSetup setup, QObject* parent) : Listenable(parent), setup_(std::move(setup)) {}

// Splits at the first ":", so "ab12:k:1" gives the id "ab12" and the key "k:1". "ab12" has no key,
// while "ab12:" has an empty one, which callers testing only for presence take as a key.
std::pair<QString, std::optional<QString>> NoteFiles::parse(const QString& reference) {
    const qsizetype colon = reference.indexOf(QLatin1Char(':'));
    if (colon < 0) return {reference, std::nullopt};
    return {reference.left(colon), reference.mid(colon + 1)};
}

// Missing text, text that is not JSON and JSON that is not an object all read as no marks; values
// other than strings are skipped.
QMap<QString, QString> NoteFiles::marks(const QString& key) const {
    QMap<QString, QString> read;
    const std::optional<QString> text = setup_.prefs->getText(key);
    if (!text) return read;
    const std::optional<Json> object = json::parse(text->toUtf8());
    if (!object || !object->is_object()) return read;
    for (const auto& [id, value] : object->items())
        if (value.is_string()) read.insert(QString::fromStdString(id), json::toText(value));
    return read;
}

// Reads, changes and rewrites the whole map for one id; no value removes the id. Nothing is
// awaited between the read and the write, so coroutines on one thread cannot overwrite each
// other's marks.
void NoteFiles::mark(const QString& key, const QString& id, const std::optional<QString>& value) {
    QMap<QString, QString> all = marks(key);
    if (value)
        all.insert(id, *value);
    else
        all.remove(id);
    Json object = Json::object();
    for (auto it = all.cbegin(); it != all.cend(); ++it) object[it.key().toStdString()] = json::fromText(it.value());
    setup_.prefs->setText(key, QString::fromUtf8(json::dump(object)));
}

// Empty when there is no account source, no account or a user id of 0; bytes() then stays with
// what the device has.
QString NoteFiles::signedInToken() const {
    const std::optional<DeviceAccount> account = setup_.account ? setup_.account() : std::nullopt;
    return account && account->userId != 0 ? account->deviceToken : QString();
}

QCoro::Task<QString> NoteFiles::add(QByteArray bytes, QString mime) {
    if (bytes.size() > maxBytes) throw std::runtime_error(tooLarge.toStdString());
    const QString id = Notes::newId();
    // Sealing empty bytes serves only to get a key: the sealed result is dropped. The picture
    // itself is sealed with this key in upload(), so the reference can be handed out before
    // anything is sent.
    auto sealing = VeltoE2e::sealFile(QByteArray());
    const SealedFile sealed = co_await sealing;
    // The file comes first: if it cannot be written, neither memory nor the type marks name a
    // picture that the device does not hold.
    if (!note_files_io::write(setup_.folder, id, bytes))
        throw std::runtime_error("The page could not be stored on this device.");
    memory_.insert(id, bytes);
    mark(typesKey, id, mime);
    emit changed();
    co_return id + QLatin1Char(':') + sealed.key;
}

QCoro::Task<std::optional<QByteArray>> NoteFiles::bytes(QString reference) {
    const auto [id, key] = parse(reference);
    if (const auto kept = memory_.constFind(id); kept != memory_.cend()) co_return *kept;
    std::optional<QByteArray> found = note_files_io::read(setup_.folder, id);
    const QString token = signedInToken();
    // Without a key the download could not be opened, so none is asked for. The id must also be a
    // plain name before it goes into a request.
    if (!found && key && !token.isEmpty() && note_files_io::isSafeName(id)) {
        // A file that cannot be fetched, opened or kept is missing, as one never sent is.
        auto fetching = attempt([&]() -> QCoro::Task<> {
            auto asking = setup_.api->getRaw(filePath(id), token);
            const HttpAnswer answer = co_await asking;
            auto opening = VeltoE2e::openFile(answer.body, *key);
            found = co_await opening;
            if (!found) throw std::runtime_error("the file does not open with its key");
            note_files_io::write(setup_.folder, id, *found);
            // Marked as downloaded, not as the member's own: it may belong to another member's note.
            if (!marks(sentKey).contains(id)) mark(sentKey, id, downloadedMark);
        });
        if (const Attempt<> fetched = co_await fetching; !fetched) {
            debugLine(QStringLiteral("note file ") + id + QStringLiteral(": ") + errorText(fetched.failure()));
            // Whatever was set before the failure is dropped, so the caller gets none and nothing
            // enters memory; the next call tries again.
            found.reset();
        }
    }
    if (found) memory_.insert(id, *found);
    co_return found;
}

void NoteFiles::remove(const QString& reference) {
    const QString id = parse(reference).first;
    memory_.remove(id);
    note_files_io::remove(setup_.folder, id);
    // Only a file marked as the member's own is queued. One never uploaded has nothing to delete
    // there, and one of another member's note is not this member's to delete.
    if (marks(sentKey).value(id) == ownMark) mark(goneKey, id, ownMark);
    emit changed();
}

bool NoteFiles::refused(const QString& reference) const {
    return marks(sentKey).value(parse(reference).first) == refusedMark;
}

// Works in three steps: settle the marks against the files in use, send the queued deletions, then
// upload what has no mark yet. An error in the deletions leaves the uploads to a later pass.
QCoro::Task<> NoteFiles::sync(std::vector<UsedFile> files, QString token) {
    QSet<QString> used;
    QSet<QString> usedByOwn;
    for (const UsedFile& file : files) {
        const QString id = parse(file.reference).first;
        used.insert(id);
        if (file.owner == 0) usedByOwn.insert(id);
    }
    // A copy taken before the loop; mark() rewrites the preferences meanwhile without disturbing
    // the iteration.
    const QMap<QString, QString> sent = marks(sentKey);
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        const QString& id = it.key();
        if (it.value() == downloadedMark && usedByOwn.contains(id)) {
            // A picture of one of the member's own notes is the member's own.
            mark(sentKey, id, ownMark);
        } else if ((it.value() == ownMark || it.value() == downloadedMark) && !used.contains(id)) {
            // No note uses the file any more. "1" queues a deletion and keeps its mark until that
            // has gone through; "d" is just forgotten. Marks "x" and "o…" reach neither branch and
            // stay.
            memory_.remove(id);
            note_files_io::remove(setup_.folder, id);
            if (it.value() == ownMark)
                mark(goneKey, id, ownMark);
            else
                mark(sentKey, id, std::nullopt);
        }
    }

    auto deleting = sendDeletions(token);
    co_await deleting;

    for (const UsedFile& file : files) {
        const auto [id, key] = parse(file.reference);
        // The marks are read again for each file because an earlier round may have set one: when
        // two notes show the same picture, the first uploads it and the second is skipped.
        if (!key || marks(sentKey).contains(id) || !note_files_io::exists(setup_.folder, id)) continue;
        auto uploading = upload(id, *key, file.owner, token);
        co_await uploading;
    }
}

QCoro::Task<> NoteFiles::sendDeletions(QString token) {
    const QMap<QString, QString> gone = marks(goneKey);
    for (auto it = gone.cbegin(); it != gone.cend(); ++it) {
        const QString id = it.key();
        // An id that is not a plain name gets no request, but its marks are still cleared below,
        // so it does not come back on each pass.
        if (note_files_io::isSafeName(id)) {
            try {
                auto deleting = setup_.api->sendEmpty(QStringLiteral("DELETE"), filePath(id), token);
                co_await deleting;
            } catch (const ApiException& error) {
                // Gone already, or not the member's to delete: retrying would refuse the same way.
                if (error.status != 403 && error.status != 404) throw;
                debugLine(QStringLiteral("note file ") + id + QStringLiteral(" not deleted: ") + error.message);
            }
        }
        // Cleared only after the service answered. Any error rethrown above leaves both marks, so
        // a later pass sends the deletion again.
        mark(goneKey, id, std::nullopt);
        mark(sentKey, id, std::nullopt);
    }
}

QCoro::Task<> NoteFiles::upload(QString id, QString key, qint64 owner, QString token) {
    const std::optional<QByteArray> plain = note_files_io::read(setup_.folder, id);
    // Nothing is marked when the file cannot be read, so a later pass may offer it again.
    if (!plain) co_return;
    // Sealed with the key from the reference, since bytes() opens the download with that same key.
    auto sealing = VeltoE2e::sealFileWith(*plain, key);
    const QByteArray sealed = co_await sealing;

    QueryParams query;
    if (owner != 0) query.append({QStringLiteral("owner"), QString::number(owner)});
    HttpRequest request;
    request.method = "PUT";
    request.url = setup_.api->uri(filePath(id), query);
    request.headers = setup_.api->headers(token, false);
    const QString type = marks(typesKey).value(id);
    request.headers.insert(QStringLiteral("Content-Type"), type.isEmpty() ? QStringLiteral("image/jpeg") : type);
    auto putting = putWatched(setup_.api->client(), std::move(request), sealed, uploadStallLimit);
    const HttpAnswer answer = co_await putting;

    if (answer.status == 200 || answer.status == 201) {
        // For owner 42 the mark is "o42". It never equals "1", so neither remove() nor sync()
        // queues the file for deletion.
        mark(sentKey, id, owner != 0 ? QStringLiteral("o") + QString::number(owner) : ownMark);
        co_return;
    }
    if (answer.status == 403 || answer.status == 422) {
        debugLine(QStringLiteral("note file ") + id + QStringLiteral(" refused: ") + QString::fromUtf8(answer.body));
        // Not offered again, and never taken for a file on the service.
        mark(sentKey, id, refusedMark);
        co_return;
    }
    // Any other status, such as 503, ends the sync and leaves the file unmarked, so the next pass
    // offers it again.
    throw ApiException(ApiError::server, QStringLiteral("The server answered %1.").arg(answer.status), answer.status);
}

}  // namespace velto
