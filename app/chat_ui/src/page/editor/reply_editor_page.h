#pragma once
// A full-screen composer for one chat: it edits the conversation page's own composer text,
// may show the line being answered, and offers the composer's status row, Save draft,
// Guarantee read, the send-more tray, undo and redo and an on-screen trackpad. It sends
// nothing itself: it closes with the whole text when Send is pressed, and with none on Back.
#include "chat_ui/src/extensions/chat_handle.h"
#include "toolkit_core/src/listenable.h"
#include "ui/src/page_frame.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace velto {

class ChatComposerState;
class ChatDraftStatus;
class VeltoButton;

class ReplyEditorPage : public PageFrame {
    Q_OBJECT
public:
    struct Parts {
        QString title;
        QString quotedAuthor;
        QString quoted;
        QString note;
        QString sendLabel = QStringLiteral("Send");
        std::function<void()> onQuoteTap{};
        ChatHandle handle;  // its composer text is the box's text
        ChatComposerState* composer = nullptr;
    };

    explicit ReplyEditorPage(Parts parts, QWidget* parent = nullptr);
    ~ReplyEditorPage() override;

    // Pushes the editor and completes with the text it was closed with, or none.
    static QCoro::Task<std::optional<QString>> open(QWidget* context, Parts parts);

    QPlainTextEdit* box() const { return box_; }
    ValueNotifier<bool>& trackpadMode() { return trackpadMode_; }
    ChatComposerState* composer() const { return composer_; }
    const ChatHandle& handle() const { return handle_; }

private:
    QWidget* quoteCard();
    QWidget* controls();
    QWidget* toolRow();
    QToolButton* plusButton(QWidget* parent);
    void showBar();
    void showMode();
    void followText();
    void toggleSecure();
    void keyboardStep();

    Parts parts_;
    ChatComposerState* composer_;
    bool ownsComposer_ = false;
    ChatHandle handle_;
    ChatComposerBar bar_;
    ValueNotifier<bool> trackpadMode_{false};
    QVBoxLayout* barSlot_ = nullptr;
    QWidget* status_ = nullptr;
    QPlainTextEdit* box_ = nullptr;
    ChatDraftStatus* draftStatus_ = nullptr;
    VeltoButton* saveDraft_ = nullptr;
    VeltoButton* secureOn_ = nullptr;
    VeltoButton* secureOff_ = nullptr;
    QWidget* tools_ = nullptr;
    QWidget* trackpad_ = nullptr;
    QToolButton* undo_ = nullptr;
    QToolButton* redo_ = nullptr;
};

}  // namespace velto
