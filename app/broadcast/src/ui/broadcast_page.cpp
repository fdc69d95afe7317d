/*
 * Assembles the feed screen and keeps it in step with the services behind it. Change signals run
 * redraw() or redrawFriends(), which read the services and the process-wide filters afresh and
 * push the result into widgets that already exist. Taps change the filters or start a coroutine,
 * and later change signals bring the outcome back to the screen. The app bar is the exception: it
 * is built anew when the busy state flips, and the tab strip and the caller's actions move across
 * to the new one. The constructor builds the bar, both tabs and the button before followChanges(),
 * because a redraw touches them.
 */
#include "broadcast/src/ui/broadcast_page.h"

#include "account/src/services/member_name.h"
#include "account/src/services/velto_account.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/services/nearby_broadcasts.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "broadcast/src/ui/broadcast_route_choice.h"
#include "broadcast/src/ui/broadcast_scroll_feed.h"
#include "broadcast/src/ui/composer_sheet.h"
#include "broadcast/src/ui/post_page_pieces.h"
#include "broadcast/src/ui/posts_colours.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "platform/src/preferences.h"
#include "profile/src/ui/how_you_see_them.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/bind_to.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/pull_to_refresh.h"
#include "ui/src/controls/velto_no_zavevid_yet.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_zavevid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace velto {

namespace {

const QString kPostsPageArea = QStringLiteral("posts page");
constexpr int kTabIcon = 20, kNewPostSize = 56, kNewPostIcon = 24, kSpinner = 20;
constexpr double kSpinnerStroke = 2;

// The tab's icon with the count drawn at its corner.
QIcon countedIcon(const QString& icon, int count, const QWidget* context) {
    const Theme& theme = Theme::of(context);
    // The pixmap is larger than the icon by one spacing step, which leaves room for the badge.
    // With a step of 12 it is 32 by 32: the icon fills x 0 to 20 and y 6 to 26, and the spare
    // width lies on the right.
    const int side = kTabIcon + theme.metrics.spacing.m;
    QPixmap pixmap(side, side);
    // A new QPixmap holds undefined pixels, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    VeltoIcons::paint(p, QRectF(0, theme.metrics.spacing.m / 2.0, kTabIcon, kTabIcon), icon, theme.scheme.onSurface);
    if (count > 0) {
        // 99 is still written out; from 100 on the text is "99+", which bounds the badge's width.
        const QString words = count > 99 ? QStringLiteral("99+") : QString::number(count);
        QFont font = theme.text.labelSmall.withWeight(700).fontFor(context);
        p.setFont(font);
        const QFontMetrics metrics(font);
        // The badge is at least as wide as it is high, so a single digit sits in a circle and
        // longer text stretches it into a pill.
        const int wide = std::max(metrics.height(), metrics.horizontalAdvance(words) + theme.metrics.spacing.xs);
        // Anchored to the right edge, so a wider count grows leftwards over the icon instead of
        // being cut off.
        const QRectF badge(side - wide, 0, wide, metrics.height());
        p.setPen(Qt::NoPen);
        p.setBrush(theme.scheme.error);
        p.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        p.setPen(theme.scheme.onError);
        p.drawText(badge, Qt::AlignCenter, words);
    }
    return QIcon(pixmap);
}

}  // namespace

// Made on first use and not deleted, so the notifier outlives the pages connected to it. It holds
// `scroll` until load() finds another choice.
ValueNotifier<BroadcastFeedView>& BroadcastFeedViewChoice::value() {
    static auto* value = new ValueNotifier<BroadcastFeedView>(BroadcastFeedView::scroll);
    return *value;
}

// The flag is static and set before the read, so the first call in the process decides; a later
// call returns at once, even with other preferences. Only the exact text "list" changes the view:
// a missing or different value leaves it as it is.
void BroadcastFeedViewChoice::load(const Preferences& prefs) {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    if (prefs.getText(kKey) == QStringLiteral("list")) value().setValue(BroadcastFeedView::list);
}

void BroadcastFeedViewChoice::load() { load(Preferences::instance()); }

BroadcastPage::Services BroadcastPage::Services::app() {
    return {ScrollFeedServices::app(), NearbyBroadcasts::instance(), FriendCardServices::app()};
}

// The move is asked for before the map opens. `mark` counts only together with `at`, and a home
// that can open the map but not move it still opens it and gets true.
bool BroadcastPage::openZavevidMap(QWidget* context, std::optional<QPointF> at, bool mark) {
    if (!BroadcastHooks::hooks.openMap) return false;
    if (at && BroadcastHooks::hooks.focusMap) BroadcastHooks::hooks.focusMap(*at, mark);
    BroadcastHooks::hooks.openMap(context);
    return true;
}

// Holds a request, not the current tab: an empty value means nobody is asking. A request made
// while no page exists waits here until the next constructor picks it up.
ValueNotifier<std::optional<int>>& BroadcastPage::openTab() {
    static auto* tab = new ValueNotifier<std::optional<int>>();
    return *tab;
}

// A plain object without a change signal, so code that alters it has to call redraw() itself, as
// the chips' handlers do. Because it is static, a page built later starts with the filters the
// last one left.
PostsFilters& BroadcastPage::shownFilters() {
    static PostsFilters shown = PostsFilters::initial();
    return shown;
}

// The view choice is loaded after the other constructor has finished. By then the page listens to
// the value, so a stored "list" reaches it as an ordinary change.
BroadcastPage::BroadcastPage(QList<QWidget*> actions, QWidget* parent)
    : BroadcastPage(std::move(actions), Services::app(), parent) {
    BroadcastFeedViewChoice::load();
}

// Works on the services it is given and does not read the preferences; the view is whatever
// BroadcastFeedViewChoice holds at the time.
BroadcastPage::BroadcastPage(QList<QWidget*> actions, Services services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(std::move(services)), column_(new QVBoxLayout(this)),
      tabs_(new QTabBar(this)), pages_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("broadcastPage"));
    const Theme& theme = Theme::of(parent);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    tabs_->setAccessibleName(QStringLiteral("Feed tabs"));
    // The order of the tabs has to match both the Tab enum and the order in which the pages are
    // added below, since the tab index is used directly as the page index. Posts gets its icon in
    // redraw(), where the count is known.
    tabs_->addTab(QStringLiteral("Posts"));
    tabs_->addTab(VeltoIcons::pixmap(QStringLiteral("people_outline"), kTabIcon, theme.scheme.onSurface), QStringLiteral("Zavevid"));
    // The same side as the pixmap from countedIcon(), so the badge is shown at the size it was
    // drawn.
    tabs_->setIconSize(QSize(kTabIcon + theme.metrics.spacing.m, kTabIcon + theme.metrics.spacing.m));
    tabs_->setExpanding(true);
    tabs_->setDrawBase(false);
    // The page becomes the parent of the caller's actions before the first bar takes them in.
    for (QWidget* action : actions_) action->setParent(this);
    // Needs the tabs, which it places in the bar.
    buildBar();
    buildPostsTab();
    buildFriendsTab();
    column_->addWidget(pages_, 1);
    buildNewPostButton();

    // The first tab is the one asked for, held to the tabs.
    if (const std::optional<int> asked = openTab().value()) tabs_->setCurrentIndex(std::clamp(*asked, 0, 1));
    openTab().setValue(std::nullopt);
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    // The tab was chosen before currentChanged was connected, so the page stack is brought level
    // by hand once.
    pages_->setCurrentIndex(tabs_->currentIndex());
    connect(&openTab(), &Listenable::changed, this, [this] { takeTabRequest(); });
    followChanges();
}

// The Posts tab: the chips over the feed.
void BroadcastPage::buildPostsTab() {
    const Theme& theme = Theme::of(this);
    auto* postsTab = new QWidget(pages_);
    QVBoxLayout* postsColumn = flushColumn(postsTab);
    chipRow_ = new QWidget(postsTab);
    chips_ = new QHBoxLayout(chipRow_);
    chips_->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.s, theme.metrics.spacing.m, theme.metrics.spacing.s);
    chips_->setSpacing(theme.metrics.spacing.s);
    auto* chipScroll = new QScrollArea(postsTab);
    chipScroll->setWidget(chipRow_);
    // The row widens to fill the scroll area, which gives the stretch at the end of buildChips()
    // room to hold the chips to the left.
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    // Both bars are hidden; the row can still be wider than its view and scroll.
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    postsColumn->addWidget(chipScroll);
    buildChips();
    // Starts with empty input; redraw() supplies the entries.
    feed_ = new BroadcastScrollFeed({}, services_.feed, postsTab);
    postsColumn->addWidget(feed_, 1);
    pages_->addWidget(postsTab);
}

// The Zavevid tab: the pass-on choice, the heading and the friends; pulled down, or F5, it
// reads the friends again.
void BroadcastPage::buildFriendsTab() {
    // Sets up only the empty column. Its rows are added by the first run of redrawFriends().
    const Theme& theme = Theme::of(this);
    friendsList_ = new QWidget;
    friendsColumn_ = new QVBoxLayout(friendsList_);
    friendsColumn_->setContentsMargins(theme.metrics.padding.page.left(), theme.metrics.spacing.s,
                                       theme.metrics.padding.page.right(), theme.metrics.spacing.xl);
    friendsColumn_->setSpacing(theme.metrics.spacing.s);
    VeltoZavevid& friends = services_.feed.page.friends;
    // The callback captures the friends service, not the page, and returns the service's own task,
    // so a pull here reads just the friends and leaves the bar's busy state alone.
    friendsTab_ = new PullToRefresh(friendsList_, [&friends] { return friends.refresh(); }, pages_);
    pages_->addWidget(friendsTab_);
}

// The button is a child of the page but in no layout: it floats over both tabs, and resizeEvent()
// places it.
void BroadcastPage::buildNewPostButton() {
    const Theme& theme = Theme::of(this);
    newPost_ = new QToolButton(this);
    // The container colours are optional in a scheme; the primary pair stands in for them here and
    // in the style sheet.
    newPost_->setIcon(VeltoIcons::pixmap(QStringLiteral("campaign"), kNewPostIcon, theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary)));
    newPost_->setIconSize(QSize(kNewPostIcon, kNewPostIcon));
    newPost_->setAccessibleName(QStringLiteral("New post"));
    Tooltip::attach(newPost_, QStringLiteral("New post"));
    newPost_->setCursor(Qt::PointingHandCursor);
    newPost_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                                .arg(theme.scheme.primaryContainer.value_or(theme.scheme.primary).name())
                                .arg(theme.metrics.spacing.l));
    connect(newPost_, &QToolButton::clicked, this, [this] {
        startOwnedTask(this, kPostsPageArea, [this]() -> QCoro::Task<> {
            // The composer's result is not used here: the feed is redrawn when the posts service
            // reports a change.
            auto composing = guarded(this, showBroadcastComposer(this, {}, services_.feed.page.posts));
            co_await composing;
        });
    });
}

// Redrawn as the posts, the friends, the nearby posts, the view choice and the colours change;
// the kept posts, the friends and a fresh list are read once.
void BroadcastPage::followChanges() {
    // Posts affect the feed, the count and the chips, but not the friends list, so redraw() is
    // enough.
    bindTo(this, &services_.feed.page.posts, &Broadcasts::changed, [this] { redraw(); });
    // The friend cards follow the chats and posts themselves; the list changes with the friends.
    bindTo(this, &services_.feed.page.friends, &VeltoZavevid::changed, [this] {
        // The friends are an input of the feed as well as the list on the other tab, so both are
        // redrawn.
        redraw();
        redrawFriends();
    });
    connect(&services_.nearby, &NearbyBroadcasts::changed, this, [this] { redraw(); });
    connect(&BroadcastFeedViewChoice::value(), &Listenable::changed, this, [this] { redraw(); });
    connect(&VeltoFriendColours::instance(), &VeltoFriendColours::changed, this, [this] {
        redraw();
        redrawFriends();
    });

    // The steps run one after another: kept posts first, so there can be something to show before
    // the slower refresh. This first read does not set the busy state, so the bar keeps its
    // refresh button meanwhile.
    startOwnedTask(this, kPostsPageArea, [this]() -> QCoro::Task<> {
        Broadcasts& posts = services_.feed.page.posts;
        VeltoZavevid& friends = services_.feed.page.friends;
        auto restoring = guarded(this, posts.restore());
        co_await restoring;
        auto loading = guarded(this, friends.load());
        co_await loading;
        auto refreshing = guarded(this, posts.refresh());
        co_await refreshing;
    });
}

// Run once from the constructor and then twice for each refresh, at its start and its end. While
// busy, the spinner takes the place of the refresh button, so the bar offers no second refresh.
void BroadcastPage::buildBar() {
    std::vector<QWidget*> actions;
    if (busy_) {
        auto* spinner = new BusySpinner(kSpinner, kSpinnerStroke, Theme::of(this).scheme.primary);
        spinner->setAccessibleName(QStringLiteral("Refreshing"));
        actions.push_back(spinner);
    } else {
        actions.push_back(new BarAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
            startOwnedTask(this, kPostsPageArea, [this]() -> QCoro::Task<> {
                auto refreshing = guarded(this, refresh());
                co_await refreshing;
            });
        }));
    }
    for (QWidget* action : actions_) actions.push_back(action);
    // The one tab strip is handed to each new bar, so the chosen tab and the strip's connections
    // survive the rebuild.
    auto* bar = new VeltoAppBar(AppBarParts{.hints = true, .title = QStringLiteral("Feed"), .actions = std::move(actions), .bottom = tabs_}, this);
    if (bar_) {
        // The extra actions belong to the one who gave them: they move to the new bar.
        column_->replaceWidget(bar_, bar);
        bar_->hide();
        // Deleted later because the refresh that led here may have been started by a button inside
        // the old bar, whose click handler can still be on the stack. Hiding it first keeps two
        // bars from showing together.
        bar_->deleteLater();
    } else {
        // On the first call the page stack is not in the column yet; index 0 puts the bar on top
        // in any case.
        column_->insertWidget(0, bar);
    }
    bar_ = bar;
}

int BroadcastPage::currentTab() const { return tabs_->currentIndex(); }

// The sum shown on the badge: 3 unseen posts and 2 new replies give 5.
int BroadcastPage::postsCount() const {
    const Broadcasts& posts = services_.feed.page.posts;
    return posts.unseenCount() + int(posts.repliesNewCount());
}

// The failure is caught and held so that the busy state ends and the refresh button returns on
// either outcome. Only then is it thrown again for the caller to handle.
QCoro::Task<> BroadcastPage::refresh() {
    busy_ = true;
    buildBar();
    auto steps = attempt(guarded(this, refreshFeed()));
    const std::exception_ptr failure = (co_await steps).failure();
    busy_ = false;
    buildBar();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> BroadcastPage::refreshFeed() {
    // A copy, because the user can tap chips while the steps below are waiting. The refresh
    // follows the filters as they stood at its start; a filter switched on meanwhile is fetched by
    // toggle().
    const PostsFilters filters = shownFilters();
    // Each step waits for the one before, and one that throws skips those after it.
    co_await services_.feed.page.friends.refresh(false);
    co_await services_.feed.page.posts.refresh();
    if (filters.has(PostsFilter::all)) co_await services_.nearby.refresh();
    if (filters.has(PostsFilter::palettes)) co_await services_.feed.page.posts.paletteAssets().refresh();
}

void BroadcastPage::takeTabRequest() {
    const std::optional<int> asked = openTab().value();
    if (!asked) return;
    // Emptied before it is acted on. This signals a change and enters this method again, where the
    // empty value returns at once. A number outside the tabs is therefore used up without effect.
    openTab().setValue(std::nullopt);
    if (*asked >= 0 && *asked < tabs_->count() && *asked != tabs_->currentIndex()) tabs_->setCurrentIndex(*asked);
}

// Computes the whole feed anew from the services, the filters and the current time, then updates
// the chips, the tab's count and the button. It creates no chips or tabs, so it can run on every
// change.
void BroadcastPage::redraw() {
    const PostsFilters& filters = shownFilters();
    const PostsFeed shown = postsFeed(filters, {services_.feed.page.posts, services_.feed.page.friends, services_.nearby,
                                                services_.feed.page.me(), Clock::nowUtc()});
    // The feed gets the page's own refresh(), so refreshing from the feed shows the same spinner
    // in the bar.
    feed_->setInput({shown.entries, [this]() -> QCoro::Task<> { return refresh(); }, shown.emptyText, shown.loading, shown.error});
    const int count = postsCount();
    // `posts` is the Tab value 0 here, not the posts service.
    tabs_->setTabIcon(posts, countedIcon(QStringLiteral("campaign"), count, this));
    tabs_->setTabToolTip(posts, count > 0 ? QStringLiteral("Posts, %1 new").arg(count) : QStringLiteral("Posts"));
    const bool list = BroadcastFeedViewChoice::value().value() == BroadcastFeedView::list;
    newPost_->setToolButtonStyle(list ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    newPost_->setText(list ? QStringLiteral("Post") : QString());
    redrawChips();
    // The button's text may just have changed its width, so it is placed again. The null event
    // means "only place the button".
    resizeEvent(nullptr);
}

// Run once; afterwards redrawChips() only shows, hides and selects what was made here.
void BroadcastPage::buildChips() {
    const auto chip = [this](const QString& label, std::function<void()> tap) {
        auto* made = new Chip(label, true, chipRow_);
        made->setAccessibleName(label);
        // The row scrolls sideways rather than squeezing its chips.
        made->setMinimumWidth(made->sizeHint().width());
        connect(made, &Chip::tapped, this, std::move(tap));
        chips_->addWidget(made);
        return made;
    };
    // One chip for Mine and one for Mine (active): the step shows the one that fits.
    for (Chip** mine : {&mineChip_, &mineActiveChip_}) {
        *mine = chip(mine == &mineChip_ ? QStringLiteral("Mine") : QStringLiteral("Mine (active)"), [this] {
            shownFilters().stepMine();
            redraw();
        });
        Tooltip::attach(*mine, QStringLiteral("Tap again for Mine (active), then off"));
    }
    for (auto [filter, label] : {std::pair{PostsFilter::zavevid, QStringLiteral("Zavevid")},
                                 std::pair{PostsFilter::zavevidOfZavevid, QStringLiteral("Zavevid of friends")},
                                 std::pair{PostsFilter::all, QStringLiteral("Nearby")}}) {
        const PostsFilter kind = filter;
        // The state is read at the moment of the tap, so the chip flips what is shown then, not
        // what was shown when it was built.
        filterChips_.append({kind, chip(label, [this, kind] { toggle(kind, !shownFilters().has(kind)); })});
    }
    // This chip is visible only while its filter is on, so a tap can only switch it off. Switching
    // it on goes through moreFilters().
    palettesChip_ = chip(QStringLiteral("Colour palettes"), [this] { toggle(PostsFilter::palettes, false); });
    QPushButton* more = postTextButton(QStringLiteral("More filters"), QStringLiteral("filter"), chipRow_);
    connect(more, &QPushButton::clicked, this, [this] { moreFilters(); });
    chips_->addWidget(more);
    chips_->addStretch();
}

// `yoursActive` decides which of the two Mine chips is visible, so exactly one of them shows. The
// active one and the palettes chip stay selected for good, since they appear only while their
// filters are on.
void BroadcastPage::redrawChips() {
    const PostsFilters& filters = shownFilters();
    const bool active = filters.has(PostsFilter::yoursActive);
    mineChip_->setVisible(!active);
    mineChip_->setSelected(filters.has(PostsFilter::yours));
    mineActiveChip_->setVisible(active);
    mineActiveChip_->setSelected(true);
    for (const auto& [filter, chip] : filterChips_) chip->setSelected(filters.has(filter));
    palettesChip_->setSelected(true);
    palettesChip_->setVisible(filters.has(PostsFilter::palettes));
    // A chosen chip is wider by its check mark.
    for (Chip* chip : chipRow_->findChildren<Chip*>()) chip->setMinimumWidth(chip->sizeHint().width());
}

// Switching Nearby or the palettes on also fetches their data; switching them off fetches nothing.
// The redraw does not wait for the fetch, so the feed first shows what is already held. The
// fetches are started without the page as owner.
void BroadcastPage::toggle(PostsFilter filter, bool on) {
    shownFilters().toggle(filter, on);
    if (on && filter == PostsFilter::all) startTask(kPostsPageArea, services_.nearby.refresh());
    if (on && filter == PostsFilter::palettes) startTask(kPostsPageArea, services_.feed.page.posts.paletteAssets().refresh());
    redraw();
}

void BroadcastPage::moreFilters() {
    // Read before the sheet opens and used for both the tick and the outcome, so a choice does the
    // opposite of what the sheet showed.
    const bool was = shownFilters().has(PostsFilter::palettes);
    VeltoMenuItem row{.icon = QStringLiteral("palette"),
                      .colour = posts_colours::palettes,
                      .title = QStringLiteral("Colour palettes"),
                      .subtitle = QStringLiteral("Shared palettes only, everyone's"),
                      .value = QStringLiteral("palettes")};
    if (was) {
        const QColor tick = Theme::of(this).scheme.primary;
        row.trailing = [tick](QWidget* parent) -> QWidget* { return new VeltoIcon(QStringLiteral("check"), kTabIcon, tick, parent); };
    }
    startOwnedTask(this, kPostsPageArea, [this, row, was]() -> QCoro::Task<> {
        auto asking = guarded(this, showVeltoMenuSheet<QString>(this, ShowMenuSheet{.items = {row}, .title = QStringLiteral("More filters")}));
        const std::optional<QString> chosen = co_await asking;
        // The sheet has one row, so having a value is enough and its text is not compared. No
        // value leaves the filters alone.
        if (chosen) toggle(PostsFilter::palettes, !was);
    });
}

// The friends' rows are kept while the friend reads the same, so a change to one friend leaves
// the others' rows, their open cards and the focus as they were.
void BroadcastPage::redrawFriends() {
    const Theme& theme = Theme::of(this);
    // The null row list marks the first run, which builds the fixed parts in their order on
    // screen. Later runs change only the heading, the empty notice and the rows.
    if (!friendRows_) {
        friendsColumn_->addWidget(new ZavevidOfZavevidChoice(friendsList_));
        friendsHeading_ = plainLabel(QString(), friendsList_);
        theme.text.titleSmall.withWeight(700).applyTo(friendsHeading_);
        friendsColumn_->addWidget(friendsHeading_);
        noFriends_ = new VeltoNoZavevidYet(true, {}, friendsList_);
        friendsColumn_->addWidget(noFriends_);
        friendRows_ = new KeyedRowList(friendsList_);
        friendRows_->setSpacing(theme.metrics.spacing.s);
        // A friend's menu can end their row from inside its own handler.
        friendRows_->setRemovedLater(true);
        friendsColumn_->addWidget(friendRows_);
        friendsColumn_->addStretch();
    }
    const QList<VeltoFriend>& friends = services_.feed.page.friends.zavevid();
    friendsHeading_->setText(QStringLiteral("Velto One friends (%1)").arg(friends.size()));
    noFriends_->setVisible(friends.isEmpty());
    // Rows are matched by a key made of the friend's id, colour and full JSON. If friend 42 is
    // renamed, the JSON and so the key differ and that row is made anew, while the others keep
    // theirs. Since the key covers what a row shows of its friend, the update callback at the end
    // has nothing to do.
    friendRows_->setItems(
        std::vector<VeltoFriend>(friends.begin(), friends.end()),
        // A card is made again when its friend's colour moves.
        [this](const VeltoFriend& one) {
            const std::optional<QColor> colour = services_.cards && services_.cards->colourOf
                                                     ? services_.cards->colourOf(this, one.userId)
                                                     : std::nullopt;
            return QString::number(one.userId) + QLatin1Char(' ') + colour.value_or(QColor()).name() + QLatin1Char(' ') +
                   QString::fromStdString(one.toJson().dump());
        },
        [this](const VeltoFriend& one) { return friendRow(one); }, [](QWidget*, const VeltoFriend&) {});
}

QWidget* BroadcastPage::friendRow(const VeltoFriend& one) {
    // Made without a parent: the card is handed it, or the plain row adopts it further down.
    QToolButton* menu = postIconButton(QStringLiteral("more_vert"), QStringLiteral("Friend menu: ") + one.label(), nullptr);
    // The friend is captured by value, so the handler does not depend on the list the row was
    // built from.
    connect(menu, &QToolButton::clicked, this, [this, one, menu] { friendMenu(one, menu); });
    if (services_.cards) {
        auto* card = new FriendCard(one, menu, *services_.cards, friendRows_);
        card->setObjectName(QStringLiteral("friend-") + QString::number(one.userId));
        return card;
    }
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(friendRows_);
    row->setObjectName(QStringLiteral("friend-") + QString::number(one.userId));
    row->setAccessibleName(one.label());
    QHBoxLayout* line = flushRow(row, theme.metrics.spacing.m);
    // The picture maker is optional; without one the row starts with the name.
    if (services_.feed.page.picture) line->addWidget(services_.feed.page.picture(one.userId, one.label(), row));
    QLabel* name = plainLabel(one.label(), row);
    theme.text.titleSmall.applyTo(name);
    line->addWidget(name, 1);
    menu->setParent(row);
    line->addWidget(menu);
    return row;
}

void BroadcastPage::friendMenu(const VeltoFriend& friendRow, QWidget* anchor) {
    std::vector<VeltoPopupEntry> rows;
    // Chat is offered only where the app has registered a chat route.
    if (RouteRegistry::has(appRoutes::chat)) rows.push_back(veltoActionMenuItem(VeltoAction::chat, QStringLiteral("chat")));
    rows.push_back(veltoIconMenuItem(QStringLiteral("edit"), posts_colours::rename,
                                     QStringLiteral("Rename"), QStringLiteral("rename")));
    rows.push_back(veltoIconMenuItem(QStringLiteral("person_remove"), FixedRoles::actions.remove, QStringLiteral("Unfriend"),
                                     QStringLiteral("remove"), true));
    // The button's place is worked out now, in screen coordinates, because its row may be replaced
    // while the menu is open and the coroutine must not need the button then.
    const QRect at(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    startOwnedTask(this, kPostsPageArea, [this, rows, at, friendRow]() -> QCoro::Task<> {
        auto asking = guarded(this, veltoMenu<QString>(this, at, rows, VeltoMenuOptions{.fromRight = true}));
        const std::optional<QString> chosen = co_await asking;
        if (chosen) friendAction(friendRow, *chosen);
    });
}

// Both arguments are taken by value and copied into the coroutine, which goes on after this call
// has returned.
void BroadcastPage::friendAction(VeltoFriend friendRow, QString value) {
    if (value == QLatin1String("chat")) {
        appRoutes::start(this, appRoutes::chat, appRoutes::chatWith(friendRow.userId));
        return;
    }
    startOwnedTask(this, kPostsPageArea, [this, friendRow, value]() -> QCoro::Task<> {
        VeltoZavevid& friends = services_.feed.page.friends;
        // The inner coroutine borrows the outer one's variables by reference; that holds because
        // the outer one waits for it to end. A failure in either branch arrives as one result.
        auto acting = attempt([&]() -> QCoro::Task<> {
            if (value == QLatin1String("rename")) {
                auto asking = guarded(this, askNameForThem(this, friendRow.displayName,
                                                           MemberName::of(friendRow.publicNickname, friendRow.publicPin)));
                const std::optional<QString> name = co_await asking;
                // No answer or an unchanged name ends here without a call to the service. A friend
                // without a display name compares as empty, so an empty answer changes nothing
                // either.
                if (!name || *name == friendRow.displayName.value_or(QString())) co_return;
                auto renaming = guarded(this, friends.rename(friendRow.userId, *name));
                co_await renaming;
            } else if (value == QLatin1String("remove")) {
                auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Unfriend ") + friendRow.label() + QStringLiteral("?"),
                                                         {.words = QStringLiteral("It ends the friendship for both of you."),
                                                          .cancelLabel = QStringLiteral("Keep"),
                                                          .confirmLabel = QStringLiteral("Unfriend"),
                                                          .destructive = true}));
                // Declining is a normal end, not a failure, so no notification follows.
                if (!co_await asking) co_return;
                auto removing = guarded(this, friends.remove(friendRow.userId));
                co_await removing;
            }
        });
        // Only failures are announced. After a success the list follows the friends service's
        // change signal.
        if (const Attempt<> acted = co_await acting; !acted) NotificationBar::show(this, friendlyError(acted.failure()));
    });
}

// Also called by redraw() with null, so only a real event goes to the base class.
void BroadcastPage::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    const int gap = Theme::of(this).metrics.spacing.l;
    newPost_->adjustSize();
    // Never narrower than the round size: a hint of 40 gives 56 by 56, while one of 90 for icon
    // and text gives 90 by 56. On a page 400 wide with a gap of 24, the first starts at x 320.
    const QSize size(std::max(kNewPostSize, newPost_->sizeHint().width()), kNewPostSize);
    newPost_->setGeometry(width() - gap - size.width(), height() - gap - size.height(), size.width(), size.height());
    // Keeps the button above the page stack and a newly built bar, which are its siblings.
    newPost_->raise();
}

}  // namespace velto
