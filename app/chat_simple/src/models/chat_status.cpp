/*
 * Converts the two enums to their stored names and back, using each enum value as an index into a
 * table of names. Matching is exact, and an unknown name gives none.
 */
#include "chat_simple/src/models/chat_status.h"

#include <array>

namespace velto {

namespace {
// Must keep the order of the enum: ChatStatus::failed is 2 and reads the third name. A new enum
// value needs its entry here too.
const std::array<const char*, 4> statusNames = {"sending", "sent", "failed", "scheduled"};
const std::array<const char*, 2> interfaceNames = {"simple", "advanced"};
}  // namespace

QString nameOf(ChatStatus status) { return QString::fromLatin1(statusNames[size_t(status)]); }

std::optional<ChatStatus> chatStatusNamed(const QString& name) {
    for (size_t i = 0; i < statusNames.size(); ++i) {
        if (name == QLatin1String(statusNames[i])) return ChatStatus(i);
    }
    return std::nullopt;
}

QString nameOf(ChatInterface chatInterface) {
    return QString::fromLatin1(interfaceNames[size_t(chatInterface)]);
}

std::optional<ChatInterface> chatInterfaceNamed(const QString& name) {
    for (size_t i = 0; i < interfaceNames.size(); ++i) {
        if (name == QLatin1String(interfaceNames[i])) return ChatInterface(i);
    }
    return std::nullopt;
}

}  // namespace velto
