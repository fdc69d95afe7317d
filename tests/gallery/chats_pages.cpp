// The Chat place with a pinned chat, unseen marks, a draft, pictures and a blocked friend, an
// unfolded thread, circles and a friend to start a chat with; its row menus and the New chat
// sheet; the Yourself page and its System Messages and locate logs. The samples are lines of
// the app's chat engine, signed out, so nothing is fetched.
#include "account/src/services/blocked_members.h"
#include "chat_services/src/chats/chat_timed_ends.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chats/chats_page.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/colour_cards.h"
#include "chat_ui/src/chats/new_chat_sheet.h"
#include "chat_ui/src/chats/yourself_page.h"
#include "chat_ui/src/chats/yourself_thread_page.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "members/src/member_pictures.h"
#include "platform/src/preferences.h"
#include "profile/src/ui/member_quick_actions.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_sheet.h"

#include <QVBoxLayout>
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/listenable.h"

using namespace velto;

namespace {

// One flag sets two things: an unseen line comes from the other person, a seen one from the user.
// The age also makes the server id, 3 minutes giving 7003, so lines of one chat need different
// ages.
ChatLine chatsLine(const QString& id, const QString& text, qint64 minutesAgo, bool unseen, QStringList threads = {}) {
    ChatLine line;
    line.id = id;
    line.text = text;
    line.serverId = 7000 + minutesAgo;
    line.at = Clock::nowUtc().plusMillis(-minutesAgo * 60000);
    line.fromMe = !unseen;
    line.threads = std::move(threads);
    return line;
}

// Many circles: the New chat sheet keeps them in its one scrolling list with the friends.
constexpr int kManyCircles = 12;

// A round two-tone picture, as a member might have set.
void fillChatsSamples() {
    // Must run once only: a second run would add the lines again and wrap the label hook around
    // itself once more. The changes stay in shared objects, so the later pages find them there.
    static bool filled = false;
    if (filled) return;
    filled = true;
    // The 500 letters have no space in them, so there is nowhere to break the name and the row has
    // to cut it.
    const QMap<qint64, QString> names{{501, "Ana Lima"},
                                      {502, "Jonas"},
                                      {503, QString::fromUtf8("\u05E0\u05E2\u05DE\u05D4 \u05DB\u05D4\u05DF")},
                                      {504, QString(500, QLatin1Char('W'))},
                                      {505, "Priya"}};
    // The former hook is copied before it is replaced. Were the new function to read the hook
    // itself for its fallback, it would call itself without end.
    const auto previous = VeltoChat::hooks.labelOf;
    VeltoChat::hooks.labelOf = [names, previous](qint64 userId) {
        if (names.contains(userId)) return names.value(userId);
        return previous ? previous(userId) : QStringLiteral("Velto member");
    };
    VeltoChat& engine = VeltoChat::instance();
    // These chats have to be there before addLine names them by key. 505 is left out on purpose:
    // she is the friend without a chat, offered by the friends hook below.
    for (qint64 id : {501, 502, 503, 504}) engine.conversationWith(id);
    engine.addLine("u501", chatsLine("m501", "See you at the station at six?", 3, true));
    engine.addLine("u502", chatsLine("m502", "Thanks for the photos!", 40, false));
    engine.addLine("u503", chatsLine("m503", QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD! \U0001F600"), 200, true));
    engine.addLine("u504", chatsLine("m504", "A very long name, cut inside its row", 1500, false));
    // The thread is put into the chat before the line "m502t", which carries its id "trip", is
    // added.
    engine.updateConversation("u502", [](const Conversation& chat) {
        ConversationChanges changes;
        changes.threads = QList<ChatThread>{ChatThread{"trip", "Summer trip"}};
        return chat.copyWith(changes);
    });
    engine.addLine("u502", chatsLine("m502t", "Tickets are booked", 60, true, {"trip"}));
    // Called for the "self" conversation that the next lines go into; the result is not used.
    engine.yourself();
    ChatLine signIn = chatsLine("sys-g1", "New sign-in on Windows", 1600, false, {ChatThread::system});
    signIn.editExtras().system = Json::parse(R"({"deviceName": "Office laptop"})");
    engine.addLine("self", signIn);
    engine.addLine("self", chatsLine("sys-g2", "Contacts backed up", 30, false, {ChatThread::system}));
    // toggle alone would unpin a chat that is pinned already, so the check turns it into a plain
    // "pin".
    if (!ChatPins::instance().contains("u502")) ChatPins::instance().toggle("u502");
    ChatSettings::MuteOptions quietly;
    quietly.send = false;
    waitForTask(engine.chatSettings().setMuted("u501", true, quietly));
    ChatDrafts::instance().setCurrent("u504", "Don't forget the", false);
    // Pictures for two of them, a block on another, and the trip thread unfolded.
    waitForTask(MemberPictures::instance().remember(501, gallery::memberPicturePng(QColor(0xFF2E7D32), QColor(0xFFFFF59D))));
    waitForTask(MemberPictures::instance().remember(503, gallery::memberPicturePng(QColor(0xFF6A1B9A), QColor(0xFFF8BBD0))));
    // 503 has also just been given a picture, so the blocked row is one with a picture to show.
    BlockedMembers::instance().remember(503, std::nullopt);
    // Written before any page is built, into the same Preferences instance that chatPlace passes
    // to ChatsPage.
    Preferences::instance().setTextList(ChatsPage::openThreadsKey, {QStringLiteral("u502")});
    VeltoChatHooks::hooks.yourselfSubtitle = QStringLiteral("Lists, Scans, Doc Signing");
    engine.addLine("self", chatsLine("loc-g1", "Located from Office laptop: near the station", 90, false, {ChatThread::veltoLocate}));
    engine.addLine("self", chatsLine("loc-g2", "Find device: rang for 30 seconds", 10, false, {ChatThread::veltoLocate}));
    ChatsListSources::hooks.circles = [] {
        QList<ListedCircle> circles{ListedCircle{31, "Climbing crew", Clock::nowUtc().plusMillis(-20 * 60000), 4, {}}};
        // Adds circles 101 to 112, each a minute older than the one before, all older than the
        // climbing crew at 20 minutes. The fourth field runs through 1 to 6: i = 5 gives 6, i = 6
        // gives 1. The ages are worked out at each call, so they stay the same relative to now.
        for (int i = 1; i <= kManyCircles; ++i)
            circles.append(ListedCircle{100 + i, QStringLiteral("Circle %1").arg(i), Clock::nowUtc().plusMillis(-qint64(3000 + i) * 60000), i % 6 + 1, {}});
        return circles;
    };
    ChatsListSources::hooks.friends = [names] {
        return QList<ListedFriend>{ListedFriend{505, names.value(505), QStringLiteral("PIN 4411"), true}};
    };
}

QWidget* chatPlace(QWidget* host) {
    fillChatsSamples();
    // The hook outlives a page, so the plain place has to clear what chatPlaceWithQuickActions may
    // have set; otherwise its look would depend on which page was built first.
    ChatsListSources::hooks.quickActions = nullptr;
    return new ChatsPage(nullptr, {}, Preferences::instance(), host);
}

// The person rows with the member screens' quick-actions button, its badge the unseen count.
QWidget* chatPlaceWithQuickActions(QWidget* host) {
    fillChatsSamples();
    ChatsListSources::hooks.quickActions = [](const RowPerson& person, QWidget* parent) -> QWidget* {
        return new MemberQuickActions(person.userId, true, person.name, person.unseen, person.size, true, {}, parent);
    };
    return new ChatsPage(nullptr, {}, Preferences::instance(), host);
}

QWidget* yourselfPage(QWidget* host) {
    fillChatsSamples();
    return new YourselfPage(host);
}

QWidget* systemLog(QWidget* host) {
    fillChatsSamples();
    return new YourselfThreadPage(ChatThread::system, host);
}

QWidget* locateLog(QWidget* host) {
    fillChatsSamples();
    return new YourselfThreadPage(ChatThread::veltoLocate, host);
}

// The menu of a chat row: a person's, with their picture and colour.
void openPersonMenu(QWidget* page) {
    if (const Conversation* chat = VeltoChat::instance().conversation("u501")) {
        // The menu's task goes on after this function returns, while the pointer leads into the
        // engine, whose conversations can change meanwhile. The task is therefore given a
        // conversation copied here.
        const Conversation shown = *chat;
        startTask(QStringLiteral("gallery"), ChatActions::openRowMenu(page, shown));
    }
}

// The same menu with two switches other features register: "Quiet hours" on for two hours,
// "Focus" off with its subtitle. They are taken away again with the page.
void openPersonMenuWithSwitches(QWidget* page) {
    // Static because the switches keep its address, and they stay in the hook after this function
    // has returned.
    static Listenable changes;
    const qint64 peer = 501;
    const auto previous = VeltoChatHooks::hooks.personSwitches;
    VeltoChatHooks::hooks.personSwitches = {
        {.listenable = &changes, .icon = "hourglass_empty", .colour = QColor(0xFF5E35B1), .name = "Quiet hours",
         .subtitle = "Their messages arrive silently", .isOn = [peer](qint64 userId) { return userId == peer; },
         .run = [](QWidget*, qint64, QString) -> QCoro::Task<> { co_return; }},
        {.listenable = &changes, .icon = "volume_off", .colour = QColor(0xFF00897B), .name = "Focus",
         .subtitle = "Calls from them wait", .isOn = [](qint64) { return false; },
         .run = [](QWidget*, qint64, QString) -> QCoro::Task<> { co_return; }},
    };
    // The end is filed under the switch's name and the user id, so the text has to match "Quiet
    // hours" above exactly. 2 * 3600'000 milliseconds are two hours.
    ChatTimedEnds::instance().set(QStringLiteral("Quiet hours"), peer, Clock::nowUtc().plusMillis(2 * 3600'000));
    // Runs while the page is being destroyed, long after this function has returned, so it
    // captures by value and does not touch the page. Without it the switches would also turn up in
    // the menu of the "chat-row-menu" look.
    QObject::connect(page, &QObject::destroyed, [previous, peer] {
        ChatTimedEnds::instance().set(QStringLiteral("Quiet hours"), peer, std::nullopt);
        VeltoChatHooks::hooks.personSwitches = previous;
    });
    // Comes last, so that the menu is opened with the switches and the end time already in place.
    openPersonMenu(page);
}

void openYourselfMenu(QWidget* page) { startTask(QStringLiteral("gallery"), ChatActions::openYourselfMenu(page)); }

QWidget* colourCards(QWidget* host) {
    fillChatsSamples();
    VeltoFriendColours::instance().choose(501, 3);
    VeltoFriendColours::instance().choose(502, 8);
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new FriendColourCard(501, VeltoFolds::instance(), true, page));
    column->addWidget(new YourColourCard(VeltoFolds::instance(), true, page));
    // Takes up the height that is left, so the cards stay at the top with their own heights.
    column->addStretch();
    return page;
}

// The sheet over the Chat place, with the add-a-friend pill.
void openNewChat(QWidget* page) {
    VeltoChatHooks::hooks.addFriend = [](QWidget*) -> QCoro::Task<> { co_return; };
    // Two have a second text and two have none, so both forms of a friend's row appear.
    QList<ListedFriend> friends{{501, "Ana Lima", QStringLiteral("PIN 2210")}, {502, "Jonas"},
                                {503, QString::fromUtf8("\u05E0\u05E2\u05DE\u05D4 \u05DB\u05D4\u05DF")},
                                {505, "Priya", QStringLiteral("PIN 4411")}};
    // The route gets a function that builds the sheet, not the sheet itself. It may be called
    // after this function has returned, so it holds the friends by value.
    Navigator::of(page)->open(veltoSheetRoute([friends](QWidget* parent) -> QWidget* { return new NewChatSheet(friends, parent); },
                                              {.dragHandle = true, .scrollable = true}, page));
}

}  // namespace

// The menus and the sheet are steps run on a built Chat place, so they open over the full sample
// list and not over an empty page.
[[maybe_unused]] const bool chatsPagesAdded = gallery::addPages("chats", {
    {"chat-place", chatPlace, gallery::windowHeight},
    {"chat-place-quick-actions", chatPlaceWithQuickActions, gallery::windowHeight},
    {"new-chat-sheet", chatPlace, gallery::windowHeight, openNewChat},
    {"yourself", yourselfPage, gallery::windowHeight},
    {"system-messages-log", systemLog, gallery::windowHeight},
    {"yourself-locate-log", locateLog, gallery::windowHeight},
    {"chat-row-menu", chatPlace, gallery::windowHeight, openPersonMenu},
    {"chat-row-menu-switches", chatPlace, gallery::windowHeight, openPersonMenuWithSwitches},
    {"yourself-menu", chatPlace, gallery::windowHeight, openYourselfMenu},
    {"colour-cards", colourCards, gallery::windowHeight},
});
