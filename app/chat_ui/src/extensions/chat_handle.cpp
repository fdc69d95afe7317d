/*
 * Looks up a chat handle's conversation and makes changed or page-less copies of handles.
 */
#include "chat_ui/src/extensions/chat_handle.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit/src/text_controller.h"
#include "ui/src/bars/notification_bar.h"

#include <QPointer>
#include <QWidget>

namespace velto {

const Conversation* ChatHandle::conversation() const {
    VeltoChat& engine = chat ? *chat : VeltoChat::instance();
    return engine.conversation(key);
}

ChatHandle ChatHandle::withComposerBar(std::function<void(ChatComposerBar bar)> setBar) const {
    // The copy shares the composer text through its shared pointer, so both handles edit the same
    // text.
    ChatHandle copy = *this;
    copy.setComposerBar = std::move(setBar);
    return copy;
}

ChatHandle ChatHandle::outsideChat(const QString& key, const QWidget* context) {
    // The handle may outlive the widget; the guarded pointer then turns null and `say` does
    // nothing.
    QPointer<const QWidget> shownOver(context);
    ChatHandle handle{
        key,
        std::make_shared<TextController>(),
        [](const ChatLine&, const QString&) {},
        [](const ChatLine&) {},
        [shownOver](const QString& text) {
            if (shownOver) NotificationBar::show(shownOver, text);
        },
    };
    return handle;
}

}  // namespace velto
