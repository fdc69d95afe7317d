/*
 * Keeps chat media on disk, finds a line's bytes or file in the nearest place that has them, and
 * makes and shares stills for videos. `items_` holds the records by key and `order_` their order
 * in the index; the two must change together, and changes to them lead to `writeSoon` and
 * `changed`. Fetching, saving a sent file, dropping gone lines and clearing await `load` first, so
 * they work on an index already read. Since an item can vanish during an await, coroutines look it
 * up again by key afterwards.
 */
#include "chat_services/src/media/chat_media_store.h"

#include "e2e/src/velto_e2e.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace velto {

using namespace std::chrono_literals;

namespace {

const QString keepKey = QStringLiteral("velto_chat.keep_media");
// Hidden pictures are limited by their total size, 48 * 1024 * 1024 = 50,331,648 bytes, and stills
// by their number.
constexpr qint64 hiddenPicturesWeight = 48 * 1024 * 1024;
constexpr qint64 postersKept = 150;

QString failureText(const std::exception& error) { return QString::fromUtf8(error.what()); }

// Media without an expiry never expire, and the comparison is strict: an item whose time equals
// `now` is still valid.
bool expired(const ChatMedia& media, Timestamp now) { return media.expires && *media.expires < now; }

std::optional<QByteArray> plainFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace

ChatMediaStore::ChatMediaStore(ChatMediaSource& source, std::unique_ptr<ChatMediaFolder> folder, Preferences& preferences)
    : source_(source),
      folder_(std::move(folder)),
      preferences_(preferences),
      pictures_({.maxWeight = hiddenPicturesWeight, .weigh = [](const QByteArray& bytes) { return qint64(bytes.size()); }}),
      posters_({.maxCount = postersKept}) {}

ChatMediaStore::~ChatMediaStore() = default;

ChatMediaStore& ChatMediaStore::instance() {
    // Never deleted, so the object is still there for listeners and timers holding `this` while
    // other statics are destroyed at exit.
    static ChatMediaStore* store = new ChatMediaStore(
        ChatMediaSource::engine(), std::make_unique<ChatMediaFolder>(AppFolders::support(), AppFolders::temporary()),
        Preferences::instance());
    return *store;
}

void ChatMediaStore::install() {
    // The source only adds listeners, so a second pass would have each notice handled twice.
    if (installed_) return;
    installed_ = true;
    source_.listen([this](const QString& key, const std::optional<std::set<qint64>>& ids) { gone(key, ids); },
                   [this](const SentFile& notice) { sent(notice); });
    // Started without waiting: calls that need the index await `load` themselves.
    startTask(QStringLiteral("chat media index"), load());
}

QCoro::Task<> ChatMediaStore::load() { return loading_.run([this] { return read(); }); }

QCoro::Task<> ChatMediaStore::read() {
    // Without a stored choice, keeping is on.
    keepMedia_ = preferences_.getBool(keepKey).value_or(true);
    // A run cut short (the program ended during it) left its decrypted copy.
    folder_->wipeSplitCopies();
    // A damaged index is logged and no more: what was read so far stays, and the load still
    // finishes for those awaiting it.
    try {
        if (const auto text = folder_->readIndex()) {
            const auto document = json::parse(text->toUtf8());
            if (!document) throw std::runtime_error("the index is not JSON");
            const Json* items = json::member(*document, "items");
            if (items && items->is_array()) {
                for (const Json& value : *items) {
                    auto media = ChatMedia::fromJson(value);
                    // One unreadable entry is passed over without costing the others.
                    if (!media) continue;
                    const QString key = media->key();
                    // A key met twice keeps its first place in `order_` and takes the later
                    // record, so the next write lists it once.
                    if (!items_.contains(key)) order_.push_back(key);
                    items_[key] = std::move(*media);
                }
            }
        }
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("chat media index: ") + failureText(error));
    }
    // Secure copies of an earlier run end here, before `fileOf`, which awaits the load, can make
    // new ones.
    folder_->wipeSecure();
    // Needs `items_` filled, so it follows the reading. It signals only when something had
    // expired, hence the separate `changed` after it.
    purgeExpired();
    emit changed();
    co_return;
}

void ChatMediaStore::writeSoon() {
    // A burst of changes gives one write, half a second after the last.
    writeTimer_ = Timer::singleShot(500ms, [this] { writeIndex(); }, this);
}

void ChatMediaStore::writeIndex() {
    Json items = Json::array();
    // `at` throws for a key that `items_` lacks, and this loop stands outside the try, so whatever
    // erases an item must also take its key out of `order_`.
    for (const QString& key : order_) items.push_back(items_.at(key).toJson());
    try {
        // After a failure the earlier index stays in place, and the next change to the items
        // brings another attempt.
        folder_->writeIndex(QString::fromUtf8(json::dump(Json{{"version", 1}, {"items", items}})));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("chat media index: ") + failureText(error));
    }
}

// The order of the tests is the rule: hidden wins over everything, and a local line wins over the
// switch, the kind and the expiry. With keeping off, -3 is still kept and 42 is not.
bool ChatMediaStore::keeps(const ChatMedia& media) const {
    // A hidden line or selfie never reaches the disk in clear, even one kept only here.
    if (media.hidden) return false;
    // Media of a line kept only here exist nowhere else.
    if (media.serverId < 0) return true;
    if (!keepMedia_ || media.serverId == 0) return false;
    // Reached only by lines with a positive id, so a local line's file of another kind is kept all
    // the same.
    if (media.kind != QLatin1String("image") && media.kind != QLatin1String("video") && media.kind != QLatin1String("audio"))
        return false;
    return !expired(media, Clock::nowUtc());
}

// When the engine holds no such conversation, the peer and group stay as they were.
ChatMedia ChatMediaStore::withChat(ChatMedia media) const {
    if (const auto chat = source_.chatOf(media.chatKey)) {
        media.peer = chat->peer;
        media.group = chat->group;
    }
    return media;
}

// The file is written before the record is added, so a failed write leaves no new entry naming a
// file that is not there.
QCoro::Task<> ChatMediaStore::save(ChatMedia media, QByteArray bytes) {
    if (!keeps(media)) co_return;
    // Media that came through `ChatMedia::of` have no chat key yet. If the engine cannot name the
    // chat either, the key stays empty, a case `dropGone` allows for.
    if (media.chatKey.isEmpty()) {
        if (const auto key = source_.keyOfServerId(media.serverId)) {
            media.chatKey = *key;
            media = withChat(std::move(media));
        }
    }
    const QString name = media.keptFileName();
    try {
        co_await folder_->write(name, bytes);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("chat media keep: ") + failureText(error));
        co_return;
    }
    media.file = name;
    // The length really written replaces the size the line stated, so `totalBytes` adds up what
    // was stored.
    media.bytes = bytes.size();
    const QString key = media.key();
    if (!items_.contains(key)) order_.push_back(key);
    items_[key] = media;
    writeSoon();
    emit changed();
    if (media.isVideo()) makePoster(media);
}

void ChatMediaStore::sent(const SentFile& notice) {
    ChatMedia media;
    media.serverId = notice.serverId;
    media.chatKey = notice.key;
    media.mime = notice.mime;
    media.kind = notice.kind;
    media.voice = notice.voiceNote;
    // Looks the chat up by `chatKey`, so that has to be set before this call.
    media = withChat(std::move(media));
    media.name = notice.voiceNote ? ChatMedia::voiceName(notice.serverId, notice.mime) : notice.name;
    media.bytes = notice.bytes.size();
    media.at = Clock::nowUtc();
    media.fromMe = true;
    // An attachment with nothing but the name filled in lets `isSelfie` judge a sent file by the
    // same test `ChatMedia::of` uses.
    ChatAttachment named;
    named.name = notice.name;
    media.hidden = notice.hidden || named.isSelfie();
    const QString key = media.key();
    // `save` refuses hidden media, so this cache is what lets `bytesOf` show a hidden picture just
    // sent without a download.
    if (media.hidden && media.isPicture()) pictures_.put(key, notice.bytes);

    auto saved = std::make_shared<Completion<>>();
    // A local line's media cannot be downloaded, so readers must wait for this save. The entry is
    // made before the task starts, so a reader arriving at once finds it.
    if (media.serverId < 0) saving_[key] = saved;
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine, while captures would die with the lambda when `sent` returns.
    auto keeping = [](ChatMediaStore* self, ChatMedia media, QByteArray bytes,
                      std::shared_ptr<Completion<>> saved) -> QCoro::Task<> {
        co_await self->load();
        try {
            // A failed save is swallowed so that the lines below still release whoever waits in
            // `waitForSave`.
            auto saving = self->save(media, bytes);
            co_await saving;
        } catch (...) {
        }
        const QString key = media.key();
        // A later notice for the same key may have put its own completion here; only this task's
        // entry is taken out.
        if (self->saving_.contains(key) && self->saving_.at(key) == saved) self->saving_.erase(key);
        saved->complete();
    };
    startTask(QStringLiteral("chat media keep"), keeping(this, media, notice.bytes, saved));
}

QCoro::Task<> ChatMediaStore::waitForSave(const QString& key) {
    const auto found = saving_.find(key);
    if (found == saving_.end()) co_return;
    // The copy keeps the completion alive, because the saving task erases the map entry before it
    // completes it.
    const std::shared_ptr<Completion<>> saved = found->second;
    co_await saved->wait();
}

QCoro::Task<QString> ChatMediaStore::file(ChatLine line, bool voice) {
    const auto media = ChatMedia::of(line, voice);
    // A line without media gives an empty path here, whereas `bytes` throws.
    if (!media) co_return QString();
    auto finding = fileOf(*media);
    co_return co_await finding;
}

QCoro::Task<QByteArray> ChatMediaStore::bytes(ChatLine line, bool voice) {
    const auto media = ChatMedia::of(line, voice);
    if (!media) throw std::runtime_error("Nothing is attached.");
    auto reading = bytesOf(*media);
    co_return co_await reading;
}

// Goes from the cheapest source to the dearest: a save under way, the picture cache, the kept
// file, the line's own file, then the server.
QCoro::Task<QByteArray> ChatMediaStore::bytesOf(ChatMedia media) {
    co_await load();
    const QString key = media.key();
    co_await waitForSave(key);
    if (auto picture = pictures_.get(key)) co_return *picture;
    const auto kept = items_.find(key);
    if (kept != items_.end() && kept->second.file) {
        std::optional<QByteArray> stored;
        try {
            stored = co_await folder_->read(*kept->second.file);
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("chat media read: ") + failureText(error));
        }
        // A kept file that is gone or turned out sealed is fetched again.
        if (stored && !VeltoE2e::isSealedFile(*stored)) co_return *stored;
        // Goes by key, since `kept` may no longer be valid after the read; `drop` copes with an
        // item already removed.
        drop({key});
    }
    if (!media.path.isEmpty() && QFileInfo(media.path).isFile()) {
        if (auto own = plainFile(media.path)) co_return *own;
    }
    // Callers asking for the same key at the same time meet in one `SharedRun`, so they need not
    // each start a download.
    auto& shared = downloads_[key];
    if (!shared) shared = std::make_shared<SharedRun<QByteArray>>();
    // Holds the run through the await, during which another caller may erase the map entry.
    const std::shared_ptr<SharedRun<QByteArray>> run = shared;
    std::exception_ptr failure;
    QByteArray fetched;
    try {
        auto running = run->run([this, media] { return download(media); });
        // A failure is held back until the map entry has been tidied, then rethrown below.
        fetched = co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    const auto still = downloads_.find(key);
    // Another waiter may have erased this run already and a new one begun under the key; the
    // comparison keeps that one in place.
    if (still != downloads_.end() && still->second == run && !run->isRunning()) downloads_.erase(still);
    if (failure) std::rethrow_exception(failure);
    co_return fetched;
}

QCoro::Task<QByteArray> ChatMediaStore::download(ChatMedia media) {
    // A local line whose kept copy is lost ends here with an error, as there is nowhere else to
    // fetch it from.
    if (media.serverId < 1) throw std::runtime_error("It is not on the server.");
    // Only the record reaches this point, so a line is rebuilt from it: server id 42 gives the id
    // "r42". Its attachment and audio stay empty.
    ChatLine line;
    line.id = QStringLiteral("r") + QString::number(media.serverId);
    line.serverId = media.serverId;
    line.at = media.at;
    line.fromMe = media.fromMe;
    line.status = ChatStatus::sent;
    auto fetching = source_.download(line, media.voice, media.fileKey);
    QByteArray bytes = co_await fetching;
    // `save` will refuse a hidden picture, so without the cache each look at it would download it
    // again.
    if (media.hidden && media.isPicture()) pictures_.put(media.key(), bytes);
    // A write that fails is logged inside `save`, so the caller still gets the downloaded bytes.
    auto saving = save(media, bytes);
    co_await saving;
    co_return bytes;
}

// Gives a path only for a file that exists and is not sealed. Otherwise the record is dropped,
// which makes the caller fetch the media anew.
std::optional<QString> ChatMediaStore::keptPath(const QString& key) {
    const auto kept = items_.find(key);
    if (kept == items_.end() || !kept->second.file) return std::nullopt;
    const auto path = folder_->pathOf(*kept->second.file);
    if (!path) {
        drop({key});
        return std::nullopt;
    }
    // Only the head is read: the seal's mark is at the start.
    const auto head = folder_->head(*kept->second.file, 16);
    if (head && VeltoE2e::isSealedFile(*head)) {
        drop({key});
        return std::nullopt;
    }
    return path;
}

QCoro::Task<QString> ChatMediaStore::fileOf(ChatMedia media) {
    co_await load();
    const QString key = media.key();
    co_await waitForSave(key);
    // The line's own file is handed out directly, which spares both a download and a copy.
    if (!media.path.isEmpty() && QFileInfo(media.path).isFile()) co_return media.path;
    if (const auto path = keptPath(key)) co_return *path;
    auto reading = bytesOf(media);
    const QByteArray bytes = co_await reading;
    // `bytesOf` saves what it downloads, so the kept file is looked for again. Media that may not
    // be kept, hidden ones or any from the server with keeping off, go on to a scratch copy.
    if (const auto path = keptPath(key)) co_return *path;
    auto copying = folder_->scratch(key + QLatin1Char('_') + media.safeName(), bytes, media.hidden);
    co_return co_await copying;
}

void ChatMediaStore::drop(const QStringList& keys) {
    // An empty list neither writes nor signals, so callers can pass on whatever they collected.
    if (keys.isEmpty()) return;
    for (const QString& key : keys) {
        // The caches are cleared even when no item follows, because hidden pictures live only
        // there.
        pictures_.remove(key);
        posters_.remove(key);
        const auto found = items_.find(key);
        if (found == items_.end()) continue;
        if (found->second.file) folder_->remove(*found->second.file);
        if (found->second.poster) folder_->remove(*found->second.poster);
        // Ends the life of `found`, so both files are removed before it.
        items_.erase(found);
        std::erase(order_, key);
    }
    writeSoon();
    emit changed();
}

void ChatMediaStore::purgeExpired() {
    const Timestamp now = Clock::nowUtc();
    // Keys are collected first, because `drop` erases from the very map this loop walks.
    QStringList keys;
    for (const auto& [key, media] : items_)
        if (expired(media, now)) keys.append(key);
    drop(keys);
}

// Expired items are left out at once, even before they are purged.
std::vector<ChatMedia> ChatMediaStore::keptIn(const std::optional<QString>& chatKey) {
    const Timestamp now = Clock::nowUtc();
    std::vector<ChatMedia> kept;
    bool metExpired = false;
    for (const auto& [key, media] : items_) {
        if (expired(media, now)) {
            metExpired = true;
            continue;
        }
        if (!chatKey || media.chatKey == *chatKey) kept.push_back(media);
    }
    // The purge waits for the event loop: `drop` emits `changed`, and a listener that lists again
    // would otherwise come back in here before this call returned.
    if (metExpired) purgeTimer_ = Timer::singleShot(0ms, [this] { purgeExpired(); }, this);
    std::stable_sort(kept.begin(), kept.end(), [](const ChatMedia& a, const ChatMedia& b) { return a.at > b.at; });
    return kept;
}

// Must pass over the same items as `keptIn`, so that the number matches the list; it only saves
// the copying and sorting.
int ChatMediaStore::keptCountIn(const std::optional<QString>& chatKey) {
    const Timestamp now = Clock::nowUtc();
    int kept = 0;
    bool metExpired = false;
    for (const auto& [key, media] : items_) {
        if (expired(media, now)) metExpired = true;
        else if (!chatKey || media.chatKey == *chatKey) ++kept;
    }
    if (metExpired) purgeTimer_ = Timer::singleShot(0ms, [this] { purgeExpired(); }, this);
    return kept;
}

// Local lines are not counted, here or in `totalBytes`, just as `clear` without `everything`
// spares them.
int ChatMediaStore::count() const {
    return int(std::count_if(items_.begin(), items_.end(), [](const auto& entry) { return entry.second.serverId >= 0; }));
}

qint64 ChatMediaStore::totalBytes() const {
    qint64 total = 0;
    for (const auto& [key, media] : items_)
        if (media.serverId >= 0) total += media.bytes;
    return total;
}

void ChatMediaStore::gone(const QString& chatKey, const std::optional<std::set<qint64>>& serverIds) {
    if (chatKey.isEmpty() && !serverIds) {
        // The engine was cleared at sign-out.
        startTask(QStringLiteral("chat media clear"), clear(true));
        return;
    }
    startTask(QStringLiteral("chat media gone"), dropGone(chatKey, serverIds));
}

QCoro::Task<> ChatMediaStore::dropGone(QString chatKey, std::optional<std::set<qint64>> serverIds) {
    co_await load();
    QStringList keys;
    for (const auto& [key, media] : items_) {
        const bool ofChat = media.chatKey == chatKey;
        // Without ids the whole chat goes. With ids {5}, item 5 goes if it belongs to the chat or
        // has no chat key, as when `save` could not learn it; item 5 of another chat stays.
        if (!serverIds ? ofChat : serverIds->contains(media.serverId) && (ofChat || media.chatKey.isEmpty()))
            keys.append(key);
    }
    drop(keys);
}

QCoro::Task<> ChatMediaStore::clear(bool everything) {
    co_await load();
    const bool hereOnly = std::any_of(items_.begin(), items_.end(), [](const auto& entry) { return entry.second.serverId < 0; });
    // Media of local lines exist nowhere else, so an ordinary clear removes only the server's
    // items one by one and leaves the folder standing.
    if (!everything && hereOnly) {
        QStringList keys;
        for (const auto& [key, media] : items_)
            if (media.serverId >= 0) keys.append(key);
        drop(keys);
        posterQueued_.clear();
        folder_->wipeScratch();
        folder_->wipeSecure();
        co_return;
    }
    // A pending write would otherwise create the folder again and put an index into it after the
    // clear.
    writeTimer_.cancel();
    items_.clear();
    order_.clear();
    pictures_.clear();
    posters_.clear();
    // Lets stills be made again for videos that are kept anew.
    posterQueued_.clear();
    folder_->clear();
    emit changed();
}

// Switching off removes nothing already kept; it only changes what `keeps` answers from now on.
QCoro::Task<> ChatMediaStore::setKeep(bool on) {
    keepMedia_ = on;
    preferences_.setBool(keepKey, on);  // a failed store only loses the switch's next start
    emit changed();
    co_return;
}

// Looks in memory only and never waits, so a still kept on disk shows up here once `poster` has
// read it.
std::optional<QByteArray> ChatMediaStore::posterNow(qint64 serverId) { return posters_.get(ChatMedia::keyOf(serverId)); }

// Tries the cache, the kept still and the server in turn. Failing all, it queues a still to be
// made from the kept video and returns none; `changed` tells when that one is ready.
QCoro::Task<std::optional<QByteArray>> ChatMediaStore::poster(qint64 serverId, std::optional<QString> fileKey, bool share) {
    co_await load();
    const QString key = ChatMedia::keyOf(serverId);
    if (auto cached = posters_.get(key)) {
        shareStill(serverId, *cached, fileKey, share);
        co_return cached;
    }
    const auto kept = items_.find(key);
    if (kept != items_.end() && kept->second.isVideo() && kept->second.poster) {
        std::optional<QByteArray> stored;
        try {
            stored = co_await folder_->read(*kept->second.poster);
        } catch (const std::exception&) {
        }
        if (stored && !stored->isEmpty()) {
            posters_.put(key, *stored);
            shareStill(serverId, *stored, fileKey, share);
            co_return stored;
        }
        // The still was missing, unreadable or empty, so the record forgets it. The item is looked
        // up again because it may have gone during the read.
        if (items_.contains(key)) items_.at(key).poster.reset();
    }
    if (share && fileKey && serverId > 0 && !posterAsked_.contains(key)) {
        // Marked before the await, so calls that overlap do not ask twice. The mark is lifted only
        // when a still arrives, so an empty answer is not asked for again.
        posterAsked_.insert(key);
        auto asking = source_.downloadPoster(serverId, *fileKey);
        const std::optional<QByteArray> fetched = co_await asking;
        if (fetched && !fetched->isEmpty()) {
            posterAsked_.remove(key);
            posters_.put(key, *fetched);
            // Returned without `shareStill`, since a still that came from the server need not be
            // uploaded to it.
            co_return fetched;
        }
    }
    if (items_.contains(key) && items_.at(key).isVideo()) makePoster(items_.at(key));
    co_return std::nullopt;
}

void ChatMediaStore::makePoster(const ChatMedia& media) {
    const QString key = media.key();
    // The mark outlives the attempt, so a video whose still fails is not queued again each time it
    // is shown; `clear` resets it.
    if (posterQueued_.contains(key)) return;
    posterQueued_.insert(key);
    // Only the key is queued, because the item may be dropped or replaced before its turn comes.
    startTask(QStringLiteral("chat media still"),
              posterQueue_.submit<void>([this, key] { return makeQueuedPoster(key); }));
}

QCoro::Task<> ChatMediaStore::makeQueuedPoster(QString key) {
    const auto found = items_.find(key);
    if (found == items_.end() || !found->second.file || !hooks.videoPosterMaker) co_return;
    // A copy, since `found` may be invalid after the awaits below.
    const ChatMedia media = found->second;
    try {
        const auto path = folder_->pathOf(*media.file);
        if (!path) co_return;
        auto making = hooks.videoPosterMaker(*path);
        const std::optional<QByteArray> still = co_await making;
        // The item may have gone or changed while the still was made.
        const auto now = items_.find(key);
        // A different `file` means the still was made from a video the item no longer holds.
        if (!still || still->isEmpty() || now == items_.end() || now->second.file != media.file) co_return;
        co_await folder_->write(media.posterFileName(), *still);
        // Writing awaits as well, so the item may have gone meanwhile, and `at` would throw for a
        // missing key.
        if (!items_.contains(key)) co_return;
        items_.at(key).poster = media.posterFileName();
        posters_.put(key, *still);
        writeSoon();
        emit changed();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("chat media still: ") + failureText(error));
    }
}

// Runs whenever `poster` finds a still on this device, and the set turns that into one upload for
// each key. The mark is set before the upload and stays if it fails.
void ChatMediaStore::shareStill(qint64 serverId, const QByteArray& bytes, const std::optional<QString>& fileKey,
                                bool share) {
    const QString key = ChatMedia::keyOf(serverId);
    if (!share || !fileKey || serverId <= 0 || stillsShared_.contains(key)) return;
    stillsShared_.insert(key);
    // The task may run after the caller's references have ended, so the key and the bytes are
    // captured as copies.
    const QString sealKey = *fileKey;
    startTask(QStringLiteral("chat media still"), shareQueue_.submit<void>([this, serverId, bytes, sealKey]() -> QCoro::Task<> {
        auto uploading = source_.uploadPoster(serverId, bytes, sealKey);
        co_await uploading;
        // Uploads are spaced so a page of videos does not burst the service.
        co_await delay(1100ms);
    }));
}

}  // namespace velto
