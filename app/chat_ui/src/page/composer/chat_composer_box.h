#pragma once
// The composer's box row: the text box; the middle column with the Edit tools and, while a
// photos tool is active, its button; the right column with the quick actions that open the
// send-more tray and the send button, which pulses while files wait to go. Enter sends and
// Shift+Enter starts a new line; Escape leaves an edit or a reply; Ctrl+V and the box's own
// Paste entry paste a picture as a waiting file when the clipboard holds one.
#include "chat_ui/src/extensions/chat_handle.h"

#include <QPlainTextEdit>
#include <QWidget>

class QMenu;
class QToolButton;
class QVariantAnimation;

namespace velto {

class ChatComposerState;
class TextController;

class ComposerTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    ComposerTextBox(TextController* text, ChatComposerState* composer, QWidget* parent = nullptr);

    // The box's context menu: the platform's entries, whose Paste also takes a picture (the
    // platform's own offers itself only for text).
    QMenu* boxMenu();

signals:
    void focusChanged(bool focused);
    // Enter without Shift, which sends, and Escape.
    void enterPressed();
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fitHeight();
    void paste();

    TextController* text_;
    ChatComposerState* composer_;
};

// A frame around one control that pulses while on.
class FlashWhen : public QWidget {
    Q_OBJECT
public:
    FlashWhen(QWidget* child, QColor colour, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    bool on_ = false;
    double beat_ = 0;
    QVariantAnimation* animation_;
};

class ChatComposerBox : public QWidget {
    Q_OBJECT
public:
    // `here`: the chat is kept on this device only.
    ChatComposerBox(ChatHandle handle, ChatComposerState* composer, QString hint, bool here, QWidget* parent = nullptr);

    ComposerTextBox* box() const { return box_; }
    QToolButton* sendButton() const { return send_; }

signals:
    void sendRequested();
    // The send-more tray: the quick actions circle, or a hold on the send button.
    void trayRequested();
    // Escape in the box: leave an edit or a reply.
    void escapeRequested();
    void fullScreenRequested();

private:
    QWidget* middleColumn(const ChatHandle& handle, bool here);
    QWidget* rightColumn();
    void follow();

    ChatComposerState* composer_;
    ComposerTextBox* box_;
    QToolButton* send_;
    FlashWhen* flash_;
    bool held_ = false;  // the press became a hold: its release sends nothing
};

}  // namespace velto
