#pragma once
// The Chat place: one list of everything the member can write to (Yourself, pinned chats, the
// chats by their newest line with circles slotted in, folded threads, friends without a chat)
// under a search field and the unread button, on the page frame. It owns no chat data: it reads
// its rows from the services on every change, and the view paints only the rows in sight.
#include "chat_ui/src/chats/chats_list_model.h"
#include "chat_ui/src/chats/chats_names.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace velto {

class PullToRefreshOver;
class ChatsRowQuickActions;
class PageFrame;
class Preferences;
class TextController;
class UnreadFilter;
class VeltoAppBar;
class VeltoButton;

class ChatsPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString openThreadsKey = QStringLiteral("velto_chat.open_threads");

    ChatsPage(QWidget* banner, QList<QWidget*> extraActions, Preferences& prefs, QWidget* parent = nullptr);
    ~ChatsPage() override;

    ChatsListModel& model() { return model_; }
    QListView* list() const { return list_; }
    PullToRefreshOver* pull() const { return pull_; }
    TextController& search() { return *search_; }
    UnreadFilter& unreadFilter() { return *filter_; }
    // What the empty state says, empty while rows show.
    QString emptyText() const;

    void rebuild();
    // Marks every chat seen and says how many were.
    QCoro::Task<> clearAllUnseen();
    // What the banner says after `marked` chats were marked seen.
    static QString clearedBanner(int marked);
    void toggleThreads(const QString& key);
    // The tap on a row.
    void activate(int row);
    // The "New chat" button: opens the sheet and acts on its answer.
    QCoro::Task<> newChat();
    // What the sheet's answer opens.
    QCoro::Task<> actOnNewChat(qint64 answer);
    VeltoButton* newChatButton() const { return newChat_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the rows are built from; reads the listed chats' tally, made again when they changed.
    void buildList();
    void buildEmptyPage();
    void layOut();
    void buildNewChat();
    void listen();
    ChatsListInput input();
    // Counts the friend chats and the unseen lines of `listed` again unless they are the very
    // chats counted last time.
    void tally(const QList<Conversation>& listed);
    // The friends list or the circles changed, and with them members' labels or circles' names.
    void friendsChanged();
    void circlesChanged();
    // A change of the chat engine: taken in place when it is one chat changed, else a rebuild.
    void engineChanged();
    bool takeOneChange();
    void showEmpty(const ChatsList& list);
    void redrawUnreadButton(int unseen);
    void startServices();
    void loadOpenThreads();
    QCoro::Task<> newGroup(bool circle);
    QCoro::Task<> openCircle(qint64 circleId);
    void openRowMenu(int row);
    // The member page of the person whose picture leads the row.
    void openMember(int row);
    void tapped(const Conversation& chat);
    void placeNewChat();
    // Scrolling towards the end folds the button to its icon; back towards the start unfolds it.
    void followScroll(int value);

    Preferences& prefs_;
    ChatsListModel model_;
    TextController* search_;
    UnreadFilter* filter_;
    QSet<QString> openThreads_;
    // What the listed chats add up to: the peers of friend chats and the unseen lines. A chat
    // changed is a new object, so the tally stands while each listed chat is the one it counted.
    struct ListedTally {
        std::vector<std::weak_ptr<const void>> chats;
        QSet<qint64> friendsWithChats;
        int unseen = 0;
    };
    ListedTally tally_;
    // The friends and circles as last read, read again on their change notices; a source that
    // tells no changes is read on every rebuild.
    std::optional<QList<ListedFriend>> friends_;
    std::optional<QList<ListedCircle>> circles_;
    // Kept only while both notices come, as they carry every change of a name.
    ChatsNames names_;
    // Whether friends were loading at the last rebuild; a change taken in place leaves it so.
    bool friendsLoading_ = false;
    // Whether the list has shown its first rows or a settled empty state after the engine's
    // first load.
    bool firstRowsIn_ = false;
    PageFrame* frame_;
    QWidget* banner_;
    QWidget* unreadHolder_;
    int shownUnread_ = -1;
    VeltoAppBar* bar_;
    QStackedWidget* stack_;
    PullToRefreshOver* pull_;
    QListView* list_;
    ChatsRowQuickActions* quickActions_;
    QWidget* emptyPage_;
    QLabel* emptyLabel_;
    VeltoButton* showAll_;
    QWidget* noFriends_;
    VeltoButton* newChat_;
    int lastScroll_ = 0;
};

}  // namespace velto
