#include "chat_ui/src/extensions/velto_chat_extensions.h"

#include "chat_simple/src/models/chat_attachment.h"
#include "chat_simple/src/synced/chat_style.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

template <typename T>
T gated(const T& value) {
    return VeltoChatExtensions::active() ? value : T{};
}

}  // namespace

ValueNotifier<bool>& VeltoChatExtensions::candidBackCamera() {
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

bool VeltoChatExtensions::active() {
    if (ChatStyle::forced) return *ChatStyle::forced == ChatInterface::advanced;
    return ChatStyle::instance().advanced();
}

std::vector<ChatComposerTool> VeltoChatExtensions::activeComposerTools() { return gated(composerTools); }
std::vector<ChatMenuItem> VeltoChatExtensions::activeChatMenuItems() { return gated(chatMenuItems); }
std::vector<ChatMenuItem> VeltoChatExtensions::activeBarActions() { return gated(barActions); }
std::vector<ChatMessageAction> VeltoChatExtensions::activeMessageActions() { return gated(messageActions); }
std::vector<ChatSendOption> VeltoChatExtensions::activeSendOptions() { return gated(sendOptions); }
std::vector<ChatLineBuilder> VeltoChatExtensions::activeBubbleDecorations() { return gated(bubbleDecorations); }
std::vector<ChatSettingsCardBuilder> VeltoChatExtensions::activeSettingsCards() { return gated(settingsCards); }
std::optional<ChatComposerTool> VeltoChatExtensions::activeAttach() { return gated(attachTool); }
std::optional<ChatComposerTool> VeltoChatExtensions::activePickPhotos() { return gated(photosTool); }
ChatRecentMediaRows VeltoChatExtensions::activeRecentMedia() { return gated(recentMediaRows); }

QCoro::Task<QString> VeltoChatExtensions::videoMessageName(QByteArray bytes) {
    std::optional<double> length;
    if (videoLength) {
        // A failed measurement only leaves the length out of the name.
        try {
            const auto measure = videoLength;
            length = co_await measure(bytes, QStringLiteral("mp4"));
        } catch (...) {
            length.reset();
        }
    }
    co_return ChatAttachment::videoMessageName(Clock::nowUtc().millis(), length);
}

struct VeltoChatExtensions::Scope::Saved {
    std::vector<ChatComposerTool> composerTools = VeltoChatExtensions::composerTools;
    std::vector<ChatMenuItem> chatMenuItems = VeltoChatExtensions::chatMenuItems;
    std::vector<ChatMenuItem> barActions = VeltoChatExtensions::barActions;
    std::vector<ChatMessageAction> messageActions = VeltoChatExtensions::messageActions;
    std::vector<ChatSendOption> sendOptions = VeltoChatExtensions::sendOptions;
    std::vector<ChatSendOption> addOptions = VeltoChatExtensions::addOptions;
    std::vector<ChatLineBuilder> bubbleDecorations = VeltoChatExtensions::bubbleDecorations;
    std::vector<ChatLineBuilder> lineCards = VeltoChatExtensions::lineCards;
    std::vector<ChatSettingsCardBuilder> settingsCards = VeltoChatExtensions::settingsCards;
    std::vector<ChatFileOpener> fileOpeners = VeltoChatExtensions::fileOpeners;
    std::optional<ChatComposerTool> attachTool = VeltoChatExtensions::attachTool;
    std::optional<ChatComposerTool> photosTool = VeltoChatExtensions::photosTool;
    ChatRecentMediaRows recentMediaRows = VeltoChatExtensions::recentMediaRows;
    decltype(VeltoChatExtensions::videoLength) videoLength = VeltoChatExtensions::videoLength;
    std::optional<ChatInterface> forced = ChatStyle::forced;
};

VeltoChatExtensions::Scope::Scope() : saved_(std::make_unique<Saved>()) {}

VeltoChatExtensions::Scope::~Scope() {
    composerTools = saved_->composerTools;
    chatMenuItems = saved_->chatMenuItems;
    barActions = saved_->barActions;
    messageActions = saved_->messageActions;
    sendOptions = saved_->sendOptions;
    addOptions = saved_->addOptions;
    bubbleDecorations = saved_->bubbleDecorations;
    lineCards = saved_->lineCards;
    settingsCards = saved_->settingsCards;
    fileOpeners = saved_->fileOpeners;
    attachTool = saved_->attachTool;
    photosTool = saved_->photosTool;
    recentMediaRows = saved_->recentMediaRows;
    videoLength = saved_->videoLength;
    ChatStyle::forced = saved_->forced;
}

}  // namespace velto
