#pragma once
// What the chat engine's file, voice-note and album sends take and tell: one item of an album,
// the options of a file send, and the record of a file that left for the sent-file listeners.
#include "chat_simple/src/models/chat_line.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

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

}  // namespace velto
