#pragma once
// Where other features meet the conversation page without the page knowing them: process-wide
// lists and single slots that install steps fill at start-up and that the page, its tray, its
// menus and the settings page then only read, in the order of registration. Most of them count
// only while the advanced chat interface is in force (the activity gate); the gated getters
// apply that test anew on every call.
#include "chat_ui/src/extensions/chat_items.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace velto {

class VeltoChatExtensions {
public:
    struct Hooks {
        std::vector<ChatComposerTool> composerTools;
        std::vector<ChatMenuItem> chatMenuItems;
        std::vector<ChatMenuItem> barActions;
        std::vector<ChatMessageAction> messageActions;
        std::vector<ChatSendOption> sendOptions;
        std::vector<ChatSendOption> addOptions;  // not gated
        std::vector<ChatLineBuilder> bubbleDecorations;
        std::vector<ChatLineBuilder> lineCards;  // not gated
        std::vector<ChatSettingsCardBuilder> settingsCards;
        std::vector<ChatFileOpener> fileOpeners;  // not gated

        std::optional<ChatComposerTool> attachTool;
        std::optional<ChatComposerTool> photosTool;
        ChatRecentMediaRows recentMediaRows;
        // The length in seconds of video bytes with the given file extension, or none.
        std::function<QCoro::Task<std::optional<double>>(QByteArray bytes, QString extension)> videoLength;
        VELTO_HOOK_FIELDS(composerTools, chatMenuItems, barActions, messageActions, sendOptions, addOptions,
                          bubbleDecorations, lineCards, settingsCards, fileOpeners, attachTool, photosTool,
                          recentMediaRows, videoLength)
    };
    static inline Hooks hooks;

    // Candid selfies use the back camera; read by the selfie camera.
    static ValueNotifier<bool>& candidBackCamera();

    // Whether the advanced chat interface is in force: the forced one when start-up set it,
    // else the member's.
    static bool active();

    static std::vector<ChatComposerTool> activeComposerTools();
    static std::vector<ChatMenuItem> activeChatMenuItems();
    static std::vector<ChatMenuItem> activeBarActions();
    static std::vector<ChatMessageAction> activeMessageActions();
    static std::vector<ChatSendOption> activeSendOptions();
    static std::vector<ChatLineBuilder> activeBubbleDecorations();
    static std::vector<ChatSettingsCardBuilder> activeSettingsCards();
    static std::optional<ChatComposerTool> activeAttach();
    static std::optional<ChatComposerTool> activePickPhotos();
    static ChatRecentMediaRows activeRecentMedia();

    // The file name of a recorded video note, with its length in it when `videoLength` can
    // measure it; never fails.
    static QCoro::Task<QString> videoMessageName(QByteArray bytes);
};

}  // namespace velto
