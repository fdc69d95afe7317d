// The line list over a real chat engine signed in against the local test service.
#include "chat_simple/test/chat_engine_fixture.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/lines/row_painter.h"
#include "tests/support/screen_probe.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velto;
using namespace velto::testing;

namespace {

QCoro::Task<QString> pathOf(ChatLine line) { co_return line.attachment ? line.attachment->path : QString(); }
QCoro::Task<QByteArray> noBytes(ChatLine) { co_return QByteArray(); }

class ChatLinesTest : public ChatEngineTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        chat->conversationWith(5);
    }
    void TearDown() override {
        list.reset();
        if (chat) waitForTask(chat->stop());
        QTest::qWait(50);
    }

    // The list of chat u5 in a window of that width.
    void open(int width = 1000) {
        list = std::make_unique<ChatLineList>(*chat, QStringLiteral("u5"));
        list->usePictures(pictures);
        list->resize(width, 700);
        list->show();
        QApplication::processEvents();
    }

    // A picture file of that size with a line carrying it.
    ChatLine pictureLine(const QString& id, QSize size, qint64 seconds) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = files.filePath(id + QStringLiteral(".png"));
        image.save(path);
        ChatLine line = lineOf(id, seconds, 100 + seconds);
        line.text.clear();
        ChatAttachment file;
        file.kind = QStringLiteral("image");
        file.name = id + QStringLiteral(".png");
        file.path = path;
        line.attachment = file;
        return line;
    }

    int rowOf(const QString& lineId) { return list->lines().rowOfLine(lineId); }
    const RowLayout& layoutOf(const QString& lineId) { return list->view().layoutOf(rowOf(lineId)); }
    // The bubble of a line row: its first box.
    static QRectF bubbleOf(const RowLayout& layout) {
        for (const RowPiece& piece : layout.pieces) {
            if (piece.kind == RowPiece::Kind::box) return piece.rect;
        }
        return {};
    }
    static QStringList wordsOf(const RowLayout& layout) {
        QStringList words;
        for (const RowPiece& piece : layout.pieces) {
            if (piece.kind == RowPiece::Kind::words) words << piece.text;
        }
        return words;
    }

    void waitForPictures() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pictures.busy(); }, 5000));
        QApplication::processEvents();
    }

    std::unique_ptr<VeltoChat> chat;
    QTemporaryDir picturesDir;
    QDir files{picturesDir.path()};
    PictureLoader pictures{{.file = pathOf, .bytes = noBytes}};
    std::unique_ptr<ChatLineList> list;
};

}  // namespace

TEST_F(ChatLinesTest, ALongChatOpensOnItsNewestRowsAndAnArrivingLineIsOneRow) {
    std::vector<ChatLine> lines;
    for (int i = 0; i < 3000; ++i) lines.push_back(lineOf(QStringLiteral("r%1").arg(i), i * 400, i + 1));
    putLines(*chat, "u5", lines);
    open();
    list->view().grab();
    EXPECT_TRUE(list->view().atBottom());
    EXPECT_GT(list->view().paintedRows(), 3);
    EXPECT_LT(list->view().paintedRows(), 40);
    // Newest at the bottom, and a screen reader reads the rows.
    EXPECT_EQ(list->lines().row(0).line->id, "r2999");
    EXPECT_TRUE(list->lines().model()->index(0, 0).data().toString().contains("text of r2999"));

    QSignalSpy inserted(list->lines().model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(list->lines().model(), &QAbstractItemModel::modelReset);
    chat->addLine("u5", lineOf("r3000", 2999 * 400 + 20, 3001));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_TRUE(list->view().atBottom());

    // Reading older lines, a new one leaves them where they are.
    list->view().scrollBy(2000);
    const QString top = list->view().indexAt(QPoint(10, 10)).data().toString();
    chat->addLine("u5", lineOf("r3001", 2999 * 400 + 40, 3002));
    EXPECT_EQ(list->view().indexAt(QPoint(10, 10)).data().toString(), top);
}

TEST_F(ChatLinesTest, BubbleWidthsFollowTheWindow) {
    ChatLine words = lineOf("words", 0, 1);
    words.text = QString(2000, QLatin1Char('w'));
    putLines(*chat, "u5", {words, pictureLine("photo", QSize(800, 600), 10)});
    for (const auto& [window, wordsWidth, pictureWidth] : {std::tuple{1000, 780.0, 304.0}, std::tuple{300, 234.0, 234.0}}) {
        open(window);
        waitForPictures();
        // An unbroken word fills the widest bubble up to less than one letter.
        EXPECT_LE(bubbleOf(layoutOf("words")).width(), wordsWidth) << window;
        EXPECT_GT(bubbleOf(layoutOf("words")).width(), wordsWidth - 16) << window;
        EXPECT_LE(bubbleOf(layoutOf("photo")).width(), pictureWidth) << window;
    }
}

TEST_F(ChatLinesTest, ExtremePicturesKeepTheirShapes) {
    putLines(*chat, "u5", {pictureLine("wide", QSize(5000, 1000), 0), pictureLine("tall", QSize(1000, 5000), 400)});
    open();
    waitForPictures();
    list->view().relayout();
    const auto pictureOf = [&](const QString& id) {
        for (const RowPiece& piece : layoutOf(id).pieces) {
            if (piece.kind == RowPiece::Kind::picture) return piece.rect.size();
        }
        return QSizeF();
    };
    EXPECT_EQ(pictureOf("wide"), QSizeF(280, 70));
    EXPECT_EQ(pictureOf("tall"), QSizeF(108, 360));
}

TEST_F(ChatLinesTest, HardInputDrawsInsideItsBubble) {
    ChatLine word = lineOf("word", 0, 1);
    word.text = QString(4000, QLatin1Char('x'));
    ChatLine rtl = lineOf("rtl", 10, 2);
    rtl.text = QStringLiteral("שלום עולם, מה שלומך היום? ") + QStringLiteral("مرحبا بالعالم");
    ChatLine marks = lineOf("marks", 20, 3);
    marks.text = QString(300, QChar(0x0301));
    ChatLine joiners = lineOf("joiners", 30, 4);
    joiners.text = QString(300, QChar(0x200D));
    ChatLine file = lineOf("file", 40, 5);
    ChatAttachment named;
    named.kind = QStringLiteral("file");
    named.name = QString(251, QLatin1Char('n')) + QStringLiteral(".pdf");
    named.bytes = 123456;
    file.attachment = named;
    putLines(*chat, "u5", {word, rtl, marks, joiners, file, pictureLine("line", QSize(1, 10000), 50)});
    for (int window : {1000, 300}) {
        open(window);
        waitForPictures();
        list->view().relayout();
        for (const QString id : {"word", "rtl", "marks", "joiners", "file", "line"}) {
            const RowLayout& layout = layoutOf(id);
            const QRectF bubble = bubbleOf(layout);
            for (const RowPiece& piece : layout.pieces) {
                EXPECT_TRUE(bubble.adjusted(-0.5, -0.5, 0.5, 0.5).contains(piece.rect))
                    << id.toStdString() << " at " << window << ": " << piece.text.left(20).toStdString();
            }
            QImage canvas(window, layout.height, QImage::Format_ARGB32);
            QPainter painter(&canvas);
            paintRow(painter, layout, QPointF(0, 0), &pictures);
        }
    }
}

TEST_F(ChatLinesTest, SearchMarksMatchesAndShowsTheirContext) {
    std::vector<ChatLine> lines;
    for (int i = 0; i < 8; ++i) lines.push_back(lineOf(QStringLiteral("l%1").arg(i), i * 10, i + 1));
    lines[1].text = QStringLiteral("price is a.b");
    putLines(*chat, "u5", lines);
    open();
    ScreenProbe probe(list.get());
    list->openSearch();
    ASSERT_TRUE(probe.type("Search in this chat", "A.B"));
    QApplication::processEvents();
    // Only matches: one line under its day row.
    EXPECT_EQ(list->lines().rowCount(), 2);
    const RowLayout& match = layoutOf("l1");
    bool marked = false;
    for (const RowPiece& piece : match.pieces) {
        if (piece.kind == RowPiece::Kind::words && piece.text == "price is a.b") marked = piece.marks == std::vector<bubble_words::Mark>{{9, 3}};
    }
    EXPECT_TRUE(marked);
    ASSERT_TRUE(probe.click("Show context"));
    QApplication::processEvents();
    EXPECT_EQ(list->lines().rowCount(), 1 + 4);
    ASSERT_TRUE(probe.type("Search in this chat", " zz"));
    QApplication::processEvents();
    EXPECT_TRUE(probe.shows("Nothing here says \"A.B zz\"."));
    // Closed, every line is back, under the row that loads earlier history.
    ASSERT_TRUE(probe.click("Close search"));
    QApplication::processEvents();
    EXPECT_EQ(list->lines().rowCount(), 8 + 1 + 1);
    EXPECT_EQ(list->lines().row(9).kind, RowEntry::Kind::earlier);
}

TEST_F(ChatLinesTest, AFailedOwnLineSaysSoAndATapSendsItAgain) {
    ChatLine failed = lineOf("s1", 0, 0, true);
    failed.status = ChatStatus::failed;
    failed.text = QStringLiteral("try me");
    failed.clientId = QStringLiteral("abcdefgh12345678");
    putLines(*chat, "u5", {failed});
    open();
    EXPECT_TRUE(wordsOf(layoutOf("s1")).contains("Not sent · tap to try again"));
    const int before = int(service.requestsTo("POST", "/api/messages").size());
    QRectF bubble = bubbleOf(layoutOf("s1"));
    const QRect row = list->view().visualRect(list->lines().model()->index(rowOf("s1"), 0));
    QTest::mouseClick(list->view().viewport(), Qt::LeftButton, {}, (bubble.center() + QPointF(0, row.top())).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->conversation("u5")->lines().back().status == ChatStatus::sent; }, 5000));
    EXPECT_EQ(int(service.requestsTo("POST", "/api/messages").size()), before + 1);
    EXPECT_FALSE(wordsOf(layoutOf("s1")).contains("Not sent · tap to try again"));
}

TEST_F(ChatLinesTest, AlbumIsOneRowWithItsGridAndCaptions) {
    std::vector<ChatLine> lines;
    for (int i = 0; i < 5; ++i) {
        ChatLine line = pictureLine(QStringLiteral("p%1").arg(i), QSize(40, 30), i * 5);
        if (i == 4) line.text = QStringLiteral("last caption");
        lines.push_back(line);
    }
    lines[0].reactions = {{8, QStringLiteral("👍"), 1}, {9, QStringLiteral("👍"), 1}, {10, QStringLiteral("👍"), 1}};
    putLines(*chat, "u5", lines);
    open();
    waitForPictures();
    EXPECT_EQ(list->lines().rowCount(), 1 + 1 + 1);
    const QStringList words = wordsOf(layoutOf("p0"));
    EXPECT_TRUE(words.contains("+2"));
    EXPECT_TRUE(words.contains("👍 3"));
    EXPECT_TRUE(words.contains("last caption"));
}
