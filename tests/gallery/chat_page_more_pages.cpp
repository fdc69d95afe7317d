// More of the conversation page: the composer's Edit tools menu, the selfie-mode banner, the
// selfie and reaction request cards, the thread questions, the message menu with its Threads
// group open and the location dialog.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/line_media/chat_location_dialog.h"
#include "chat_ui/src/line_menu/message_menu.h"
#include "chat_ui/src/line_menu/message_menu_sheet.h"
#include "chat_ui/src/page/cards/request_cards.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/composer/chat_composer_edit.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/selfie_mode_banner.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_text_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Spells out the conversation key of user 4545, the id used in chatWithMiraOpened and theirs().
// Changing the id means changing all of them.
const QString miraChatKey = QStringLiteral("u4545");

// The conversation is asked for only for its effect, and its result is dropped. It comes after
// chatWithMira, which sets up the page and the chat it belongs to.
VeltoChatPage chatWithMiraOpened() {
    VeltoChatPage page = gallery::chatWithMira(4545);
    VeltoChat::instance().conversationWith(4545);
    return page;
}

QWidget* miraChatPage(QWidget* host) { return new ChatPageView(chatWithMiraOpened(), host); }

// Mal and Max, friends who named themselves in markup. The name hook is the whole gallery's:
// it is wrapped again whenever another page has put its own in place.
constexpr qint64 malId = 4646;
constexpr qint64 maxId = 4747;
const QString malChatKey = QStringLiteral("u4646");

// Mal's label shows whether the wrapper is in place. If it is, nothing happens, so repeated calls
// do not stack wrappers; if another page replaced the hook, that hook is wrapped in turn.
VeltoChatPage chatWithMarkupName(qint64 userId) {
    VeltoChatPage page = gallery::chatWithMira(userId);
    if (VeltoChat::hooks.labelOf(malId) != gallery::hostile("Mal")) {
        // The old hook is copied into the lambda before the assignment replaces it, so the wrapper
        // does not call itself. Id 4747 gives Max's markup name, while an id such as 5 goes on to
        // the previous hook.
        VeltoChat::hooks.labelOf = [previous = VeltoChat::hooks.labelOf](qint64 id) {
            if (id == malId) return gallery::hostile("Mal");
            return id == maxId ? gallery::hostile("Max") : previous(id);
        };
    }
    VeltoChat::instance().conversationWith(userId);
    return page;
}

// Max's chat with no lines yet: its empty text names them.
QWidget* maxEmptyChat(QWidget* host) { return new ChatPageView(chatWithMarkupName(maxId), host); }

// Taps the composer's Edit tools circle as the keyboard does.
void openEditTools(QWidget* shown) {
    // Does nothing if the page has no Edit tools circle. The space key goes straight to the
    // widget, so it needs no keyboard focus.
    auto* edit = shown->findChild<ChatComposerEdit*>();
    if (!edit) return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(edit, &press);
    gallery::spinRounds(20, 10);
}

QWidget* selfieModeBanner(QWidget* host) {
    // Static because the banner views keep a pointer to it and live on after this function
    // returns.
    static ChatComposerState composer;
    auto* column = new QWidget(host);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // The two modes with a banner: the selfie (light look) and the reaction video (dark look);
    // the selfie video mode has none.
    for (const SelfieMode mode : {SelfieMode::picture, SelfieMode::media}) {
        // The mode is set before the banner is asked for, as the banner follows the composer's
        // current mode. One composer serves both rounds and is left in the media mode.
        composer.setSelfieMode(mode);
        if (const std::optional<SelfieModeBanner> banner = SelfieModeBanner::of(composer))
            layout->addWidget(new SelfieModeBannerView(*banner, &composer, column));
    }
    layout->addStretch(1);
    return column;
}

// The time rises by one second per server id, so lines sort the same way by id and by time. Server
// id 88 lands 512 seconds before now.
ChatLine theirs(const QString& id, qint64 serverId, qint64 from = 4545) {
    ChatLine line;
    line.id = id;
    line.serverId = serverId;
    line.fromUserId = from;
    line.at = Clock::nowUtc().plusSeconds(-600 + serverId);
    return line;
}

ChatLine reactionFile(const QString& id, qint64 serverId, const QString& name, const QString& kind, qint64 addTo = 0,
                      qint64 from = 4545) {
    ChatLine line = theirs(id, serverId, from);
    ChatAttachment file;
    file.kind = kind;
    file.name = name;
    line.attachment = file;
    // Zero means that the file stands on its own, and the field is then left unset. A positive
    // value is the server id of the line this file belongs to.
    if (addTo > 0) line.editExtras().addTo = addTo;
    return line;
}

// The cards of a countdown selfie request, a set of pictures for a reaction and a reaction
// video, with the camera slots filled so each offers its button.
QWidget* requestCardsFrom(QWidget* host, qint64 userId, const QString& chatKey) {
    // The slots are filled before any card is built, since a card decides on its button from them.
    // Each task ends at once with no result, as if the member had backed out.
    VeltoChatHooks::hooks.takeSelfieCountdown = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
    VeltoChatHooks::hooks.showPictureReaction = [](QWidget*, std::vector<ReactionMedia>) -> QCoro::Task<std::optional<SelfieReaction>> {
        co_return std::nullopt;
    };
    VeltoChatHooks::hooks.showSelfieVideo = [](QWidget*, QByteArray) -> QCoro::Task<std::optional<SelfieReaction>> { co_return std::nullopt; };
    // The selfie request is a ping without an attachment, so its title below comes from its text
    // and not from a file name.
    ChatLine selfie = theirs(QStringLiteral("cards-selfie"), 9301, userId);
    selfie.ping = true;
    selfie.text = QStringLiteral("Selfie request");
    const std::vector<ChatLine> lines{
        selfie, reactionFile(QStringLiteral("cards-set"), 9302, QStringLiteral("reaction-picture-9302.jpg"), "image", 0, userId),
        reactionFile(QStringLiteral("cards-set-2"), 9303, QStringLiteral("reaction-picture-9303.jpg"), "image", 9302, userId),
        reactionFile(QStringLiteral("cards-video"), 9304, QStringLiteral("reaction-picture-9304.mp4"), "video", 0, userId)};
    VeltoChat& chat = VeltoChat::instance();
    // Puts the lines into the conversation before the cards are made. A card is handed one line
    // only, so the set's second picture, 9303, can be found just through the conversation, by its
    // link to 9302.
    chat.updateConversation(chatKey, [&](const Conversation& conversation) {
        ConversationChanges changes;
        changes.lines = ChatLines(lines);
        return conversation.copyWith(changes);
    });
    ChatHandle handle = ChatHandle::outsideChat(chatKey, host);
    // The handle is made for use outside an open chat page, and the chat it works on is set by
    // hand.
    handle.chat = &chat;
    const Theme& theme = Theme::of(host);
    auto* column = new QWidget(host);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(20);
    // Index 2 is left out because that picture belongs to the set at index 1 and gets no card of
    // its own.
    for (const ChatLine& line : {lines[0], lines[1], lines[3]}) {
        // A line without a card adds nothing, not even its title, as the title is made only once
        // the card exists.
        if (QWidget* card = requestCardWidget(column, handle, line)) {
            auto* title = new QLabel(line.attachment ? line.attachment->name : line.text, column);
            theme.text.labelMedium.applyTo(title);
            layout->addWidget(title);
            layout->addWidget(card);
        }
    }
    layout->addStretch(1);
    return column;
}

// The chat has to be opened first, because requestCardsFrom changes a conversation that must
// already be there.
QWidget* requestCards(QWidget* host) {
    chatWithMiraOpened();
    return requestCardsFrom(host, 4545, miraChatKey);
}

// Shows the same cards as requestCards but from Mal, so that a name containing markup runs through
// the card texts. The name hook is in place before any card is built.
QWidget* malRequestCards(QWidget* host) {
    chatWithMarkupName(malId);
    return requestCardsFrom(host, malId, malChatKey);
}

// The questions the threads sheet asks, with the words and buttons it gives them.
void askNewThread(QWidget* shown) {
    // The answer is dropped, as the page shows only the question. The context goes in as a
    // parameter, which the coroutine keeps while the dialog waits.
    startTask(QStringLiteral("gallery new thread"),
              [](QWidget* context) -> QCoro::Task<> {
                  co_await askText(context, QStringLiteral("New thread"),
                                   AskTextOptions{.okLabel = QStringLiteral("Make"), .kind = VeltoTextKind::name});
              }(shown));
    gallery::spinRounds(20, 10);
}

void askRenameThread(QWidget* shown) {
    startTask(QStringLiteral("gallery rename thread"),
              [](QWidget* context) -> QCoro::Task<> {
                  // Differs from the new-thread question in starting with a name already filled in
                  // and in its button word.
                  co_await askText(context, QStringLiteral("Rename thread"),
                                   AskTextOptions{.initial = QStringLiteral("Lake trip"), .okLabel = QStringLiteral("Save"),
                                                  .kind = VeltoTextKind::name});
              }(shown));
    gallery::spinRounds(20, 10);
}

// The full message menu of a friend's line, its "Threads" group open.
void openThreadsMenu(QWidget* shown) {
    ChatLine line = theirs(QStringLiteral("menu-line"), 88);
    line.text = QStringLiteral("Are we still on for the lake on Saturday? I can bring the big tent and the stove.");
    MessageMenuInputs inputs;
    inputs.info = true;
    inputs.pin = true;
    inputs.react = true;
    inputs.reply = true;
    inputs.me = 7;
    // Both actions must carry exactly the group name that setOpenGroup is given below, or the menu
    // would have no such group to open.
    ChatMessageAction copyTo{"copy_all", "Copy to…", false, QStringLiteral("Threads"), QStringLiteral("Another chat, group or thread")};
    ChatMessageAction moveTo{"drive_file_move", "Move to…", false, QStringLiteral("Threads"), QStringLiteral("Another chat, group or thread")};
    inputs.extensionActions = {copyTo, moveTo};
    startTask(QStringLiteral("gallery threads menu"), [](QWidget* context, ChatLine shownLine, MessageMenuInputs in) -> QCoro::Task<> {
        co_await showMessageMenu(context, shownLine, std::move(in));
    }(shown, line, inputs));
    gallery::spinRounds(20, 10);
    // The sheet is looked up from the window, since it need not be a child of the page, and only
    // after the rounds above have let it appear. If there is none, the step is skipped.
    if (auto* sheet = shown->window()->findChild<MessageMenuSheet*>()) sheet->setOpenGroup(QStringLiteral("Threads"));
    // Opening the group changes the sheet once more, so it gets another set of rounds before the
    // page is drawn.
    gallery::spinRounds(20, 10);
}

// A place a friend shared, with its accuracy, opened from its line.
void openLocation(QWidget* shown) {
    ChatLine line = theirs(QStringLiteral("location-line"), 77);
    ChatLocation place;
    place.latitude = 59.3293;
    place.longitude = 18.0686;
    place.accuracy = 25;
    // The place was updated five minutes ago, while the line with server id 77 is 523 seconds old.
    // The position is therefore newer than the line that carries it.
    place.updatedAt = Clock::nowUtc().plusSeconds(-300);
    line.location = place;
    startTask(QStringLiteral("gallery location"),
              [](QWidget* context, ChatLine shownLine) -> QCoro::Task<> { co_await openChatLocation(context, shownLine); }(shown, line));
    gallery::spinRounds(20, 10);
}

}  // namespace

// The pages with markup names may be built in any order, as each puts the name hook in place if it
// is missing. Menus, questions and the dialog open over their page in the last step.
[[maybe_unused]] const bool chatPageMorePages = gallery::addPages("chat_page_more", {
    {"edit-tools-menu", miraChatPage, gallery::windowHeight, openEditTools},
    {"selfie-mode-banner", selfieModeBanner, 0},
    {"request-cards", requestCards, 0},
    {"request-cards-markup-name", malRequestCards, 0},
    {"empty-chat-markup-name", maxEmptyChat, gallery::windowHeight},
    {"new-thread-question", gallery::blankPage, gallery::windowHeight, askNewThread},
    {"rename-thread-question", gallery::blankPage, gallery::windowHeight, askRenameThread},
    {"message-menu-threads", gallery::blankPage, gallery::windowHeight, openThreadsMenu},
    {"location-dialog", gallery::blankPage, gallery::windowHeight, openLocation},
});
