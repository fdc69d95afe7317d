#pragma once
// The screen of one conversation: it opens the chat in the engine, keeps the composer's draft
// and takes what was shared into the chat, loads earlier lines as the member nears the oldest
// one, remembers itself as the open chat, and hands extensions its ChatHandle. Closing undoes
// the opening. The line list goes in the slot that makeLineList fills.
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "ui/src/page_frame.h"

#include <optional>

class QVBoxLayout;

namespace velto {

class ChatComposerArea;
class ChatPageState;
class Preferences;
class ChatDrafts;

class ChatPageView : public PageFrame {
    Q_OBJECT
public:
    explicit ChatPageView(VeltoChatPage page, QWidget* parent = nullptr);
    ~ChatPageView() override;

    ChatPageState& state() const { return *state_; }
    // The handle this page gives extensions and its own views.
    const ChatHandle& handle();
    ChatComposerArea* composerArea() const { return composer_; }
    QWidget* lineSlot() const { return lineSlot_; }

    // The line list reports each scroll movement: its offset from the newest end, and the
    // farthest it can go.
    void listScrolled(double offset, double maxExtent);
    void startReply(const ChatLine& line, const QString& audience = {});
    QCoro::Task<> startEdit(ChatLine line);
    void stopEdit();
    // Shows the sentence on the banner while the page is on screen.
    void say(const QString& text);
    // The full-screen editor over the page's own text; a text that is not blank is sent.
    QCoro::Task<> openFullScreen();

private:
    void open();
    void ensureConversation();
    void startOpeningWork();
    void close();
    // The line list of the chat; for now the conversation's empty state, or the circle's history.
    QWidget* makeLineList();
    void chatChanged();
    void redraw();
    QCoro::Task<> restoreDraft();
    void draftArrived();
    void keepDraft();
    void takeShared();
    void loadEarlier();
    void boxFocusChanged(bool focused);
    void followSelfie();
    QCoro::Task<> openTray();

    ChatPageState* state_;
    ChatDrafts& drafts_;
    Preferences& prefs_;
    std::optional<ChatHandle> handle_;
    QWidget* lineSlot_ = nullptr;
    QVBoxLayout* lineSlotLayout_ = nullptr;
    ChatComposerArea* composer_ = nullptr;
};

}  // namespace velto
