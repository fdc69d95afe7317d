// The conversation page's frame for a friend, a group, Yourself and a circle's box; the chat
// media page with its two tabs; and a friend chat's settings page.
#include "chat_services/src/media/chat_media_store.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_media/chat_media_page.h"
#include "chat_ui/src/conversation_settings/conversation_settings_page.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_folds.h"

#include <QBuffer>
#include <QImage>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>

using namespace velto;

namespace {

// Builds chat frames by filling a VeltoChatPage for one kind of chat and handing it to the view,
// and builds media and settings pages over the shared chat engine. putMedia writes Mira's lines
// into the engine, with pictures that tilePicture keeps as files, and localPictures serves those
// files and one poster to the media pages. Names come from a hook that is set here if none is
// there yet, so builders showing Mira call this first. The functions run on shown pages turn the
// event loop, since pictures arrive after the page is built.
void nameFriends() {
    if (!VeltoChat::hooks.labelOf) VeltoChat::hooks.labelOf = [](qint64) { return QStringLiteral("Mira"); };
}

QWidget* friendFrame(QWidget* host) {
    nameFriends();
    VeltoChatPage page;
    page.userId = 4242;
    return new ChatPageView(page, host);
}

QWidget* groupFrame(QWidget* host) {
    VeltoChatPage page;
    page.groupId = 77;
    return new ChatPageView(page, host);
}

QWidget* yourselfFrame(QWidget* host) {
    VeltoChatPage page;
    page.yourself = true;
    page.threadId = QStringLiteral("other-devices");
    return new ChatPageView(page, host);
}

QWidget* circleFrame(QWidget* host) {
    VeltoChatPage page;
    ChatCircleParts circle;
    circle.circleId = 5;
    // The circle hands over functions that build its widgets, not the widgets themselves, because
    // the parent is known just when the view calls them. The parent they are given then owns the
    // result.
    circle.appBar = [](QWidget* parent) -> QWidget* { return new VeltoAppBar(AppBarParts{.title = QStringLiteral("Climbing crew")}, parent); };
    circle.history = [](QWidget* parent) -> QWidget* {
        auto* label = new QLabel(QStringLiteral("Everything written here goes to each of the circle's members."), parent);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    circle.hint = QStringLiteral("Each member gets your message in their own chat with you.");
    page.circle = circle;
    return new ChatPageView(page, host);
}

QString tilePicture(int index) {
    const QString path = QDir(gallery::scratchFolder("chat-frame").path()).filePath(QStringLiteral("tile-%1.jpg").arg(index));
    // The file serves as a cache: a second call for the same index returns the path without
    // drawing. A change to the drawing below is not seen while an old file is still in the folder.
    if (QFile::exists(path)) return path;
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 480);
    // The remainder keeps the hue under 360, the limit for fromHsv. Index 10 gives 370, so 10 at
    // the top, and 430, so 70 at the bottom.
    sky.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((index * 37 + 60) % 360, 160, 120));
    painter.fillRect(image.rect(), sky);
    painter.end();
    image.save(path, "JPEG", 85);
    return path;
}

// Mira's chat with pictures, videos and sounds.
void putMedia() {
    VeltoChat& chat = VeltoChat::instance();
    chat.conversationWith(4242);
    std::vector<ChatLine> lines;
    for (int i = 0; i < 23; ++i) {
        ChatLine line;
        line.id = QStringLiteral("media-%1").arg(i);
        line.serverId = 9000 + i;
        line.fromMe = i % 3 == 0;
        // Line i is i hours old, so the list runs from newest to oldest, the last being 22 hours
        // back. The pages can therefore show more than one day.
        line.at = Clock::nowUtc().plusSeconds(-qint64(i) * 3600);
        ChatAttachment file;
        const bool sound = i % 8 == 5;
        // Sound is tested first and wins. Over the 23 lines this gives sounds at 5, 13 and 21,
        // videos at 2, 7, 12, 17 and 22, and pictures for the other 15.
        file.kind = sound ? QStringLiteral("audio") : i % 5 == 2 ? QStringLiteral("video") : QStringLiteral("image");
        file.name = sound ? QStringLiteral("birdsong-%1.m4a").arg(i) : QStringLiteral("lake-%1.jpg").arg(i);
        file.bytes = 180'000 + i * 5'000;
        // Just the pictures have a file on disk. Videos and sounds get an empty path, and a
        // video's image comes from the poster instead.
        file.path = file.kind == QLatin1String("image") ? tilePicture(i) : QString();
        line.attachment = file;
        lines.push_back(line);
    }
    // The whole list of lines is replaced, not added to, so the second media page still has 23
    // lines and not 46. The callback refers to the local list, so it has to run before putMedia
    // returns.
    chat.updateConversation(QStringLiteral("u4242"), [&](const Conversation& conversation) {
        ConversationChanges changes;
        changes.lines = ChatLines(lines);
        return conversation.copyWith(changes);
    });
}

// A video's poster: a dusky gradient with a boat.
QByteArray samplePoster() {
    // Drawn and encoded on the first call and kept. Later calls return a QByteArray that shares
    // the same data, so many tiles cost one encoding.
    static const QByteArray bytes = [] {
        QImage still(320, 180, QImage::Format_RGB32);
        QPainter painter(&still);
        QLinearGradient dusk(0, 0, 0, 180);
        dusk.setColorAt(0, QColor(90, 60, 140));
        dusk.setColorAt(1, QColor(230, 140, 90));
        painter.fillRect(still.rect(), dusk);
        painter.setBrush(QColor(30, 30, 40));
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRectF(130, 120, 60, 14));
        painter.end();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        still.save(&buffer, "JPEG", 85);
        return out;
    }();
    return bytes;
}

TilePictureSource* localPictures() {
    struct Local final : TilePictureSource {
        QCoro::Task<QString> file(ChatMedia item) override { co_return item.path; }
        // Gives the same poster at once, whatever the id, so a tile does not have to wait for the
        // asynchronous poster(), which has nothing to give.
        std::optional<QByteArray> posterNow(qint64) override { return samplePoster(); }
        QCoro::Task<std::optional<QByteArray>> poster(qint64, std::optional<QString>, bool) override { co_return std::nullopt; }
    };
    // Static, so the returned pointer stays valid after the call. The source has no state, and the
    // media pages can share it.
    static Local local;
    return &local;
}

QWidget* mediaPage(QWidget* host) {
    nameFriends();
    putMedia();
    return new ChatMediaPage(QStringLiteral("u4242"), QStringLiteral("Mira"), VeltoChat::instance(), ChatMediaStore::instance(),
                             localPictures(), host);
}

QWidget* emptyMediaPage(QWidget* host) {
    return new ChatMediaPage(std::nullopt, ChatMediaPage::allTitle, VeltoChat::instance(), ChatMediaStore::instance(),
                             localPictures(), host);
}

// Up to 40 rounds of at most 10 ms each, so about 0.4 seconds at the longest, and much less when
// no events are waiting. The widget is not used; the parameter is there to fit the table.
void settlePictures(QWidget*) {
    for (int i = 0; i < 40; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The cast relies on the table pairing this with mediaPage. Events are processed after the switch,
// so that the newly shown tab is filled too.
void showAudio(QWidget* shown) {
    static_cast<ChatMediaPage*>(shown)->tabs()->setCurrentIndex(1);
    settlePictures(shown);
}

QWidget* settingsPage(QWidget* host) {
    struct Mira final : ConversationPeople {
        QString labelOf(qint64) const override { return QStringLiteral("Mira"); }
        std::optional<VeltoFriend> byId(qint64) const override {
            VeltoFriend mira;
            mira.userId = 4242;
            mira.publicNickname = QStringLiteral("Mira K.");
            return mira;
        }
    };
    // Static, so the object is still there for the page after this function returns. It answers to
    // the name Mira for any id.
    static const Mira people;
    return new ConversationSettingsPage(4242, VeltoChat::instance(), VeltoFolds::instance(), people, host);
}

}  // namespace

// mediaPage is registered twice, and the function in the fourth place decides which tab is seen.
[[maybe_unused]] const bool chatFramePages = gallery::addPages("chat_frame", {
    {"friend", friendFrame, gallery::windowHeight},
    {"group", groupFrame, gallery::windowHeight},
    {"yourself", yourselfFrame, gallery::windowHeight},
    {"circle-box", circleFrame, gallery::windowHeight},
    {"media-photos", mediaPage, gallery::windowHeight, settlePictures},
    {"media-audio", mediaPage, gallery::windowHeight, showAudio},
    {"media-all-empty", emptyMediaPage, gallery::windowHeight},
    {"settings", settingsPage, gallery::windowHeight, settlePictures},
});
