#pragma once
// Reading and writing the parts of a server message (quote, voice note, file, place) and their
// sealed-file forms. Readers take any decoded value and give none for anything that is not an
// object of the required form; a malformed part only leaves that part empty.
#include "chat_simple/src/models/locked_media.h"
#include "chat_simple/src/models/message_parts.h"
#include "platform/src/json.h"

#include <optional>

namespace velto {

class MessageKeys;

// The sealed-file envelope: 8-byte magic, 12-byte nonce and 16-byte tag.
inline constexpr qint64 kSealedFileOverhead = 36;

class MessageParts {
public:
    static std::optional<MessageQuote> quote(const Json& value, const MessageKeys& keys);
    static std::optional<MessageAudio> audio(const Json& value);
    static std::optional<MessageAttachment> attachment(const Json& value);
    static std::optional<MessageLocation> location(const Json& value);

    static Json toJson(const MessageAudio& audio);
    static Json toJson(const MessageAttachment& attachment);
    static Json toJson(const MessageLocation& location);

    // The part of a sealed file, named and typed by the reference inside the sealed body.
    static MessageAudio lockedAs(const MessageAudio& audio, const LockedMedia& media);
    static MessageAttachment lockedAs(const MessageAttachment& attachment, const LockedMedia& media);
};

}  // namespace velto
