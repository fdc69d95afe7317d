#pragma once
// Sending files and albums: typing a file by its name, sealing it where the rule says, the
// upload with its progress, and the line of the sent file. Also what the chat engine's file,
// voice-note and album sends take and tell: one item of an album, the options of a file send,
// and the record of a file that left for the sent-file listeners.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/server/message_transport.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class Conversation;
class ConversationBook;
class LineSender;
class MessageService;

// One item of an album; its bytes are loaded only when its turn comes.
struct AlbumUpload {
    QString name;
    std::function<QCoro::Task<QByteArray>()> load;

    static AlbumUpload of(QString name, QByteArray bytes);
};

// Not aggregates: g++ 12 mishandles aggregate temporaries inside co_await expressions.
struct FileSendOptions {
    FileSendOptions() {}
    qint64 addTo = 0;  // the server id of an earlier message this file joins (an album)
    bool alwaysLock = false;
    QString caption;
    std::optional<QString> clientId;
    bool hidden = false;
    std::function<void(qint64 sentBytes, qint64 totalBytes)> onProgress;
    std::optional<ChatLine> replyTo;
};

struct AlbumSendOptions {
    AlbumSendOptions() {}
    bool hidden = false;
    std::function<void(int index, qint64 sentBytes, qint64 totalBytes)> onProgress;
    std::function<void(int index, const ChatLine& line)> onSent;
    std::optional<ChatLine> replyTo;
};

// A file that left, as the user sent it (never the sealed form).
struct SentFile {
    QString key;
    qint64 serverId = 0;  // negative for a line kept on this device only
    QByteArray bytes;
    QString name;
    QString mime;
    QString kind;
    bool voiceNote = false;
    bool hidden = false;
};

struct FileType {
    QString kind;
    QString mime;

    bool operator==(const FileType&) const = default;
};

class ChatFiles {
public:
    struct Engine {
        std::function<QString()> token;
        std::function<qint64()> me;
        // Whether the chat's composer is in selfie or media mode.
        std::function<bool(const QString& key)> selfieMode;
        // Whether a file of that kind and size is sealed before upload.
        std::function<QCoro::Task<bool>(QString kind, qint64 size)> locks;
        // The thread an own line of this chat goes in: "to your other devices" in the self chat.
        std::function<std::optional<MessageThreadRef>(const Conversation& conversation)> selfThread;
        // Keeps a line of the chat that lives on this device only, and tells and writes it.
        std::function<ChatLine(const Conversation& conversation, const ChatLine& line)> keepHere;
        // A message of the self chat that this device sent.
        std::function<void(qint64 serverId)> claimOwn;
        // Tells the sent-file listeners.
        std::function<void(const SentFile& file)> sent;
        std::function<void()> notify;
        std::function<void()> keep;
    };

    // The sender hands out the ids of lines kept here only.
    ChatFiles(ConversationBook& book, MessageService& service, LineSender& sender, Engine engine)
        : book_(book), service_(service), sender_(sender), engine_(std::move(engine)) {}

    static FileType typeOf(const QString& name);
    static bool isMedia(const QString& name);
    // The device's setting of which files are sealed.
    static std::function<QCoro::Task<bool>(QString, qint64)> deviceLocks();

    QCoro::Task<std::optional<ChatLine>> sendAttachment(QString key, QByteArray bytes, QString name, FileSendOptions options);
    QCoro::Task<std::vector<std::optional<ChatLine>>> sendAlbum(QString key, std::vector<AlbumUpload> items, QString caption,
                                                                std::function<void(int index, std::exception_ptr error)> onFailure,
                                                                bool stopOnFailure, AlbumSendOptions options);
    // The line of a file or place the service took, unless it arrived already: added, told and kept.
    std::optional<ChatLine> fileSent(const QString& key, const SentMessage& answer, const QString& caption, qint64 addTo,
                                     bool hidden, SharedPart<ChatAttachment> real, const std::optional<ChatLine>& replyTo);

private:
    ConversationBook& book_;
    MessageService& service_;
    LineSender& sender_;
    Engine engine_;
};

}  // namespace velto
