#include "broadcast/src/services/broadcast_media_files.h"

#include "api_client/src/body_to_file.h"
#include "api_client/src/lane_client.h"
#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/timers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace velto {

const QString BroadcastMediaFiles::kFolder = QStringLiteral("broadcast_media");

namespace {

// Which address each kept file came from: {"<file name>": "<url>"}.
const QString kSources = QStringLiteral("sources.json");

// How much of a download may wait in memory for the disk.
constexpr qint64 kBufferedBytes = 1 << 20;

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

// The answer once it has started, shared so that a time limit can hand it over.
// `buffered`: how much of the answer may wait in memory (0: all of it).
QCoro::Task<std::shared_ptr<LaneStream>> started(LaneClient& lanes, QUrl url, HttpHeaders headers, qint64 buffered = 0) {
    auto sending = lanes.send(HttpRequest{"GET", url, headers, {}, {}, buffered});
    std::shared_ptr<LaneStream> stream = co_await sending;
    co_return stream;
}

std::runtime_error notWritten() { return std::runtime_error("The post's media file couldn't be written."); }

// The file at `path` is whole and came from the item's address, as the sources file records.
bool isKept(const QString& path, const QString& sourcesPath, const QString& name, const BroadcastMedia& item) {
    Json sources = json::readJsonFile(sourcesPath).value_or(Json::object());
    if (!sources.is_object()) sources = Json::object();
    const QFileInfo kept(path);
    return kept.isFile() && (item.bytes < 1 || kept.size() == item.bytes) && json::text(sources, name.toStdString()) == item.url;
}

// Records where the file came from; the sources file is read again, as another download may
// have recorded its file meanwhile.
void recordSource(const QString& sourcesPath, const QString& name, const QString& url) {
    Json recorded = json::readJsonFile(sourcesPath).value_or(Json::object());
    if (!recorded.is_object()) recorded = Json::object();
    recorded[name.toStdString()] = url.toStdString();
    if (!json::writeJsonFile(sourcesPath, recorded)) debugLine(QStringLiteral("broadcast media: sources not kept"));
}

}  // namespace

BroadcastMediaFiles::BroadcastMediaFiles(LaneClient& lanes, QString baseUrl, std::function<QString()> token)
    : lanes_(lanes), base_(baseUrl), token_(std::move(token)) {}

BroadcastMediaFiles::~BroadcastMediaFiles() = default;

QString BroadcastMediaFiles::folder() {
    const QString support = AppFolders::support();
    return support.isEmpty() ? QString() : QDir(support).filePath(kFolder);
}

QString BroadcastMediaFiles::videoExtension(const QString& mime) {
    if (mime == QLatin1String("video/quicktime")) return QStringLiteral("mov");
    if (mime == QLatin1String("video/webm")) return QStringLiteral("webm");
    if (mime == QLatin1String("video/3gpp")) return QStringLiteral("3gp");
    return QStringLiteral("mp4");
}

QString BroadcastMediaFiles::pictureExtension(const QString& mime) {
    if (mime == QLatin1String("image/png")) return QStringLiteral("png");
    if (mime == QLatin1String("image/webp")) return QStringLiteral("webp");
    if (mime == QLatin1String("image/gif")) return QStringLiteral("gif");
    if (mime == QLatin1String("image/heic")) return QStringLiteral("heic");
    return QStringLiteral("jpg");
}

QString BroadcastMediaFiles::fileName(qint64 postId, int index, const QString& extension) {
    return QStringLiteral("broadcast_%1_%2.%3").arg(postId).arg(index).arg(extension);
}

HttpHeaders BroadcastMediaFiles::mediaHeaders(const QUrl& url) const {
    HttpHeaders headers;
    if (sameOrigin(url, base_)) headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token_());
    return headers;
}

std::optional<QUrl> BroadcastMediaFiles::fetchable(const QString& url) {
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return parsed;
}

QCoro::Task<std::optional<QByteArray>> BroadcastMediaFiles::mediaBytes(Broadcast post, int index) {
    if (index < 0 || index >= post.items.size()) co_return std::nullopt;
    const std::optional<QUrl> url = fetchable(post.items[index].url);
    if (!url) {
        debugLine(QStringLiteral("broadcast media: not fetched: ") + post.items[index].url.left(40));
        co_return std::nullopt;
    }
    auto starting = withTimeLimit(started(lanes_, *url, mediaHeaders(*url)), kTimeout);
    const std::shared_ptr<LaneStream> stream = co_await starting;
    if (stream->status() != 200) {
        stream->cancel();
        co_return std::nullopt;
    }
    Timer limit = Timer::singleShot(kTimeout, [raw = stream.get()] { raw->cancel(); });
    auto reading = stream->readAll();
    co_return co_await reading;
}

QCoro::Task<std::optional<QString>> BroadcastMediaFiles::videoFile(Broadcast post, int index) {
    const QString mime = index >= 0 && index < post.items.size() ? post.items[index].mime : QString();
    return file(std::move(post), index, videoExtension(mime));
}

QCoro::Task<std::optional<QString>> BroadcastMediaFiles::pictureFile(Broadcast post, int index) {
    const QString mime = index >= 0 && index < post.items.size() ? post.items[index].mime : QString();
    return file(std::move(post), index, pictureExtension(mime));
}

QCoro::Task<std::optional<QString>> BroadcastMediaFiles::file(Broadcast post, int index, QString extension) {
    if (index < 0 || index >= post.items.size()) co_return std::nullopt;
    const QString key = QStringLiteral("%1/%2").arg(post.id).arg(index);
    std::shared_ptr<Download> running = downloads_.value(key);
    if (!running) {
        running = std::make_shared<Download>();
        downloads_.insert(key, running);
        download(key, post.items[index], fileName(post.id, index, extension), running);
    }
    auto waiting = running->wait();
    co_return co_await waiting;
}

QCoro::Task<> BroadcastMediaFiles::download(QString key, BroadcastMedia item, QString name,
                                            std::shared_ptr<Download> done) {
    const std::weak_ptr<const int> alive = life_;
    try {
        auto keeping = keepMedia(std::move(item), std::move(name));
        const std::optional<QString> path = co_await keeping;
        if (!alive.expired()) downloads_.remove(key);
        done->complete(path);
    } catch (...) {
        if (!alive.expired()) downloads_.remove(key);
        done->fail(std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> BroadcastMediaFiles::keepMedia(BroadcastMedia item, QString name) {
    const QString where = folder();
    if (where.isEmpty() || !QDir().mkpath(where)) throw notWritten();
    const QDir dir(where);
    const QString path = dir.filePath(name);
    const QString sourcesPath = dir.filePath(kSources);
    if (isKept(path, sourcesPath, name, item)) co_return path;

    const std::optional<QUrl> url = fetchable(item.url);
    if (!url) {
        debugLine(QStringLiteral("broadcast media: not fetched: ") + item.url.left(40));
        co_return std::nullopt;
    }
    const std::weak_ptr<const int> alive = life_;
    const int generation = generation_;
    // The body goes to disk piece by piece as it arrives, and waits on the wire while the disk
    // is behind, so a large video never sits in memory. The limit holds from the first byte.
    auto starting = withTimeLimit(started(lanes_, *url, mediaHeaders(*url), kBufferedBytes), kTimeout);
    const std::shared_ptr<LaneStream> stream = co_await starting;
    if (stream->status() != 200) {
        stream->cancel();
        co_return std::nullopt;
    }
    QFile part(path + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        stream->cancel();
        throw notWritten();
    }
    auto writing = writeBodyTo(stream, part, kTimeout);
    if (!co_await writing) throw notWritten();
    if (alive.expired() || generation != generation_) {
        part.remove();  // signed out meanwhile: the file belongs to nobody now
        co_return std::nullopt;
    }
    QFile::remove(path);
    if (!part.rename(path)) {
        part.remove();
        throw notWritten();
    }
    recordSource(sourcesPath, name, item.url);
    co_return path;
}

void BroadcastMediaFiles::clear() {
    ++generation_;
    const QString where = folder();
    if (!where.isEmpty() && QFileInfo(where).isDir() && !QDir(where).removeRecursively())
        debugLine(QStringLiteral("broadcast media: folder not emptied"));
}

}  // namespace velto
