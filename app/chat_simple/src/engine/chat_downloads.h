#pragma once
// Downloading a line's file or voice note and opening it when it was sealed, streaming a file to
// disk, the poster of a video message, and the own copies of files the member just sent.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_service.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class LaneStream;

class ChatDownloads {
public:
    // Files are saved under `supportFolder`. A download that ends after sign-out ends quietly.
    ChatDownloads(ConversationBook& book, MessageService& service, AccountSession& account, ChatEvents& events, QString supportFolder)
        : book_(book), service_(service), supportFolder_(std::move(supportFolder)), account_(account), events_(events) {}

    QCoro::Task<QByteArray> downloadAttachment(ChatLine line, std::optional<QString> fileKey = {});
    QCoro::Task<QByteArray> downloadAudio(ChatLine line, QString fileKey);
    // Streams a line's file into the "chat_files" folder under a plain name; the file's path.
    QCoro::Task<QString> saveAttachment(ChatLine line, std::optional<QString> fileKey = {});
    QCoro::Task<std::optional<QByteArray>> downloadPoster(qint64 serverId, QString fileKey);
    QCoro::Task<> uploadPoster(qint64 serverId, QByteArray bytes, QString fileKey);
    // Writes the bytes into the "selfies" folder and points the line's file at them.
    void keepOwnCopy(const QString& key, const ChatLine& line, const QByteArray& bytes);

    static QString plainFileName(qint64 serverId, const QString& name);

private:
    static QCoro::Task<QByteArray> openFile(QByteArray bytes, QString key);
    // The answer stream of a line's file once it started well; a failure of its status throws.
    QCoro::Task<std::shared_ptr<LaneStream>> startDownload(qint64 serverId, QString token, const QObject* scope);
    // Writes the stream's body into `part`; a failure removes it.
    static QCoro::Task<> writeToPart(std::shared_ptr<LaneStream> stream, QFile& part, const QObject* scope);
    // Opens `part` in place when it came sealed.
    static QCoro::Task<> openPart(QFile& part, QString key);

    ConversationBook& book_;
    MessageService& service_;
    QString supportFolder_;
    AccountSession& account_;
    ChatEvents& events_;
};

}  // namespace velto
