#pragma once
// Scheduled sends as the service lists them, and transcripts kept on the service per message:
// one transcribed run of a recording (sealed as a "BWPIECE1 " line), the state of a transcript
// so far and the claim of the next run to transcribe.
#include "chat_simple/src/server/sent_records.h"
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <optional>

namespace velto {

class MessageKeys;

struct PendingScheduled {
    ScheduledSend scheduled;
    qint64 to = 0;
    qint64 groupId = 0;
    QString body{};  // opened
    Timestamp createdAt{};
    bool hidden = false;
    std::optional<QString> threadId{};
    QString threadName{};
    qint64 replyTo = 0;
    qint64 addTo = 0;
    QString clientId{};
    bool audio = false;

    // None without an integer "scheduledId".
    static std::optional<PendingScheduled> fromJson(const Json& value, const MessageKeys& keys);
};

struct TranscriptPiece {
    static const QString prefix;  // U+0001 and "BWPIECE1 ", ten characters

    qint64 start = 0;  // 1-based index of the run's first unit
    QString text{};
    QList<Json> cues{};  // {"start", "end", "text"}, milliseconds from the recording's start

    QString encode() const;
    static std::optional<TranscriptPiece> parse(const QString& text);
};

struct TranscriptState {
    QString transcript{};
    QList<Json> cues{};
    QList<qint64> minutes{};
    std::optional<qint64> unit{};
    std::optional<qint64> of{};
    std::optional<qint64> seconds{};
    bool complete = false;
    bool ignored = false;

    static TranscriptState fromJson(const Json& answer, const MessageKeys& keys);
};

struct TranscriptClaim {
    std::optional<qint64> start{};  // none when nothing is left to claim
    qint64 units = 1;
    qint64 unit = 5;
    std::optional<qint64> of{};
    std::optional<qint64> seconds{};

    static TranscriptClaim fromJson(const Json& answer);
};

}  // namespace velto
