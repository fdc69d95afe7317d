#pragma once
// The status row over a composer box: the selfie-mode banner, the files waiting to go, a
// "Guarantee read" chip while secure sending is on, and a chip for every offered composer tool
// that is on. It hides itself when there is none of these. Beside it, ChatDraftStatus: the
// note under the reply editor's box that says where the draft is kept.
#include "chat_ui/src/extensions/chat_handle.h"

#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace velto {

class ChatComposerState;
class VeltoIcon;

// A chip of the status row: an icon and a text that can be pressed, and a close control.
class ComposerChip : public QWidget {
    Q_OBJECT
public:
    ComposerChip(const QString& icon, const QString& text, const QString& closeTip, std::function<void()> onPress,
                 std::function<void()> onClose, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ChatComposerStatus : public QWidget {
    Q_OBJECT
public:
    ChatComposerStatus(ChatHandle handle, ChatComposerState* composer, std::function<void()> onSend,
                       QWidget* parent = nullptr);

    // The texts of the chips now shown, in order (tests and the gallery read them).
    QStringList chipTexts() const;

private:
    void rebuild();

    ChatHandle handle_;
    ChatComposerState* composer_;
    std::function<void()> onSend_;
    QVBoxLayout* column_;
    QStringList chipTexts_;
};

class ChatDraftStatus : public QWidget {
    Q_OBJECT
public:
    explicit ChatDraftStatus(ChatHandle handle, QWidget* parent = nullptr);
    QString text() const;

private:
    void follow();

    ChatHandle handle_;
    VeltoIcon* icon_;
    QLabel* label_;
};

}  // namespace velto
