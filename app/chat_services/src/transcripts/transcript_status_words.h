#pragma once
// The words, icon, busy mark and progress of a line's transcript status line, as the bubble's
// progress line and the message menu show them.
#include "chat_services/src/transcripts/transcript_progress.h"

#include <QString>
#include <optional>

namespace velto {

struct TranscriptStatusLine {
    enum class Icon { none, closedCaption, stopCircle, batteryAlert };
    QString words;
    Icon icon = Icon::none;
    bool busy = false;
    std::optional<double> progress{};  // 0 to 1
};

// Seconds as m:ss, or h:mm:ss from an hour.
QString statusTime(qint64 seconds);

// None when the status has nothing to say.
std::optional<TranscriptStatusLine> transcriptStatusLine(const TranscriptStatus& status);

}  // namespace velto
