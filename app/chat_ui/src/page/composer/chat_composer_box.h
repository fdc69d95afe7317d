#pragma once
// The composer's box row: the text box, the plus button that opens the send-more tray and the
// send button, which pulses while files wait to go. Enter sends and Shift+Enter starts a new
// line; Escape leaves an edit or a reply; Ctrl+V pastes a picture as a waiting file when the
// clipboard holds one.
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

class QToolButton;
class QVariantAnimation;

namespace velto {

class ChatComposerState;
class TextController;

class ComposerTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    ComposerTextBox(TextController* text, ChatComposerState* composer, QWidget* parent = nullptr);

    std::function<void()> onEnter;
    std::function<void()> onEscape;

signals:
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fitHeight();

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
    struct Actions {
        std::function<void()> send;
        std::function<void()> openTray;
        std::function<void()> escape;
    };
    ChatComposerBox(TextController* text, ChatComposerState* composer, QString hint, Actions actions,
                    QWidget* parent = nullptr);

    ComposerTextBox* box() const { return box_; }
    QToolButton* sendButton() const { return send_; }
    QToolButton* plusButton() const { return plus_; }

private:
    void follow();

    ChatComposerState* composer_;
    ComposerTextBox* box_;
    QToolButton* plus_;
    QToolButton* send_;
    FlashWhen* flash_;
};

}  // namespace velto
