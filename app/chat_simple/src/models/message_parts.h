#pragma once
// The parts of a message as the chat server hands it over (quote, voice note, file, place),
// in the form the chat records take them from. The server message reader fills them.
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <optional>

namespace velto {

struct MessageQuote {
    qint64 id = 0;
    qint64 fromUserId = 0;
    QString body{};  // already opened, at most 200 code points
    QString kind = QStringLiteral("text");
    QString name{};
};

struct MessageAudio {
    QString mime{};
    qint64 bytes = 0;
    std::optional<qint64> seconds{};
    QString title{};
    std::optional<qint64> durationMs{};
    QString fileKey{};
};

struct MessageAttachment {
    QString kind{};
    QString name{};
    QString mime{};
    qint64 bytes = 0;
    std::optional<qint64> durationMs{};
    QString fileKey{};
};

struct MessageLocation {
    double latitude = 0;
    double longitude = 0;
    std::optional<qint64> accuracy{};
    std::optional<Timestamp> updatedAt{};
    std::optional<double> speed{};
    std::optional<double> avgSpeed{};
    std::optional<Timestamp> liveUntil{};
    bool live = false;
    bool withheld = false;
    bool watched = true;
};

}  // namespace velto
