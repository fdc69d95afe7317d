// The conversation page: a friend's empty chat, the composer answering a line with files
// waiting, the send-more tray, the reply editor, the recording question, a file and a shared
// conversation busy while they are fetched, and reaction chips as the line list draws them, one
// halfway through the rise of its grown count.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/bubble_layout.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/row_painter.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "chat_ui/src/page/editor/reply_editor_page.h"
#include "chat_ui/src/page/tray/chat_tray.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace velto;

namespace {

// The friend's message that both reply pages answer. replyWithFiles hands the whole line to
// startReply, while replyEditor takes only its text, so a change of wording here shows in both
// pictures.
ChatLine answered() {
    ChatLine line;
    line.id = "gallery-1";
    line.text = "Are we still on for the lake on Saturday? I can bring the big tent and the stove.";
    line.fromName = "Mira";
    line.fromUserId = 4242;
    // A set moment, not one counted from now, so the expiry is the same in every run.
    line.editExtras().expiresAt = Timestamp::fromMillis(1893456000000);
    return line;
}

QWidget* emptyFriendChat(QWidget* host) { return new ChatPageView(gallery::chatWithMira(4242), host); }

// Mira's chat with a file and a shared conversation of hers.
QWidget* chatWithFiles(QWidget* host) {
    // Not 4242, the friend whose chat is shown empty: the engine is one shared instance, and lines
    // put into that chat would turn up in the pictures that need it empty.
    const qint64 mira = 4243;
    VeltoChat& chat = VeltoChat::instance();
    const QString key = chat.conversationWith(mira).key();
    // The minutes give both the time and the server id, so each line needs its own number: 30
    // makes 5030 and 20 makes 5020.
    const auto fileLine = [](const QString& id, int minutes, const QString& name, qint64 bytes) {
        ChatLine line;
        line.id = id;
        line.at = gallery::minutesBeforeYesterdayAt(QTime(17, 30), minutes);
        line.fromUserId = 4243;
        line.serverId = 5000 + minutes;
        ChatAttachment file;
        file.kind = "file";
        file.name = name;
        file.bytes = bytes;
        line.attachment = file;
        return line;
    };
    // The callback gets the current conversation and returns a changed copy. The two lines replace
    // the whole list, so building the page again leaves two rows, not four.
    chat.updateConversation(key, [&](const Conversation& conversation) {
        ConversationChanges changes;
        changes.lines = ChatLines(std::vector<ChatLine>{fileLine("gallery-file", 30, "packing-list-saturday.pdf", 184'320),
                                                        fileLine("gallery-share", 20, "Lake trip.veltochat", 2'048)});
        return conversation.copyWith(changes);
    });
    return new ChatPageView(gallery::chatWithMira(mira), host);
}

// Both rows while their fetch runs.
void fetchingBoth(QWidget* shown) {
    // The cast is not checked at run time: this step may only follow a builder that returns a
    // ChatPageView, as chatWithFiles does.
    ChatLineList* list = static_cast<ChatPageView*>(shown)->lineList();
    if (!list) return;
    // The keys have to equal the line ids given in chatWithFiles. They go straight into the list's
    // state, so the relayout below is what lays the rows out with them.
    list->state().busyFiles.insert("gallery-file", 1);
    list->state().busyFiles.insert("gallery-share", 2);
    list->view().relayout();
}

QWidget* replyWithFiles(QWidget* host) {
    auto* page = new ChatPageView(gallery::chatWithMira(4242), host);
    page->startReply(answered());
    PendingAttachment first{"x", "lake-sunset.jpg"};
    PendingAttachment second{"x", "packing-list.pdf"};
    page->state().composer->attach({first, second});
    page->state().composerText->setText("Yes! Bring the stove, I have the food.");
    return page;
}

std::vector<ChatSendOption> sampleOptions() {
    std::vector<ChatSendOption> options;
    for (const auto& [icon, label, needsText] : std::vector<std::tuple<QString, QString, bool>>{
             {"schedule_send", "Send later", true}, {"touch_app", "Poke", false}, {"timer", "Ask for a selfie (3-2-1)", false}}) {
        ChatSendOption option{icon, label, needsText};
        // An empty coroutine: choosing an option finishes at once and sends nothing.
        option.run = [](QWidget*, const ChatHandle&) -> QCoro::Task<> { co_return; };
        options.push_back(option);
    }
    return options;
}

void openTray(QWidget* shown) {
    auto* page = static_cast<ChatPageView*>(shown);
    ChatTrayInputs inputs;
    inputs.handle = page->handle();
    inputs.composer = page->state().composer;
    inputs.moreOptions = sampleOptions();
    inputs.sendOnce = []() -> QCoro::Task<> { co_return; };
    // The inputs are moved away here, so each field has to be filled above this call.
    std::vector<ChatTrayItem> items = composerTrayItems(page, std::move(inputs));
    // Started and not awaited, so the function goes on while the tray is open. The event rounds
    // that follow let queued show, layout and paint events be handled before the picture.
    startTask("gallery tray", showChatTray(page, page->handle(), std::move(items)));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void askToRecord(QWidget* shown) {
    // The widget is passed as an argument and not captured: a coroutine keeps its parameters in
    // its own frame, but captures live in the lambda object, a temporary that is gone once this
    // statement ends, while the question still waits. The answer is dropped.
    startTask("gallery question", [](QWidget* context) -> QCoro::Task<> {
        co_await confirmRecording(context, "Mira", true);
    }(shown));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QWidget* replyEditor(QWidget* host) {
    // The editor is shown without a ChatPageView, so the handle is made for a chat key alone, "u"
    // followed by the user id. The reply's text reaches the editor through the handle's text
    // controller.
    ChatHandle handle = ChatHandle::outsideChat("u4242", host);
    handle.composerText->setText("Yes! Bring the stove, I have the food.\nShall we leave at 8?");
    ReplyEditorPage::Parts parts;
    parts.title = "Reply to Mira";
    parts.quotedAuthor = "Mira";
    parts.quoted = answered().text;
    parts.note = "Sent as a reply to this message.";
    parts.handle = handle;
    return new ReplyEditorPage(parts, host);
}

// The chips of the line list's rows, painted as the rows paint them.
class ReactionChips : public QWidget {
public:
    explicit ReactionChips(QWidget* parent) : QWidget(parent) {}
    QSize sizeHint() const override { return {360, 120}; }

protected:
    // The chips are built afresh at each paint, from the current theme and width, so a resize or a
    // theme change needs no kept layout to be thrown away.
    void paintEvent(QPaintEvent*) override {
        RowContext context;
        context.theme = &Theme::of(this);
        context.widget = this;
        using bubble_words::ReactionSum;
        std::vector<RowBlock> chips{reactionChipBlock("g1", ReactionSum{"👍", 1, false}, context, true),
                                    reactionChipBlock("g1", ReactionSum{"❤️", 3, true}, context, true, 0.5),
                                    reactionChipBlock("g1", ReactionSum{"😂", 12, false}, context, false)};
        // The 32 are the margins of 16 on both sides, the left one being the x in place() below.
        // At the hinted width of 360 the chips flow within 328.
        const RowBlock row = flowBlock(std::move(chips), 6, width() - 32);
        RowLayout layout;
        // Placing already puts the row at its spot in the widget, so paintRow gets a zero offset;
        // passing the spot again would shift the row twice.
        row.place(layout, QRectF(QPointF(16, 60), row.size));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintRow(painter, layout, QPointF(0, 0), nullptr);
    }
};

QWidget* reactionChips(QWidget* host) { return new ReactionChips(host); }

}  // namespace

// The initialiser registers the pages during static initialisation; nothing reads the constant,
// hence maybe_unused. Builders are only handed over here, and a fourth entry is the step that
// takes the built widget on to its look, so pages may share one builder.
[[maybe_unused]] const bool chatPagePages = gallery::addPages("chat_page", {
    {"friend-empty", emptyFriendChat, gallery::windowHeight},
    {"composer-reply-files", replyWithFiles, gallery::windowHeight},
    {"send-more-tray", emptyFriendChat, gallery::windowHeight, openTray},
    {"record-question", emptyFriendChat, gallery::windowHeight, askToRecord},
    {"reply-editor", replyEditor, gallery::windowHeight},
    {"reaction-chips", reactionChips, 0},
    {"busy-file-rows", chatWithFiles, gallery::windowHeight, fetchingBoth},
});
