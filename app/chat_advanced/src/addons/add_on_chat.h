#pragma once
// What the chat add-ons share of the chat their handle stands for.
namespace velto {

class VeltoChat;
struct ChatHandle;

// The engine the handle's conversation lives in: the handle's own, else the process-wide one.
VeltoChat& engineOf(const ChatHandle& handle);

}  // namespace velto
