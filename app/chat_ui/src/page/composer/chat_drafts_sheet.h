#pragma once
// A chat's saved drafts: the chip over the composer that counts them and opens the sheet, the
// sheet that lists them newest first, and its two actions. Opening a draft puts it in the box
// (asking first when the box holds other words) and takes it off the list; deleting asks.
// Every change goes through ChatDrafts, which stores and syncs.
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_ui/src/extensions/chat_handle.h"

#include <QPushButton>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatComposerState;

// "1 draft saved", "3 drafts saved"; hidden while the chat has none.
class ChatDraftsChip : public QPushButton {
    Q_OBJECT
public:
    ChatDraftsChip(ChatHandle handle, ChatComposerState* composer, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    ChatHandle handle_;
    ChatComposerState* composer_;
};

QCoro::Task<> showChatDrafts(QWidget* context, ChatHandle handle, ChatComposerState* composer);
// True when the draft was put in the box.
QCoro::Task<bool> openChatDraft(QWidget* context, ChatHandle handle, ChatComposerState* composer, ChatDraft draft);
QCoro::Task<> deleteChatDraft(QWidget* context, ChatDraft draft);

}  // namespace velto
