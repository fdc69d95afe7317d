#pragma once
// One frame of the background message socket, read once where it arrives, so the sync acts
// on what the frame says rather than on its JSON.
#include "platform/src/json.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace velto {

struct SocketFrame {
    // The socket is registered as this app's connection.
    struct Connected {
        QString connectionId;  // empty when the frame named none
    };
    // A page of messages as sent (their bodies are readied before they are read) and the
    // cursor after it.
    struct Messages {
        Json messages;
        std::optional<qint64> cursor;
    };
    // Direct signals of the call engine, the entries that are objects.
    struct Probes {
        std::vector<Json> probes;
    };
    // Another connection took this one's place.
    struct Replaced {
        bool tooManyOnline = false;
        std::optional<std::chrono::seconds> retryAfter;
    };
    // The service reported a failure; a conflict (409) asks for a wait before the next try.
    struct Failure {
        std::optional<qint64> status;
        std::optional<std::chrono::seconds> retryAfter;
    };
    // Anything else, unreadable text included: it still shows the socket is alive.
    struct Other {};

    std::variant<Connected, Messages, Probes, Replaced, Failure, Other> kind;

    static SocketFrame decode(const QString& text);
};

// A frame as the socket hands it on: shared, never copied, since a page may hold megabytes.
using SharedSocketFrame = std::shared_ptr<const SocketFrame>;

}  // namespace velto
