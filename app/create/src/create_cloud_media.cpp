/*
 * Moves a draft's media files to and from the account, each addressed by the hash of its bytes.
 * Sending first asks with a HEAD request and uploads only when the answer is 404. Fetching writes
 * to a side file and renames it over the real name once both the writing and the hash have come
 * out right. The public transfers wrap private coroutines that may throw: `sendFile` turns a
 * failure into an outcome, `fetchFile` into an ApiException. Between calls, what was learned about
 * a file lives in the caller's link, not here.
 */
#include "create/src/create_cloud_media.h"

#include "api_client/src/api_client.h"
#include "api_client/src/body_to_file.h"
#include "api_client/src/lane_client.h"
#include "api_client/src/service_address.h"
#include "create/src/create_cloud_digest.h"
#include "create/src/create_cloud_wire.h"
#include "create/src/create_folder_work.h"
#include "media/src/media_names.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/off_loop.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velto {

namespace {

QString pathIn(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// The answer once its head has come, shared so that a time limit can hand it over.
QCoro::Task<std::shared_ptr<LaneStream>> started(LaneClient& lanes, HttpRequest request) {
    auto sending = lanes.send(std::move(request));
    std::shared_ptr<LaneStream> stream = co_await sending;
    co_return stream;
}

ApiException unreachable(const ApiClient& api) {
    return ApiException(ApiError::unreachable,
                        serviceHostName(api.baseUrl()) +
                            QStringLiteral(" isn\u2019t answering right now. We\u2019ll keep trying."),
                        0);
}

CreateSendResult only(CreateSent outcome) { return CreateSendResult{outcome, std::nullopt, std::nullopt}; }

// The whole exchange, from handing the request over to the end of its answer, has one limit; a
// stream still running then is abandoned so that its lane is free again.
QCoro::Task<HttpAnswer> uploadWithin(LaneClient& lanes, HttpRequest upload, std::chrono::seconds limit) {
    // The stream is shared through `holder` because the time limit ends the wait from outside: the
    // handler below has no other way to reach a stream that the inner coroutine opened. It stays
    // null until the answer's head has come.
    auto holder = std::make_shared<std::shared_ptr<LaneStream>>();
    // Everything goes in as parameters, not captures: a coroutine's frame keeps its own
    // parameters, while captures live in the lambda object and would have to outlive every
    // suspension.
    auto answering = [](LaneClient& lanes, HttpRequest request,
                        std::shared_ptr<std::shared_ptr<LaneStream>> holder) -> QCoro::Task<HttpAnswer> {
        auto sending = started(lanes, std::move(request));
        *holder = co_await sending;
        auto reading = (*holder)->readAnswer();
        co_return co_await reading;
    };
    try {
        auto limited = withTimeLimit(answering(lanes, std::move(upload), holder), limit);
        co_return co_await limited;
    } catch (const TimeoutException&) {
        if (*holder) (*holder)->cancel();
        throw;
    }
}

// The fetched file takes the place of `path` only when it was written whole and matches its
// hash; else it goes, and the failure says why.
void putInPlace(QFile& part, const QString& path, bool written, bool matches) {
    // Checked before the hash, since a file cut short would fail that too and the log would then
    // blame the bytes instead of the disk.
    if (!written) {
        part.remove();
        throw std::runtime_error("the file could not be written");
    }
    if (!matches) {
        part.remove();
        throw std::runtime_error("the bytes do not match their hash");
    }
    // One replacing rename: a file of that name stays whole until the new one is in its place.
    std::error_code error;
    // Unlike QFile::rename, which refuses when the target exists, this call replaces it. The
    // UTF-16 form lets the path type convert names with non-ASCII letters itself, and the
    // `error_code` overload reports a failure without throwing, so the side file can be removed
    // first.
    std::filesystem::rename(part.fileName().toStdU16String(), path.toStdU16String(), error);
    if (error) {
        part.remove();
        throw std::runtime_error("the file could not be put in place");
    }
}

// What the service's answer to an upload says of the file.
CreateSendResult outcomeOf(const HttpAnswer& answer) {
    switch (answer.status) {
    case 200:
    case 201: return only(CreateSent::ok);
    case 413: return only(CreateSent::tooBig);
    case 422: return only(CreateSent::changed);
    case 503: return only(CreateSent::unavailable);
    case 401: return only(CreateSent::signedOut);
    // The figures are a bonus: an answer that can't be decoded, or that lacks one of them, still
    // counts as full and leaves the missing values empty.
    case 409: {
        CreateSendResult full = only(CreateSent::full);
        if (const std::optional<Json> figures = ApiClient::decode(answer.body); figures && figures->is_object()) {
            full.used = createWire::lenientInt(json::member(*figures, "usedBytes"));
            full.limitBytes = createWire::lenientInt(json::member(*figures, "limitBytes"));
        }
        return full;
    }
    // Any other status lands here, so a 500 reads as offline while a 503 above is told apart as
    // unavailable.
    default: return only(CreateSent::offline);
    }
}

}  // namespace

CreateCloudMedia::CreateCloudMedia(ApiClient& api, std::function<QString()> token)
    : api_(api), token_(std::move(token)) {}

QCoro::Task<std::optional<QString>> CreateCloudMedia::hashOf(QString folder, QString name,
                                                             std::shared_ptr<CreateCloudLink> link) {
    // A project made elsewhere may name any path; only the draft's own files are ever read.
    if (!createFolders::isPlainName(name)) {
        debugLine(QStringLiteral("create cloud: not a draft file: ") + name.left(60));
        co_return std::nullopt;
    }
    const QFileInfo file(pathIn(folder, name));
    if (!file.isFile()) co_return std::nullopt;
    const qint64 size = file.size();
    // The size defaults to -1, which no file has, so a hash without a recorded size never counts
    // as a hit. Comparing sizes alone is enough only while a media name is never given to other
    // content: a rewrite of equal length would keep the old hash.
    if (link->hashes.contains(name) && link->sizes.value(name, -1) == size) co_return link->hashes.value(name);
    try {
        // The path is captured by value, so the work off the loop shares no state with this
        // coroutine.
        auto hashing = offLoop([path = file.filePath()] { return CreateCloudDigest::ofFile(path); });
        const QString hash = co_await hashing;
        // Only the size is recorded here; the hash goes back to the caller and `link->hashes` is
        // left as it was.
        link->sizes.insert(name, size);
        co_return hash;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("create cloud: hashing ") + name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<CreateSendResult> CreateCloudMedia::sendFile(QString folder, QString name, QString hash) {
    const QString failed = QStringLiteral("create cloud: sending ") + name + QStringLiteral(": ");
    // The hash becomes the last part of the request's URL, so its form is checked before anything
    // is sent. A default result means offline.
    if (!createWire::isMediaHash(hash)) {
        debugLine(failed + QStringLiteral("not a media hash"));
        co_return CreateSendResult{};
    }
    auto sending = attempt(exchange(folder, name, hash));
    Attempt<CreateSendResult> sent = co_await sending;
    if (sent) co_return std::move(*sent);
    debugLine(failed + errorText(sent.failure()));
    co_return CreateSendResult{};
}

QCoro::Task<CreateSendResult> CreateCloudMedia::exchange(QString folder, QString name, QString hash) {
    const QUrl url = api_.uri(createWire::mediaPath + hash);
    // The token is read once, so the probe and the upload go out under the same one even if it
    // changes between them.
    const HttpHeaders headers = api_.headers(token_(), false);
    HttpRequest probe;
    probe.method = "HEAD";
    probe.url = url;
    probe.headers = headers;
    auto probing = withTimeLimit(started(api_.client(), probe), kHeadLimit);
    const std::shared_ptr<LaneStream> head = co_await probing;
    const int headStatus = head->status();
    // The status is all that is needed, so the stream is let go before the upload asks for one of
    // its own.
    head->cancel();
    if (headStatus == 200) co_return only(CreateSent::ok);
    if (headStatus == 401) co_return only(CreateSent::signedOut);
    // Only a clear "not there" leads to an upload. A 503 to the probe therefore ends as offline,
    // although the same status after a PUT gives unavailable.
    if (headStatus != 404) co_return only(CreateSent::offline);

    const QString path = pathIn(folder, name);
    const QFileInfo info(path);
    if (!info.isFile()) throw std::runtime_error("the file is gone");
    // A file of 62,914,560 bytes goes on and one of 62,914,561 stops here, without its bytes being
    // sent for the service to refuse.
    if (info.size() > kMostBytes) co_return only(CreateSent::tooBig);
    // Shared because the request holds the open file as its body, and the request is handed on by
    // value through several coroutines.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) throw std::runtime_error(file->errorString().toStdString());

    HttpRequest upload;
    upload.method = "PUT";
    upload.url = url;
    upload.headers = headers;
    const QString mime = mimeFor(name);
    upload.headers.insert(QStringLiteral("Content-Type"), mime.isEmpty() ? QStringLiteral("application/octet-stream") : mime);
    upload.headers.insert(QStringLiteral("Content-Length"), QString::number(file->size()));
    upload.bodyDevice = file;

    auto uploading = uploadWithin(api_.client(), upload, kExchangeLimit);
    const HttpAnswer answer = co_await uploading;
    co_return outcomeOf(answer);
}

QCoro::Task<bool> CreateCloudMedia::fetchFile(QString folder, QString name, QString hash) {
    auto fetching = attempt([&] { return fetch(folder, name, hash); });
    const Attempt<bool> fetched = co_await fetching;
    if (fetched) co_return *fetched;
    // The service's own refusals pass as they are; anything else is the service out of reach.
    if (fetched.failureAs<ApiException>()) std::rethrow_exception(fetched.failure());
    debugLine(QStringLiteral("create cloud: fetching ") + name + QStringLiteral(": ") + errorText(fetched.failure()));
    throw unreachable(api_);
}

QCoro::Task<bool> CreateCloudMedia::fetch(QString folder, QString name, QString hash) {
    if (!createWire::isMediaHash(hash)) throw std::runtime_error("not a media hash");
    // The name is joined to the folder to make the path written to, so one that could lead
    // elsewhere must fail before the request is made.
    if (!createFolders::isPlainName(name)) throw std::runtime_error("not a draft file name");
    HttpRequest request;
    request.url = api_.uri(createWire::mediaPath + hash);
    request.headers = api_.headers(token_(), false);
    auto starting = withTimeLimit(started(api_.client(), request), kHeadLimit);
    const std::shared_ptr<LaneStream> stream = co_await starting;
    if (stream->status() != 200) {
        const int status = stream->status();
        // The rest of the body is read to its end before the outcome is decided. A 404 is an
        // ordinary answer, the file not being held, and any other status counts as unreachable.
        auto draining = stream->readAll();
        co_await draining;
        if (status == 404) co_return false;
        throw unreachable(api_);
    }

    const QString path = pathIn(folder, name);
    QFile part(path + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        stream->cancel();
        throw std::runtime_error(part.errorString().toStdString());
    }
    // Hashed as it is written: bytes that are not what their name says never take its place.
    CreateCloudDigest digest;
    auto writing = writeBodyTo(stream, part, kExchangeLimit, [&digest](const QByteArray& piece) { digest.add(piece); });
    const bool written = co_await writing;
    putInPlace(part, path, written, digest.hex() == hash);
    co_return true;
}

}  // namespace velto
