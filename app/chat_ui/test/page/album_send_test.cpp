// An album going up part by part: each part shows once, in its send's bubble while the send
// runs and as a row of the list once it ended, and the bubble lays the parts in a media grid.
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/lines/bubble_geometry.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "chat_ui/src/page/sending/chat_sending_bubble.h"
#include "chat_ui/test/page/chat_page_fixture.h"

#include <QLabel>

namespace velto::testing {
namespace {

ChatLine sentPicture(const QString& id, qint64 serverId) {
    ChatLine line;
    line.id = id;
    line.serverId = serverId;
    line.fromMe = true;
    line.at = Timestamp::fromMillis(1704067200000 + serverId * 1000);
    ChatAttachment file;
    file.kind = QStringLiteral("image");
    file.name = id + QStringLiteral(".jpg");
    line.attachment = file;
    return line;
}

class AlbumSendTest : public ChatPageTest {};

TEST_F(AlbumSendTest, APartThatWentShowsInTheBubbleUntilTheSendEndsThenAsARow) {
    ChatPageView* view = openPage(friendPage(5));
    const QString key = view->state().key;
    std::vector<SendingPart> parts{std::make_shared<ChatSendingPart>(), std::make_shared<ChatSendingPart>()};
    ChatSending& sending = ChatSending::instance();
    const SendingItem album = sending.startAlbum(key, parts);

    const ChatLine first = sentPicture(QStringLiteral("album-1"), 10);
    chat->updateConversation(key, [&](const Conversation& conversation) {
        ConversationChanges changes;
        changes.lines = ChatLines(std::vector<ChatLine>{first});
        return conversation.copyWith(changes);
    });
    sending.partDone(parts[0], first);
    settle();
    ChatLineList* list = view->lineList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->lines().rowOfLine(first.id), -1) << "the bubble draws it";
    ScreenProbe probe(root.get());
    const auto sentCells = [&] {
        int cells = 0;
        for (QWidget* widget : view->findChildren<QWidget*>()) cells += widget->isVisible() && widget->accessibleName() == "Sent";
        return cells;
    };
    EXPECT_EQ(sentCells(), 1);

    sending.done(album);
    settle();
    EXPECT_GE(list->lines().rowOfLine(first.id), 0);
    EXPECT_EQ(sentCells(), 0);
}

// The bubble of an album of `count` parts, drawn in pure red.
QImage albumBubble(int count) {
    std::vector<SendingPart> parts;
    for (int index = 0; index < count; ++index) parts.push_back(std::make_shared<ChatSendingPart>());
    const SendingItem album = ChatSending::instance().startAlbum(QStringLiteral("u-grid"), parts);
    ChatSendingBubble bubble(album, Qt::red);
    bubble.adjustSize();
    const QImage image = bubble.grab().toImage();
    ChatSending::instance().done(album);
    return image;
}

TEST(ChatSendingBubble, LaysAnAlbumInTheMediaGridWithTheRestCountedOnTheLastCell) {
    for (const auto& [count, cells, cover] : std::vector<std::tuple<int, int, QString>>{{1, 1, ""}, {4, 4, ""}, {7, 4, "+4"}}) {
        SCOPED_TRACE(count);
        const QImage image = albumBubble(count);
        const MediaGridLayout grid = mediaGrid(count);
        ASSERT_EQ(int(grid.cells.size()), cells);
        // Each cell is dark (its veil over the dark box); between cells the bubble shows.
        for (const QRectF& cell : grid.cells) {
            const QColor middle = image.pixelColor((cell.topLeft() + QPointF(4 + 16, 4 + 16)).toPoint());
            EXPECT_LT(middle.red(), 100) << cell.x() << "," << cell.y();
        }
        EXPECT_EQ(image.width(), 280 + 8);
        if (cells > 1) {
            const QColor gap = image.pixelColor(4 + 138 + 2, 4 + 40);
            EXPECT_EQ(gap, QColor(Qt::red));
        }
        // The last cell's cover reads "+" and the number it stands for.
        std::vector<SendingPart> parts;
        for (int index = 0; index < count; ++index) parts.push_back(std::make_shared<ChatSendingPart>());
        const SendingItem album = ChatSending::instance().startAlbum(QStringLiteral("u-grid"), parts);
        ChatSendingBubble bubble(album, Qt::red);
        QStringList covers;
        for (QLabel* label : bubble.findChildren<QLabel*>()) covers << label->text();
        EXPECT_EQ(covers, cover.isEmpty() ? QStringList() : QStringList{cover});
        ChatSending::instance().done(album);
    }
}

}  // namespace
}  // namespace velto::testing
