// The conversation page's line list over sample chats: runs of text, a quote, an album grid,
// a voice note, a file, a location request, a location, call lines, a locked line, a guarantee-read line, a failed
// line; a group with sender pictures and an invitation; and the search row in its context view.
#include "gallery.h"
#include "gallery_helpers.h"
#include "sample_chats.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/group_records.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/bubble_words.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

// A picture file: a gradient in the given colours with a sun.
QString linePicture(const QString& name, QColor top, QColor bottom, QSize size) {
    // The name alone decides whether a picture is made: a file already in the scratch folder is
    // returned as it is, whatever colours or size are passed. New colours under an old name show
    // only once that file is gone.
    const QString path = QDir(gallery::scratchFolder("chat-lines").path()).filePath(name);
    if (QFile::exists(path)) return path;
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 235, 140));
    painter.setPen(Qt::NoPen);
    // Centre and radius follow the size. At 900 by 600 the sun sits at (630, 210) with a radius of
    // 72, and the radius uses the height twice so that it stays round.
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.35), size.height() * 0.12, size.height() * 0.12);
    painter.end();
    image.save(path, "JPEG", 85);
    return path;
}

// Minutes before a fixed afternoon of yesterday.
Timestamp minutesBeforeHalfPastFive(int minutes) {
    return gallery::minutesBeforeYesterdayAt(QTime(17, 30), minutes);
}

// The server id is 1000 plus the minutes, so minutes must differ within a chat. Own lines count as
// delivered at once, but as read only when older than 30 minutes: m1 at 290 is read, m3 at 20 is
// not. Others' lines come from user 5, and groupLines overwrites that where needed.
ChatLine text(const QString& id, int minutes, const QString& words, bool mine = false) {
    ChatLine line;
    line.id = id;
    line.text = words;
    line.at = minutesBeforeHalfPastFive(minutes);
    line.fromMe = mine;
    line.fromUserId = mine ? 0 : 5;
    line.serverId = 1000 + minutes;
    if (mine) {
        line.deliveredAt = line.at;
        if (minutes > 30) line.readAt = line.at;
    }
    return line;
}

// The line is taken by value and handed back, so a temporary from text() can be wrapped directly.
// Without a path or size the attachment carries an empty path and 0 bytes.
ChatLine withFile(ChatLine line, const QString& kind, const QString& name, const QString& path, qint64 bytes = 0) {
    ChatAttachment file;
    file.kind = kind;
    file.name = name;
    file.path = path;
    file.bytes = bytes;
    line.attachment = file;
    return line;
}

// Lines are added oldest first, with minutes falling from 300 to 5. A new line belongs where its
// minutes fit, and adding one before the photos shifts the index that the reply uses.
std::vector<ChatLine> friendLines() {
    std::vector<ChatLine> lines;
    lines.push_back(text("a1", 300, "Are we still on for the lake on Saturday?"));
    lines.push_back(text("a2", 299, "I can bring the big tent 🏕️"));
    lines.push_back(text("m1", 290, "Yes! Leaving at eight, before the traffic.", true));
    ChatLine call = text("c1", 280, "Missed voice call");
    call.notice = true;
    // Replaces the id "c1" given by text(). The time and server id still come from its 280
    // minutes.
    call.id = "call-1";
    lines.push_back(call);
    ChatCall record;
    record.outcome = "ended";
    record.out = true;
    record.up = true;
    // 312 seconds is 5 minutes and 12 seconds, matching the "5:12" written into the line's text.
    // The two are set separately and have to agree.
    record.s = 312;
    ChatLine back = text("c2", 276, "Outgoing call · 5:12", true);
    back.call = record;
    lines.push_back(back);
    const QString colours[4][2] = {{"#5aa0e6", "#3c785a"}, {"#f2a65a", "#8a3b12"}, {"#9585f2", "#2e2a6b"}, {"#7fd6c2", "#1f5f57"}};
    // Four photos one minute apart, at 200, 199, 198 and 197 minutes. Only the last carries words,
    // so no text stands between the pictures.
    for (int i = 0; i < 4; ++i) {
        ChatLine photo = withFile(text(QStringLiteral("p%1").arg(i), 200 - i, i == 3 ? "Last summer, same spot" : ""), "image",
                                  QStringLiteral("photo-%1.jpg").arg(i),
                                  linePicture(QStringLiteral("photo-%1.jpg").arg(i), QColor(colours[i][0]), QColor(colours[i][1]),
                                                QSize(900, 600)));
        // Two different users give the same emoji, which shows how equal reactions from several
        // people are drawn.
        if (i == 0) photo.reactions = {{7, "😍", 1}, {8, "😍", 1}};
        lines.push_back(photo);
    }
    ChatLine reply = text("m2", 190, "That light! Bring the good camera this time.", true);
    // Index 6 is the second photo, p1: five lines stand before the photos, at 0 to 4, and p0 is at
    // 5. The quote therefore has a picture but no words.
    reply.replyTo = ChatReply::of(lines[6]);
    reply.reactions = {{5, "👍", 1}};
    lines.push_back(reply);
    ChatLine voice = text("v1", 150, "");
    ChatAudio audio;
    audio.seconds = 47;
    audio.title = "Directions to the jetty";
    voice.audio = audio;
    voice.editExtras().transcript = "Turn left after the bakery, then follow the gravel road to the water.";
    lines.push_back(voice);
    // The path stays empty, so only name and size are known here: 184,320 bytes is 180 times 1024.
    lines.push_back(withFile(text("f1", 120, "Packing list"), "file", "packing-list-saturday.pdf", "", 184'320));
    // This is an ordinary text line. The request shows in its words alone, while the next line
    // carries real coordinates.
    lines.push_back(text("q1", 100, "Asked for your location"));
    ChatLine place = text("l1", 90, "");
    ChatLocation spot;
    spot.latitude = 46.2;
    spot.longitude = 6.15;
    spot.accuracy = 12;
    place.location = spot;
    lines.push_back(place);
    // The locked line is made by its text too. It uses the shared constant rather than a copy of
    // the words, and its id "k1" is the one lookForTheKey highlights.
    lines.push_back(text("k1", 60, bubble_words::lockedText));
    ChatLine secret = text("h1", 40, "A surprise for Saturday");
    secret.hidden = true;
    lines.push_back(secret);
    ChatLine failed = text("m3", 20, "I’ll pick you up at 7:45 then", true);
    failed.status = ChatStatus::failed;
    lines.push_back(failed);
    ChatLine request = text("d1", 15, "Ana deleted your chat from the server and asks whether your copy goes too.");
    request.editExtras().deleteRequestId = 21;
    lines.push_back(request);
    ChatLine expiring = text("m4", 10, "Gate code is 4711, delete after reading", true);
    // Counted from the present and not from yesterday afternoon like the line's own time, so about
    // five hours are left whenever the gallery runs.
    expiring.editExtras().expiresAt = Clock::nowUtc().plusSeconds(5 * 3600);
    lines.push_back(expiring);
    ChatLine delayed = text("m5", 5, "Happy birthday! 🎂", true);
    delayed.status = ChatStatus::scheduled;
    delayed.editExtras().scheduledId = 31;
    // Clears the 1005 that text() derived from the minutes. A line still waiting to be sent has no
    // server id here and is known by its scheduled id, 31.
    delayed.serverId = 0;
    // The extra 60 seconds keep the time left above two hours while the page is built and drawn.
    // With exactly two hours it would have dropped below by then.
    delayed.editExtras().sendAt = Clock::nowUtc().plusSeconds(2 * 3600 + 60);
    lines.push_back(delayed);
    return lines;
}

// The invitation names group 3, the same group that linesChat registers and keeps under "g3".
// Senders 8 and 9 are the ids given names there, so a new sender needs an entry in that map as
// well.
std::vector<ChatLine> groupLines() {
    std::vector<ChatLine> lines;
    ChatLine invite = text("g0", 400, "You are invited to Lake weekend");
    invite.editExtras().groupInvite = 3;
    invite.fromUserId = 8;
    lines.push_back(invite);
    ChatLine joined = text("g1", 390, "Ben joined the group");
    joined.notice = true;
    lines.push_back(joined);
    for (const auto& [id, minutes, who, words] : {std::tuple{"g2", 380, 8, "Who has the cool box?"}, std::tuple{"g3", 379, 8, "Ours broke last year"},
                                                  std::tuple{"g4", 370, 9, "We have two, I’ll bring one"}}) {
        ChatLine line = text(id, minutes, words);
        // text() made user 5 the sender of the line, so the real sender is set afterwards.
        line.fromUserId = who;
        lines.push_back(line);
    }
    lines.push_back(text("g5", 360, "Perfect, then I bring the snacks", true));
    return lines;
}

// Built once and shared by all the list pages, so a change one page makes to a conversation is
// there for the next. The engine comes with the friend's lines, and the group's are added here.
VeltoChat& linesChat() {
    static VeltoChat* chat = [] {
        auto* made = gallery::engineWithAna(QStringLiteral("velto_chat.json"), friendLines());
        GroupInfo group;
        group.id = 3;
        group.name = QStringLiteral("Lake weekend");
        group.memberCount = 4;
        // The group record goes in before the conversation that belongs to it, so that "g3" has
        // its name and member count when its lines arrive.
        made->memberGroups().apply(group);
        // The callback returns a changed copy and leaves the conversation it was given untouched.
        // All fields change in one update, so the lines never appear without their status and
        // names.
        made->updateConversation("g3", [](const Conversation& conversation) {
            ConversationChanges changes;
            changes.historyDone = true;
            changes.groupStatus = QStringLiteral("invited");
            changes.memberNames = QMap<qint64, QString>{{8, QStringLiteral("Ben")}, {9, QStringLiteral("Chloé")}};
            changes.lines = ChatLines(groupLines());
            return conversation.copyWith(changes);
        });
        return made;
    }();
    return *chat;
}

// Pictures are read from the path in the attachment, and a line without one yields an empty path.
// One loader serves all the lists, which is why waitForLinePictures can ask it alone whether work
// is left.
PictureLoader& samplePictures() {
    struct AttachedFiles final : LinePictureSource {
        QCoro::Task<QString> file(ChatLine line) override { co_return line.attachment ? line.attachment->path : QString(); }
        QCoro::Task<QByteArray> bytes(ChatLine) override { co_return QByteArray(); }
    };
    static AttachedFiles files;
    static PictureLoader loader(files);
    return loader;
}

// The key picks the conversation within the shared chat: "u5" for the friend, "g3" for the group.
ChatLineList* lineListOf(const QString& key, QWidget* host) {
    auto* list = new ChatLineList(linesChat(), key, host);
    list->usePictures(samplePictures());
    return list;
}

// Lets the sample pictures decode, then draws the rows with them.
void waitForLinePictures(QWidget* page) {
    auto* list = qobject_cast<ChatLineList*>(page);
    if (!list) return;
    // Events are handled at least once before the loader is asked, since loads may only start from
    // pending events. After three seconds the wait gives up, so a picture that never decodes
    // cannot hang the gallery.
    QElapsedTimer waited;
    waited.start();
    do {
        QApplication::processEvents();
    } while (samplePictures().busy() && waited.elapsed() < 3000);
    // The new layout takes in the pictures that arrived during the wait.
    list->view().relayout();
}

void showOlderLines(QWidget* page) {
    // Scrolls nine tenths of the page, so a tenth of the earlier view stays visible: 720 of 800
    // pixels. The grab then paints the rows that came into view, so their pictures are requested
    // before the wait begins.
    if (auto* list = qobject_cast<ChatLineList*>(page)) list->view().scrollBy(page->height() * 0.9);
    page->grab();
    waitForLinePictures(page);
}

void searchForTheLake(QWidget* page) {
    auto* list = qobject_cast<ChatLineList*>(page);
    if (!list) return;
    // Search is opened before the field is looked up, because the text field belongs to it.
    list->openSearch();
    list->state().searchView = SearchView::context;
    // Typed as the member types it.
    if (auto* field = list->findChild<QLineEdit*>()) {
        for (const QChar letter : QStringLiteral("camera")) {
            // The key code is 0 and the letter travels as the event's text, which is what
            // QLineEdit inserts. "camera" occurs in just one sample line, the reply m2, so the
            // context view has a single match with neighbours on both sides.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(field, &press);
        }
    }
    // The view mode was written straight into the state, so the list is told here that it changed.
    list->stateChanged();
    waitForLinePictures(page);
}

// The locked line while its key is looked for on the member's other devices.
void lookForTheKey(QWidget* page) {
    auto* list = qobject_cast<ChatLineList*>(page);
    if (!list) return;
    // The flag is set before the highlight, so that the list already knows a search is running
    // when it brings the locked line forward.
    list->state().lookingForKeys = true;
    list->highlight(QStringLiteral("k1"));
    waitForLinePictures(page);
}

// The small views: log cards (one faded, one with marked terms) and the data-saver note.
QWidget* smallViews(QWidget* host) {
    // The guard stands before the two assignments so that it takes the hooks as they were. Below
    // them it would keep the sample hooks instead.
    ScopedRestore chatHooks(VeltoChatHooks::hooks);
    VeltoChatHooks::hooks.dataSaverOn = [] { return true; };
    VeltoChatHooks::hooks.openDataSaverSettings = [](QWidget*) -> QCoro::Task<> { co_return; };
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new LogLineCard("Signed in on Laptop (Firefox)", "Yesterday 9:12 pm · Laptop", {}, false, page));
    column->addWidget(new LogLineCard("Key sent to Phone for 3 messages", "Today 8:02 am · Phone", {"key"}, true, page));
    column->addWidget(new DataSaverNote(Theme::of(page).scheme.onSurface, page));
    // The stretch takes up the spare height and keeps the three views together at the top.
    column->addStretch(1);
    return page;
}

}  // namespace

// Every list page builds its own ChatLineList over the one shared chat, and the last entry in a
// row prepares it for the picture. The small views load nothing and need no such step.
[[maybe_unused]] const bool chatLinesPages = gallery::addPages("chat_lines", {
    {"conversation", [](QWidget* host) { return lineListOf("u5", host); }, gallery::windowHeight, waitForLinePictures},
    {"conversation-older", [](QWidget* host) { return lineListOf("u5", host); }, gallery::windowHeight, showOlderLines},
    {"group-invitation", [](QWidget* host) { return lineListOf("g3", host); }, gallery::windowHeight, waitForLinePictures},
    {"search-context", [](QWidget* host) { return lineListOf("u5", host); }, gallery::windowHeight, searchForTheLake},
    {"small-views", smallViews, gallery::windowHeight},
    {"locked-line-looking", [](QWidget* host) { return lineListOf("u5", host); }, gallery::windowHeight, lookForTheKey},
});
