#pragma once
// The sending state of the member's own chat line, and the chat interface of the style
// setting; both are stored by name.
#include <QString>
#include <optional>

namespace velto {

// One byte wide, so that it packs with a chat line's flags.
enum class ChatStatus : quint8 { sending, sent, failed, scheduled };
enum class ChatInterface { simple, advanced };

QString nameOf(ChatStatus status);
std::optional<ChatStatus> chatStatusNamed(const QString& name);
QString nameOf(ChatInterface chatInterface);
std::optional<ChatInterface> chatInterfaceNamed(const QString& name);

}  // namespace velto
