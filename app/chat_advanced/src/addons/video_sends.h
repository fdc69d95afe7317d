#pragma once
// Large-video sending jobs. Where the platform can make a video smaller, a picked video over the
// chat limit becomes a job that shrinks it in the background and then sends it or offers it in
// its chat's composer. This platform makes no video smaller (`converts` is false), so the attach
// flow hands no video here and no job ever starts; what stays is following which chat pages are
// open and whether the app is in front, which the jobs would read.
#include "chat_ui/src/extensions/chat_handle.h"
#include "toolkit_core/src/app_lifecycle.h"

#include <QHash>
#include <QString>

namespace velto {

struct PickedFile;

class VideoSends {
public:
    static VideoSends& instance();

    // Follows the chat pages (the conversation page's chat-shown slot) and the app's lifecycle;
    // once per process.
    void install(AppLifecycle& lifecycle);
    void install() { install(AppLifecycle::instance()); }

    // A chat page opened (after its first frame) or closed.
    void chatShown(const ChatHandle& handle, bool shown);
    void lifecycleChanged(AppLifecycleState state);

    // Whether the attach flow hands this video to a job instead of sending it as it is.
    static bool converts(const PickedFile& file);

    bool isOpen(const QString& key) const { return openChats_.contains(key); }
    int openChatCount() const { return int(openChats_.size()); }
    bool inFront() const { return state_ == AppLifecycleState::resumed; }

private:
    bool installed_ = false;
    // The handle of each chat page now showing, by its key.
    QHash<QString, ChatHandle> openChats_;
    AppLifecycleState state_ = AppLifecycleState::resumed;
};

}  // namespace velto
