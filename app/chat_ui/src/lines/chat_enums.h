#pragma once
// The value lists the conversation page shares with the composer, the message menu and the
// sends in progress. Their text form ("SelfieMode.off") is for debug lines only.
#include <QString>

namespace velto {

// The composer's selfie and reaction modes, by position: none, a reaction video of the
// recipients, the member's photo with the send, a selfie video with it.
enum class SelfieMode { off, media, picture, video };
QString textOf(SelfieMode mode);

enum class ChatLineAction {
    reply, replyPrivately, copy, selectText, edit, editDelayed, sendDelayedNow, mergeDelayed, cancelDelayed,
    pin, unpin, react, info, report, retry, delete_,
};
QString textOf(ChatLineAction action);

enum class ChatSendingStage { converting, sending };
QString textOf(ChatSendingStage stage);

}  // namespace velto
