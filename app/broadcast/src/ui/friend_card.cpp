/*
 * Shows one friend as a row that opens into four folds: the main chat, its threads, the friend's
 * posts and the groups shared with them. The row and the sections are never patched; rebuildRow
 * and rebuildSections throw the old widgets away and build new ones from the services and from
 * open_ and narrow_. Chat news rebuilds both, post news the sections alone, and sections exist
 * only while the card is open. FriendCardServices::app connects the card to the app's own chat,
 * posts and pictures. newThread and newGroup ask for a name, make the thing and then go to it in
 * the chat.
 */
#include "broadcast/src/ui/friend_card.h"

#include "account/src/services/blocked_members.h"
#include "account/src/ui/member_state_bars.h"
#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/broadcast_bubble.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "broadcast/src/ui/broadcast_replies.h"
#include "broadcast/src/ui/post_page_pieces.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "profile/src/ui/member_quick_actions.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace velto {

namespace {

const QString kFriendCardArea = QStringLiteral("friend card");
// A card less than 560 wide puts the quick action under the words instead of beside them. A
// message in the main chat section is cut after three lines.
constexpr int kNarrow = 560, kQuickSize = 34, kWordLines = 3;

// A section's body: a column of rows.
QVBoxLayout* sectionColumn(QWidget* body) {
    QVBoxLayout* list = flushColumn(body, Theme::of(body).metrics.spacing.s);
    return list;
}

}  // namespace

// Fills the card's services from the app's shared instances. Several of them may be left empty by
// another caller, and the card then leaves out the piece they would have made.
FriendCardServices FriendCardServices::app() {
    FriendCardServices services{VeltoChat::instance()};
    Broadcasts& posts = Broadcasts::instance();
    // The capture refers to the shared instance itself, not to the local name, so the lambda can
    // outlive this function.
    services.postsOf = [&posts](qint64 userId) { return broadcastThreadOf(posts, userId); };
    services.unseen = [&posts](const Broadcast& post) { return posts.unseen(post); };
    // The card listens to this object for post news, and needs it to be a Broadcasts for that.
    services.postsNews = &posts;
    services.bubble = [](const Broadcast& post, QString name, QWidget* parent) -> QWidget* {
        return new BroadcastBubble(post, std::move(name), parent);
    };
    const PostPageServices page = PostPageServices::app();
    services.picture = page.picture;
    services.openMember = page.openMember;
    services.quickActions = [](qint64 userId, QString name, int unseen, QWidget* parent) -> QWidget* {
        return new MemberQuickActions(userId, false, std::move(name), unseen, kQuickSize, false, MemberPictureSources::app(), parent);
    };
    services.blockedBadge = [](qint64 userId, QWidget* parent) -> QWidget* {
        return new BlockedBadge(BlockedMembers::instance(), userId, {}, parent);
    };
    services.colourOf = [](const QWidget* context, qint64 userId) { return friendColour(context, userId); };
    return services;
}

// Joins what is known with a middle dot: a friend with the subtitle "ABC" who has not accepted yet
// reads "ABC · Waiting for their yes", and one without a subtitle shows the state alone.
QString friendCardSubtitle(const VeltoFriend& friendRow) {
    QStringList parts;
    if (const std::optional<QString> pin = friendRow.subtitle()) parts.append(*pin);
    parts.append(friendRow.mutual ? QStringLiteral("Zavevid") : QStringLiteral("Waiting for their yes"));
    return parts.join(QStringLiteral(" · "));
}

FriendCard::FriendCard(VeltoFriend friendRow, QWidget* menu, FriendCardServices services, QWidget* parent)
    : QWidget(parent), friend_(std::move(friendRow)), menu_(menu), services_(std::move(services)), column_(new QVBoxLayout(this)) {
    setAccessibleName(friend_.label());
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Theme::of(parent).metrics.spacing.xs);
    // Makes the card the menu's owner before any row exists. Each rebuildRow then moves the same
    // menu into the new row.
    if (menu_) menu_->setParent(this);
    rebuildRow();
    // The row is rebuilt too, since its quick action carries the count of unseen messages. A
    // closed card has no sections to refresh.
    connect(&services_.chat, &VeltoChat::changed, this, [this] {
        rebuildRow();
        if (open_) rebuildSections();
    });
    // The cast gives null when postsNews is empty or is another kind of object; the card then
    // works without refreshing on post news.
    if (const auto* posts = qobject_cast<const Broadcasts*>(services_.postsNews))
        connect(posts, &Broadcasts::changed, this, [this] {
            if (open_) rebuildSections();
        });
}

// Finds the one-to-one chat with this friend, passing over groups, the member's own chat and those
// marked as here. Null when there is none, which the sections show as empty. The pointer leads
// into the chat's own list, so use it at once and do not keep it across a change.
const Conversation* FriendCard::conversation() const {
    for (const Conversation& one : services_.chat.conversations())
        if (one.groupId() < 1 && !one.isSelf() && !one.isHere() && one.userId() == friend_.userId) return &one;
    return nullptr;
}

// Any sender other than the member is named as the friend, which holds only for lines of the
// one-to-one chat.
QString FriendCard::who(qint64 fromUserId) const {
    return fromUserId == services_.chat.me() ? QStringLiteral("You") : friend_.label();
}

void FriendCard::setOpen(bool open) {
    // Asking for the state the card is already in does nothing, which spares a rebuild.
    if (open == open_) return;
    // Set before the rebuilds, as both read it: the row for its arrow, the sections to know
    // whether to exist.
    open_ = open;
    rebuildRow();
    rebuildSections();
}

void FriendCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool narrow = width() < kNarrow;
    // Rebuilds only when the width crosses the limit, not on each step of a resize: going from 700
    // to 600 keeps the row, going from 600 to 559 replaces it.
    if (narrow != narrow_) {
        narrow_ = narrow;
        rebuildRow();
    }
}

// Goes to the friend's chat where the app has a chat page, and otherwise opens or closes the card,
// so the row responds either way.
void FriendCard::tapRow() {
    if (RouteRegistry::has(appRoutes::chat)) appRoutes::start(this, appRoutes::chat, appRoutes::chatWith(friend_.userId));
    else setOpen(!open_);
}

// The friend's picture, which opens their page.
QWidget* FriendCard::profileTap(QWidget* inner) {
    // Without a picture service there is no tap area at all, and rebuildRow leaves the place out.
    if (!services_.picture) return nullptr;
    QWidget* picture = services_.picture(friend_.userId, friend_.label(), inner);
    auto* tap = new TapBand(
        [this] {
            if (services_.openMember) services_.openMember(this, friend_.userId, friend_.label(), friend_.publicPin);
        },
        inner);
    tap->setAccessibleName(QStringLiteral("Profile of ") + friend_.label());
    auto* holder = new QVBoxLayout(tap);
    holder->setContentsMargins(0, 0, 0, 0);
    // The picture was made as a child of the row; moving it into the tap area makes it go and be
    // deleted with that.
    picture->setParent(tap);
    holder->addWidget(picture);
    return tap;
}

// A mutual friend's quick actions, else a way to the chat with its unseen count.
QWidget* FriendCard::quickAction(QWidget* inner) {
    const Conversation* chat = services_.chat.conversation(Conversation::keyFor(friend_.userId));
    // A friend never written to has no conversation, which counts as nothing unseen.
    const int unseen = chat ? chat->unseen() : 0;
    // The full set of actions needs a friend who has accepted. Others get the plain chat button,
    // with a label such as "Chat, 3 new", or nothing if the app has no chat page.
    if (friend_.mutual && services_.quickActions) return services_.quickActions(friend_.userId, friend_.label(), unseen, inner);
    if (RouteRegistry::has(appRoutes::chat)) {
        QToolButton* button = postIconButton(QStringLiteral("chat"), unseen > 0 ? QStringLiteral("Chat, %1 new").arg(unseen)
                                                                               : QStringLiteral("Chat"), inner);
        connect(button, &QToolButton::clicked, this, [this] {
            appRoutes::start(this, appRoutes::chat, appRoutes::chatWith(friend_.userId));
        });
        return button;
    }
    return nullptr;
}

// Builds the complete new row first and only then swaps it for the old one. That order lets the
// menu move across before the old row is deleted.
void FriendCard::rebuildRow() {
    const Theme& theme = Theme::of(this);
    auto* inner = new TapBand([this] { tapRow(); }, nullptr);
    inner->setAccessibleName(friend_.label() + QStringLiteral(", ") + friendCardSubtitle(friend_));
    QHBoxLayout* line = flushRow(inner, theme.metrics.spacing.m);
    if (QWidget* picture = profileTap(inner)) line->addWidget(picture, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    auto* title = new QHBoxLayout;
    title->setSpacing(theme.metrics.spacing.xs);
    std::optional<QColor> colour = services_.colourOf ? services_.colourOf(this, friend_.userId) : std::nullopt;
    title->addWidget(new VeltoNameText(friend_.label(), colour, theme.text.titleSmall, inner), 1);
    if (services_.blockedBadge) title->addWidget(services_.blockedBadge(friend_.userId, inner));
    words->addLayout(title);
    QLabel* state = plainLabel(friendCardSubtitle(friend_), inner);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(state);
    words->addWidget(state);
    // Made once and then placed in one of two spots: under the words when narrow, at the right of
    // them when wide. It may be null.
    QWidget* quick = quickAction(inner);
    if (quick && narrow_) {
        words->addSpacing(theme.metrics.spacing.xs);
        words->addWidget(quick, 0, Qt::AlignLeft);
    }
    line->addLayout(words, 1);
    if (quick && !narrow_) line->addWidget(quick);
    QToolButton* folding = postIconButton(open_ ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                                          open_ ? QStringLiteral("Close") : QStringLiteral("Open"), inner);
    folding->setCheckable(true);
    // The arrow shows open_, and a click flips open_ rather than trusting the button's own checked
    // state, because the button is replaced during the rebuild that follows.
    folding->setChecked(open_);
    connect(folding, &QToolButton::clicked, this, [this] { setOpen(!open_); });
    line->addWidget(folding);
    // Adding the menu to this layout takes it out of the old row, so it survives that row's
    // deletion.
    if (menu_) line->addWidget(menu_);
    const int pad = theme.metrics.spacing.m;
    auto* card = new VeltoCard(inner, QMargins(pad, pad, pad, pad), QMargins(), this);
    if (row_) {
        // Takes the old card's exact place in the column, so the row stays above the sections.
        column_->replaceWidget(row_, card);
        row_->hide();
        // The rebuild may have been started by a click on a button inside this old row, which is
        // still running, so the row is deleted later, from the event loop.
        row_->deleteLater();
    } else {
        column_->insertWidget(0, card);
    }
    row_ = card;
}

// Makes one section as a fold inside sections_, which must therefore exist already. The key picks
// the icon, with the posts section taking the last one, and becomes part of the fold's own key:
// friend 42's main chat is "friend.42.chat", so each friend's folds are told apart in the shared
// VeltoFolds.
QWidget* FriendCard::fold(const QString& key, const QString& title, const QString& subtitle, QWidget* body) {
    const QString icon = key == QLatin1String("chat")      ? QStringLiteral("chat_bubble_outline")
                         : key == QLatin1String("threads") ? QStringLiteral("forum")
                         : key == QLatin1String("groups")  ? QStringLiteral("groups")
                                                           : QStringLiteral("campaign");
    return new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("friend.%1.%2").arg(friend_.userId).arg(key),
                             VeltoPanelContent{.icon = icon, .title = title, .subtitle = subtitle, .body = body}, std::nullopt,
                             false, sections_);
}

void FriendCard::rebuildSections() {
    if (sections_) {
        sections_->hide();
        sections_->deleteLater();
        // Cleared at once, as the widget itself goes later and a closed card returns just below
        // with no sections.
        sections_ = nullptr;
    }
    if (!open_) return;
    sections_ = new QWidget(this);
    QVBoxLayout* list = flushColumn(sections_, Theme::of(this).metrics.spacing.xs);
    const Conversation* chat = conversation();
    const std::vector<ChatLine> main = chat ? chat->linesOf(std::nullopt) : std::vector<ChatLine>{};
    // The fold's subtitle shows the newest line with its sender, so the last message can be read
    // without unfolding.
    const QString last = main.empty() ? QStringLiteral("No messages yet")
                                      : who(main.back().fromUserId) + QStringLiteral(": ") + VeltoChat::wordsFor(main.back());
    list->addWidget(fold(QStringLiteral("chat"), QStringLiteral("Main chat"), last, mainChat(sections_)));
    int threadCount = 0, postCount = 0, unseen = 0, groupCount = 0;
    // The body is built in a statement of its own because it fills in the count that the title
    // needs. Inside one call the order in which arguments are evaluated is not fixed, and the
    // title could still say 0. Posts and groups below work the same way.
    QWidget* threadBody = threads(sections_, threadCount);
    list->addWidget(fold(QStringLiteral("threads"), QStringLiteral("Chat threads (%1)").arg(threadCount), QString(), threadBody));
    QWidget* postBody = posts(sections_, postCount, unseen);
    list->addWidget(fold(QStringLiteral("broadcasts"), QStringLiteral("Posts (%1)").arg(postCount),
                         unseen > 0 ? QStringLiteral("%1 new").arg(unseen) : QString(), postBody));
    QWidget* groupBody = groups(sections_, groupCount);
    list->addWidget(fold(QStringLiteral("groups"), QStringLiteral("Groups together (%1)").arg(groupCount), QString(), groupBody));
    column_->addWidget(sections_);
    // A child added to a window already on screen starts out hidden, so it is shown explicitly.
    sections_->show();
}

QWidget* FriendCard::mainChat(QWidget* parent) {
    const Theme& theme = Theme::of(this);
    auto* body = new QWidget(parent);
    QVBoxLayout* list = sectionColumn(body);
    const Conversation* chat = conversation();
    const std::vector<ChatLine> main = chat ? chat->linesOf(std::nullopt) : std::vector<ChatLine>{};
    if (main.empty()) list->addWidget(plainLabel(QStringLiteral("No messages yet."), body));
    // Starts at the newest kShownLines lines: with 30 lines and a limit of 20 it begins at index
    // 10. The size is compared first because these are unsigned numbers, and subtracting from a
    // shorter list would wrap round to a huge index.
    const size_t from = main.size() > size_t(kShownLines) ? main.size() - kShownLines : 0;
    for (size_t i = from; i < main.size(); ++i) {
        const ChatLine& line = main.at(i);
        auto* row = new TapBand(
            [this] {
                appRoutes::start(this, appRoutes::chat, appRoutes::chatWith(friend_.userId));
            },
            body);
        const QString words = who(line.fromUserId) + QStringLiteral(": ") + VeltoChat::wordsFor(line);
        row->setAccessibleName(words);
        QVBoxLayout* column = flushColumn(row);
        auto* text = new ElidedText(words, kWordLines, row);
        theme.text.bodyMedium.applyTo(text);
        column->addWidget(text);
        QLabel* when = plainLabel(broadcastAgo(line.at), row);
        theme.text.labelSmall.withColour(theme.mutedText()).applyTo(when);
        column->addWidget(when);
        list->addWidget(row);
    }
    return body;
}

// Lists the threads of the one-to-one chat with the latest line of each, and answers their number
// through `count`. Without a conversation the list is empty, so `chat` is not null inside the
// loop.
QWidget* FriendCard::threads(QWidget* parent, int& count) {
    const Theme& theme = Theme::of(this);
    auto* body = new QWidget(parent);
    QVBoxLayout* list = sectionColumn(body);
    const Conversation* chat = conversation();
    const QList<ChatThread> made = chat ? chat->madeThreads() : QList<ChatThread>{};
    count = int(made.size());
    if (made.isEmpty()) list->addWidget(plainLabel(QStringLiteral("No threads yet."), body));
    for (const ChatThread& thread : made) {
        // Copied for the tap handler, which runs long after the local list of threads is gone.
        const QString id = thread.id;
        auto* row = new TapBand(
            [this, id] {
                appRoutes::start(this, appRoutes::chat, appRoutes::chatWith(friend_.userId, id));
            },
            body);
        row->setAccessibleName(QStringLiteral("#") + thread.name);
        QHBoxLayout* line = flushRow(row, theme.metrics.spacing.s);
        QLabel* name = plainLabel(QStringLiteral("# ") + thread.name, row);
        theme.text.titleSmall.withWeight(700).withColour(thread.colour()).applyTo(name);
        line->addWidget(name);
        // Null for a thread nobody has written in yet.
        const ChatLine* latest = chat->latestOf(thread.id);
        auto* words = new ElidedText(latest ? who(latest->fromUserId) + QStringLiteral(": ") + VeltoChat::wordsFor(*latest)
                                            : QStringLiteral("No messages yet"),
                                     1, row);
        line->addWidget(words, 1);
        list->addWidget(row);
    }
    if (RouteRegistry::has(appRoutes::chat)) {
        QPushButton* add = postTextButton(QStringLiteral("New thread"), QStringLiteral("add"), body);
        connect(add, &QPushButton::clicked, this, [this] { newThread(); });
        list->addWidget(add, 0, Qt::AlignRight);
    }
    return body;
}

// Answers two numbers and the list: `count` and `unseen` cover all the friend's posts, while
// bubbles are made only for the last kShownPosts of them. With 12 posts and a limit of 5, the
// title says 12 and the bubbles start at index 7.
QWidget* FriendCard::posts(QWidget* parent, int& count, int& unseen) {
    auto* body = new QWidget(parent);
    QVBoxLayout* list = sectionColumn(body);
    const QList<Broadcast> thread = services_.postsOf ? services_.postsOf(friend_.userId) : QList<Broadcast>{};
    count = int(thread.size());
    unseen = 0;
    // Each post adds 1 or 0; without an unseen service the sum stays 0.
    for (const Broadcast& post : thread) unseen += services_.unseen && services_.unseen(post);
    if (thread.isEmpty())
        list->addWidget(plainLabel(QStringLiteral("Nothing from ") + friend_.label() + QStringLiteral(" right now."), body));
    // With fewer posts than the limit the difference is negative, and max brings the start back to
    // 0.
    for (qsizetype i = std::max<qsizetype>(0, thread.size() - kShownPosts); i < thread.size(); ++i)
        if (services_.bubble) list->addWidget(services_.bubble(thread.at(i), friend_.label(), body));
    return body;
}

QWidget* FriendCard::groups(QWidget* parent, int& count) {
    const Theme& theme = Theme::of(this);
    auto* body = new QWidget(parent);
    QVBoxLayout* list = sectionColumn(body);
    count = 0;
    for (const Conversation& group : services_.chat.conversations()) {
        // Keeps real groups in which the member's own status is "member" and whose member list
        // holds this friend; one-to-one chats have a group id below 1.
        if (group.groupId() < 1 || group.fields().groupStatus != QLatin1String("member") ||
            !group.fields().memberNames.contains(friend_.userId))
            continue;
        ++count;
        const qint64 id = group.groupId();
        auto* row = new TapBand(
            [this, id] {
                appRoutes::start(this, appRoutes::chat, {{appRoutes::groupId, id}});
            },
            body);
        const QString name = services_.chat.nameOf(group);
        const QString people = QString::number(group.fields().memberNames.size()) + QStringLiteral(" people");
        row->setAccessibleName(name + QStringLiteral(", ") + people);
        QHBoxLayout* line = flushRow(row, theme.metrics.spacing.s);
        line->addWidget(new VeltoIcon(QStringLiteral("group"), theme.metrics.spacing.xl, theme.scheme.primary, row));
        line->addWidget(plainLabel(name, row), 1);
        line->addWidget(plainLabel(people, row));
        list->addWidget(row);
    }
    // Known only after the loop, so the words go in at the top, ahead of the button added next.
    if (count == 0) list->insertWidget(0, plainLabel(QStringLiteral("No groups together yet."), body));
    if (RouteRegistry::has(appRoutes::chat)) {
        QPushButton* add = postTextButton(QStringLiteral("New group"), QStringLiteral("group_add"), body);
        connect(add, &QPushButton::clicked, this, [this] { newGroup(); });
        list->addWidget(add, 0, Qt::AlignRight);
    }
    return body;
}

// Asks for a name, adds the thread under this friend's conversation key and opens the chat at it.
// Leaving the dialog ends the task with nothing made. The task belongs to the card, as it uses the
// card's members after waiting.
void FriendCard::newThread() {
    startOwnedTask(this, kFriendCardArea, [this]() -> QCoro::Task<> {
        // Named before the co_await, since a temporary inside such an expression may be destroyed
        // twice. newGroup does the same with both of its waits.
        auto asking = guarded(this, askText(this, QStringLiteral("New thread with ") + friend_.label(),
                                            {.hint = QStringLiteral("Its name"), .okLabel = QStringLiteral("Make")}));
        const std::optional<QString> name = co_await asking;
        if (!name) co_return;
        services_.chat.conversationWith(friend_.userId);
        const ChatThread made = services_.chat.threads().add(Conversation::keyFor(friend_.userId), *name);
        appRoutes::start(this, appRoutes::chat, appRoutes::chatWith(friend_.userId, made.id));
    });
}

// Like newThread, but the group is made by a call that can fail. The friend is the one member
// passed along with the name.
void FriendCard::newGroup() {
    startOwnedTask(this, kFriendCardArea, [this]() -> QCoro::Task<> {
        auto asking = guarded(this, askText(this, QStringLiteral("New group with ") + friend_.label(),
                                            {.hint = QStringLiteral("Its name"), .okLabel = QStringLiteral("Make")}));
        const std::optional<QString> name = co_await asking;
        if (!name) co_return;
        // attempt turns a failure into a value, so it can be told in the notification bar instead
        // of ending the task as an exception.
        auto creating = attempt(guarded(this, services_.chat.memberGroups().create(*name, {Json(friend_.userId)})));
        const Attempt<QString> key = co_await creating;
        if (!key) {
            NotificationBar::show(this, QStringLiteral("No group made: ") + friendlyError(key.failure()));
            co_return;
        }
        bool number = false;
        // Drops the first character of the key and reads the rest as the group's id: "g42" gives
        // 42. If the rest is not a number above 0, the group stays made but no chat is opened.
        const qint64 id = key->mid(1).toLongLong(&number);
        if (number && id > 0) appRoutes::start(this, appRoutes::chat, {{appRoutes::groupId, id}});
    });
}

}  // namespace velto
