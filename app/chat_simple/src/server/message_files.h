#pragma once
// The messages that carry a file: attachments and voice notes posted as forms, and the
// downloads of attachments, recordings and posters. They stream over the service's own client
// rather than its JSON calls, with time limits of their own; bodies are sealed on the way out
// like every other send's.
#include "api_client/src/api_client.h"
#include "api_client/src/multipart_body.h"
#include "chat_simple/src/server/message_target.h"
#include "chat_simple/src/server/message_transport.h"
#include "chat_simple/src/server/sent_records.h"

#include <QByteArray>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MessageSeal;

// Optional parts of the file sends; not aggregates either (see TextSendOptions).
struct AttachmentSendOptions {
    AttachmentSendOptions() {}
    std::optional<qint64> replyTo;
    qint64 addTo = 0;
    bool hidden = false;
    std::optional<MessageThreadRef> thread;
    std::function<void(qint64 sentBytes, qint64 totalBytes)> onProgress;
};

struct VoiceNoteSendOptions {
    VoiceNoteSendOptions() {}
    std::optional<qint64> seconds;
    QString title;
    std::optional<qint64> replyTo;
    std::optional<MessageThreadRef> thread;
};

class MessageFiles {
public:
    static constexpr std::chrono::seconds kUploadLimit{1800};
    static constexpr std::chrono::seconds kVoiceNoteLimit{120};
    static constexpr std::chrono::seconds kDownloadStartLimit{30};

    MessageFiles(ApiClient& api, const MessageSeal& seal) : api_(api), seal_(seal) {}

    // The file's bytes held, or made as they are sent (a large sealed file).
    QCoro::Task<SentMessage> sendAttachment(MessageTarget to, QString body, UploadFile file, QString fileName,
                                            QString clientId, QString token, AttachmentSendOptions options = {});
    // The answer as decoded: the chat engine reads "id", or "scheduledId" for a held note.
    QCoro::Task<Json> sendVoiceNote(MessageTarget to, QString body, QByteArray audio, QString fileName,
                                    QString clientId, QString token, VoiceNoteSendOptions options = {});

    QCoro::Task<QByteArray> attachment(qint64 id, QString token);
    QCoro::Task<QByteArray> audio(qint64 id, QString token);
    // None when the service refused or has no poster.
    QCoro::Task<std::optional<QByteArray>> poster(qint64 id, QString token);
    QCoro::Task<> setPoster(QByteArray bytes, qint64 id, QString token);

private:
    QCoro::Task<Json> postForm(std::function<void(MultipartBody&)> fill, QString token,
                               std::optional<std::chrono::milliseconds> timeout);
    QCoro::Task<QByteArray> download(QString path, QString token);
    ApiException unreachable() const;

    ApiClient& api_;
    const MessageSeal& seal_;
};

}  // namespace velto
