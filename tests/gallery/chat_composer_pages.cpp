// The composer's sending pieces: waiting files over the box, sends in progress, status lines on
// bubble colours, the drafts sheet and the Send later chooser.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/chat_drafts_sheet.h"
#include "chat_ui/src/page/sending/chat_sending_bubble.h"
#include "chat_ui/src/page/sending/chat_status_line.h"
#include "chat_ui/src/page/tray/pick_delay.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace velto;

namespace {

// A small picture in two colours, as PNG bytes.
QByteArray attachedPicture(QColor from, QColor to) {
    // QImage leaves new pixels uninitialised. The gradient covers the whole rectangle, so none of
    // them reach the encoded picture.
    QImage image(240, 180, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 240, 180);
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.fillRect(image.rect(), fill);
    // White at alpha 160 of 255, so the gradient shows through the disc. The ellipse takes radii,
    // which makes it 52 pixels across.
    painter.setBrush(QColor(255, 255, 255, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(170, 60), 26, 26);
    // Ends painting before the image is read for encoding.
    painter.end();
    return gallery::imageFileBytes(image);
}

// Fills the composer through the page's state after the view is built: three attachments of
// different kinds, the secure switch and some text in the box, so tiles and box are seen together.
QWidget* composerWithFiles(QWidget* host) {
    auto* page = new ChatPageView(gallery::chatWithMira(4243), host);
    PendingAttachment picture{attachedPicture(QColor(0xFF, 0x8A, 0x65), QColor(0x5C, 0x6B, 0xC0)), "lake-sunset.jpg"};
    PendingAttachment video{"x", "tent-up.MOV"};
    // Poster and length are set by hand, since neither can be read from one byte of content. 83
    // seconds is 1:23.
    video.poster = attachedPicture(QColor(0x26, 0xA6, 0x9A), QColor(0x1B, 0x5E, 0x20));
    video.length = std::chrono::seconds(83);
    PendingAttachment file{"x", "packing-list.pdf"};
    page->state().composer->attach({picture, video, file});
    page->state().composer->setSecure(true);
    page->state().composerText->setText("Pictures from Saturday!");
    ChatDrafts& drafts = ChatPageServices::current().draftStore();
    // The draft store is shared and outlives the page, so the draft is added just when the chat
    // has none. Building the page again does not pile up copies.
    if (drafts.saved(page->state().key).isEmpty())
        drafts.saveAside(page->state().key, "Remember to ask about the boat", false);
    return page;
}

SendingItem sampleAlbum() {
    std::vector<SendingPart> parts;
    // Six parts: the grid shows four, the last standing for three.
    for (int index = 0; index < 6; ++index) {
        auto part = std::make_shared<ChatSendingPart>();
        part->thumb = attachedPicture(QColor::fromHsv(index * 70, 160, 220), QColor::fromHsv(index * 70 + 40, 200, 120));
        parts.push_back(part);
    }
    // The first three parts show three states: finished, 42 percent done and failed. The fourth is
    // a video, and its tile is also the one that stands for the fifth and sixth parts, which keep
    // their initial state.
    parts[0]->progress.setValue(1.0);
    parts[1]->progress.setValue(0.42);
    parts[2]->failed = true;
    parts[3]->isVideo = true;
    auto item = std::make_shared<ChatSendingItem>();
    item->key = "u4243";
    item->kind = "album";
    item->parts = parts;
    return item;
}

QWidget* progressBubbles(QWidget* host) {
    const Theme& theme = Theme::of(host);
    // The theme's container colour is optional; without one the bubbles fall back to the surface
    // colour, which is always there.
    const QColor mine = theme.scheme.primaryContainer.value_or(theme.scheme.surface);
    auto* column = new QWidget(host);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(new ChatSendingBubble(sampleAlbum(), mine, column), 0, Qt::AlignRight);

    // A video still being converted, at 37 percent. Its length of 754 seconds is 12 minutes 34
    // seconds, long enough to need two digits for the minutes.
    auto video = std::make_shared<ChatSendingItem>();
    video->kind = "video";
    video->stage.setValue(ChatSendingStage::converting);
    video->progress.setValue(0.37);
    video->length.setValue(std::chrono::seconds(754));
    video->picture.setValue(attachedPicture(QColor(0x42, 0x42, 0x42), QColor(0x8D, 0x6E, 0x63)));
    // Both callbacks are set but do nothing, so the bubble has something to call and the sample
    // stays as it is when its buttons are pressed.
    video->onCancel = [] {};
    video->onSendWhenReady = [](bool) {};
    layout->addWidget(new ChatSendingBubble(video, mine, column), 0, Qt::AlignRight);

    // No stage, length or picture is set here, so this bubble shows how an item looks with little
    // more than its kind and progress.
    auto note = std::make_shared<ChatSendingItem>();
    note->kind = "video note";
    note->progress.setValue(0.6);
    layout->addWidget(new ChatSendingBubble(note, mine, column), 0, Qt::AlignRight);
    layout->addStretch();
    return column;
}

QWidget* statusLines(QWidget* host) {
    const Theme& theme = Theme::of(host);
    auto* column = new QWidget(host);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    // Puts one status line in a widget painted in the bubble's colour, so the line is seen against
    // the background it was told about. Without a background of its own it gets the surface
    // colour.
    const auto add = [&](ChatStatusLine::Parts parts) {
        auto* bubble = new QWidget(column);
        // A plain QWidget does not paint its palette's window colour unless this is on, and the
        // bubble colour set below would not be seen.
        bubble->setAutoFillBackground(true);
        QPalette palette = bubble->palette();
        palette.setColor(QPalette::Window, parts.background.value_or(theme.scheme.surface));
        bubble->setPalette(palette);
        auto* inside = new QVBoxLayout(bubble);
        inside->setContentsMargins(12, 8, 12, 8);
        // The parts are moved away here, so the background has to be read from them before this
        // point.
        inside->addWidget(new ChatStatusLine(std::move(parts), bubble));
        layout->addWidget(bubble);
    };
    ChatStatusLine::Parts transcribing;
    // 65 of 130 is one half, which is why the progress further down is 0.5. Words and ring have to
    // be kept in step by hand, as they are for the 0.64 of the sending line.
    transcribing.text = ChatStatusWords::transcribing(65, 130);
    transcribing.busy = true;
    transcribing.progress = 0.5;
    add(transcribing);
    ChatStatusLine::Parts sending;
    sending.text = ChatStatusWords::sending("video note", 0.64);
    sending.icon = "videocam";
    sending.busy = true;
    sending.bar = true;
    sending.progress = 0.64;
    // White ink on pale yellow has very little contrast, and so has the near-black ink on dark
    // blue of the failed line. The two pairs show what the status line makes of an ink that is
    // hard to read on its bubble.
    sending.background = QColor(0xFFFFF59D);
    sending.ink = Qt::white;
    add(sending);
    ChatStatusLine::Parts failed;
    failed.text = ChatStatusWords::notSent("the file is too big");
    failed.icon = "error_outline";
    failed.background = QColor(0xFF1A237E);
    failed.ink = QColor(0xFF202020);
    add(failed);
    ChatLine delayed;
    // A fixed moment in milliseconds, not one counted from now, so the note names the same time on
    // each run.
    delayed.editExtras().sendAt = Timestamp::fromMillis(1893456000000);
    auto* note = chatDelayedNote(delayed, theme.scheme.onSurface, theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface),
                                 {[] {}, [] {}, [] {}}, column);
    layout->addWidget(note);
    layout->addStretch();
    return column;
}

void openDrafts(QWidget* shown) {
    // The cast is unchecked and holds because the table pairs this function with plainFriendChat,
    // which returns a ChatPageView. Pairing it with another kind of page would be undefined
    // behaviour.
    auto* page = static_cast<ChatPageView*>(shown);
    ChatDrafts& drafts = ChatPageServices::current().draftStore();
    const QString key = page->state().key;
    // With two or more drafts saved nothing is added, so opening the sheet again does not lengthen
    // the list. The second sample has a line break, to show a draft of more than one line.
    if (drafts.saved(key).size() < 2) {
        drafts.saveAside(key, "Remember to ask about the boat", false);
        drafts.saveAside(key, "The code for the gate is on the back of the map.\nDo not share it further.", true);
    }
    startTask("gallery drafts", showChatDrafts(page, page->handle(), page->state().composer));
    // The task goes on in the event loop, so a few rounds give the sheet a chance to be laid out
    // and painted before this returns.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void openDelayPicker(QWidget* shown) {
    // pickDelay's answer is dropped: the wrapper awaits it and returns nothing. The widget is
    // passed as a parameter, not captured, because the lambda object is gone before the chooser is
    // closed.
    startTask("gallery delay", [](QWidget* context) -> QCoro::Task<> { co_await pickDelay(context); }(shown));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Uses the same 4243 as composerWithFiles, so the two pages share one chat and its saved drafts.
QWidget* plainFriendChat(QWidget* host) { return new ChatPageView(gallery::chatWithMira(4243), host); }

// A friend's chat whose composer slot holds the bar of a block or of appearing offline; each
// on a friend of its own, so the other pages keep their box.
QWidget* blockedFriendChat(QWidget* host) {
    VeltoChatPage page = gallery::chatWithMira(4243);
    page.userId = 4251;
    // Recorded before the view is made, so the block is already known when the composer slot is
    // first filled.
    BlockedMembers::instance().remember(page.userId, std::nullopt);
    return new ChatPageView(page, host);
}

QWidget* offlineFriendChat(QWidget* host) {
    VeltoChatPage page = gallery::chatWithMira(4243);
    page.userId = 4252;
    // As with the block, the record comes before the view, and under the id the page was just
    // given.
    AppearOffline::instance().remember(page.userId, true);
    return new ChatPageView(page, host);
}

}  // namespace

// Registers the pages while static objects are initialised. Where a fourth value is given, it
// receives the widget that the entry's own builder returned, which the casts above depend on.
[[maybe_unused]] const bool chatComposerPages = gallery::addPages("chat_composer", {
    {"composer-pending-tiles", composerWithFiles, gallery::windowHeight},
    {"progress-bubbles", progressBubbles, gallery::windowHeight},
    {"status-lines", statusLines, 0},
    {"drafts-sheet", plainFriendChat, gallery::windowHeight, openDrafts},
    {"delay-picker", plainFriendChat, gallery::windowHeight, openDelayPicker},
    {"composer-blocked-bar", blockedFriendChat, gallery::windowHeight},
    {"composer-appear-offline-bar", offlineFriendChat, gallery::windowHeight},
});
