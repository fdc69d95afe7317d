/*
 * Sends files into chats, singly or as an album, and keeps those for the "here" chat on the
 * device. A single send picks the target, decides whether to seal, uploads, and then turns the
 * service's answer into the line the chat shows. An album runs each item through that same path
 * and ties later items to the first one sent by its server id. Waits are guarded by the account's
 * scope, and after the upload the chat is looked up again by key. Sent listeners receive the plain
 * bytes, even when a sealed copy went up.
 */
#include "chat_simple/src/engine/file_sender.h"

#include "api_client/src/device_id.h"
#include "chat_simple/src/engine/line_sender.h"
#include "chat_simple/src/engine/lock_target.h"
#include "chat_simple/src/models/locked_media.h"
#include "e2e/src/file_locking.h"
#include "e2e/src/sealed_file_stream.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QHash>
#include <QSet>

namespace velto {

namespace {

// The ending after the last ".", in lower case; empty when the name has none.
QString endingOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Keys are lower case to match what endingOf returns. Several endings share a mime: "heif" goes
// out as image/heic, "m4v" as video/mp4 and "opus" as audio/ogg.
const QHash<QString, FileType>& fileTypes() {
    static const QHash<QString, FileType> types{
        {"jpg", {"image", "image/jpeg"}},          {"jpeg", {"image", "image/jpeg"}},
        {"png", {"image", "image/png"}},           {"gif", {"image", "image/gif"}},
        {"webp", {"image", "image/webp"}},         {"heic", {"image", "image/heic"}},
        {"heif", {"image", "image/heic"}},         {"bmp", {"image", "image/bmp"}},
        {"mp4", {"video", "video/mp4"}},           {"m4v", {"video", "video/mp4"}},
        {"mov", {"video", "video/quicktime"}},     {"webm", {"video", "video/webm"}},
        {"3gp", {"video", "video/3gpp"}},          {"mkv", {"video", "video/x-matroska"}},
        {"avi", {"video", "video/x-msvideo"}},     {"mp3", {"audio", "audio/mpeg"}},
        {"m4a", {"audio", "audio/mp4"}},           {"aac", {"audio", "audio/mp4"}},
        {"ogg", {"audio", "audio/ogg"}},           {"opus", {"audio", "audio/ogg"}},
        {"wav", {"audio", "audio/wav"}},           {"flac", {"audio", "audio/flac"}},
        {"pdf", {"file", "application/pdf"}},      {"txt", {"file", "text/plain"}},
    };
    return types;
}

// A sealed file's name, kind and mime travel only inside its sealed body.
QString sealedUploadName(const FileType& type, const QString& name) {
    // The prefix counts besides the kind, so a call recording with an unknown ending still goes up
    // as a recording.
    const bool recording = type.kind == QLatin1String("video") || type.kind == QLatin1String("audio") ||
                           name.startsWith(QLatin1String("call-recording-"));
    return recording ? QStringLiteral("locked-recording.bin") : QStringLiteral("locked.bin");
}

// What goes up for a file sealed as it is sent: the sealed stream under a name that tells only
// what kind of file it is, a body that holds its key with its real name, kind and mime, and
// the attachment the sent line shows.
struct SealedSend {
    UploadFile upload;
    QString uploadName;
    QString body;
    ChatAttachment attachment;
};

// Puts one key in two places: the body that travels to the other side and the attachment kept on
// the line here. Both have to match the stream made from the same bytes.
SealedSend sealedSendOf(const QByteArray& bytes, const FileType& type, const QString& name, const QString& caption) {
    const SealedUpload locked = sealedUploadOf(bytes);
    LockedMedia reference;
    reference.text = caption;
    reference.fileKey = locked.key;
    reference.kind = type.kind;
    reference.name = name;
    reference.mime = type.mime;
    // This is the plain size, which the line shows; the upload below is given the sealed size
    // instead.
    ChatAttachment attachment{type.kind, name, type.mime, bytes.size()};
    attachment.fileKey = locked.key;
    return SealedSend{UploadFile(locked.open, locked.size), sealedUploadName(type, name), reference.encode(), attachment};
}

}  // namespace

// Wraps bytes already in memory as a loader, so sendAlbum can treat them like items loaded on
// demand. The loader's coroutine reads the bytes from the lambda itself, so the AlbumUpload must
// outlive the task it returns.
AlbumUpload AlbumUpload::of(QString name, QByteArray bytes) {
    return AlbumUpload{std::move(name), [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; }};
}

FileSender::Locks FileSender::deviceLocks() {
    return [](QString kind, qint64 size) { return FileLocking::instance().locks(std::move(kind), size); };
}

// Judges by the name alone and does not look at the contents. "IMG.JPG" gives image/jpeg; an
// unknown or absent ending gives a plain "file".
FileType FileSender::typeOf(const QString& name) {
    return fileTypes().value(endingOf(name), FileType{QStringLiteral("file"), QStringLiteral("application/octet-stream")});
}

// Covers pictures and videos, not audio. Names with these prefixes are refused whatever their
// ending, which also keeps sendAttachment from putting "reaction-picture-" before a name that has
// it.
bool FileSender::isMedia(const QString& name) {
    const QString lower = name.toLower();
    for (const char* prefix : {"selfie-", "reaction-picture-", "call-recording-"}) {
        if (lower.startsWith(QLatin1String(prefix))) return false;
    }
    static const QSet<QString> media{"jpg", "jpeg", "png", "webp", "gif", "heic", "heif", "bmp",
                                     "mp4", "mov", "m4v", "webm", "3gp", "mkv", "avi"};
    return media.contains(endingOf(lower));
}

// Returns no line when the chat is unknown, or when fileSent can make none from the answer. Failed
// uploads reach the caller as exceptions.
QCoro::Task<std::optional<ChatLine>> FileSender::sendAttachment(QString key, QByteArray bytes, QString name,
                                                               FileSendOptions options) {
    const Conversation* found = book_.find(key);
    if (!found) co_return std::nullopt;
    // A copy, because the waits below may outlast the pointer into the book.
    const Conversation conversation = *found;
    const qint64 size = bytes.size();

    if (conversation.isHere()) co_return keepFileHere(conversation, bytes, name, options);

    // Ends quietly once the member signed out or the engine went: nothing after it may touch
    // the engine or another account's chats.
    const QObject* scope = account_.scope();
    // Only chats with one other member are renamed. It happens before the name is used for the
    // type, the upload and the sealed body, so they agree; the ending stays the same.
    if (selfieChats_.contains(key) && conversation.groupId() < 1 && !conversation.isSelf() && isMedia(name)) {
        name = QStringLiteral("reaction-picture-") + name;
    }
    const MessageTarget to = lockTargetOf(conversation, account_.me());
    const FileType type = typeOf(name);
    bool sealed = false;
    // Sealing is considered only for a target that can be locked. There alwaysLock settles it, and
    // otherwise locks_ is asked with the file's kind and size.
    if (MessageService::canLock(to)) {
        if (options.alwaysLock) {
            sealed = true;
        } else {
            auto asking = guarded(scope, locks_(type.kind, size));
            sealed = co_await asking;
        }
    }

    // These start out as the plain upload and are replaced together when sealed. The caption then
    // travels inside the sealed body.
    UploadFile upload = bytes;
    QString uploadName = name;
    QString body = options.caption;
    // Stays empty for a plain upload, which tells fileSent to take the attachment from the
    // service's answer.
    SharedPart<ChatAttachment> real;
    if (sealed) {
        // Sealed as it is sent: the plaintext is held for the sent-file listeners anyway, and a
        // whole sealed copy beside it would double a large file in memory.
        SealedSend locked = sealedSendOf(bytes, type, name, options.caption);
        upload = std::move(locked.upload);
        uploadName = locked.uploadName;
        body = locked.body;
        real = locked.attachment;
    }

    const AttachmentSendOptions sendOptions = attachmentOptions(conversation, options);
    // A caller that gives its own id can repeat a send under the same one; otherwise each call
    // gets a new id.
    const QString clientId = options.clientId.value_or(DeviceId::generate());
    auto uploading =
        guarded(scope, service_.files().sendAttachment(to, body, upload, uploadName, clientId, account_.token(), sendOptions));
    const SentMessage answer = co_await uploading;

    // Takes the caption and not the body, which for a sealed file is the encoded reference with
    // its key.
    std::optional<ChatLine> line = fileSent(key, answer, options.caption, options.addTo, options.hidden, real, options.replyTo);
    if (line && line->serverId > 0 && line->attachment) {
        tellSent(SentFile{key, line->serverId, bytes, line->attachment->name, line->attachment->mime,
                              line->attachment->kind, false, options.hidden});
    }
    co_return line;
}

AttachmentSendOptions FileSender::attachmentOptions(const Conversation& conversation, const FileSendOptions& options) const {
    AttachmentSendOptions sendOptions;
    // A quoted line with server id 0 has no number the service could refer to, so the reply goes
    // out without the link.
    if (options.replyTo && options.replyTo->serverId != 0) sendOptions.replyTo = options.replyTo->serverId;
    sendOptions.addTo = options.addTo;
    sendOptions.hidden = options.hidden;
    sendOptions.thread = system_.selfThreadRef(conversation);
    sendOptions.onProgress = options.onProgress;
    return sendOptions;
}

// Makes the line without any upload, using ids handed out locally. The line is stored before the
// listeners are told, so they can find it by its server id.
ChatLine FileSender::keepFileHere(const Conversation& conversation, const QByteArray& bytes, const QString& name,
                                  const FileSendOptions& options) {
    const qint64 size = bytes.size();
    const FileType type = typeOf(name);
    ChatLine line;
    line.id = lines_.localId();
    line.text = options.caption.trimmed();
    line.at = Clock::nowUtc();
    line.fromMe = true;
    line.serverId = lines_.localServerId();
    line.attachment = ChatAttachment{type.kind, name, type.mime, size};
    if (options.replyTo) line.replyTo = ChatReply::of(*options.replyTo);
    line.editExtras().addTo = options.addTo;
    lines_.keepHere(conversation, line);
    tellSent(SentFile{conversation.key(), line.serverId, bytes, name, type.mime, type.kind, false, false});
    // Nothing is transferred, so progress is reported once as complete, and a caller that waits
    // for the end sees it.
    if (options.onProgress) options.onProgress(size, size);
    return line;
}

// Adds the line for an accepted upload. It returns none if the chat went away during the upload or
// the answer has no positive id.
std::optional<ChatLine> FileSender::fileSent(const QString& key, const SentMessage& answer, const QString& caption,
                                             qint64 addTo, bool hidden, SharedPart<ChatAttachment> real,
                                             const std::optional<ChatLine>& replyTo) {
    const Conversation* found = book_.find(key);
    if (!found || answer.id <= 0) return std::nullopt;
    if (found->isSelf()) {
        book_.claimOwn(answer.id);
        // Looked up again, since claiming the id may have changed the book under the pointer.
        found = book_.find(key);
    }
    // The line may have arrived from the service before the upload's answer did. That one is
    // returned, so the file is not shown twice.
    if (const ChatLine* arrived = book_.lineByServerId(*found, answer.id)) return *arrived;
    ChatLine line;
    line.id = QStringLiteral("s") + QString::number(answer.id);
    line.text = caption;
    line.at = Clock::nowUtc();
    line.fromMe = true;
    line.serverId = answer.id;
    // For a sealed file the service knows only a name like "locked.bin", so the real attachment
    // goes first.
    if (real) line.attachment = real;
    else if (answer.attachment) line.attachment = ChatAttachment::fromServer(*answer.attachment);
    if (answer.location) line.location = ChatLocation::fromServer(*answer.location);
    if (replyTo) line.replyTo = ChatReply::of(*replyTo);
    if (found->isSelf()) line.threads = {ChatThread::otherDevices};
    line.hidden = hidden;
    line.editExtras().addTo = addTo;
    book_.add(*found, line);
    events_.notice();
    events_.keep();
    return line;
}

// Sends the items one after another, because later ones need the server id of the first. The
// result has a slot for each item in the given order, and a slot stays empty if its item was not
// sent.
QCoro::Task<std::vector<std::optional<ChatLine>>> FileSender::sendAlbum(
    QString key, std::vector<AlbumUpload> items, QString caption, std::function<void(int, std::exception_ptr)> onFailure,
    bool stopOnFailure, AlbumSendOptions options) {
    std::vector<std::optional<ChatLine>> results(items.size());
    std::optional<ChatLine> first;
    const QObject* scope = account_.scope();
    for (int index = 0; index < int(items.size()); ++index) {
        try {
            // Each item is loaded just before its own send, so the album need not be in memory as
            // a whole.
            auto loading = guarded(scope, items[size_t(index)].load());
            const QByteArray bytes = co_await loading;
            FileSendOptions item;
            // The caption and the quoted line go with the first item that succeeds, not with index
            // 0. If item 0 fails, item 1 carries them and the rest attach to it; with server id
            // 900 for that one, they get addTo 900.
            item.caption = first ? QString() : caption;
            if (!first) item.replyTo = options.replyTo;
            item.addTo = first ? first->serverId : 0;
            item.hidden = options.hidden;
            if (options.onProgress) {
                item.onProgress = [progress = options.onProgress, index](qint64 sent, qint64 total) { progress(index, sent, total); };
            }
            auto sending = sendAttachment(key, bytes, items[size_t(index)].name, item);
            std::optional<ChatLine> line = co_await sending;
            results[size_t(index)] = line;
            if (line && !first) first = line;
            if (line && options.onSent) options.onSent(index, *line);
        } catch (const OwnerGone&) {
            // Not a failure of this item: the rest of the album is not the engine's to send any more.
            throw;
        } catch (...) {
            if (onFailure) onFailure(index, std::current_exception());
            // Without stopOnFailure the loop goes on with the next item. Stopping leaves the
            // remaining slots empty.
            if (stopOnFailure) break;
        }
    }
    co_return results;
}

// Runs the listeners in turn before the sender goes on. One that throws is logged, and neither the
// other listeners nor the finished send suffer from it.
void FileSender::tellSent(const SentFile& file) const {
    for (const auto& listener : sentListeners_) {
        try {
            listener(file);
        } catch (...) {
            debugLine(QStringLiteral("sent hook: ") + errorText(std::current_exception()));
        }
    }
}

}  // namespace velto
