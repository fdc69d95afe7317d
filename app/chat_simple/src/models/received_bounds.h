#pragma once
// What a friend's device may put in a line, held to what this system's own sending side sends:
// a device that skips its own cuts cannot make the member's program lay out, store or walk more.
#include "chat_simple/src/models/chat_line.h"
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <optional>

namespace velto::received_bounds {

// In code points.
constexpr qsizetype textLimit = 4000;         // a line's text, as the composer cuts a new line
constexpr qsizetype nameLimit = 64;           // a member's name
constexpr qsizetype titleLimit = 100;         // voice-note titles, thread and group names
constexpr qsizetype quoteLimit = 200;         // a reply quote's text
constexpr qsizetype transcriptLimit = 20000;  // as long as a member may edit a transcript
constexpr qsizetype fieldLimit = 1000;        // any other text
constexpr qsizetype previewLimit = 500;       // more than a one-line preview shows at any width
// A message's parts lie a few levels deep; a deeper one is refused whole.
constexpr int depthLimit = 64;
// The JSON of a message beside its body text (and a kept sealed body), in bytes.
constexpr qsizetype bytesLimit = qsizetype(1) << 20;

// The text cut to at most `max` code points, at the start of the user-perceived character
// that the cut would split, without the white space the cut leaves at its end; a text within
// the bound is returned as it is.
QString bounded(const QString& text, qsizetype max);
// A text as a one-line preview shows it: its beginning, up to previewLimit code points, with
// each line break a blank.
QString previewOf(const QString& text);
// Why a received message is refused as malformed: nested deeper than depthLimit, or more than
// bytesLimit of JSON beside its body text. None for a message within both.
std::optional<QString> refusal(const Json& message);
// Whether a value nests no deeper than `limit` levels (a scalar is 0, {} is 1).
bool nestsWithin(const Json& value, int limit);
// Whether every text of the line is within its bound.
bool withinBounds(const ChatLine& line);
// The line with every text held to its bound; the line itself when all are within them.
ChatLine boundedLine(ChatLine line);

}  // namespace velto::received_bounds
