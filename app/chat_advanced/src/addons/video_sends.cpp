/*
 * Keeps the set of showing chats and the latest app state current through two callbacks, which
 * install() registers once on the process-wide instance.
 */
#include "chat_advanced/src/addons/video_sends.h"

#include "chat_ui/src/extensions/velto_chat_hooks.h"

namespace velto {

VideoSends& VideoSends::instance() {
    static VideoSends sends;
    return sends;
}

void VideoSends::install(AppLifecycle& lifecycle) {
    if (installed_) return;
    installed_ = true;
    // Both callbacks capture this, which holds because instance() returns a static object.
    VeltoChatHooks::hooks.chatShown = [this](const ChatHandle& handle, bool shown) { chatShown(handle, shown); };
    lifecycle.addListener([this](AppLifecycleState state) { lifecycleChanged(state); });
}

void VideoSends::chatShown(const ChatHandle& handle, bool shown) {
    if (shown) {
        // A second page with the same key replaces the first one's handle, so the later close of
        // the first finds a different composerText.
        openChats_.insert(handle.key, handle);
        return;
    }
    // A newer page of the same chat may have opened before this one closed: it stays.
    const auto found = openChats_.constFind(handle.key);
    if (found != openChats_.constEnd() && found->composerText == handle.composerText) openChats_.remove(handle.key);
}

void VideoSends::lifecycleChanged(AppLifecycleState state) { state_ = state; }

bool VideoSends::converts(const PickedFile&) { return false; }

}  // namespace velto
