/*
 * Supplies the voice and video call entries of a chat and carries a choice through to the call
 * page. Both entries and callMember() lead to startCall(), which has two questions answered in
 * turn, starts the call as a task of its own and then shows the page. The questions suspend the
 * coroutine, so the context widget may be gone when it resumes and is checked before further use.
 */
#include "chat_advanced/src/calls/ui/call_actions.h"

#include "chat_advanced/src/calls/direct_links/call_relay.h"
#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_advanced/src/calls/ui/call_route_line.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/models/conversation.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_call_confirm.h"

#include <QPointer>

namespace velto {

namespace {

bool callable(const ChatHandle& handle) {
    const std::optional<CallChat> chat = CallScreens::host().chat(handle.key);
    return chat && chat->groupId <= 0 && chat->userId > 0;
}

}  // namespace

const ChatMenuItem& callBarAction() {
    static const ChatMenuItem item{
        .icon = QStringLiteral("call"),
        .label = QStringLiteral("Velto call"),
        .action = VeltoAction::call,
        .shows =
            [](const ChatHandle& handle) {
                if (!callable(handle)) return false;
                // Showing the entry also starts a route probe for the friend, if the hook is set.
                // The chat is dereferenced unchecked because callable() has just found it.
                if (CallScreens::hooks.probeRoute) CallScreens::hooks.probeRoute(CallScreens::host().chat(handle.key)->userId);
                return true;
            },
        .run = [](QWidget* context, const ChatHandle& handle) { return startCall(context, handle, false); }};
    return item;
}

const ChatMenuItem& videoCallMenuItem() {
    static const ChatMenuItem item{
        .icon = QStringLiteral("videocam"),
        .label = QStringLiteral("Velto video call"),
        .shows = callable,
        .run = [](QWidget* context, const ChatHandle& handle) { return startCall(context, handle, true); }};
    return item;
}

QCoro::Task<> startCall(QWidget* context, ChatHandle handle, bool video) {
    // Turns null when the widget is destroyed during one of the waits below, which the raw pointer
    // would not show.
    QPointer<QWidget> still(context);
    CallScreenHost& host = CallScreens::host();
    const std::optional<CallChat> chat = host.chat(handle.key);
    if (!chat || chat->userId <= 0) co_return;
    VeltoCalls& calls = CallScreens::calls();
    // With a call already in progress its page is shown instead; no question is asked and `video`
    // has no effect.
    if (calls.inProgress()) {
        auto showing = showCallPage(context);
        co_await showing;
        co_return;
    }
    const qint64 friendId = chat->userId;
    const QString name = chat->name;
    auto asking = host.appearOnlineFirst(context, friendId, QStringLiteral("call them"), name);
    if (!co_await asking || !still) co_return;
    CallConfirmParts parts{
        .routeLine = [friendId](QWidget* parent) { return new CallRouteLine(friendId, false, true, parent); },
        .kindWords = video ? QStringLiteral("Velto video call") : QStringLiteral("Velto call"),
        .picture =
            [friendId, name](QWidget* parent) {
                return new MemberPicture({.userId = friendId, .name = name, .radius = 44, .withStatus = true}, parent);
            },
        .video = video,
        .name = name,
        .nameColour = FriendColours::of(context, friendId)};
    auto confirming = veltoCallConfirm(context, std::move(parts));
    if (!co_await confirming || !still) co_return;
    // The relay servers are on their way while the call is set up.
    CallRelay::instance().warm();
    // The chat is looked up again because its name may have changed while the questions were open;
    // if it is gone, the earlier name serves.
    const std::optional<CallChat> again = host.chat(handle.key);
    startTask(QStringLiteral("call"), calls.call(friendId, again ? again->name : name, video));
    // The call has been started by now and does not depend on the widget; without it, just the
    // page is left out.
    if (!still) co_return;
    auto showing = showCallPage(still);
    co_await showing;
}

QCoro::Task<> callMember(QWidget* context, qint64 userId) {
    // The key is built from the user id, and startCall() returns silently if the host knows no
    // chat under it.
    auto calling = startCall(context, ChatHandle::outsideChat(Conversation::keyFor(userId), context), false);
    co_await calling;
}

}  // namespace velto
