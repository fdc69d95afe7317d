/*
 * Sorts recordings by attachment kind, by the start of the file name or by audio length.
 */
#include "chat_ui/src/services/transcript_splits.h"

namespace velto {

bool SplitTranscripts::splits(const ChatLine& line) {
    if (line.attachment) {
        const ChatAttachment& attachment = *line.attachment;
        if (attachment.kind == QLatin1String("video") || attachment.name.startsWith(QLatin1String("video-message-")) ||
            attachment.name.startsWith(QLatin1String("call-recording-")))
            return true;
    }
    // 60 s stays whole and 61 s splits; an unknown length counts as 0 and stays whole.
    return line.audio && line.audio->lengthSeconds().value_or(0) > 60;
}

}  // namespace velto
