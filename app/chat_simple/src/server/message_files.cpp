/*
 * Moves message files both ways: multipart posts going out, raw byte streams coming in. A send
 * seals the body text first, posts a form through postForm, then passes the decoded answer and the
 * clientId back to the seal. Downloads and poster uploads skip the JSON reader and go straight to
 * the lanes through streamStarted, so they build their own identity and Authorization headers. The
 * api and seal references are used across suspensions, so both objects, and this one, must outlive
 * every running task.
 */
#include "chat_simple/src/server/message_files.h"

#include "api_client/src/lane_client.h"
#include "api_client/src/multipart_body.h"
#include "api_client/src/service_address.h"
#include "chat_simple/src/server/message_seal.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

const QString formPath = QStringLiteral("/api/messages");

QString fileOfMessage(qint64 id, const char* rest) {
    return QStringLiteral("/api/messages/") + QString::number(id) + QLatin1String(rest);
}

// Without a thread the form gets neither field, rather than empty ones.
void addThreadFields(MultipartBody& form, const std::optional<MessageThreadRef>& thread) {
    if (!thread) return;
    form.addField(QStringLiteral("thread[id]"), thread->id);
    form.addField(QStringLiteral("thread[name]"), thread->name);
}

// Sends on the shared lanes and hands the stream over once the answer has started.
QCoro::Task<std::shared_ptr<LaneStream>> streamStarted(LaneClient& lanes, HttpRequest request) {
    auto sending = lanes.send(std::move(request));
    std::shared_ptr<LaneStream> stream = co_await sending;
    co_return stream;
}

}  // namespace

// Runs fill inside a request factory and gives that to the client's reader, which returns the
// decoded answer. Because fill may run after this coroutine has suspended, it has to own
// everything it uses.
QCoro::Task<Json> MessageFiles::postForm(std::function<void(MultipartBody&)> fill, QString token,
                                           std::optional<std::chrono::milliseconds> timeout) {
    const QUrl url = api_.uri(formPath);
    HttpHeaders headers = api_.headers(token, false);
    // Sent also for an empty token, unlike the JSON calls.
    headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    // Builds a new form on each call, since a body device that has been read is at its end. The
    // captures are copies, so the factory doesn't depend on this frame.
    std::function<HttpRequest()> make = [url, headers, fill] {
        auto form = std::make_shared<MultipartBody>();
        fill(*form);
        form->open(QIODevice::ReadOnly);
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = headers;
        // The type is taken from the form because a multipart type names the boundary that
        // separates that form's own parts.
        request.headers.insert(QStringLiteral("Content-Type"), form->contentType());
        // The request shares the form, as this lambda returns before the body is read.
        request.bodyDevice = form;
        return request;
    };
    ApiClient::ReadOptions reading;
    reading.timeout = timeout;
    reading.retry = false;  // an upload is never repeated by the client
    auto sending = api_.read(std::move(make), token, reading);
    co_return co_await sending;
}

// The time limit of 1800 seconds, half an hour, goes to the post alone; sealing the body happens
// before it and isn't counted.
QCoro::Task<SentMessage> MessageFiles::sendAttachment(MessageTarget to, QString body, UploadFile file,
                                                       QString fileName, QString clientId, QString token,
                                                       AttachmentSendOptions options) {
    auto locking = seal_.locked(to, body);
    const QString sealed = co_await locking;
    auto fill = [to, sealed, file, fileName, clientId, options](MultipartBody& form) {
        form.addField(QStringLiteral("to"), to.text());
        form.addField(QStringLiteral("body"), sealed);
        form.addFile(QStringLiteral("file"), fileName, file, QStringLiteral("application/octet-stream"),
                     options.onProgress);
        // Tested as an optional, so a replyTo of 0 would still be sent, while addTo below treats 0
        // as not set.
        if (options.replyTo) form.addField(QStringLiteral("replyTo"), QString::number(*options.replyTo));
        form.addField(QStringLiteral("clientId"), clientId);
        if (options.addTo > 0) form.addField(QStringLiteral("addTo"), QString::number(options.addTo));
        if (options.hidden) form.addField(QStringLiteral("hidden"), QStringLiteral("1"));
        addThreadFields(form, options.thread);
    };
    auto posting = postForm(fill, token, kUploadLimit);
    const Json answer = co_await posting;
    // Told before the answer is parsed, so the seal hears of an accepted send even if fromJson
    // throws. A failed post throws earlier and never gets here.
    seal_.answered(answer, clientId);
    co_return SentMessage::fromJson(answer);
}

// Unlike sendAttachment, one limit of 120 seconds covers sealing and posting together. That is why
// the work sits in an inner coroutine and postForm is given no timeout.
QCoro::Task<Json> MessageFiles::sendVoiceNote(MessageTarget to, QString body, QByteArray audio, QString fileName,
                                                QString clientId, QString token, VoiceNoteSendOptions options) {
    // Captures nothing on purpose of lifetime: parameters are copied into the coroutine's frame,
    // while captures would stay in the closure object and dangle if it went first.
    auto run = [](MessageFiles* self, MessageTarget to, QString body, QByteArray audio, QString fileName,
                  QString clientId, QString token, VoiceNoteSendOptions options) -> QCoro::Task<Json> {
        auto locking = self->seal_.locked(to, body);
        const QString sealed = co_await locking;
        // A title of spaces trims to empty and is left out of the form below.
        const QString title = options.title.trimmed();
        auto fill = [to, sealed, audio, fileName, clientId, options, title](MultipartBody& form) {
            form.addField(QStringLiteral("to"), to.text());
            form.addField(QStringLiteral("body"), sealed);
            form.addFile(QStringLiteral("audio"), fileName, audio);
            if (options.seconds) form.addField(QStringLiteral("seconds"), QString::number(*options.seconds));
            if (!title.isEmpty()) form.addField(QStringLiteral("title"), title);
            if (options.replyTo) form.addField(QStringLiteral("replyTo"), QString::number(*options.replyTo));
            form.addField(QStringLiteral("clientId"), clientId);
            addThreadFields(form, options.thread);
        };
        auto posting = self->postForm(fill, token, std::nullopt);
        Json answer = co_await posting;
        self->seal_.answered(answer, clientId);
        co_return answer;
    };
    auto limited = withTimeLimit(run(this, to, body, audio, fileName, clientId, token, options), kVoiceNoteLimit);
    co_return co_await limited;
}

// The same message serves every cause; the real one goes to the debug line in download.
ApiException MessageFiles::unreachable() const {
    return ApiException(ApiError::unreachable, serviceHostName(api_.baseUrl()) +
                                                   QStringLiteral(" isn\u2019t answering right now. We\u2019ll keep trying."));
}

// Returns the whole file in memory or throws. Trouble on the way, including a timeout, becomes
// unreachable(), while an answer with another status is turned into the service's own failure
// after the try block.
QCoro::Task<QByteArray> MessageFiles::download(QString path, QString token) {
    HttpRequest request;
    request.url = api_.uri(path);
    request.headers = ApiClient::identityHeaders();
    request.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    std::shared_ptr<LaneStream> stream;
    HttpAnswer answer;
    try {
        // The 30 seconds run until the answer starts. Reading the bytes afterwards is outside this
        // limit, so a large file may take longer.
        auto starting = withTimeLimit(streamStarted(api_.client(), request), kDownloadStartLimit);
        stream = co_await starting;
        // Exactly 200 counts as a file; a 204, for example, is read as an ordinary answer and ends
        // in a throw.
        if (stream->status() == 200) {
            auto reading = stream->readAll();
            // Awaited inside the try, so a stream that breaks halfway gives unreachable() and not
            // a part of the file.
            co_return co_await reading;
        }
        auto reading = stream->readAnswer();
        answer = co_await reading;
    } catch (...) {
        debugLine(QStringLiteral("download: ") + errorText(std::current_exception()));
        throw unreachable();
    }
    // Kept outside the try, because the catch-all would replace a refusal by the service with
    // unreachable().
    api_.body(answer, token);  // throws the failure of the status
    // Reached when body accepts a status other than 200: there is still no file to return.
    throw api_.unexpected();
}

QCoro::Task<QByteArray> MessageFiles::attachment(qint64 id, QString token) {
    auto downloading = download(fileOfMessage(id, "/attachment"), token);
    co_return co_await downloading;
}

QCoro::Task<QByteArray> MessageFiles::audio(qint64 id, QString token) {
    auto downloading = download(fileOfMessage(id, "/audio"), token);
    co_return co_await downloading;
}

// A network failure in download also arrives as an ApiException, so it gives none just as a
// refusal does. Exceptions of other types pass through.
QCoro::Task<std::optional<QByteArray>> MessageFiles::poster(qint64 id, QString token) {
    try {
        auto downloading = download(fileOfMessage(id, "/poster"), token);
        co_return co_await downloading;
    } catch (const ApiException&) {
        co_return std::nullopt;
    }
}

// Here the 30 second limit runs until the answer starts. Errors from the lanes reach the caller
// unchanged, not as unreachable().
QCoro::Task<> MessageFiles::setPoster(QByteArray bytes, qint64 id, QString token) {
    HttpRequest request;
    request.method = "PUT";
    request.url = api_.uri(fileOfMessage(id, "/poster"));
    request.headers = ApiClient::identityHeaders();
    request.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    request.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream"));
    request.body = bytes;
    auto sending = withTimeLimit(streamStarted(api_.client(), request), kDownloadStartLimit);
    const std::shared_ptr<LaneStream> stream = co_await sending;
    auto reading = stream->readAnswer();
    const HttpAnswer answer = co_await reading;
    // A refused poster is a failure of the call, not a poster that was kept.
    api_.body(answer, token, true);
}
}  // namespace velto
