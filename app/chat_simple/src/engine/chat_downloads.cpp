/*
 * Fetches a line's file, voice note or poster and opens it when it came sealed. Attachments and
 * audio can be fetched whole into memory, while saveAttachment works on one .part file:
 * startDownload gets the answer stream, writeToPart fills the file, openPart replaces sealed
 * content, and only then does the file take its final name. The account's scope is taken once at
 * the beginning of that run, so a sign-out ends its network waits. Poster failures are logged, not
 * thrown. keepOwnCopy stores sent bytes locally and updates the line in the conversation book.
 */
#include "chat_simple/src/engine/chat_downloads.h"

#include "api_client/src/lane_client.h"
#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace velto {

namespace {

const QString ownCopiesFolder = QStringLiteral("selfies");
const QString receivedFolder = QStringLiteral("chat_files");

// Thrown for a negative server id, which marks a line that was kept on this device only, so no
// request is made for it.
const std::runtime_error& notOnServer() {
    static const std::runtime_error error("It was kept on this device only, and is not here now.");
    return error;
}

QString fileKeyOf(const ChatLine& line) { return line.attachment ? line.attachment->fileKey : QString(); }

// The answer once it has started, shared so that a time limit can hand it over.
QCoro::Task<std::shared_ptr<LaneStream>> started(LaneClient& lanes, HttpRequest request) {
    auto sending = lanes.send(std::move(request));
    std::shared_ptr<LaneStream> stream = co_await sending;
    co_return stream;
}

}  // namespace

// Keeps letters, digits, '_', '.' and '-' and turns each other UTF-16 unit into '_': id 42 with
// "../my pic.jpg" gives "42_.._my_pic.jpg". No path separator survives, and the id in front keeps
// equal names from different messages apart. An emoji made of two units becomes two underscores.
QString ChatDownloads::plainFileName(qint64 serverId, const QString& name) {
    QString plain = name;
    for (QChar& c : plain) {
        const bool kept = c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-';
        if (!kept) c = u'_';
    }
    return QString::number(serverId) + QLatin1Char('_') + plain;
}

// With a key the bytes must open, or this throws. Without one, plain bytes pass through unchanged,
// but sealed bytes throw, so a caller never gets unreadable content as if it were the file.
QCoro::Task<QByteArray> ChatDownloads::openFile(QByteArray bytes, QString key) {
    if (!key.isEmpty()) {
        auto opening = VeltoE2e::openFile(bytes, key);
        std::optional<QByteArray> opened = co_await opening;
        if (!opened) throw std::runtime_error("This file couldn't be opened.");
        co_return *opened;
    }
    if (VeltoE2e::isSealedFile(bytes)) throw std::runtime_error("This file is locked, and its key is not here.");
    co_return bytes;
}

QCoro::Task<QByteArray> ChatDownloads::downloadAttachment(ChatLine line, std::optional<QString> fileKey) {
    if (line.serverId < 0) throw notOnServer();
    auto downloading = service_.files().attachment(line.serverId, account_.token());
    QByteArray bytes = co_await downloading;
    // A key given by the caller wins over the one in the line's attachment. An empty string counts
    // as given, so it means "no key" and does not fall back to the line's.
    auto opening = openFile(std::move(bytes), fileKey.value_or(fileKeyOf(line)));
    co_return co_await opening;
}

QCoro::Task<QByteArray> ChatDownloads::downloadAudio(ChatLine line, QString fileKey) {
    if (line.serverId < 0) throw notOnServer();
    auto downloading = service_.files().audio(line.serverId, account_.token());
    QByteArray bytes = co_await downloading;
    auto opening = openFile(std::move(bytes), fileKey);
    co_return co_await opening;
}

QCoro::Task<QString> ChatDownloads::saveAttachment(ChatLine line, std::optional<QString> fileKey) {
    if (line.serverId < 0) throw notOnServer();
    if (!line.attachment) throw std::runtime_error("This line has no file.");
    const QDir folder(QDir(supportFolder_).filePath(receivedFolder));
    if (!folder.mkpath(QStringLiteral("."))) throw std::runtime_error("The folder for chat files couldn't be made.");
    // The name comes from the sender: reduced to a plain name, it can only land in this folder.
    const QString path = folder.filePath(plainFileName(line.serverId, line.attachment->name));
    // Everything awaited under it ends quietly once the member signed out or the engine went.
    const QObject* scope = account_.scope();
    // Before the stream, which writes into it until the stream goes.
    QFile part(path + QStringLiteral(".part"));
    auto starting = startDownload(line.serverId, account_.token(), scope);
    const std::shared_ptr<LaneStream> stream = co_await starting;
    auto writing = writeToPart(stream, part, scope);
    co_await writing;
    auto opening = openPart(part, fileKey.value_or(fileKeyOf(line)));
    co_await opening;
    // QFile::rename does not replace an existing file, so an earlier download of the same line has
    // to go first. By now the new content is complete in the .part file.
    QFile::remove(path);
    if (!part.rename(path)) throw std::runtime_error("The chat file couldn't be written.");
    co_return path;
}

// The token comes in by value, so the request and the later check of its answer use the same one
// even if the account changes in between.
QCoro::Task<std::shared_ptr<LaneStream>> ChatDownloads::startDownload(qint64 serverId, QString token, const QObject* scope) {
    HttpRequest request;
    request.url = service_.api().uri(QStringLiteral("/api/messages/%1/attachment").arg(serverId));
    request.headers = ApiClient::identityHeaders();
    request.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    // The time limit covers only the wait for the answer to start. The body is read later without
    // this limit, so a large file may take longer than that.
    auto starting = attempt([&] {
        return guarded(scope, withTimeLimit(started(service_.api().client(), std::move(request)), MessageFiles::kDownloadStartLimit));
    });
    const Attempt<std::shared_ptr<LaneStream>> start = co_await starting;
    if (!start) {
        // The real cause goes to the debug log only; the caller sees one "unreachable" error for
        // each way the start can fail.
        debugLine(QStringLiteral("download: ") + errorText(start.failure()));
        throw ApiException(ApiError::unreachable, QStringLiteral("The file couldn\u2019t be fetched right now."));
    }
    const std::shared_ptr<LaneStream> stream = *start;
    // A refusal's body is small enough to read whole, and body() turns its status into the
    // matching exception. Should it accept the status, as it might another success code, the next
    // throw still keeps a non-200 answer from being saved as a file.
    if (stream->status() != 200) {
        auto reading = guarded(scope, stream->readAnswer());
        const HttpAnswer answer = co_await reading;
        service_.api().body(answer, token);  // throws the failure of the status
        throw service_.api().unexpected();
    }
    co_return stream;
}

QCoro::Task<> ChatDownloads::writeToPart(std::shared_ptr<LaneStream> stream, QFile& part, const QObject* scope) {
    // The body goes to disk piece by piece as it arrives, so a large file never sits in memory.
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("The chat file couldn't be written.");
    // Turns false at the first failed write and stays so: later pieces are still taken from the
    // stream but no longer written. It is checked once the stream has ended, because the signal
    // handler has no caller to throw to.
    bool written = true;
    const auto writeArrived = [&part, &written, arriving = stream.get()] {
        const QByteArray piece = arriving->readAvailable();
        written = written && part.write(piece) >= 0;
    };
    writeArrived();  // what came with the status
    // Connected right after the first read with no wait in between, so no piece can arrive
    // unnoticed. The stream is also the context object, so the connection goes with it.
    QObject::connect(stream.get(), &LaneStream::readyRead, stream.get(), writeArrived);
    try {
        auto rest = guarded(scope, stream->readAll());
        // Waits for the end of the body and returns what the handler has not taken yet, which
        // belongs at the end of the file.
        const QByteArray last = co_await rest;
        written = written && part.write(last) >= 0;
    } catch (...) {
        // Also reached when the scope ends the wait. QFile::remove closes the file before deleting
        // it, so no half-written .part stays behind.
        part.remove();
        throw;
    }
    part.close();
    if (!written) {
        part.remove();
        throw std::runtime_error("The chat file couldn't be written.");
    }
}

QCoro::Task<> ChatDownloads::openPart(QFile& part, QString key) {
    // A sealed file is authenticated as a whole, so it is opened in one piece.
    bool sealed = !key.isEmpty();
    // Without a key, the first bytes tell whether the file is sealed after all. A plain file is
    // left as it is; a sealed one goes on to openFile, which throws for the missing key, and the
    // .part file is removed.
    if (!sealed && part.open(QIODevice::ReadOnly)) {
        sealed = VeltoE2e::isSealedFile(part.read(VeltoE2e::fileMagic.size()));
        part.close();
    }
    if (!sealed) co_return;
    if (!part.open(QIODevice::ReadOnly)) throw std::runtime_error("The chat file couldn't be read.");
    QByteArray bytes = part.readAll();
    part.close();
    std::optional<QByteArray> opened;
    try {
        auto opening = openFile(std::move(bytes), key);
        opened = co_await opening;
    } catch (...) {
        part.remove();
        throw;
    }
    // Truncating matters because the opened content may be shorter than the sealed one, whose tail
    // would otherwise stay in the file. A short write counts as a failure.
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || part.write(*opened) != opened->size()) {
        part.remove();
        throw std::runtime_error("The chat file couldn't be written.");
    }
    part.close();
}

// None stands for "no poster to show": an id below 1, an empty or absent answer, or a failure of
// the download or the opening. Callers need no error handling for it.
QCoro::Task<std::optional<QByteArray>> ChatDownloads::downloadPoster(qint64 serverId, QString fileKey) {
    if (serverId < 1) co_return std::nullopt;
    auto fetching = attempt([&]() -> QCoro::Task<std::optional<QByteArray>> {
        auto downloading = service_.files().poster(serverId, account_.token());
        const std::optional<QByteArray> bytes = co_await downloading;
        if (!bytes || bytes->isEmpty()) co_return std::nullopt;
        auto opening = openFile(*bytes, fileKey);
        co_return co_await opening;
    });
    const Attempt<std::optional<QByteArray>> poster = co_await fetching;
    if (poster) co_return *poster;
    debugLine(QStringLiteral("poster: ") + errorText(poster.failure()));
    co_return std::nullopt;
}

QCoro::Task<> ChatDownloads::uploadPoster(qint64 serverId, QByteArray bytes, QString fileKey) {
    if (serverId < 1) co_return;
    auto uploading = attempt([&]() -> QCoro::Task<> {
        // Sealed with the video's own key, so whoever can open the video can open its poster.
        if (!fileKey.isEmpty()) {
            // When sealing throws, the lambda ends before the send, so the readable poster is not
            // uploaded in place of the sealed one. Without a key the bytes go out as they are.
            auto sealing = guarded(account_.scope(), VeltoE2e::sealFileWith(bytes, fileKey));
            bytes = co_await sealing;
        }
        auto sending = service_.files().setPoster(bytes, serverId, account_.token());
        co_await sending;
    });
    if (const Attempt<> uploaded = co_await uploading; !uploaded) debugLine(QStringLiteral("poster upload: ") + errorText(uploaded.failure()));
}

void ChatDownloads::keepOwnCopy(const QString& key, const ChatLine& line, const QByteArray& bytes) {
    if (!line.attachment) return;
    const QDir folder(QDir(supportFolder_).filePath(ownCopiesFolder));
    const QString path = folder.filePath(plainFileName(line.serverId, line.attachment->name));
    QFile file(path);
    // The member's own photos and videos: open to them only, also where an older copy was not.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The order counts: the permissions passed to open() apply only to a newly created file, so
    // setPermissions narrows an existing one before any bytes go in. flush() brings out write
    // errors still hidden in the buffer. The first failing step ends the chain, and the line then
    // keeps its old attachment.
    if (!folder.mkpath(QStringLiteral(".")) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) ||
        !file.setPermissions(ownerOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        debugLine(QStringLiteral("selfie copy: ") + (file.errorString().isEmpty() ? path : file.errorString()));
        return;
    }
    file.close();
    // Edits the line as the book holds it now, not the copy passed in, so other changes made to it
    // meanwhile survive. Only the attachment is replaced.
    book_.putLine(key, line.id, [&](const ChatLine& held) -> std::optional<ChatLine> {
        if (!held.attachment) return held;
        ChatLine kept = held;
        kept.attachment = held.attachment->copyWith(QDir::toNativeSeparators(path));
        return kept;
    });
    events_.notice();
    events_.keep();
}

}  // namespace velto
