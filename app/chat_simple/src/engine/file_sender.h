#pragma once
// Sends the member's files and albums: typing a file by its name, sealing it where the rule
// says, the upload with its progress, and the line of the sent file. What a send takes and tells
// is in chat_files.h.
//
// A send whose member signs out or whose engine goes before it ends throws OwnerGone, as a
// download or a text line does then, and changes nothing more: the file's line is made only
// from the service's answer, so no line is left behind, and a file the service took comes back
// with that account's next sync.
#include "chat_simple/src/engine/chat_files.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_service.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class LineSender;

class FileSender {
public:
    struct Engine {
        std::function<QString()> token;
        std::function<qint64()> me;
        // Lives as long as one signed-in account: every step of a send is awaited under it.
        std::function<const QObject*()> accountScope;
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

    // The line sender hands out the ids of lines kept here only.
    FileSender(ConversationBook& book, MessageService& service, LineSender& lines, Engine engine)
        : book_(book), service_(service), lines_(lines), engine_(std::move(engine)) {}

    static FileType typeOf(const QString& name);
    static bool isMedia(const QString& name);
    // The device's setting of which files are sealed.
    static std::function<QCoro::Task<bool>(QString, qint64)> deviceLocks();

    QCoro::Task<std::optional<ChatLine>> sendAttachment(QString key, QByteArray bytes, QString name, FileSendOptions options = {});
    QCoro::Task<std::vector<std::optional<ChatLine>>> sendAlbum(QString key, std::vector<AlbumUpload> items, QString caption,
                                                                std::function<void(int index, std::exception_ptr error)> onFailure,
                                                                bool stopOnFailure, AlbumSendOptions options = {});
    // The line of a file or place the service took, unless it arrived already: added, told and kept.
    std::optional<ChatLine> fileSent(const QString& key, const SentMessage& answer, const QString& caption, qint64 addTo,
                                     bool hidden, SharedPart<ChatAttachment> real, const std::optional<ChatLine>& replyTo);

private:
    // The line of a file sent to the chat kept on this device only.
    ChatLine keepFileHere(const Conversation& conversation, const QByteArray& bytes, const QString& name,
                          const FileSendOptions& options);
    AttachmentSendOptions attachmentOptions(const Conversation& conversation, const FileSendOptions& options) const;

    ConversationBook& book_;
    MessageService& service_;
    LineSender& lines_;
    Engine engine_;
};

}  // namespace velto
