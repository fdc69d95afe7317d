#pragma once
// The home's Feed tab: the "Feed" bar with its refresh, the Posts tab (filter chips over the
// scroll feed) and the Zavevid tab (the friends with their menu), and the "New post" button.
// It rebuilds from the posts, the friends list and the nearby posts on each of their changes
// and keeps no copies. `openTab` brings a tab forward from anywhere in the app.
#include "broadcast/src/ui/friend_card.h"
#include "broadcast/src/ui/posts_page_entries.h"
#include "broadcast/src/ui/scroll_feed_page.h"
#include "toolkit_core/src/listenable.h"

#include <QList>
#include <QPointF>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace velto {

class BroadcastScrollFeed;
class Chip;
class KeyedRowList;
class NearbyBroadcasts;
class Preferences;
class PullToRefresh;
struct VeltoFriend;

enum class BroadcastFeedView { list, scroll };

// How the feed is shown; "broadcast.feed_view" is read once per process.
class BroadcastFeedViewChoice {
public:
    static inline const QString kKey = QStringLiteral("broadcast.feed_view");
    static ValueNotifier<BroadcastFeedView>& value();
    static void load(const Preferences& prefs);
    static void load();
};

class BroadcastPage : public QWidget {
    Q_OBJECT
public:
    enum Tab { posts = 0, zavevid = 1 };

    struct Services {
        ScrollFeedServices feed;
        NearbyBroadcasts& nearby;
        // What the friend cards read; without it a friend is a plain row with its menu.
        std::optional<FriendCardServices> cards{};
        static Services app();
    };

    explicit BroadcastPage(QList<QWidget*> actions, QWidget* parent = nullptr);
    BroadcastPage(QList<QWidget*> actions, Services services, QWidget* parent = nullptr);

    // Switches the home to its friends map, asking the map first to move to `at` (and mark
    // it); false, with nothing done, while the home has no map.
    static bool openZavevidMap(QWidget* context, std::optional<QPointF> at = std::nullopt, bool mark = false);

    // A tab to bring forward; reset to none once applied (or found outside the tabs).
    static ValueNotifier<std::optional<int>>& openTab();
    // The filters shown, for the life of the process.
    static PostsFilters& shownFilters();

    // Friends, then posts, then the nearby posts or palettes while they are shown; passes a
    // failure on after the busy state ends.
    QCoro::Task<> refresh();
    bool isBusy() const { return busy_; }
    int currentTab() const;
    QTabBar* tabs() const { return tabs_; }
    BroadcastScrollFeed* feed() const { return feed_; }
    // The count on the Posts tab: unseen posts and new replies.
    int postsCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBar();
    void buildPostsTab();
    void buildFriendsTab();
    void buildNewPostButton();
    void followChanges();
    void redraw();
    void buildChips();
    void redrawChips();
    void redrawFriends();
    QWidget* friendRow(const VeltoFriend& one);
    void toggle(PostsFilter filter, bool on);
    void takeTabRequest();
    void moreFilters();
    void friendMenu(const VeltoFriend& friendRow, QWidget* anchor);
    void friendAction(VeltoFriend friendRow, QString value);
    QCoro::Task<> refreshFeed();

    QList<QWidget*> actions_;
    Services services_;
    bool busy_ = false;
    QVBoxLayout* column_;
    QWidget* bar_ = nullptr;
    QTabBar* tabs_;
    QStackedWidget* pages_;
    QHBoxLayout* chips_;
    QWidget* chipRow_;
    Chip* mineChip_ = nullptr;
    Chip* mineActiveChip_ = nullptr;
    QList<std::pair<PostsFilter, Chip*>> filterChips_;
    Chip* palettesChip_ = nullptr;
    BroadcastScrollFeed* feed_;
    QWidget* friendsList_;
    PullToRefresh* friendsTab_;
    QVBoxLayout* friendsColumn_;
    QLabel* friendsHeading_ = nullptr;
    QWidget* noFriends_ = nullptr;
    KeyedRowList* friendRows_ = nullptr;
    QToolButton* newPost_;
};

}  // namespace velto
