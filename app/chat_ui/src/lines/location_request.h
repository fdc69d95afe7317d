#pragma once
// A request for a friend's location travels as an ordinary text line. These are the tests on
// such lines: whether a line is one, whether the member asked recently enough before a time,
// and whether one of the member's own location lines came after a request.
#include "chat_simple/src/models/chat_line.h"
#include "toolkit_core/src/timestamp.h"

#include <vector>

namespace velto {

class ChatLines;

namespace LocationRequest {

inline const QString text = QStringLiteral("Asked for your location");
// How long before a time an own request still counts: a day, both ends included.
inline constexpr qint64 windowMicros = 86'400'000'000;

bool isRequest(const ChatLine& line);
bool askedBefore(const std::vector<ChatLine>& lines, Timestamp time);
bool askedBefore(const ChatLines& lines, Timestamp time);
// One of the member's own location lines came after the request.
bool answered(const ChatLine& request, const ChatLines& lines);

}  // namespace LocationRequest

}  // namespace velto
