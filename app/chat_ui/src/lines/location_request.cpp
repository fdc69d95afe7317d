/*
 * Recognises location requests among plain chat lines by their exact text and scans a conversation
 * for them. Both scans are linear and stop at the first line that fits, so the order of the lines
 * does not matter.
 */
#include "chat_ui/src/lines/location_request.h"

#include "chat_simple/src/models/chat_lines.h"

namespace velto::LocationRequest {

namespace {

bool ownRecentRequest(const ChatLine& line, Timestamp time) {
    // With a request at 0, a time of 86'400'000'000 still counts and 86'400'000'001 does not.
    return line.fromMe && isRequest(line) && line.at <= time && time.micros() - line.at.micros() <= windowMicros;
}

}  // namespace

bool isRequest(const ChatLine& line) {
    return !line.ping && !line.location && !line.attachment && line.text.trimmed() == text;
}

bool askedBefore(const std::vector<ChatLine>& lines, Timestamp time) {
    for (const ChatLine& line : lines)
        if (ownRecentRequest(line, time)) return true;
    return false;
}

bool askedBefore(const ChatLines& lines, Timestamp time) {
    for (const ChatLine& line : lines)
        if (ownRecentRequest(line, time)) return true;
    return false;
}

bool answered(const ChatLine& request, const ChatLines& lines) {
    // The comparison is strict: a location line stamped the same instant as the request is no
    // answer.
    for (const ChatLine& line : lines)
        if (line.fromMe && line.location && line.at > request.at) return true;
    return false;
}

}  // namespace velto::LocationRequest
