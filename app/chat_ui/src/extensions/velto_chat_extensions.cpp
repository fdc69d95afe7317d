/*
 * Hands out contributed chat items according to the chat interface in force, and names recorded
 * video notes. The getters pass their hook slot through one gate, which asks active() on each
 * call, so a changed interface shows at the next read without registering anything again.
 */
#include "chat_ui/src/extensions/velto_chat_extensions.h"

#include "chat_simple/src/models/chat_attachment.h"
#include "chat_simple/src/synced/chat_style.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

template <typename T>
T gated(const T& value) {
    // With the gate closed the caller gets an empty value of the same type: an empty list, no
    // tool, or an empty function that must be tested before it is called.
    return VeltoChatExtensions::active() ? value : T{};
}

}  // namespace

ValueNotifier<bool>& VeltoChatExtensions::candidBackCamera() {
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

bool VeltoChatExtensions::active() {
    // A forced interface decides alone, even when it forces the plain one; the member's choice is
    // then not read.
    if (ChatStyle::hooks.forced) return *ChatStyle::hooks.forced == ChatInterface::advanced;
    return ChatStyle::instance().advanced();
}

std::vector<ChatComposerTool> VeltoChatExtensions::activeComposerTools() { return gated(hooks.composerTools); }
std::vector<ChatMenuItem> VeltoChatExtensions::activeChatMenuItems() { return gated(hooks.chatMenuItems); }
std::vector<ChatMenuItem> VeltoChatExtensions::activeBarActions() { return gated(hooks.barActions); }
std::vector<ChatMessageAction> VeltoChatExtensions::activeMessageActions() { return gated(hooks.messageActions); }
std::vector<ChatSendOption> VeltoChatExtensions::activeSendOptions() { return gated(hooks.sendOptions); }
std::vector<ChatLineBuilder> VeltoChatExtensions::activeBubbleDecorations() { return gated(hooks.bubbleDecorations); }
std::vector<ChatSettingsCardBuilder> VeltoChatExtensions::activeSettingsCards() { return gated(hooks.settingsCards); }
std::optional<ChatComposerTool> VeltoChatExtensions::activeAttach() { return gated(hooks.attachTool); }
std::optional<ChatComposerTool> VeltoChatExtensions::activePickPhotos() { return gated(hooks.photosTool); }
ChatRecentMediaRows VeltoChatExtensions::activeRecentMedia() { return gated(hooks.recentMediaRows); }

QCoro::Task<QString> VeltoChatExtensions::videoMessageName(QByteArray bytes) {
    std::optional<double> length;
    if (hooks.videoLength) {
        // A failed measurement only leaves the length out of the name.
        try {
            // The copy keeps the function and its captures alive across the wait, even if the slot
            // is refilled meanwhile.
            const auto measure = hooks.videoLength;
            length = co_await measure(bytes, QStringLiteral("mp4"));
        } catch (...) {
            length.reset();
        }
    }
    co_return ChatAttachment::videoMessageName(Clock::nowUtc().millis(), length);
}

}  // namespace velto
