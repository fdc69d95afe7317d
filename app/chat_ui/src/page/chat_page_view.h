#pragma once
// The screen of one conversation: it opens the chat in the engine, keeps the composer's draft
// and takes what was shared into the chat, loads earlier lines as the member nears the oldest
// one, remembers itself as the open chat, and hands extensions its ChatHandle. Closing undoes
// the opening. The line list goes in the slot that makeLineList fills.
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/extensions/chat_items.h"
#include "chat_ui/src/line_menu/line_actions.h"
#include "chat_ui/src/lines/line_arrangement.h"
#include "chat_ui/src/page/chat_page_view_seen.h"
#include "chat_ui/src/page/jump/line_jump.h"
#include "chat_ui/src/page/picking/line_picking.h"
#include "chat_ui/src/page/tray/chat_tray.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "ui/src/page_frame.h"

#include <QSet>
#include <optional>

class QVBoxLayout;

namespace velto {

class ChatComposerArea;
class KeyedRowList;
class ChatLineList;
class LineJump;
class ChatPageState;
class Preferences;
class ChatDrafts;
class Conversation;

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
    // The chat's name as the page shows it: the conversation's, or the friend's label before
    // the conversation exists.
    QString chatName() const;
    // Shows the sentence on the banner while the page is on screen.
    void say(const QString& text);
    // The full-screen editor over the page's own text; a text that is not blank is sent.
    QCoro::Task<> openFullScreen();

    // The frame (chat_page_frame.cpp): the bar now shown above the page, and the thin bar
    // over the lines while the engine catches up on a backlog.
    QWidget* topBar() const { return topBar_; }
    QWidget* catchingUpBar() const { return catchingUp_; }
    // Picking lines (line_picking.h): the picking bar stands in for the top bar and a back
    // action ends it.
    void setPicking(bool picking);
    void setPicked(QSet<QString> lineIds);
    // Shows and highlights one line of the chat (chat_page_frame.cpp, with the jump).
    void jumpTo(const ChatLine& line);
    LineJump& lineJump();
    // Narrows the lines to a thread, or back to the main chat for none.
    void openThread(std::optional<QString> threadId);
    // Who wrote a line, as the page words it.
    QString authorOf(const ChatLine& line) const;
    ChatLineList* lineList() const;
    // The page's line actions (the message menu and what its choices do), made on first use.
    LineActions& lineActions();
    // The chat menu behind "More", and running one of its values.
    QCoro::Task<> openChatMenu();
    QCoro::Task<> runChatMenu(QString value);
    // The group's info page; it may answer a member's chat to open instead.
    QCoro::Task<> openGroupInfo();
    // What the list draws follows the page: the open thread and the picks.
    void syncListState();

private:
    // What the line actions, the jump and the line list ask of the page.
    class Steps final : public LineActionsPage, public LineJumpPage, public LineListHolds {
    public:
        explicit Steps(ChatPageView& page) : page_(page) {}
        QCoro::Task<> startEdit(ChatLine line) override { return page_.startEdit(std::move(line)); }
        void startPicking(QSet<QString> lineIds) override { page_.setPicked(std::move(lineIds)); }
        ChatLineList* lineList() const override { return page_.lineList(); }
        bool pageShown() const override { return page_.isVisible(); }
        bool leaveSearchOrThread() override;
        bool withholdsMedia(const ChatLine& line) const override;
        QSet<QString> sentLines() const override;

    private:
        ChatPageView& page_;
    };

    void open();
    void ensureConversation();
    void startOpeningWork();
    void close();
    // The line list of the chat; for now the conversation's empty state, or the circle's history.
    QWidget* makeLineList();
    void chatChanged();
    void followAnswers(const Conversation* conversation);
    void redraw();
    QCoro::Task<> restoreDraft();
    void draftArrived();
    void keepDraft();
    void takeShared();
    void loadEarlier();
    void boxFocusChanged(bool focused);
    void followSelfie();
    QCoro::Task<> openTray();
    std::vector<ChatTrayItem> trayItems();
    // The frame (chat_page_frame.cpp).
    void buildFrame();
    void redrawFrame();
    QWidget* makeTopBar();
    void addRowsAboveLines(QVBoxLayout* rows);
    void redrawBands();
    QCoro::Task<> clearHere();

    ChatPageState* state_;
    Steps steps_{*this};
    ChatDrafts& drafts_;
    Preferences& prefs_;
    std::optional<ChatHandle> handle_;
    QWidget* lineSlot_ = nullptr;
    QVBoxLayout* lineSlotLayout_ = nullptr;
    ChatComposerArea* composer_ = nullptr;
    QWidget* topBar_ = nullptr;
    QWidget* catchingUp_ = nullptr;
    KeyedRowList* bands_ = nullptr;
    LineJump* jump_ = nullptr;
    ChatPageSeen seen_;
    LinePicking picking_{*this};
    QString lastAnswer_;  // the newest answering line the line cards were made after
};

}  // namespace velto
