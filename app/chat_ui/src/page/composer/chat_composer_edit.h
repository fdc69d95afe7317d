#pragma once
// The composer's "Edit tools" circle and its menu: undo and redo over the box's text history,
// the full-screen editor, paste (a picture first, else text) and, in chats that reach other
// devices, keeping the text as a saved draft.
#include "chat_ui/src/extensions/chat_handle.h"
#include "ui/src/controls/velto_action.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatComposerState;

// A round action button that the keyboard reaches too: Tab stops on it, Space or Enter taps it.
// A mouse tap leaves the keyboard focus where it was (in the text box).
class ComposerCircle : public VeltoActionCircle {
    Q_OBJECT
public:
    ComposerCircle(VeltoAction action, double diameter, std::function<void()> onTap,
                   std::optional<QString> tooltip = std::nullopt, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onTap_;
};

class ChatComposerEdit : public ComposerCircle {
    Q_OBJECT
public:
    static constexpr int size = 34;
    static constexpr int menuRowHeight = 56;

    // `here`: the chat is kept on this device only (no draft to save there).
    ChatComposerEdit(ChatHandle handle, ChatComposerState* composer, bool here, QWidget* parent = nullptr);

    // How far above the button the menu's top stands: half a row and one row per entry.
    static int menuLift(bool here);

signals:
    void fullScreenRequested();

private:
    QCoro::Task<> openMenu();

    ChatHandle handle_;
    ChatComposerState* composer_;
    bool here_;
};

// Pastes into the composer's box: a picture on the clipboard becomes a waiting file, else the
// clipboard's text goes in at the cursor. Failures are said on the banner over `context`.
QCoro::Task<> pasteIntoComposer(QWidget* context, TextController* text, ChatComposerState* composer);

}  // namespace velto
