// The chat add-ons' per-chat settings and read-only pages: the auto delay and message sound
// cards (open), the member page's notifications card, the delay dialog and the sound sheet, and
// a shared conversation as its read-only page shows it. The samples are the app's chat engine,
// signed out, with one muted friend chat.
#include "chat_advanced/src/addons/chat_delay_sounds.h"
#include "chat_advanced/src/addons/dictation.h"
#include "chat_advanced/src/addons/message_actions.h"
#include "chat_advanced/src/addons/ui/link_previews.h"
#include "chat_advanced/src/addons/ui/recording_cards.h"
#include "chat_advanced/src/addons/ui/snapshot_screens.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/line_menu/message_menu.h"
#include "chat_ui/src/line_menu/message_menu_sheet.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "live_transcriber/src/live_transcriber.h"
#include "platform/src/preferences.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/page_frame.h"
#include <QLabel>
#include "ui/src/controls/velto_fold_card.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Builds gallery pages from fixed sample data and registers them by name in the table at the end.
// A builder gets a host widget and returns the page; an entry can also name a function that works
// on the page once it is shown, to unfold cards or open a dialog, sheet or menu. The cards and
// message openers share Ines's conversation in the chat engine, so they call fillSettingsSamples
// first. The snapshot, link preview, dictation and recording pages make their own data. Dialogs
// run as tasks, and some functions then spin the event loop until the widget is there.
constexpr qint64 inesId = 621;

// Several pages call this in one process. The static flag makes the second and later calls return
// at once, so the name hook is not wrapped in itself again and Ines's chat is not changed twice.
void fillSettingsSamples() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    const auto previous = VeltoChat::hooks.labelOf;
    // The hook that was there before is kept in the closure and asked for other ids, so names set
    // up by other pages still work. With no earlier hook, an id other than 621 is called "Velto
    // member".
    VeltoChat::hooks.labelOf = [previous](qint64 userId) {
        if (userId == inesId) return QStringLiteral("Ines");
        return previous ? previous(userId) : QStringLiteral("Velto member");
    };
    VeltoChat& engine = VeltoChat::instance();
    engine.conversationWith(inesId);
    // The callback gets the conversation as const and returns a changed copy. 90 minutes makes the
    // delay an hour and a half; the mute and the silenced ringtone give the notification and sound
    // cards something other than their defaults to show.
    engine.updateConversation(Conversation::keyFor(inesId), [](const Conversation& chat) {
        ConversationChanges changes;
        changes.autoDelayMinutes = 90;
        changes.muted = true;
        return chat.copyWith(changes).withRingtone(QStringLiteral("none"), QStringLiteral("Silenced"));
    });
}

// One builder serves both pages: a member page gets the single notifications card, looked up by
// user id, and a chat settings page gets the delay and sound cards, looked up by conversation key.
// Both lead to the same conversation, since the key is made from inesId.
QWidget* cardsPage(QWidget* host, bool member) {
    fillSettingsSamples();
    auto* page = new PageFrame(member ? QStringLiteral("Ines") : QStringLiteral("Chat settings"), host);
    const QString key = Conversation::keyFor(inesId);
    if (member) {
        page->bodyLayout()->addWidget(profileNotificationsCard(page->body(), inesId));
    } else {
        page->bodyLayout()->addWidget(autoDelayCard(page->body(), key));
        page->bodyLayout()->addWidget(messageSoundCard(page->body(), key));
    }
    // The stretch takes the height left over, so the cards keep to the top instead of spreading
    // down the page.
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* snapshotPage(QWidget* host) {
    ConversationSnapshot snapshot;
    snapshot.title = QStringLiteral("Ines");
    snapshot.owner = QStringLiteral("Ines");
    // A fixed time, not the present one, so the page reads the same on each run. It must be set
    // before the lambda below is used, which reads it by reference.
    snapshot.takenAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    const auto line = [&](bool mine, int minute, QString text, QString kind = QStringLiteral("text"), int count = 1) {
        SnapshotLine made;
        made.mine = mine;
        made.text = std::move(text);
        made.kind = std::move(kind);
        made.count = count;
        // Minutes count from 26 hours before the snapshot was taken. Taken at 14:07, minute 0 is
        // 12:07 the day before and minute 2 is 12:09, while minute 1500 is 25 hours on, 13:07 on
        // the day itself. The lines therefore fall on two days.
        made.at = snapshot.takenAt.addSecs(-3600 * 26 + minute * 60);
        if (mine) made.status = QStringLiteral("Seen");
        return made;
    };
    // The order matters, as the two statements after this pick lines by index: 1 is the reply that
    // gets the reaction, 2 is the set of four pictures, which has no text and is marked as edited.
    snapshot.lines = {line(false, 0, "Are we still on for Saturday?"), line(true, 2, "Yes! Bring the photos from the trip."),
                      line(true, 3, "", "image", 4), line(false, 1500, "See you at the station", "voice")};
    snapshot.lines[1].reactions = {{QStringLiteral("👍"), false}};
    snapshot.lines[2].edited = true;
    return new ConversationSnapshotPage(snapshot, std::nullopt, host);
}

QByteArray linkPreviewPicture() {
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(1, QColor(240, 170, 90));
    painter.fillRect(image.rect(), sky);
    // Painting has to be finished before the image is encoded, so the painter is ended here and
    // not left to its destructor, which would run after the return value is made.
    painter.end();
    return gallery::imageFileBytes(image);
}

// With `markup` the page's title, description and site name are a hostile site's.
QWidget* previewPageOf(QWidget* host, bool markup) {
    // The two variants use different addresses, so what is remembered for one link is not what the
    // other page's card asks for.
    const QUrl link(markup ? QStringLiteral("https://news.example.com/2024/03/markup")
                           : QStringLiteral("https://news.example.com/2024/03/harbour-festival"));
    LinkInfo info;
    info.title = markup ? gallery::hostile("Title") : QStringLiteral("The harbour festival returns this weekend with boats, music and food");
    info.description = markup ? gallery::hostile("About")
                              : QStringLiteral("After two quiet years the old harbour fills again: a parade of sailing boats on "
                                               "Saturday morning, bands on the pier until late and stalls along the quay.");
    info.siteName = markup ? gallery::hostile("Site") : QStringLiteral("Harbour News");
    info.image = QUrl(QStringLiteral("https://news.example.com/pic.png"));
    // The card further down is given the link and nothing else, so its title, description and
    // picture have to be in the shared store before it is built.
    LinkPreviews::instance().remember(link, info, linkPreviewPicture());
    auto* page = new PageFrame(QStringLiteral("Ines"), host);
    auto* words = new QLabel(QStringLiteral("Look: ") + link.toString(), page->body());
    words->setWordWrap(true);
    page->bodyLayout()->addWidget(words);
    page->bodyLayout()->addWidget(new LinkPreviewCard(link, page->body()));
    page->bodyLayout()->addStretch();
    // Returns the page once the card has its content. The card is looked up afresh on each check,
    // and the empty test comes first because front() must not be called on an empty list.
    gallery::spinUntil([page] { return !page->findChildren<LinkPreviewCard*>().isEmpty() &&
                                       page->findChildren<LinkPreviewCard*>().front()->hasContent(); });
    return page;
}

// These two fix the markup flag, because a table entry takes a builder whose one parameter is the
// host.
QWidget* previewPage(QWidget* host) { return previewPageOf(host, false); }
QWidget* markupPreviewPage(QWidget* host) { return previewPageOf(host, true); }

QWidget* dictationPage(QWidget* host) {
    // Static, so the transcriber is still there after this function returns, while the bar made
    // with it is on show. Later calls reuse the same one.
    static LiveTranscriber idle([] { return QString(); });
    auto* page = new PageFrame(QStringLiteral("Ines"), host);
    // Here the stretch comes before the widget, which pushes the bar to the bottom of the page.
    page->bodyLayout()->addStretch();
    page->bodyLayout()->addWidget(new DictationBar(idle, {}, page->body()));
    return page;
}

QWidget* recordingCardPage(QWidget* host) {
    auto* page = new PageFrame(QStringLiteral("Yourself"), host);
    ChatLine line;
    line.id = QStringLiteral("gallery-voice");
    line.fromMe = true;
    line.serverId = 9001;
    ChatAudio audio;
    audio.mime = QStringLiteral("audio/mp4");
    audio.title = QStringLiteral("Shopping list");
    // 65 seconds, a length of 1:05, so both minutes and seconds are in use.
    audio.seconds = 65;
    line.audio = audio;
    line.at = Timestamp::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(15, 7)));
    line.editExtras().transcript = QStringLiteral("Eggs, flour, two lemons and the good olive oil.");
    ChatHandle handle{QStringLiteral("self"), std::make_shared<TextController>(), {}, {}, [](const QString&) {}};
    // Does nothing, so deleting from the card in the gallery leaves the sample as it is.
    handle.deleteLine = [](const ChatLine&) {};
    QWidget* card = selfRecordingCard(page->body(), handle, line);
    if (card) card->setMaximumWidth(280);
    page->bodyLayout()->addWidget(card, 0, Qt::AlignRight);
    page->bodyLayout()->addStretch();
    return page;
}

// The message menu of a friend's line with the add-ons' actions that line is offered.
void openAddOnMessageMenu(QWidget* shown) {
    fillSettingsSamples();
    const QString key = Conversation::keyFor(inesId);
    ChatHandle handle{key, std::make_shared<TextController>(), {}, {}, [](const QString&) {}};
    ChatLine line;
    line.id = QStringLiteral("gallery-menu-line");
    line.serverId = 9002;
    line.fromUserId = inesId;
    line.text = QStringLiteral("The festival starts at ten: shall we meet by the ferry?");
    line.at = Timestamp::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 41)));
    MessageMenuInputs inputs;
    inputs.info = true;
    inputs.pin = true;
    inputs.react = true;
    inputs.reply = true;
    // Differs from the sender's id, 621, in keeping with a line that a friend wrote.
    inputs.me = 7;
    // Each action decides for itself whether it fits this chat and line, so the menu lists what
    // the add-ons offer here and not the whole set.
    for (const ChatMessageAction& action : advancedMessageActions())
        if (action.offered(handle, line)) inputs.extensionActions.push_back(action);
    // The lambda captures nothing and takes its values as parameters on purpose. A coroutine keeps
    // copies of its parameters, but captures live in the lambda object, which is gone after this
    // statement while the menu is still open.
    startTask(QStringLiteral("gallery add-on message menu"), [](QWidget* context, ChatLine shownLine, MessageMenuInputs in) -> QCoro::Task<> {
        co_await showMessageMenu(context, shownLine, std::move(in));
    }(shown, line, inputs));
    // The search starts at the window, since the sheet need not be a child of the page itself.
    gallery::spinUntil([shown] { return shown->window()->findChild<MessageMenuSheet*>() != nullptr; });
}

// The sheet a message action of a friend's line opens first, or the snapshot menu's.
void openActionSheet(QWidget* shown, const QString& label) {
    fillSettingsSamples();
    const QString key = Conversation::keyFor(inesId);
    ChatHandle handle{key, std::make_shared<TextController>(), {}, {}, [](const QString&) {}};
    ChatLine line;
    line.id = QStringLiteral("gallery-action-line");
    line.serverId = 9003;
    line.fromUserId = inesId;
    line.text = QStringLiteral("The festival starts at ten: shall we meet by the ferry?");
    line.at = Timestamp::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 41)));
    // An empty label stands for the snapshot menu of the whole chat, which needs no line. Any
    // other label must equal an action's label exactly; if none does, no task is started.
    if (label.isEmpty()) {
        startTask(QStringLiteral("gallery snapshot menu"), shareSnapshot(shown, handle));
    } else {
        for (const ChatMessageAction& action : advancedMessageActions())
            if (action.label == label) startTask(QStringLiteral("gallery message action"), action.run(shown, handle, line));
    }
    // A fixed wait, as the actions open different sheets and there is no one widget type to look
    // for.
    gallery::spinFor(300);
}

}  // namespace

// Initialising this constant is what registers the pages, before anything asks for it by name;
// nothing reads the value, hence maybe_unused. An entry holds the page name, its builder, a height
// and, where needed, the function to run on the shown page.
[[maybe_unused]] const bool chatAddOnSettingsPages = gallery::addPages("chat-addons", {
    {"chat-settings-delay-and-sound", [](QWidget* host) { return cardsPage(host, false); }, gallery::windowHeight, gallery::openFoldCards},
    {"member-notifications-card", [](QWidget* host) { return cardsPage(host, true); }, gallery::windowHeight, gallery::openFoldCards},
    {"auto-delay-dialog", [](QWidget* host) { return cardsPage(host, false); }, gallery::windowHeight,
     [](QWidget* page) {
         // Started as a task, so this function returns while the dialog is still waiting for an
         // answer.
         startTask("gallery", askAutoDelay(page, Conversation::keyFor(inesId), VeltoChat::instance(), Preferences::instance()));
     }},
    {"message-sound-sheet", [](QWidget* host) { return cardsPage(host, false); }, gallery::windowHeight,
     [](QWidget* page) { startTask("gallery", chooseMessageSound(page, Conversation::keyFor(inesId), VeltoChat::instance())); }},
    {"snapshot-page", snapshotPage, gallery::windowHeight},
    {"link-preview-card", previewPage, gallery::windowHeight},
    {"link-preview-card-markup-title", markupPreviewPage, gallery::windowHeight},
    {"dictation-bar", dictationPage, gallery::windowHeight},
    {"recording-card", recordingCardPage, gallery::windowHeight},
    {"message-menu-add-ons", gallery::blankPage, gallery::windowHeight, openAddOnMessageMenu},
    {"message-action-share", gallery::blankPage, gallery::windowHeight, [](QWidget* page) { openActionSheet(page, "Share"); }},
    {"message-action-add-to-thread", gallery::blankPage, gallery::windowHeight,
     [](QWidget* page) { openActionSheet(page, "Add to thread"); }},
    {"message-action-send-a-copy", gallery::blankPage, gallery::windowHeight,
     [](QWidget* page) { openActionSheet(page, "Send a copy of this chat"); }},
    {"snapshot-of-this-chat", gallery::blankPage, gallery::windowHeight, [](QWidget* page) { openActionSheet(page, {}); }},
});
