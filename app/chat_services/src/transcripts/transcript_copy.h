#pragma once
// A copied line's words go with its copy: the caption cues are kept for the copy, and its
// transcript is stored on the service whole or, for recordings written in pieces outside group
// chats, as the same pieces shared transcription uploads, so the copy reads as if it had been
// transcribed where it went.
#include "chat_simple/src/models/chat_line.h"
#include "media/src/timed_words.h"

#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class TranscriptProgress;
class VeltoChat;
class VideoCaptions;

class TranscriptCopy {
public:
    using Cues = std::vector<TimedWords>;

    struct Parts {
        VeltoChat& chat;
        VideoCaptions& captions;
        TranscriptProgress& progress;
    };

    // One upload: `minute` counts the piece's first unit from 1.
    struct Piece {
        qint64 minute = 1;
        qint64 units = 1;
        Cues cues{};
    };

    // `copyId` is the copy's server id (negative for a copy kept here, 0 when none was made).
    // Never fails; a failure is a debug line.
    static QCoro::Task<> carry(QString key, ChatLine line, qint64 copyId);
    static QCoro::Task<> carry(QString key, ChatLine line, qint64 copyId, Parts parts);

    // Video notes, call recordings and voice notes.
    static bool splits(const ChatLine& line);
    // The pieces of cues for `unit` seconds a unit over `length` seconds: at most ten minutes and,
    // after its first unit, at most 250 cues a piece.
    static std::vector<Piece> pieces(const Cues& cues, qint64 unit, qint64 length);

private:
    static QCoro::Task<bool> asPieces(QString key, ChatLine line, qint64 copyId, Cues cues, Parts parts);
};

}  // namespace velto
