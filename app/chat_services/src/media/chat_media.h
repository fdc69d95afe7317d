#pragma once
// One media item of a chat line as the chat media store keeps it: a line's attachment or its
// voice note, keyed "a" or "v" and the line's server id, and its form in the store's index.
#include "chat_simple/src/models/chat_line.h"
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <optional>

namespace velto {

struct ChatMedia {
    qint64 serverId = 0;  // negative for a line kept on this device only
    bool voice = false;
    QString chatKey{};
    qint64 peer = 0;
    qint64 group = 0;
    QString name{};
    QString mime{};
    QString kind{};
    qint64 bytes = 0;
    Timestamp at{};
    bool fromMe = false;
    std::optional<Timestamp> expires{};
    std::optional<QString> file{};    // kept file inside the chat media folder
    std::optional<QString> poster{};  // kept poster still inside the chat media folder
    // Not in the index: hidden media never touch the disk, and the key and path are the line's.
    bool hidden = false;
    QString fileKey{};
    QString path{};

    static QString keyOf(qint64 serverId, bool voice = false);
    QString key() const { return keyOf(serverId, voice); }
    bool isPicture() const { return kind == QLatin1String("image"); }
    bool isVideo() const { return kind == QLatin1String("video"); }
    bool isSound() const { return kind == QLatin1String("audio") || voice; }
    bool operator==(const ChatMedia&) const = default;

    // The line's voice note or attachment; none when the line has none. Peer and group come
    // from `peer` and `group` (the caller looks the conversation up).
    static std::optional<ChatMedia> of(const ChatLine& line, bool voice = false);

    Json toJson() const;
    // None unless the value is an object with an integer "serverId" and a text "file".
    static std::optional<ChatMedia> fromJson(const Json& value);

    // "<key>.<extension>" and "<key>.poster.jpg".
    QString keptFileName() const;
    QString posterFileName() const { return key() + QStringLiteral(".poster.jpg"); }
    // The name with the characters that file systems refuse turned into "_".
    QString safeName() const;
    // The extension a sound of that media type is kept under.
    static QString soundExtension(const QString& mime);
    // The name of a voice note's item: "voice_<serverId>.<extension>".
    static QString voiceName(qint64 serverId, const QString& mime);
};

}  // namespace velto
