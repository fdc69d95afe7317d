#pragma once
// What the chat media store needs of the chat engine: where a conversation and a line belong,
// the downloads and poster calls, and its notices of lines gone and files sent. Production
// forwards to VeltoChat::instance(); tests give their own.
#include "chat_simple/src/engine/chat_files.h"
#include "chat_simple/src/models/chat_line.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>

namespace velto {

class ChatMediaSource {
public:
    struct Chat {
        qint64 peer = 0;
        qint64 group = 0;
    };
    using GoneListener = std::function<void(const QString& key, const std::optional<std::set<qint64>>& serverIds)>;
    using SentListener = std::function<void(const SentFile& file)>;

    virtual ~ChatMediaSource() = default;
    static ChatMediaSource& engine();

    // The conversation's friend and group; none when the engine holds no such conversation.
    virtual std::optional<Chat> chatOf(const QString& key) const = 0;
    virtual std::optional<QString> keyOfServerId(qint64 serverId) const = 0;
    // The plain bytes of the line's voice note or attachment, opened with `fileKey`.
    virtual QCoro::Task<QByteArray> download(ChatLine line, bool voice, QString fileKey) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> downloadPoster(qint64 serverId, QString fileKey) = 0;
    virtual QCoro::Task<> uploadPoster(qint64 serverId, QByteArray bytes, QString fileKey) = 0;
    virtual void listen(GoneListener gone, SentListener sent) = 0;
};

}  // namespace velto
