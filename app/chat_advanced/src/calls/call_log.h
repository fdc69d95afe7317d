#pragma once
// The call log of one ended call: the record the service keeps and the notice line that goes
// into the conversation with the other party.
#include "chat_simple/src/models/chat_line.h"
#include "toolkit_core/src/json_value.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <optional>

namespace velto {

struct CallLogEntry {
    QString callId;
    qint64 peerUserId = 0;
    bool outgoing = false;
    bool videoCall = false;  // placed or offered as a video call
    bool videoAtEnd = false;  // either camera was on when it ended
    Timestamp startedAt;
    std::optional<Timestamp> connectedAt;
    Timestamp endedAt;
    QString outcome;
    QString refusal;

    qint64 durationSeconds() const;
    // The body of POST "/api/calls/log".
    Json record() const;
    // "Outgoing Velto call, 0:59", "Missed Velto video call", …
    QString lineText() const;
    // The notice line of the conversation "u<peer>".
    ChatLine line() const;
};

}  // namespace velto
