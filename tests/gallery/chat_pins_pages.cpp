// The conversation page's jump highlight, pinned strip and "Pinned" sheet, threads sheet, chat
// menu, picking bar, and the bolt's popup and editor, over a chat with pinned lines with someone
// who is not a friend yet (the title's request button); and an album going up whose first parts
// went.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/page/chat_page_bars.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/pins/pins_threads.h"
#include "chat_ui/src/page/sending/chat_sending_bubble.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Has to be the key of the conversation with user 4343, since putChat creates the chat by number
// and then updates it by this key.
const QString pinsChatKey = QStringLiteral("u4343");

// Each page calls this before it is built. The lines are replaced and not added to, so the chat
// holds six however often it runs, with times counted from the latest call.
void putChat() {
    // The hook is shared by the whole program, so a label function that is already there is kept.
    if (!VeltoChat::hooks.labelOf) VeltoChat::hooks.labelOf = [](qint64) { return QStringLiteral("Mira"); };
    VeltoChat& chat = VeltoChat::instance();
    // The result is dropped: the call is here so that there is a conversation for
    // updateConversation to change.
    chat.conversationWith(4343);
    const QStringList texts{QStringLiteral("Are we still on for the lake on Saturday?"), QStringLiteral("Yes! I'll bring the kayak."),
                            QStringLiteral("Meet at the north car park, 9:30."), QStringLiteral("Perfect, see you there"),
                            QStringLiteral("Don't forget sunscreen this time"), QStringLiteral("Ha, I won't")};
    std::vector<ChatLine> lines;
    for (int i = 0; i < texts.size(); ++i) {
        ChatLine line;
        line.id = QStringLiteral("pins-%1").arg(i);
        line.serverId = 9100 + i;
        line.fromMe = i % 2 == 1;
        line.text = texts[i];
        line.at = Clock::nowUtc().plusSeconds(-qint64(texts.size() - i) * 600);
        // Both pinned lines have even indexes, so they are the other person's; the odd ones are
        // from the user.
        line.pinned = i == 2 || i == 4;
        lines.push_back(line);
    }
    chat.updateConversation(pinsChatKey, [&](const Conversation& conversation) {
        ConversationChanges changes;
        changes.lines = ChatLines(lines);
        return conversation.copyWith(changes);
    });
}

QWidget* friendChat(QWidget* host) {
    putChat();
    VeltoChatPage page;
    page.userId = 4343;
    return new ChatPageView(page, host);
}

QWidget* inThread(QWidget* host) {
    putChat();
    VeltoChat& chat = VeltoChat::instance();
    // Every look of the page is built anew: the thread is made once.
    static const QString tripId = chat.threads().add(pinsChatKey, QStringLiteral("Lake trip")).id;
    VeltoChatPage page;
    page.userId = 4343;
    // The id comes from the static above, whose initialiser runs on the first call only, after
    // putChat has set up the chat that the thread belongs to.
    page.threadId = tripId;
    return new ChatPageView(page, host);
}

// Gives null for any other widget, and the steps below use the result unchecked, so they may only
// be paired with friendChat or inThread.
ChatPageView* viewOf(QWidget* shown) { return qobject_cast<ChatPageView*>(shown); }

void jump(QWidget* shown) {
    ChatPageView* view = viewOf(shown);
    // Index 2 is "pins-2", one of the pinned lines. It exists because putChat, run by the builder,
    // has just put six lines there.
    if (const Conversation* conversation = view->state().chat.conversation(pinsChatKey)) view->jumpTo(conversation->lines()[2]);
    gallery::spinRounds(20, 10);
}

void openPins(QWidget* shown) { startTask(QStringLiteral("gallery pins"), showPins(viewOf(shown))); }
void openThreads(QWidget* shown) { startTask(QStringLiteral("gallery threads"), showThreads(viewOf(shown))); }
void openChatMenu(QWidget* shown) { startTask(QStringLiteral("gallery chat menu"), viewOf(shown)->openChatMenu()); }

void pick(QWidget* shown) {
    // One line from each side, by the ids putChat gives: "pins-1" is the user's own and "pins-2"
    // is the friend's, and pinned.
    viewOf(shown)->setPicked({QStringLiteral("pins-1"), QStringLiteral("pins-2")});
    gallery::spinRounds(20, 10);
}

void openBolt(QWidget* shown) {
    // The button is found by its exact label, at any depth under the bar. If the label changes,
    // nothing matches and the picture silently shows the page without its popup.
    for (BarAction* action : viewOf(shown)->topBar()->findChildren<BarAction*>())
        if (action->label() == QLatin1String("Actions, and Edit")) action->run();
}

void openBoltEditor(QWidget* shown) {
    ChatPageView* view = viewOf(shown);
    startTask(QStringLiteral("gallery bolt editor"), chat_page_bars::editChatBar(view, view->handle(), {}));
}

// A picture in two colours saved as a PNG file that lives as long as the gallery.
QString samplePictureFile(const QString& name, QColor from, QColor to) {
    static QTemporaryDir folder;
    // A new QImage of this kind has undefined pixels; the gradient fills the whole rectangle, so
    // none of them reach the file.
    QImage image(360, 360, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 360, 360);
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.fillRect(image.rect(), fill);
    // Painting has to be finished before the image is read for saving.
    painter.end();
    const QString path = folder.filePath(name);
    image.save(path, "PNG");
    return path;
}

// One loader for all album pictures: the bubble loads through it and waitForPartPictures asks the
// same one whether it is busy. The source is declared before the loader made from it, so it is
// also destroyed after it.
PictureLoader& partPictures() {
    struct AttachedFiles final : LinePictureSource {
        // The line is taken by value, so the coroutine has its own copy however late it runs. A
        // line without an attachment gives an empty path.
        QCoro::Task<QString> file(ChatLine line) override { co_return line.attachment ? line.attachment->path : QString(); }
        QCoro::Task<QByteArray> bytes(ChatLine) override { co_return QByteArray(); }
    };
    static AttachedFiles files;
    static PictureLoader loader(files);
    return loader;
}

ChatLine sentPart(const QString& id, const QString& kind, const QString& path) {
    ChatLine line;
    line.id = id;
    line.fromMe = true;
    line.serverId = 1;
    ChatAttachment file;
    file.kind = kind;
    file.name = id;
    file.path = path;
    file.durationMs = 74000;
    line.attachment = file;
    return line;
}

// An album of four going up: a picture and a video that went, one at 42 percent, one that failed.
QWidget* albumParts(QWidget* host) {
    std::vector<SendingPart> parts;
    // Each part is an object of its own. Filling the vector with copies of one shared pointer
    // would give four views of the same part, and the failure set on the last would show on all.
    for (int index = 0; index < 4; ++index) parts.push_back(std::make_shared<ChatSendingPart>());
    parts[0]->line = sentPart(QStringLiteral("lake.png"), QStringLiteral("image"),
                              samplePictureFile(QStringLiteral("lake.png"), QColor(0x42, 0xA5, 0xF5), QColor(0x1A, 0x23, 0x7E)));
    parts[1]->line = sentPart(QStringLiteral("kayak.mp4"), QStringLiteral("video"), QString());
    parts[2]->progress.setValue(0.42);
    parts[3]->failed = true;
    auto item = std::make_shared<ChatSendingItem>();
    item->key = pinsChatKey;
    item->kind = QStringLiteral("album");
    item->parts = parts;
    const Theme& theme = Theme::of(host);
    auto* column = new QWidget(host);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    // The surface colour steps in when the scheme has no primary container. The alignment keeps
    // the bubble at its own size on the right, where the layout would otherwise stretch it over
    // the column.
    layout->addWidget(new ChatSendingBubble(item, theme.scheme.primaryContainer.value_or(theme.scheme.surface), column, &partPictures()), 0,
                      Qt::AlignRight | Qt::AlignTop);
    layout->addStretch(1);
    return column;
}

void waitForPartPictures(QWidget* shown) {
    // Grabbing paints the widget, so pictures asked for while painting are under way before busy()
    // is first read. Without it a loader that has not started would look like one that is done.
    // The update afterwards repaints with what was loaded.
    shown->grab();
    gallery::spinUntil([] { return !partPictures().busy(); });
    shown->update();
}

}  // namespace

// Nine of the looks show the same sample chat and differ in the thread or in the step run on the
// built page; the album is a plain column with a height of its own.
[[maybe_unused]] const bool chatPinsPages = gallery::addPages("chat_pins", {
    {"jump-highlight", friendChat, gallery::windowHeight, jump},
    {"pins-strip", friendChat, gallery::windowHeight},
    {"pins-sheet", friendChat, gallery::windowHeight, openPins},
    {"thread-row", inThread, gallery::windowHeight},
    {"threads-sheet", inThread, gallery::windowHeight, openThreads},
    {"chat-menu", friendChat, gallery::windowHeight, openChatMenu},
    {"picking", friendChat, gallery::windowHeight, pick},
    {"bolt-popup", friendChat, gallery::windowHeight, openBolt},
    {"bolt-editor", friendChat, gallery::windowHeight, openBoltEditor},
    {"album-parts", albumParts, 320, waitForPartPictures},
});
