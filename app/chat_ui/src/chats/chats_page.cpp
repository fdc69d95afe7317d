#include "chat_ui/src/chats/chats_page.h"
#include "toolkit/src/app_routes.h"
#include "ui/src/controls/pull_to_refresh.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/chats_row_delegate.h"
#include "chat_ui/src/chats/chats_row_quick_actions.h"
#include "chat_ui/src/chats/chats_row_words.h"
#include "chat_ui/src/chats/new_chat_sheet.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "platform/src/preferences.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/badge.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_no_zavevid_yet.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/page_frame.h"
#include "ui/src/unread_filter.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velto {

namespace {

// Room under the last row, so that the floating button covers none.
constexpr int kRoomBelow = 88;

// Enter and Space open the current row; a click opens the row it is on (see ChatsPage).
//
// A row moving among rows as tall as it leaves every row where it stood, so the view keeps the
// places it laid out then rather than laying out all the rows again: the list's own layout
// passes every row through the delegate, which for 10,000 chats is most of a moved row's
// redraw. The places are kept only while the rows' heights, one by one, and the room are those
// they were laid out for, and never across rows coming or going, which drop them.
class ChatsListView : public QListView {
public:
    ChatsListView(const ChatsListModel& model, std::function<void(int row)> open, QWidget* parent)
        : QListView(parent), model_(model), open_(std::move(open)) {
        setViewportMargins(0, 0, 0, kRoomBelow);
    }

    void doItemsLayout() override {
        const QSize room = maximumViewportSize();
        if (laidOut_ && model_.heightsMade() == laidHeights_ && room == laidRoom_) {
            // The rows stand where they stood and the scroll bars stay as they are (setting their
            // steps again would repaint them): only the rows are painted again.
            viewport()->update();
            return;
        }
        QListView::doItemsLayout();
        laidHeights_ = model_.heightsMade();
        laidRoom_ = room;
        laidOut_ = true;
    }
    void reset() override {
        laidOut_ = false;
        QListView::reset();
    }
    void setRootIndex(const QModelIndex& index) override {
        laidOut_ = false;
        QListView::setRootIndex(index);
    }

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override {
        laidOut_ = false;
        QListView::rowsInserted(parent, start, end);
    }
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override {
        laidOut_ = false;
        QListView::rowsAboutToBeRemoved(parent, start, end);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
        if (opens && currentIndex().isValid()) {
            open_(currentIndex().row());
            return;
        }
        QListView::keyPressEvent(event);
    }

private:
    const ChatsListModel& model_;
    std::function<void(int row)> open_;
    bool laidOut_ = false;
    quint64 laidHeights_ = 0;
    QSize laidRoom_;
};

}  // namespace

ChatsPage::ChatsPage(QWidget* banner, QList<QWidget*> extraActions, Preferences& prefs, QWidget* parent)
    : QWidget(parent), prefs_(prefs), search_(new TextController({}, this)), filter_(new UnreadFilter(prefs, this)),
      banner_(banner), unreadHolder_(new QWidget(this)) {
    new QHBoxLayout(unreadHolder_);
    unreadHolder_->layout()->setContentsMargins({});
    std::vector<QWidget*> actions{unreadHolder_};
    for (QWidget* action : extraActions) actions.push_back(action);
    auto* field = new VeltoSearchField(search_, QStringLiteral("Search chats"));
    bar_ = new VeltoAppBar(AppBarParts{.title = QStringLiteral("Chat"), .below = field, .actions = actions}, this);

    buildList();
    buildEmptyPage();
    layOut();
    buildNewChat();
    listen();
    startServices();
    rebuild();
}

// The rows, each drawn by the delegate, with their menus and quick actions.
void ChatsPage::buildList() {
    list_ = new ChatsListView(model_, [this](int row) { activate(row); }, this);
    list_->setAccessibleName(QStringLiteral("Chats"));
    list_->setModel(&model_);
    auto* rows = new ChatsRowDelegate(model_, list_);
    list_->setItemDelegate(rows);
    connect(rows, &ChatsRowDelegate::menuPressed, this, &ChatsPage::openRowMenu);
    connect(rows, &ChatsRowDelegate::picturePressed, this, &ChatsPage::openMember);
    // Pictures come in and are decoded after the rows first paint; blocks change the pill.
    connect(&ListedPictures::instance(), &ListedPictures::changed, list_->viewport(), qOverload<>(&QWidget::update));
    connect(&BlockedMembers::instance(), &BlockedMembers::changed, list_->viewport(), qOverload<>(&QWidget::update));
    quickActions_ = new ChatsRowQuickActions(list_, this, model_, *rows);
    rows->setQuickActions(quickActions_);
    list_->setFrameShape(QFrame::NoFrame);
    // The rows paint on the page's surface, light or dark.
    QPalette colours = list_->palette();
    colours.setColor(QPalette::Base, Theme::of(this).scheme.surface);
    list_->setPalette(colours);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // One way in per gesture: `activated` would open a clicked row a second time.
    connect(list_, &QListView::clicked, this, [this, rows](const QModelIndex& index) {
        if (!rows->lastPressOnButton()) activate(index.row());
    });
    // A long press, right click or the menu key opens the row's menu of a chat or thread.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = list_->indexAt(at);
        if (index.isValid()) openRowMenu(index.row());
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatsPage::followScroll);
}

// What stands in place of the list when it has no rows.
void ChatsPage::buildEmptyPage() {
    emptyPage_ = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(emptyPage_);
    emptyLabel_ = new QLabel(emptyPage_);
    emptyLabel_->setAlignment(Qt::AlignCenter);
    emptyLabel_->setWordWrap(true);
    showAll_ = new VeltoButton(VeltoButton::Kind::tonal, QStringLiteral("Show all chats"), {}, emptyPage_);
    connect(showAll_, &QPushButton::clicked, this, [this] { filter_->set(false); });
    noFriends_ = new VeltoNoZavevidYet(true, {}, emptyPage_);
    emptyLayout->addSpacing(Theme::of(this).metrics.spacing.xxl + Theme::of(this).metrics.spacing.l);
    emptyLayout->addWidget(emptyLabel_);
    emptyLayout->addWidget(showAll_, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(noFriends_);
    emptyLayout->addStretch();
}

void ChatsPage::layOut() {
    stack_ = new QStackedWidget(this);
    stack_->addWidget(list_);
    stack_->addWidget(emptyPage_);
    // A pull past the top of the list, or over an empty state, and F5 read the chats again.
    pull_ = new PullToRefreshOver(stack_, [] { return VeltoChat::instance().refresh(); }, this);
    pull_->watch(list_);
    pull_->watch(emptyPage_);

    // The list scrolls by itself and takes the whole page under the bar and the banner.
    frame_ = new PageFrame({}, this);
    frame_->setTitleBar(bar_);
    frame_->setFillsHeight(true);
    QVBoxLayout* column = frame_->bodyLayout();
    column->setContentsMargins({});
    column->setSpacing(0);
    if (banner_) column->addWidget(banner_);
    column->addWidget(pull_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(frame_);
}

void ChatsPage::buildNewChat() {
    // Floats over the list's bottom right corner; the list keeps room below its last row.
    newChat_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("New chat"), QStringLiteral("add_comment"), this);
    newChat_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    newChat_->setAccessibleName(QStringLiteral("New chat"));
    newChat_->setToolTip(QStringLiteral("New chat"));
    connect(newChat_, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("new chat"), [this] { return newChat(); });
    });
}

// The list is built again when the chats or anything its rows show changes.
void ChatsPage::listen() {
    VeltoChat& engine = VeltoChat::instance();
    connect(&engine, &VeltoChat::changed, this, &ChatsPage::engineChanged);
    connect(&engine, &VeltoChat::firstLoadEnded, this, &ChatsPage::rebuild);
    connect(&ChatPins::instance(), &ChatPins::changed, this, &ChatsPage::rebuild);
    connect(&ChatDrafts::instance(), &ChatDrafts::changed, this, &ChatsPage::rebuild);
    connect(&ChatStyle::instance(), &ChatStyle::changed, this, &ChatsPage::rebuild);
    connect(&VeltoFriendColours::instance(), &VeltoFriendColours::changed, this, &ChatsPage::rebuild);
    connect(&AppearOffline::instance(), &AppearOffline::changed, this, &ChatsPage::rebuild);
    // A person switch marks the rows it is on for.
    for (const ChatPersonSwitch& each : VeltoChatHooks::hooks.personSwitches)
        if (each.listenable) connect(each.listenable, &Listenable::changed, this, &ChatsPage::rebuild);
    connect(search_, &TextController::changed, this, &ChatsPage::rebuild);
    connect(filter_, &UnreadFilter::changed, this, &ChatsPage::rebuild);
    if (ChatsListSources::hooks.watchFriends) ChatsListSources::hooks.watchFriends(this, [this] { friendsChanged(); });
    if (ChatsListSources::hooks.watchCircles) ChatsListSources::hooks.watchCircles(this, [this] { circlesChanged(); });
}

ChatsPage::~ChatsPage() {
    // The buttons go before the model they read, which ends before the widgets around the list.
    static_cast<ChatsRowDelegate*>(list_->itemDelegate())->setQuickActions(nullptr);
    delete quickActions_;
}

void ChatsPage::startServices() {
    filter_->load();
    startTask(QStringLiteral("chat pins"), ChatPins::instance().load());
    loadOpenThreads();
    startTask(QStringLiteral("chat drafts"), ChatDrafts::instance().load());
    startTask(QStringLiteral("appear offline"), AppearOffline::instance().load());
    startTask(QStringLiteral("blocks"), BlockedMembers::instance().load());
    if (ChatsListSources::hooks.loadFriends) startTask(QStringLiteral("friends"), ChatsListSources::hooks.loadFriends());
    startTask(QStringLiteral("chat style"), ChatStyle::instance().load());
    startTask(QStringLiteral("chat start"), VeltoChat::instance().start());
    if (ChatsListSources::hooks.loadCircles) startTask(QStringLiteral("circles"), ChatsListSources::hooks.loadCircles());
}

void ChatsPage::loadOpenThreads() {
    const std::optional<QStringList> stored = prefs_.getTextList(openThreadsKey);
    if (!stored) return;
    openThreads_ = QSet<QString>(stored->begin(), stored->end());
}

void ChatsPage::toggleThreads(const QString& key) {
    if (!openThreads_.remove(key)) openThreads_.insert(key);
    rebuild();
    prefs_.setTextList(openThreadsKey, QStringList(openThreads_.begin(), openThreads_.end()));
}

void ChatsPage::tally(const QList<Conversation>& listed) {
    std::vector<std::weak_ptr<const void>>& counted = tally_.chats;
    if (counted.size() == size_t(listed.size())) {
        size_t same = 0;
        while (same < counted.size() && listed[qsizetype(same)].isObject(counted[same])) ++same;
        if (same == counted.size()) return;
    }
    counted.clear();
    counted.reserve(size_t(listed.size()));
    tally_.friendsWithChats.clear();
    tally_.unseen = 0;
    for (const Conversation& chat : listed) {
        counted.push_back(chat.identity());
        tally_.unseen += chat.unseen();
        // The listed chats are the engine's conversations and the self chat.
        if (!chat.isSelf() && chat.groupId() < 1 && chat.userId() > 0) tally_.friendsWithChats.insert(chat.userId());
    }
}

namespace {

// What a source gives, from the list kept since its last change while its changes are told.
template <typename List>
List readKept(std::optional<List>& kept, const std::function<List()>& read, bool told) {
    if (!read) return {};
    if (!told) return read();
    if (!kept) kept = read();
    return *kept;
}

}  // namespace

ChatsListInput ChatsPage::input() {
    VeltoChat& engine = VeltoChat::instance();
    const ChatsListSources::Hooks& sources = ChatsListSources::hooks;
    ChatsListInput input;
    input.listed = engine.listed();
    tally(input.listed);
    input.friendsWithChats = tally_.friendsWithChats;
    input.pins = ChatPins::instance().pinned();
    input.circles = readKept(circles_, sources.circles, bool(sources.watchCircles));
    input.friends = readKept(friends_, sources.friends, bool(sources.watchFriends));
    input.friendsLoading = sources.friendsLoading && sources.friendsLoading();
    input.openThreads = openThreads_;
    input.search = search_->text();
    input.unreadOnly = filter_->value();
    if (sources.watchFriends && sources.watchCircles) {
        input.nameOf = [this](const Conversation& chat) { return names_.of(chat); };
    } else {
        input.nameOf = [&engine](const Conversation& chat) { return engine.nameOf(chat); };
    }
    return input;
}

void ChatsPage::friendsChanged() {
    friends_.reset();
    names_.forget();
    rebuild();
}

void ChatsPage::circlesChanged() {
    circles_.reset();
    names_.forget();
    rebuild();
}

void ChatsPage::rebuild() {
    ChatsListInput made = input();
    friendsLoading_ = made.friendsLoading;
    names_.start();
    ChatsList list = buildChatsList(made);
    names_.end();
    showEmpty(list);
    static_cast<ChatsRowDelegate*>(list_->itemDelegate())->setKeepAtFirstPaint(chatsQuery(made.search).isEmpty() && !made.unreadOnly);
    model_.setList(std::move(list), std::move(made.circles), std::move(made.friends));
    if (banner_) banner_->setVisible(chatsQuery(search_->text()).isEmpty());
    redrawUnreadButton(tally_.unseen);
}

void ChatsPage::engineChanged() {
    if (!takeOneChange()) rebuild();
}

bool ChatsPage::takeOneChange() {
    // A search or the unread filter picks chats by what changed; the empty states have no rows.
    if (!chatsQuery(search_->text()).isEmpty() || filter_->value() || stack_->currentWidget() != list_) return false;
    // Friends and circles are kept from the last rebuild only while their changes are told.
    const ChatsListSources::Hooks& sources = ChatsListSources::hooks;
    if ((sources.friends && !sources.watchFriends) || (sources.circles && !sources.watchCircles)) return false;
    if ((sources.friendsLoading && sources.friendsLoading()) != friendsLoading_) return false;
    VeltoChat& engine = VeltoChat::instance();
    const ChatPins& pins = ChatPins::instance();
    const std::optional<int> moreUnseen =
        model_.takeOneChange(engine.listed(), [&pins](const QString& key) { return pins.contains(key); });
    if (!moreUnseen) return false;
    redrawUnreadButton(shownUnread_ + *moreUnseen);
    return true;
}

void ChatsPage::showEmpty(const ChatsList& list) {
    // Busy on the accessibility bus while the engine's first load runs, and then until the first
    // rows, or an empty state that is not a wait on the friends, are in; a later wait leaves the
    // rows in view, so the page stays ready.
    if (!firstRowsIn_) {
        firstRowsIn_ = !VeltoChat::instance().inFirstLoad() && list.empty != ChatsEmpty::loadingFriends;
        KitAccessible::markBusy(this, !firstRowsIn_);
    }
    if (list.empty == ChatsEmpty::none) {
        stack_->setCurrentWidget(list_);
        return;
    }
    emptyLabel_->setText(list.emptyText);
    emptyLabel_->setVisible(!list.emptyText.isEmpty());
    showAll_->setVisible(list.empty == ChatsEmpty::noUnread);
    noFriends_->setVisible(list.empty == ChatsEmpty::nothing);
    stack_->setCurrentWidget(emptyPage_);
}

QString ChatsPage::emptyText() const {
    if (stack_->currentWidget() == list_) return {};
    return !noFriends_->isHidden() ? QStringLiteral("No friends yet.") : emptyLabel_->text();
}

void ChatsPage::redrawUnreadButton(int unseen) {
    if (unseen == shownUnread_) return;
    // A count that stays above nothing changes only the badge's words: the button, its menu and
    // its place stay, which a new button would set going again (most of an arriving line's redraw).
    auto* shown = unreadHolder_->layout()->count() > 0
                      ? qobject_cast<UnreadFilterButton*>(unreadHolder_->layout()->itemAt(0)->widget())
                      : nullptr;
    if (shown && unseen > 0 && shownUnread_ > 0) {
        shownUnread_ = unseen;
        shown->badge()->setLabel(Badge::countText(unseen));
        return;
    }
    shownUnread_ = unseen;
    QLayoutItem* old = unreadHolder_->layout()->takeAt(0);
    if (old) {
        delete old->widget();
        delete old;
    }
    auto* button = new UnreadFilterButton(unseen, *filter_, [this] { return clearAllUnseen(); },
                                          QStringLiteral("Mark every chat as seen"), unreadHolder_);
    unreadHolder_->layout()->addWidget(button);
}

QCoro::Task<> ChatsPage::clearAllUnseen() {
    auto marking = guarded(this, VeltoChat::instance().seenMarks().markAllSeen());
    const int marked = co_await marking;
    NotificationBar::show(this, clearedBanner(marked));
}

QString ChatsPage::clearedBanner(int marked) {
    if (marked == 0) return QStringLiteral("Nothing unseen.");
    return QStringLiteral("Cleared the badges of ") + QString::number(marked) +
           (marked == 1 ? QStringLiteral(" chat.") : QStringLiteral(" chats."));
}

void ChatsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeNewChat();
}

void ChatsPage::placeNewChat() {
    const int inset = Theme::of(this).metrics.spacing.l;
    const QSize size = newChat_->sizeHint().expandedTo(QSize(56, 56));
    newChat_->setGeometry(width() - size.width() - inset, height() - size.height() - inset, size.width(), size.height());
    newChat_->raise();
}

void ChatsPage::followScroll(int value) {
    if (value == lastScroll_) return;
    const bool towardsEnd = value > lastScroll_;
    lastScroll_ = value;
    const QString text = towardsEnd ? QString() : QStringLiteral("New chat");
    if (newChat_->text() == text) return;
    newChat_->setText(text);
    placeNewChat();
}

QCoro::Task<> ChatsPage::newChat() {
    QList<ListedFriend> friends;
    if (ChatsListSources::hooks.friends) friends = ChatsListSources::hooks.friends();
    auto asking = guarded(this, askNewChat(this, std::move(friends)));
    const std::optional<qint64> answer = co_await asking;
    if (!answer) co_return;
    auto acting = guarded(this, actOnNewChat(*answer));
    co_await acting;
}

QCoro::Task<> ChatsPage::actOnNewChat(qint64 answer) {
    std::optional<QCoro::Task<>> opening;
    if (answer == newChatAnswer::newGroup) {
        opening.emplace(newGroup(false));
    } else if (answer == newChatAnswer::newCircle) {
        opening.emplace(newGroup(true));
    } else if (const std::optional<qint64> circleId = newChatAnswer::circleOf(answer)) {
        opening.emplace(openCircle(*circleId));
    } else if (answer == newChatAnswer::addFriend) {
        if (VeltoChatHooks::hooks.addFriend) opening.emplace(VeltoChatHooks::hooks.addFriend(this));
    } else if (answer > 0) {
        opening.emplace(appRoutes::open(this, appRoutes::chat, appRoutes::chatOf(VeltoChat::instance().conversationWith(answer).key())));
    }
    if (!opening) co_return;
    auto waiting = guarded(this, std::move(*opening));
    co_await waiting;
}

QCoro::Task<> ChatsPage::newGroup(bool circle) {
    Navigator* navigator = Navigator::of(this);
    const QString route = circle ? chatsPages::newCircle : chatsPages::newGroup;
    if (!navigator || !RouteRegistry::has(route)) co_return;
    auto pushing = guarded(this, RouteRegistry::push(navigator, route));
    const std::optional<QVariant> made = co_await pushing;
    if (!made) co_return;
    const QString key = made->toString();
    bool ok = false;
    const qint64 id = key.mid(1).toLongLong(&ok);
    if (!ok || id < 1) co_return;
    if (key.startsWith(QLatin1Char('g'))) {
        auto opening = guarded(this, appRoutes::open(this, appRoutes::chat, appRoutes::chatOf(Conversation::keyForGroup(id))));
        co_await opening;
    } else if (key.startsWith(QLatin1Char('c'))) {
        auto opening = guarded(this, openCircle(id));
        co_await opening;
    }
}

QCoro::Task<> ChatsPage::openCircle(qint64 circleId) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !RouteRegistry::has(chatsPages::circle)) co_return;
    const QVariantMap arguments{{QStringLiteral("id"), circleId}};
    auto pushing = guarded(this, RouteRegistry::push(navigator, chatsPages::circle, arguments));
    const std::optional<QVariant> picked = co_await pushing;
    // The circle page answers the person picked on its people page: their chat opens.
    if (!picked || picked->toLongLong() < 1) co_return;
    auto opening = guarded(this, appRoutes::open(this, appRoutes::chat, appRoutes::chatOf(VeltoChat::instance().conversationWith(picked->toLongLong()).key())));
    co_await opening;
}

void ChatsPage::openMember(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    const ChatsRow& entry = model_.rowAt(row);
    if (entry.kind == ChatsRowKind::yourself) {
        if (ChatsListSources::hooks.openProfile)
            startOwnedTask(this, QStringLiteral("own profile"), [this] { return ChatsListSources::hooks.openProfile(this); });
        return;
    }
    const ChatsRowWords words = chatsRowWords(model_, entry, this);
    if (words.userId < 1 || !RouteRegistry::has(appRoutes::member)) return;
    // A conversation's row opens the page with its chat actions; a friend without a chat, without.
    const bool fromChat = entry.kind == ChatsRowKind::chat;
    startOwnedTask(this, QStringLiteral("member page"), [this, userId = words.userId, name = words.title, fromChat] {
        return appRoutes::open(this, appRoutes::member, appRoutes::memberOf(userId, name, std::nullopt, fromChat));
    });
}

void ChatsPage::openRowMenu(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    const ChatsRow& entry = model_.rowAt(row);
    if (entry.kind == ChatsRowKind::yourself) {
        startOwnedTask(this, QStringLiteral("chat menu"), [this] { return ChatActions::openYourselfMenu(this); });
        return;
    }
    if (entry.kind != ChatsRowKind::chat && entry.kind != ChatsRowKind::thread) return;
    if (const Conversation* chat = model_.conversationOf(entry)) {
        const Conversation chosen = *chat;
        startOwnedTask(this, QStringLiteral("chat menu"), [this, chosen] { return ChatActions::openRowMenu(this, chosen); });
    }
}

void ChatsPage::tapped(const Conversation& chat) {
    // Someone who asked to be a friend is met on their page first, while that page exists.
    if (chat.groupId() < 1 && chat.userId() > 0 && RouteRegistry::has(appRoutes::member)) {
        for (const FriendRequest& request : FriendRequests::instance().incoming())
            if (request.userId == chat.userId()) {
                appRoutes::start(this, appRoutes::member, appRoutes::memberOf(chat.userId()));
                return;
            }
    }
    appRoutes::start(this, appRoutes::chat, appRoutes::chatOf(chat.key()));
}

void ChatsPage::activate(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    const ChatsRow& entry = model_.rowAt(row);
    const Conversation* chat = model_.conversationOf(entry);
    switch (entry.kind) {
    case ChatsRowKind::yourself:
        if (Navigator* navigator = Navigator::of(this))
            startOwnedTask(this, QStringLiteral("yourself page"), [navigator]() -> QCoro::Task<> {
                auto pushing = RouteRegistry::push(navigator, chatsPages::yourself);
                co_await pushing;
            });
        return;
    case ChatsRowKind::chat:
        if (chat) tapped(*chat);
        return;
    case ChatsRowKind::thread:
        if (chat) appRoutes::start(this, appRoutes::chat, appRoutes::chatOf(chat->key(), entry.threadId));
        return;
    case ChatsRowKind::threadsLink:
        if (chat) toggleThreads(chat->key());
        return;
    case ChatsRowKind::friendRow:
        if (const ListedFriend* friendRow = model_.friendOf(entry)) {
            const QString key = VeltoChat::instance().conversationWith(friendRow->userId).key();
            appRoutes::start(this, appRoutes::chat, appRoutes::chatOf(key));
        }
        return;
    case ChatsRowKind::circle:
        if (const ListedCircle* circle = model_.circleOf(entry)) {
            const qint64 id = circle->id;
            startOwnedTask(this, QStringLiteral("circle page"), [this, id] { return openCircle(id); });
        }
        return;
    case ChatsRowKind::startHeading:
        return;
    }
}

}  // namespace velto
