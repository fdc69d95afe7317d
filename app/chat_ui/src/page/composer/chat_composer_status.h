#pragma once
// The status over a composer box: the selfie-mode banner, the row of files waiting to go, then
// chips for the chat's saved drafts, for "Guarantee read" while secure sending is on (never in
// a chat kept on this device only), and for every offered composer tool that is on. It takes
// no room when there is none of these. Beside it, ChatDraftStatus: the
// note under the reply editor's box that says where the draft is kept.
#include "chat_ui/src/extensions/chat_handle.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace velto {

class ChatComposerState;
class PendingAttachmentsTray;
class PendingPictures;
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
    bool showsSomething() const;
    PendingAttachmentsTray* pendingTray() const { return pending_; }

private:
    void rebuild();

    // What the row shows, as far as its inputs tell: the row stays while they are the same.
    struct Shown {
        std::vector<quint64> pending;
        bool secure = false;
        bool drafts = false;
        std::optional<QString> banner;
        QStringList tools;
        bool operator==(const Shown&) const = default;
    };

    ChatHandle handle_;
    ChatComposerState* composer_;
    std::function<void()> onSend_;
    QVBoxLayout* column_;
    QStringList chipTexts_;
    PendingAttachmentsTray* pending_ = nullptr;
    PendingPictures* pictures_;
    bool shows_ = false;
    std::optional<Shown> shownNow_;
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
