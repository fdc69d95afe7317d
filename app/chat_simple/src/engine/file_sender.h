#pragma once
// Sends the member's files and albums: typing a file by its name, sealing it where the rule
// says, the upload with its progress, and the line of the sent file. What a send takes and tells
// is in chat_files.h.
//
// A send whose member signs out or whose engine goes before it ends throws OwnerGone, as a
// download or a text line does then, and changes nothing more: the file's line is made only
// from the service's answer, so no line is left behind, and a file the service took comes back
// with that account's next sync.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_files.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/system_messages.h"
#include "chat_simple/src/server/message_service.h"

#include <QByteArray>
#include <QSet>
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
    // Whether a file of that kind and size is sealed before upload.
    using Locks = std::function<QCoro::Task<bool>(QString kind, qint64 size)>;
    using SentListener = std::function<void(const SentFile& file)>;

    // The line sender hands out the ids of lines kept here only and keeps them; every step of a
    // send is awaited under the account's scope. The self chat's lines go in the thread the
    // system messages name; `selfieChats` are the chats whose composer is in selfie or media
    // mode; `locks` and `sentListeners` are the engine's own.
    FileSender(ConversationBook& book, MessageService& service, LineSender& lines, AccountSession& account, ChatEvents& events,
               const SystemMessages& system, const QSet<QString>& selfieChats, const Locks& locks,
               const std::vector<SentListener>& sentListeners)
        : book_(book),
          service_(service),
          lines_(lines),
          account_(account),
          events_(events),
          system_(system),
          selfieChats_(selfieChats),
          locks_(locks),
          sentListeners_(sentListeners) {}

    static FileType typeOf(const QString& name);
    static bool isMedia(const QString& name);
    // The device's setting of which files are sealed.
    static Locks deviceLocks();
    // Tells every sent-file listener; one that fails is a debug line.
    void tellSent(const SentFile& file) const;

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
    AccountSession& account_;
    ChatEvents& events_;
    const SystemMessages& system_;
    const QSet<QString>& selfieChats_;
    const Locks& locks_;
    const std::vector<SentListener>& sentListeners_;
};

}  // namespace velto
