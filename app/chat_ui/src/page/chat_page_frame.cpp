// The frame of the conversation page: its top bar (the picking bar, a circle's own bar, or the
// chat's coloured bar with its actions and the chat menu), the rows between the bar and the
// lines (a friend's state bars, the pinned strip and the thread row), the thin bar over the
// lines while the engine catches up, and jumping to a line.
#include "chat_ui/src/page/chat_page_view.h"

#include "account/src/services/blocked_members.h"
#include "account/src/ui/member_state_bars.h"
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/chat_bar/chat_bar_choice.h"
#include "chat_ui/src/chat_media/chat_media_page.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/yourself_page.h"
#include "chat_ui/src/conversation_settings/conversation_settings_page.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/line_menu/line_menu_rules.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/line_arrangement.h"
#include "chat_ui/src/page/chat_page_bars.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/jump/line_jump.h"
#include "chat_ui/src/page/pins/pins_threads.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "chat_ui/src/page/title/chat_title.h"
#include "e2e/src/device_keys.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/overlays/velto_hints.h"
#include "ui/src/velto_colours.h"
#include "zavevid/src/velto_zavevid.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

namespace {

// The fixed thread of the chats kept on this device.
ChatThread thisDeviceThread() {
    // Built afresh for the bar's facts and stored in no conversation. Its id is one of the two
    // that barColour leaves without a tint.
    ChatThread thread;
    thread.id = QStringLiteral("this-device");
    thread.name = QStringLiteral("On This Device");
    return thread;
}

}  // namespace

// Lays out the slots above the lines from top to bottom: the friend's state bars, the bands, then
// the thin progress bar. The bands start empty and the progress bar hidden; redrawBands and
// redrawFrame fill and show them as the state asks.
void ChatPageView::buildFrame() {
    QVBoxLayout* column = bodyLayout();
    auto* rows = new QWidget(body());
    rows->setObjectName(QStringLiteral("rowsAboveLines"));
    QVBoxLayout* rowsLayout = flushColumn(rows);
    addRowsAboveLines(rowsLayout);
    column->addWidget(rows);
    bands_ = new KeyedRowList(body());
    bands_->setObjectName(QStringLiteral("pinsAndThread"));
    // The strip's tap may redraw the page while it is being handled.
    bands_->setRemovedLater(true);
    column->addWidget(bands_);
    auto* catchingUp = new LinearProgress(std::nullopt, body());
    catchingUp->setFixedHeight(2);
    catchingUp->setAccessibleName(QStringLiteral("Loading history…"));
    catchingUp->hide();
    catchingUp_ = catchingUp;
    column->addWidget(catchingUp_);
    const auto redrawAll = [this] { state_->redraw(); };
    connect(&VeltoFriendColours::instance(), &VeltoFriendColours::changed, this, redrawAll);
    connect(&ChatBarChoice::instance(), &Listenable::changed, this, redrawAll);
    connect(&ChatStyle::instance(), &ChatStyle::changed, this, redrawAll);
    // The title's name, the tray's entries and the transcript actions follow these.
    const auto redrawTop = [this] { redrawFrame(); };
    connect(&VeltoZavevid::instance(), &VeltoZavevid::changed, this, redrawTop);
    connect(&ChatSending::instance(), &Listenable::changed, this, redrawTop);
    connect(&LocalTranscripts::instance(), &Listenable::changed, this, redrawTop);
    // While lines are picked, Ctrl+A picks every shown line, Delete asks to delete the picks
    // and Escape ends picking.
    const auto pickingKey = [this](QKeySequence keys, std::function<void()> run) {
        // WidgetWithChildrenShortcut lets the key work while the focus is on the page or anything
        // inside it. redrawFrame finds the shortcut by its object name among the page's direct
        // children, so the name and the parent must stay as they are.
        auto* shortcut = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        shortcut->setObjectName(QStringLiteral("pickingKey"));
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this, run] {
            // The enabled state is refreshed only in redrawFrame, so the picks are checked again
            // at the key press.
            if (state_->picked) run();
        });
    };
    pickingKey(QKeySequence::SelectAll, [this] { picking_.pickAll(); });
    pickingKey(QKeySequence(Qt::Key_Delete), [this] {
        startOwnedTask(this, QStringLiteral("delete picked"), [this] { return picking_.deletePicked(); });
    });
    pickingKey(QKeySequence(Qt::Key_Escape), [this] { setPicking(false); });
}

// For a one-to-one chat with a friend: the identity-changed bar, then the blocked bar; each
// shows only while its state holds.
void ChatPageView::addRowsAboveLines(QVBoxLayout* rows) {
    const VeltoChatPage& page = state_->page;
    // The friend is read when the frame is built, not at later redraws. Without a user id of 1 or
    // more there is no member whose keys or block could be watched, so no bar is added.
    if (!page.isFriend() || page.userId < 1) return;
    const QString name = VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(page.userId) : QString();
    rows->addWidget(new IdentityChangedBar(DeviceKeys::instance(), page.userId, rows->parentWidget()));
    rows->addWidget(new BlockedBar(BlockedMembers::instance(), page.userId, name, false, rows->parentWidget()));
}

// Brings the frame in line with the state: the progress bar, the top bar, the picking keys, then
// the bands. The top bar is built anew at each call, so no pointer to an old bar or its buttons
// should be kept across a redraw.
void ChatPageView::redrawFrame() {
    const bool catching = state_->chat.sync().holding() && !state_->page.isCircle();
    if (catchingUp_) catchingUp_->setVisible(catching);
    topBar_ = makeTopBar();
    setTitleBar(topBar_);
    // The picking keys answer only while picking, so Escape and Ctrl+A keep their other uses.
    for (QShortcut* key : findChildren<QShortcut*>(QStringLiteral("pickingKey"), Qt::FindDirectChildrenOnly))
        key->setEnabled(state_->picked.has_value());
    redrawBands();
}

void ChatPageView::redrawBands() {
    // The band list exists only after buildFrame, so an earlier redraw stops here.
    if (!bands_) return;
    // Each band is known by what it shows, so a new line elsewhere in the chat leaves them (and
    // the focus on them) as they are.
    struct Band {
        QString key;
        std::function<QWidget*()> make;
    };
    std::vector<Band> bands;
    const VeltoChatPage& page = state_->page;
    // Without a conversation there is no pinned strip, but the thread row can still be made;
    // threadRow is then given a null pointer.
    const Conversation* conversation = state_->chat.conversation(state_->key);
    if (conversation) {
        if (const QString key = pinnedStripKey(*conversation); !key.isEmpty())
            bands.push_back({key, [this, conversation] { return pinnedStrip(*this, *conversation, bands_); }});
    }
    // A circle's box brings its own parts.
    if (!page.isCircle() && (page.here || state_->threadId))
        bands.push_back({threadRowKey(*this, conversation, bands_), [this, conversation] { return threadRow(*this, conversation, bands_); }});
    // The update callback is empty, so a band that is kept is not refreshed. Whatever changes a
    // band's look must be part of its key, or the old widget stays on screen.
    bands_->setItems(
        bands, [](const Band& band) { return band.key; }, [](const Band& band) { return band.make(); }, [](QWidget*, const Band&) {});
}

void ChatPageView::setPicking(bool picking) {
    // Asking for the state already held changes nothing, so existing picks survive a second
    // setPicking(true).
    if (picking == state_->picked.has_value()) return;
    // Picking is on while the optional holds a value, even an empty set: it starts with nothing
    // picked, and reset both ends it and drops the picks.
    if (picking) state_->picked.emplace();
    else state_->picked.reset();
    if (ChatLineList* list = lineList()) list->state().picked = state_->picked;
    // While lines are picked, a back action ends the picking instead of leaving the page.
    if (Navigator* navigator = Navigator::of(this))
        if (Route* route = navigator->routeOf(this)) route->setRefusesBack(picking);
    state_->redraw();
}

// Starts picking if needed, so that the route also refuses the back action, then replaces the
// whole set rather than adding to it.
void ChatPageView::setPicked(QSet<QString> lineIds) {
    setPicking(true);
    state_->picked = std::move(lineIds);
    // The list's copy must be replaced too: when both sides hold picks, syncListState lets the
    // list's win, and the old ones would come back.
    if (ChatLineList* list = lineList()) list->state().picked = state_->picked;
    state_->redraw();
}

// The list is looked up in its slot at each call rather than stored. The result is null while the
// slot is missing or holds no list, so callers have to check it.
ChatLineList* ChatPageView::lineList() const { return lineSlot_ ? lineSlot_->findChild<ChatLineList*>() : nullptr; }

// What the list draws follows the page: the open thread and the picks.
void ChatPageView::syncListState() {
    ChatLineList* list = lineList();
    if (!list) return;
    LineListState& shown = list->state();
    // Must be worked out before the thread id is copied over, or the change could no longer be
    // seen.
    const bool threadChanged = shown.threadId != state_->threadId;
    shown.threadId = state_->threadId;
    // With the page at {a} and the list at {a, b}, the page takes {a, b}. When only one side holds
    // picks the page's state wins: ending picking clears the list's, and starting it reaches the
    // list.
    if (state_->picked && shown.picked) state_->picked = shown.picked;  // rows change the picks too
    else shown.picked = state_->picked;
    // Another thread changes which lines belong in the list, so the list is told its state
    // changed; otherwise laying out again is enough.
    if (threadChanged) list->stateChanged();
    else list->view().relayout();
}

LineJump& ChatPageView::lineJump() {
    if (jump_) return *jump_;
    jump_ = new LineJump(steps_, this);
    return *jump_;
}

// Tells the caller whether anything had to be left: true after closing the search, the thread or
// both, false when neither was in the way. On a self page the open thread stays, and only a search
// counts.
bool ChatPageView::Steps::leaveSearchOrThread() {
    ChatLineList* list = page_.lineList();
    const bool searching = list && list->state().searching;
    const bool leaveThread = page_.state_->threadId && !page_.state_->page.isSelf();
    if (!searching && !leaveThread) return false;
    if (searching) list->closeSearch();
    if (leaveThread) page_.openThread(std::nullopt);
    return true;
}

void ChatPageView::jumpTo(const ChatLine& line) { lineJump().jumpTo(line); }

// No id means no thread. The list is given the thread before the page redraws, so that both show
// the same one.
void ChatPageView::openThread(std::optional<QString> threadId) {
    if (state_->threadId == threadId) return;
    state_->threadId = std::move(threadId);
    syncListState();
    state_->redraw();
}

QString ChatPageView::authorOf(const ChatLine& line) const {
    const Conversation* conversation = state_->chat.conversation(state_->key);
    return conversation ? lineAuthor(state_->chat, *conversation, line) : QString();
}

// Gathers the facts, shows the sheet and hands the chosen value to runChatMenu. The conversation
// pointer is used only before the first wait; runChatMenu looks the chat up again by key, since it
// may change while the sheet is open.
QCoro::Task<> ChatPageView::openChatMenu() {
    const VeltoChatPage& page = state_->page;
    const Conversation* conversation = state_->chat.conversation(state_->key);
    chat_page_bars::ChatMenuFacts facts{.yourself = page.yourself, .device = page.isHere(), .group = page.isGroup(),
                                        .exists = conversation != nullptr, .advanced = VeltoChatExtensions::active()};
    // Without a conversation these facts stay false: no pinned row, the mute pill off, and no
    // clearing row except the device chat's own.
    if (conversation) {
        facts.pinned = !pinnedLines(*conversation).empty();
        facts.muted = conversation->fields().muted;
        facts.person = ChatActions::person(*conversation);
    }
    ShowMenuSheet menu;
    menu.items = chat_page_bars::chatMenuItems(Theme::of(this), facts, VeltoChatExtensions::hooks.chatMenuItems, handle());
    menu.title = topBar_ ? static_cast<VeltoAppBar*>(topBar_)->title() : QString();
    if (page.isFriend() && page.userId > 0) {
        menu.titleColour = FriendColours::of(this, page.userId);
        menu.leading = [userId = page.userId, name = menu.title.value_or(QString())](QWidget* parent) -> QWidget* {
            MemberPictureOptions options;
            options.userId = userId;
            options.name = name;
            options.radius = 24;
            return new MemberPicture(options, parent);
        };
    } else if (page.isGroup()) {
        menu.leading = [](QWidget* parent) -> QWidget* {
            return new VeltoIconCircle(QStringLiteral("group"), Theme::of(parent).scheme.secondary, 48, {}, parent);
        };
    }
    // The page can close while the sheet is open, and the code after the wait uses the page again,
    // so the wait goes through guarded. The other waits in these methods do the same.
    auto asking = guarded(this, showVeltoMenuSheet<QString>(this, std::move(menu)));
    const std::optional<QString> value = co_await asking;
    if (!value) co_return;
    auto running = guarded(this, runChatMenu(*value));
    co_await running;
}

// Matches the value strings set in chatMenuItems, so a renamed value has to change in both places.
// A value that fits no branch and names no extension does nothing.
QCoro::Task<> ChatPageView::runChatMenu(QString value) {
    const QString key = state_->key;
    VeltoChat& chat = state_->chat;
    // The pages and sheets a row opens, awaited below; the rows that answer something wait on
    // their own.
    std::optional<QCoro::Task<>> opening;
    if (value == QLatin1String("search")) {
        if (ChatLineList* list = lineList()) list->openSearch();
    } else if (value == QLatin1String("hints")) {
        opening.emplace(VeltoHints::show(this));
    } else if (value == QLatin1String("media")) {
        const Conversation* conversation = chat.conversation(key);
        const QString title = conversation ? chat.nameOf(*conversation) : QStringLiteral("Chat");
        opening.emplace(ChatMediaPage::open(this, key, title));
    } else if (value == QLatin1String("pins")) {
        opening.emplace(showPins(this));
    } else if (value == QLatin1String("threads")) {
        opening.emplace(showThreads(this));
    } else if (value == QLatin1String("system")) {
        opening.emplace(YourselfPage::openThread(this, QStringLiteral("system")));
    } else if (value == QLatin1String("mute")) {
        auto asking = guarded(this, askMuteChat(this, key, std::nullopt));
        const std::optional<QString> said = co_await asking;
        if (said) say(*said);
    } else if (value == QLatin1String("settings")) {
        opening.emplace(ConversationSettingsPage::open(this, state_->page.userId));
    } else if (value == QLatin1String("group")) {
        opening.emplace(openGroupInfo());
    } else if (value == QLatin1String("clearHere")) {
        opening.emplace(clearHere());
    } else if (value == QLatin1String("clearOrDelete")) {
        const Conversation* conversation = chat.conversation(key);
        if (!conversation) co_return;
        auto asking = guarded(this, ChatActions::clearOrDelete(this, *conversation));
        const bool gone = co_await asking;
        if (gone)
            if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    } else {
        // An extension's row: its place in the whole list, so a hidden row shifts nothing.
        const std::vector<ChatMenuItem> extensions = VeltoChatExtensions::activeChatMenuItems();
        const int index = chat_page_bars::extensionChosen(value, extensions.size());
        // extensionChosen gives -1 for a value that is no extension's row, and an item without a
        // run opens nothing.
        if (index >= 0 && extensions[std::size_t(index)].run) {
            const ChatHandle chatHandle = handle();
            opening.emplace(extensions[std::size_t(index)].run(this, chatHandle));
        }
    }
    if (!opening) co_return;
    auto waiting = guarded(this, std::move(*opening));
    co_await waiting;
}

QCoro::Task<> ChatPageView::clearHere() {
    VeltoConfirmParts question{
        .words = QStringLiteral("Every message, photo, video, voice note and file in it is deleted from this device. It was never sent "
                                "anywhere, so it cannot be brought back."),
        .confirmLabel = QStringLiteral("Clear"),
        .destructive = true};
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Clear on this device?"), std::move(question)));
    const bool sure = co_await asking;
    if (!sure) co_return;
    VeltoChat& chat = state_->chat;
    chat.clearHere();
    // An empty On This Device chat takes the cleared one's place.
    chat.here();
    // The page is refreshed only once the new chat exists, so that it does not draw from the one
    // just cleared.
    chatChanged();
    say(QStringLiteral("On This Device cleared."));
}

QCoro::Task<> ChatPageView::openGroupInfo() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("id"), state_->page.groupId);
    auto pushing = guarded(this, RouteRegistry::push(navigator, chatsPages::groupInfo, arguments));
    const std::optional<QVariant> result = co_await pushing;
    if (!result) co_return;
    // The group info page answers "u" and a user id to open a member's own chat instead.
    const QString answer = result->toString();
    if (!answer.startsWith(QLatin1Char('u'))) co_return;
    bool whole = false;
    const qint64 userId = answer.mid(1).toLongLong(&whole);
    // An answer of u42 opens the chat with member 42; u, u0 and u4x are dropped, because the rest
    // must be a whole number of at least 1.
    if (!whole || userId < 1) co_return;
    VeltoChatPage page;
    page.userId = userId;
    // The navigator is looked up again, as the page's place may have changed during the wait. The
    // member's chat takes the top page's place instead of going above it, so a back action does
    // not return to the page it replaced.
    if (Navigator* now = Navigator::of(this)) now->replaceTop(PageRoute::of([page] { return new ChatPageView(page); }));
}

// Chooses the bar by rank: the picking bar first, even over a circle's own, then the circle's if
// it brings one, then the coloured bar. The last is put together from the current state and the
// member's choice at each call.
QWidget* ChatPageView::makeTopBar() {
    const VeltoChatPage& page = state_->page;
    VeltoChat& chat = state_->chat;
    const Conversation* conversation = chat.conversation(state_->key);
    if (state_->picked) return picking_.makeBar();
    if (page.isCircle() && page.circle->appBar) return page.circle->appBar(this);

    const QString name = chatName();
    const Theme& theme = Theme::of(this);
    QList<qint64> members;
    // Filled only for a group with a conversation; a group without one asks for its bar colours
    // with an empty list.
    if (page.isGroup() && conversation) members = conversation->fields().memberNames.keys();
    const VeltoChatLook look = page.isGroup()  ? FriendColours::groupLook(this)
                               : page.isSelf() ? FriendColours::yourselfLook(this)
                                               : FriendColours::chatLook(this, page.userId);
    chat_page_bars::BarFacts facts{.self = page.isSelf(), .group = page.isGroup(), .selfBar = FriendColours::yourselfBar(this),
                                   .lookBar = look.bar(theme)};
    if (page.isFriend()) facts.friendColour = FriendColours::of(this, page.userId);
    // On This Device uses its fixed thread, whatever id the state holds. For other chats the open
    // thread is looked up in the conversation, and without one the bar gets no thread tint.
    if (page.isHere()) facts.thread = thisDeviceThread();
    else if (state_->threadId && conversation) facts.thread = conversation->threadById(*state_->threadId);

    const ChatHandle& chatHandle = handle();
    const std::vector<ChatMenuItem> allActions = VeltoChatExtensions::activeBarActions();
    const chat_page_bars::BarActions actions = chat_page_bars::barActions(allActions, chatHandle, ChatBarChoice::instance());
    // Entries that double as bar actions are dropped first, so that neither the tray buttons nor
    // the bolt, which both work from this list, shows them a second time.
    const std::vector<ChatTrayItem> tray = chat_page_bars::chatBarTrayItems(trayItems(), allActions);
    const std::vector<ChatTrayItem> trayButtons = chat_page_bars::barTrayItems(tray, ChatBarChoice::instance());

    AppBarParts parts{.title = name,
                      .titleElement = page.isCircle() ? nullptr : chatTitle(*this, name),
                      .actions = chat_page_bars::barButtons(this, chatHandle, actions, trayButtons, tray,
                                                           guardedCallback(this, [this] {
                                                               // The menu waits for the member's choice, so it runs
                                                               // as a task owned by the page rather than inside the
                                                               // tap.
                                                               startOwnedTask(this, QStringLiteral("chat menu"),
                                                                              [this] { return openChatMenu(); });
                                                           })),
                      .background = chat_page_bars::barColour(theme, facts),
                      .edgeColour = page.isSelf() ? FriendColours::mine(this) : look.edge()};
    if (page.isGroup()) {
        for (const QColor& colour : FriendColours::groupBar(this, members)) parts.flexibleColours.push_back(colour);
        for (const QColor& colour : FriendColours::groupEdge(this, members)) parts.edgeColours.push_back(colour);
    }
    return new VeltoAppBar(std::move(parts));
}

}  // namespace velto
