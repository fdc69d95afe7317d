// The line list over a real chat engine signed in against the local test service.
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/lines/row_painter.h"
#include "media/src/ui/save_file_to_device.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "tests/support/screen_probe.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/hooks.h"

#include <QAccessible>
#include <QBuffer>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>

using namespace velto;
using namespace velto::testing;

namespace {

// A line's picture is its attachment's file.
struct AttachedFiles final : LinePictureSource {
    QCoro::Task<QString> file(ChatLine line) override { co_return line.attachment ? line.attachment->path : QString(); }
    QCoro::Task<QByteArray> bytes(ChatLine) override { co_return QByteArray(); }
};

class ChatLinesTest : public ChatEngineTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        chat->conversationWith(5);
    }
    void TearDown() override {
        list.reset();
        if (chat) waitForTask(chat->stop());
        // A picture still decoding would come back to the loader after it went.
        waitForPictures();
    }

    // The list of that chat (u5 unless told) in a window of that width.
    void open(int width = 1000, const QString& key = QStringLiteral("u5")) {
        list = std::make_unique<ChatLineList>(*chat, key);
        list->usePictures(pictures);
        list->resize(width, 700);
        list->show();
        QApplication::processEvents();
    }

    // The list of u5, shown and painted once with no turn of the event loop, which would bring
    // the older rows in while idle.
    void openUnsettled() {
        list = std::make_unique<ChatLineList>(*chat, QStringLiteral("u5"));
        list->usePictures(pictures);
        list->resize(1000, 700);
        list->show();
        list->grab();
    }

    // The unsettled list with its search open at a line, the word typed there, both painted.
    void searchUnsettledAt(const QString& id, const QString& word) {
        openUnsettled();
        list->openSearch();
        list->highlight(id);
        list->view().grab();
        list->findChild<QLineEdit*>()->setText(word);
        list->view().grab();
    }

    // The unsettled list with the word typed at the newest rows, then a jump to a line before
    // the search read every line, both painted.
    void searchUnsettledThenJumpTo(const QString& id, const QString& word) {
        openUnsettled();
        list->openSearch();
        list->findChild<QLineEdit*>()->setText(word);
        list->view().grab();
        list->highlight(id);
        list->view().grab();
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
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return !pictures.busy(); }, std::chrono::seconds(30)));
        settleEventLoop();
    }

    std::unique_ptr<VeltoChat> chat;
    QTemporaryDir picturesDir;
    QDir files{picturesDir.path()};
    AttachedFiles attachedFiles;
    PictureLoader pictures{attachedFiles};
    std::unique_ptr<ChatLineList> list;
};

// What a row shows, in one word: its kind or line, whether it starts a run, its album.
QStringList shapeOf(const std::vector<RowEntry>& rows, const ChatAlbums& albums) {
    QStringList shape;
    for (const RowEntry& row : rows) {
        if (row.kind != RowEntry::Kind::line) {
            shape << (row.kind == RowEntry::Kind::day ? row.day.toString(Qt::ISODate) : QStringLiteral("earlier"));
            continue;
        }
        const qsizetype album = albums.albums.value(row.line->id).size();
        shape << (row.first ? QStringLiteral("+") : QString()) + row.line->id + (album ? QStringLiteral("x%1").arg(album) : QString());
    }
    return shape;
}

QStringList shapeOf(const ChatLineModel& model) {
    std::vector<RowEntry> rows;
    for (int row = 0; row < model.rowCount(); ++row) rows.push_back(model.row(row));
    return shapeOf(rows, model.albums());
}

ChatLine withFile(ChatLine line) {
    ChatAttachment file;
    file.kind = QStringLiteral("image");
    file.name = line.id + QStringLiteral(".png");
    line.attachment = file;
    line.text.clear();
    return line;
}

}  // namespace

TEST_F(ChatLinesTest, ChangesAtTheEndGiveTheRowsOfAWholeArrangement) {
    // A long chat, so it opens on its newest rows and later changes take the short way.
    std::vector<ChatLine> lines;
    for (int i = 0; i < 1000; ++i) lines.push_back(lineOf(QStringLiteral("r%1").arg(i), i * 200, i + 1, i % 4 == 0));
    putLines(*chat, "u5", lines);
    LineListState state;
    ChatLineModel model(*chat, QStringLiteral("u5"), state);
    model.refresh();
    model.arrangeAllOlder();
    QSignalSpy resets(model.model(), &QAbstractItemModel::modelReset);

    const qint64 last = 999 * 200;
    const auto change = [&](const std::function<ChatLines(const ChatLines&)>& edit) {
        chat->updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = edit(conversation.lines());
            return conversation.copyWith(changes);
        });
    };
    const auto replacedAt = [](qsizetype index, const std::function<void(ChatLine&)>& edit) {
        return [=](const ChatLines& all) {
            ChatLine line = all[index];
            edit(line);
            return all.replaced(index, line);
        };
    };
    const auto added = [](ChatLine line) { return [=](const ChatLines& all) { return all.appended(line); }; };
    const struct {
        const char* what;
        std::function<ChatLines(const ChatLines&)> edit;
    } cases[] = {
        {"a line in the same run", added(lineOf("a1", last + 60, 2001))},
        {"a line of mine", added(lineOf("a2", last + 90, 2002, true))},
        {"a line after midnight", added(lineOf("a3", last + 24 * 3600, 2003))},
        {"two pictures, one album", added(withFile(lineOf("p1", last + 24 * 3600 + 10, 2004)))},
        {"", added(withFile(lineOf("p2", last + 24 * 3600 + 20, 2005)))},
        {"a reaction on a recent line", replacedAt(1000, [](ChatLine& line) { line.reactions.append(ChatReaction{7, QStringLiteral("👍")}); })},
        {"a notice", [](const ChatLines& all) {
             ChatLine notice = lineOf("n1", last + 24 * 3600 + 30, 2006);
             notice.notice = true;
             return all.appended(notice);
         }},
        {"a change far back", replacedAt(3, [](ChatLine& line) { line.at = line.at.plusSeconds(-100000); })},
        {"a file added to an album", added([&] {
             ChatLine more = withFile(lineOf("p3", last + 24 * 3600 + 40, 2007));
             more.editExtras().addTo = 2004;
             return more;
         }())},
        {"the last line gone", [](const ChatLines& all) {
             std::vector<ChatLine> kept = all.toVector();
             kept.pop_back();
             return ChatLines(std::move(kept));
         }},
    };
    for (const auto& step : cases) {
        change(step.edit);
        model.refresh();
        model.arrangeAllOlder();
        const Conversation& now = *chat->conversation(QStringLiteral("u5"));
        const VisibleLines visible = visibleLines(now, Clock::nowUtc(), {}, std::nullopt, SearchView::only);
        const ArrangedRows whole = arrangeRows(now, visible.lines, false, std::nullopt);
        EXPECT_EQ(shapeOf(model), shapeOf(whole.rows, whole.albums)) << step.what;
    }
    EXPECT_EQ(resets.size(), 0);
}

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

// A long chat opens on its newest rows; the older ones, and the albums among them, come in as
// the view or a jump needs them, as a whole arrangement would have them.
TEST_F(ChatLinesTest, OlderRowsAndTheirAlbumsComeInAsAWholeArrangementHasThem) {
    // Runs of three pictures every 300 lines; `addTo` adds a file to the album of that picture.
    const auto chatOf = [](qint64 addTo) {
        std::vector<ChatLine> lines;
        for (int i = 0; i < 3000; ++i) {
            ChatLine line = lineOf(QStringLiteral("r%1").arg(i), i * 100, i + 1);
            if (i % 300 >= 10 && i % 300 <= 12) {
                line = withFile(line);
                line.at = at(i / 300 * 300 * 100 + 1000 + i % 300);
            }
            lines.push_back(line);
        }
        if (addTo != 0) {
            ChatLine more = withFile(lineOf(QStringLiteral("added"), 3000 * 100, 5000));
            more.editExtras().addTo = addTo;
            lines.push_back(more);
        }
        return lines;
    };
    const struct {
        const char* what;
        qint64 addTo;
        QStringList looked;
    } cases[] = {
        {"albums in their stretches", 0, {"r11", "r12", "r2", "r2711", "r2999", "r1500"}},
        {"a file added to the oldest album", 11, {"added", "r12", "r2", "r2999"}},
    };
    for (const auto& step : cases) {
        putLines(*chat, "u5", chatOf(step.addTo));
        openUnsettled();
        ASSERT_TRUE(list->lines().hasOlder()) << step.what;
        const Conversation& now = *chat->conversation(QStringLiteral("u5"));
        const VisibleLines visible = visibleLines(now, Clock::nowUtc(), {}, std::nullopt, SearchView::only);
        const ArrangedRows whole = arrangeRows(now, visible.lines, false, std::nullopt);
        for (const QString& id : step.looked) {
            const QString head = whole.albums.shownIn(id);
            int expected = -1;
            for (size_t row = 0; row < whole.rows.size(); ++row) {
                if (whole.rows[row].line && whole.rows[row].line->id == head) expected = int(row);
            }
            EXPECT_EQ(rowOf(id), expected) << step.what << ": " << id.toStdString();
            EXPECT_EQ(list->lines().albums().shownIn(id), head) << step.what << ": " << id.toStdString();
        }
        list->lines().arrangeAllOlder();
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums)) << step.what;
        // A line no row shows has none.
        EXPECT_EQ(rowOf(QStringLiteral("nowhere")), -1);
    }
}

// Typed at the newest rows, a search starts its rows afresh and brings the older ones in as the
// chat's opening does, and the newest match stays at the bottom.
TEST_F(ChatLinesTest, ASearchOverALongChatShowsTheRowsOfAWholeArrangement) {
    std::vector<ChatLine> lines;
    for (int i = 0; i < 3000; ++i) lines.push_back(lineOf(QStringLiteral("r%1").arg(i), i * 100, i + 1));
    putLines(*chat, "u5", lines);
    open();
    list->openSearch();
    auto* field = list->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    const auto wholeShape = [&](const QString& typed) {
        const Conversation& now = *chat->conversation(QStringLiteral("u5"));
        const QStringList terms = searchTerms(true, typed);
        const VisibleLines visible = visibleLines(now, Clock::nowUtc(), terms, std::nullopt, SearchView::only);
        const ArrangedRows whole = arrangeRows(now, visible.lines, true, std::nullopt);
        return shapeOf(whole.rows, whole.albums);
    };
    for (const char* typed : {"r", "r1", "r12", "r1"}) {
        field->setText(QString::fromLatin1(typed));
        list->view().grab();
        EXPECT_TRUE(list->view().atBottom()) << typed;
        list->lines().arrangeAllOlder();
        EXPECT_EQ(shapeOf(list->lines()), wholeShape(QString::fromLatin1(typed))) << typed;
    }

    // Read further up, the rows are compared with those shown.
    list->view().scrollBy(1500);
    list->view().grab();
    QSignalSpy resets(list->lines().model(), &QAbstractItemModel::modelReset);
    field->setText(QStringLiteral("r12"));
    list->view().grab();
    EXPECT_EQ(resets.size(), 0);
    list->lines().arrangeAllOlder();
    EXPECT_EQ(shapeOf(list->lines()), wholeShape(QStringLiteral("r12")));
}

namespace {

// A chat long enough that a jump to its first line arranges only the rows around it: runs of
// three pictures every 300 lines, and a new day every 864 lines.
std::vector<ChatLine> farChat() {
    std::vector<ChatLine> lines;
    for (int i = 0; i < 24'000; ++i) {
        ChatLine line = lineOf(QStringLiteral("r%1").arg(i), i * 100, i + 1, i % 4 == 0);
        if (i % 300 >= 10 && i % 300 <= 12) {
            line = withFile(line);
            line.fromMe = false;
            line.at = at(i / 300 * 300 * 100 + 1000 + i % 300);
        }
        lines.push_back(line);
    }
    return lines;
}

ArrangedRows wholeArrangement(const VeltoChat& chat, const QStringList& terms = {}, SearchView view = SearchView::only) {
    const Conversation& now = *chat.conversation(QStringLiteral("u5"));
    const VisibleLines visible = visibleLines(now, Clock::nowUtc(), terms, std::nullopt, view);
    return arrangeRows(now, visible.lines, !terms.isEmpty(), std::nullopt);
}

// Where each row of an arrangement stands in it, by the row's key.
QHash<QString, int> placesOf(const ArrangedRows& whole) {
    QHash<QString, int> placeOf;
    for (size_t row = 0; row < whole.rows.size(); ++row) placeOf.insert(whole.rows[row].key(), int(row));
    return placeOf;
}

// Whether the rows on screen stand next to each other, from the top, as in a whole arrangement
// whose places `placeOf` gives; `places` gets theirs.
::testing::AssertionResult standAsInTheWhole(ChatLineList& list, const QHash<QString, int>& placeOf,
                                             std::vector<int>* places = nullptr) {
    int below = -1;
    for (int row : list.view().rowsOnScreen()) {
        const QString key = list.lines().row(row).key();
        const int place = placeOf.value(key, -1);
        if (place < 0) return ::testing::AssertionFailure() << key.toStdString() << " is not in the whole arrangement";
        if (below >= 0 && place != below + 1) {
            return ::testing::AssertionFailure() << key.toStdString() << " stands at " << place << ", not " << below + 1;
        }
        below = place;
        if (places) places->push_back(place);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// After a jump far back, reading down from the line, or up from the newest rows, reaches every
// row once, in the order and with the albums of a whole arrangement; the rows between come in
// only as they are neared.
TEST_F(ChatLinesTest, AfterAJumpToTheFirstLineScrollingShowsEveryRowInOrderOnce) {
    putLines(*chat, "u5", farChat());
    const ArrangedRows whole = wholeArrangement(*chat);
    const QHash<QString, int> placeOf = placesOf(whole);
    const int oldest = int(whole.rows.size()) - 1;
    for (const double by : {-600.0, 600.0}) {
        openUnsettled();
        list->highlight(QStringLiteral("r0"));
        const int first = rowOf(QStringLiteral("r0"));
        ASSERT_GE(first, 0);
        const std::vector<int> shown = list->view().rowsOnScreen();
        EXPECT_NE(std::find(shown.begin(), shown.end(), first), shown.end()) << by;
        EXPECT_GE(list->lines().gapRow(), 0) << "rows far from the line wait";
        if (by > 0) list->view().scrollToBottom();

        std::vector<bool> seen(whole.rows.size(), false);
        for (int step = 0;; ++step) {
            ASSERT_LT(step, 10'000) << by;
            std::vector<int> places;
            ASSERT_TRUE(standAsInTheWhole(*list, placeOf, &places)) << by << ", step " << step;
            for (int place : places) seen[size_t(place)] = true;
            const int below = places.empty() ? -1 : places.back();
            if (by < 0 ? list->view().atBottom() : below == oldest) break;
            list->view().scrollBy(by);
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << by;
        EXPECT_EQ(list->lines().gapRow(), -1) << by;
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums)) << by;
    }
}

// After a jump far back, the rows stay those of a whole arrangement through what may come next,
// and the view stays on the line unless a search starts its rows again.
TEST_F(ChatLinesTest, AfterAFarJumpChangesAndTheIdleLoopGiveTheRowsOfAWholeArrangement) {
    const auto react = [&](qsizetype index) {
        chat->updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
            ChatLine line = conversation.lines()[index];
            line.reactions.append(ChatReaction{7, QStringLiteral("👍")});
            ConversationChanges changes;
            changes.lines = conversation.lines().replaced(index, line);
            return conversation.copyWith(changes);
        });
    };
    const struct {
        const char* what;
        std::function<void()> act;
        bool keepsPlace;
        QString searched;
    } cases[] = {
        {"a line arrives", [&] { chat->addLine("u5", lineOf("new", 24'000 * 100, 90'000)); }, true, {}},
        {"a reaction on a line between", [&] { react(12'000); }, true, {}},
        {"a reaction on a line near the newest rows", [&] { react(23'700); }, true, {}},
        {"a jump to a line between", [&] {
             list->highlight(QStringLiteral("r12000"));
             const std::vector<int> shown = list->view().rowsOnScreen();
             EXPECT_NE(std::find(shown.begin(), shown.end(), rowOf(QStringLiteral("r12000"))), shown.end());
         }, false, {}},
        {"the loop is idle", [&] {
             ASSERT_TRUE(testing_support::waitOnEvents(
                 [&] { return list->lines().gapRow() < 0 && !list->lines().hasOlder(); }, std::chrono::seconds(30)));
         }, true, {}},
        {"a search", [&] {
             list->openSearch();
             list->findChild<QLineEdit*>()->setText(QStringLiteral("r1"));
         }, false, QStringLiteral("r1")},
    };
    for (const auto& step : cases) {
        putLines(*chat, "u5", farChat());
        openUnsettled();
        list->highlight(QStringLiteral("r2"));
        ASSERT_GE(list->lines().gapRow(), 0) << step.what;
        const QString top = list->view().indexAt(QPoint(10, 10)).data().toString();
        step.act();
        list->view().grab();
        if (step.keepsPlace) {
            EXPECT_EQ(list->view().indexAt(QPoint(10, 10)).data().toString(), top) << step.what;
        }
        list->lines().arrangeAllOlder();
        EXPECT_EQ(list->lines().gapRow(), -1) << step.what;
        const ArrangedRows whole = wholeArrangement(*chat, searchTerms(!step.searched.isEmpty(), step.searched));
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums)) << step.what;
    }
}

// A second jump far into the rows still missing arranges only the rows around its line; reading
// down or up from there, every row on screen stands next to its neighbours as in a whole
// arrangement, and the rest comes in as a whole arrangement has it.
TEST_F(ChatLinesTest, ASecondFarJumpIntoTheMissingRowsArrangesOnlyTheRowsAroundIt) {
    putLines(*chat, "u5", farChat());
    const ArrangedRows whole = wholeArrangement(*chat);
    const QHash<QString, int> placeOf = placesOf(whole);
    for (const double by : {-600.0, 600.0}) {
        openUnsettled();
        list->highlight(QStringLiteral("r2"));
        list->highlight(QStringLiteral("r12000"));
        list->view().grab();
        const std::vector<int> shown = list->view().rowsOnScreen();
        EXPECT_NE(std::find(shown.begin(), shown.end(), rowOf(QStringLiteral("r12000"))), shown.end()) << by;
        EXPECT_LT(list->lines().rowCount(), 8000) << by << ": the rows between wait";

        for (int step = 0; step < 40; ++step) {
            ASSERT_TRUE(standAsInTheWhole(*list, placeOf)) << by << ", step " << step;
            list->view().scrollBy(by);
        }
        list->lines().arrangeAllOlder();
        EXPECT_EQ(list->lines().gapRow(), -1) << by;
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums)) << by;
    }
}

// A search typed while the view reads far up keeps the view on the row it stood on and the
// current row, with the rows of a whole arrangement once the rest comes in.
TEST_F(ChatLinesTest, ASearchTypedFarUpKeepsThePlaceAndGivesTheRowsOfAWholeArrangement) {
    putLines(*chat, "u5", farChat());
    for (const char* typed : {"t", "text", "text of r"}) {
        openUnsettled();
        list->openSearch();
        list->highlight(QStringLiteral("r400"));
        list->view().placeAt(rowOf(QStringLiteral("r400")), 3);
        list->view().grab();
        ASSERT_GE(list->lines().gapRow(), 0) << typed;
        list->view().setCurrentIndex(list->lines().model()->index(rowOf(QStringLiteral("r398")), 0));
        auto* field = list->findChild<QLineEdit*>();
        field->setFocus();
        const QWidget* focused = QApplication::focusWidget();
        const int bottom = list->view().anchorRow();
        const QString bottomKey = list->lines().row(bottom).key();
        const QRect bottomRect = list->view().visualRect(list->lines().model()->index(bottom, 0));
        ASSERT_EQ(bottomKey, QStringLiteral("r400")) << typed;

        field->setText(QString::fromLatin1(typed));
        list->view().grab();
        const QModelIndex shownNow = list->view().indexAt(bottomRect.center());
        ASSERT_TRUE(shownNow.isValid()) << typed;
        EXPECT_EQ(list->lines().row(shownNow.row()).key(), bottomKey) << typed;
        EXPECT_EQ(list->view().visualRect(shownNow), bottomRect) << typed;
        EXPECT_EQ(list->lines().row(list->view().currentIndex().row()).key(), QStringLiteral("r398")) << typed;
        EXPECT_EQ(QApplication::focusWidget(), focused) << typed;
        EXPECT_GE(list->lines().gapRow(), 0) << typed << ": only the rows around the place are arranged";

        list->lines().arrangeAllOlder();
        const ArrangedRows whole = wholeArrangement(*chat, searchTerms(true, QString::fromLatin1(typed)));
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums)) << typed;
    }
}

namespace {

// Whether every line row of the list shows a line the search finds.
bool rowsMatch(const ChatLineModel& model, const QStringList& terms) {
    for (int row = 0; row < model.rowCount(); ++row) {
        const RowEntry& entry = model.row(row);
        if (entry.line && !matchesTerms(*entry.line, terms)) return false;
    }
    return true;
}

bool searchWentThrough(const ChatLineModel& model) {
    return testing_support::waitOnEvents([&] { return !model.looking() && !model.hasOlder() && model.gapRow() < 0; },
                                         std::chrono::seconds(30));
}

}  // namespace

// A key reads only the newest lines of a long chat; the rows it shows match, the list says
// nothing matches only once the search read every line, and as the loop idles the rest comes in
// as a whole arrangement has it, through narrowed and widened words and a line edited between.
TEST_F(ChatLinesTest, ASearchReadsALongChatLazilyAndTheRestComesInWhileIdle) {
    // The far chat, then 100,000 lines that hold no "r", so the newest line holding "r5" lies
    // further up than a few keys read.
    std::vector<ChatLine> lines = farChat();
    for (int i = 0; i < 100'000; ++i) lines.push_back(lineOf(QStringLiteral("l%1").arg(i), 24'000 * 100 + i * 100, 30'000 + i));
    putLines(*chat, "u5", lines);
    open();
    list->openSearch();
    auto* field = list->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    ScreenProbe probe(list.get());
    // A word's first key shows no rows yet; a longer word reads only what the shorter one
    // found, and a word typed again goes on with what it found, so both show rows at once.
    const struct {
        const char* typed;
        bool rowsAtOnce;
        bool lineArrives = false;
    } steps[] = {
        {"r5", false},
        {"r59", true},
        {"r5", true},
        {"r", false},
        {"zz", false},
        // A line holding the word arrives: it is read, and what the word found before is kept.
        {"r5", true, true},
    };
    for (const auto& step : steps) {
        if (step.lineArrives) {
            ChatLine arriving = lineOf(QStringLiteral("l100000"), 24'000 * 100 + 100'000 * 100, 130'000);
            arriving.text = QStringLiteral("r5 again");
            chat->addLine("u5", arriving);
        }
        const QStringList terms = searchTerms(true, QString::fromLatin1(step.typed));
        field->setText(QString::fromLatin1(step.typed));
        list->view().grab();
        EXPECT_TRUE(rowsMatch(list->lines(), terms)) << step.typed;
        EXPECT_EQ(list->lines().rowCount() > 0, step.rowsAtOnce) << step.typed;
        const QString nothing = QStringLiteral("Nothing here says \"%1\".").arg(QString::fromLatin1(step.typed));
        if (!step.rowsAtOnce) {
            EXPECT_TRUE(list->lines().looking()) << step.typed;
            EXPECT_FALSE(probe.shows(nothing)) << step.typed;
        }

        ASSERT_TRUE(searchWentThrough(list->lines())) << step.typed;
        const ArrangedRows whole = wholeArrangement(*chat, terms);
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums)) << step.typed;
        EXPECT_TRUE(list->view().atBottom()) << step.typed;
        const bool none = std::none_of(whole.rows.begin(), whole.rows.end(), [](const RowEntry& row) { return row.line; });
        EXPECT_EQ(probe.shows(nothing), none) << step.typed;
    }
}

// Typed far up, a rare word is read outwards from the view's place: the view keeps its row and
// its current row, reading down to the newest rows shows every row on the way once and in order
// with the loop never idle, and the idle loop brings the rest in without moving the view.
TEST_F(ChatLinesTest, ASearchTypedFarUpReadsOutwardsAndKeepsThePlace) {
    putLines(*chat, "u5", farChat());
    // Found under the place and over it as far as r4999, and nowhere newer.
    const QString typed = QStringLiteral("r4");
    const QStringList terms = searchTerms(true, typed);
    const ArrangedRows whole = wholeArrangement(*chat, terms);
    const QHash<QString, int> placeOf = placesOf(whole);
    for (const bool idle : {false, true}) {
        openUnsettled();
        list->openSearch();
        list->highlight(QStringLiteral("r400"));
        list->view().placeAt(rowOf(QStringLiteral("r400")), 3);
        list->view().grab();
        list->view().setCurrentIndex(list->lines().model()->index(rowOf(QStringLiteral("r402")), 0));
        const int bottom = list->view().anchorRow();
        const QString bottomKey = list->lines().row(bottom).key();
        const QRect bottomRect = list->view().visualRect(list->lines().model()->index(bottom, 0));

        list->findChild<QLineEdit*>()->setText(typed);
        list->view().grab();
        EXPECT_TRUE(list->lines().looking()) << idle;
        EXPECT_TRUE(rowsMatch(list->lines(), terms)) << idle;
        const auto keepsPlace = [&] {
            const QModelIndex shownNow = list->view().indexAt(bottomRect.center());
            ASSERT_TRUE(shownNow.isValid()) << idle;
            EXPECT_EQ(list->lines().row(shownNow.row()).key(), bottomKey) << idle;
            EXPECT_EQ(list->view().visualRect(shownNow), bottomRect) << idle;
            EXPECT_EQ(list->lines().row(list->view().currentIndex().row()).key(), QStringLiteral("r402")) << idle;
        };
        keepsPlace();
        if (idle) {
            ASSERT_TRUE(searchWentThrough(list->lines()));
            keepsPlace();
        } else {
            for (int step = 0; !list->view().atBottom(); ++step) {
                ASSERT_LT(step, 1000);
                ASSERT_TRUE(standAsInTheWhole(*list, placeOf)) << "step " << step;
                list->view().scrollBy(-600);
            }
            EXPECT_TRUE(rowsMatch(list->lines(), terms));
            list->lines().arrangeAllOlder();
        }
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums)) << idle;
    }
}

namespace {

// A line of words after the others in a chat being made, its server id its place.
void appendWordsLine(std::vector<ChatLine>& lines, const QString& id, qint64 seconds, const QString& text) {
    lines.push_back(lineOf(id, seconds, qint64(lines.size()) + 1));
    lines.back().text = text;
}

}  // namespace

// Typed far up, or jumped to far up while the search reads, where nothing under the place holds
// the word for a long way, the rows at the place come at once as if nothing were under them, and
// the oldest of them is arranged again once the line under it is found: here it continues that
// line's run, on its day.
TEST_F(ChatLinesTest, ASearchFarUpSettlesItsOldestRowOnceTheLineUnderItIsFound) {
    std::vector<ChatLine> lines;
    appendWordsLine(lines, QStringLiteral("a0"), 1000, QStringLiteral("needle first"));
    for (int i = 0; i < 120'000; ++i) appendWordsLine(lines, QStringLiteral("h%1").arg(i), 1000, QStringLiteral("hay"));
    appendWordsLine(lines, QStringLiteral("a1"), 1010, QStringLiteral("needle second"));
    for (int i = 0; i < 30'000; ++i) appendWordsLine(lines, QStringLiteral("k%1").arg(i), 1020, QStringLiteral("hay"));
    putLines(*chat, "u5", lines);
    const ArrangedRows whole = wholeArrangement(*chat, searchTerms(true, QStringLiteral("needle")));
    for (const bool jumped : {false, true}) {
        SCOPED_TRACE(jumped ? "jumped to" : "typed there");
        if (jumped) {
            searchUnsettledThenJumpTo(QStringLiteral("a1"), QStringLiteral("needle"));
        } else {
            searchUnsettledAt(QStringLiteral("a1"), QStringLiteral("needle"));
        }
        EXPECT_TRUE(list->lines().looking());
        const std::vector<int> shown = list->view().rowsOnScreen();
        EXPECT_NE(std::find(shown.begin(), shown.end(), rowOf(QStringLiteral("a1"))), shown.end());
        ASSERT_TRUE(searchWentThrough(list->lines()));
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums));
    }
}

// The same far search where the clips at the place continue an album run down to clips far
// under it: the album the search finds is one, as a whole arrangement has it, not the clips at
// the place and those found later as two, whether the lines under come in while idle or a jump
// far down to the oldest match brings them, and when the place was reached by a jump while the
// search read.
TEST_F(ChatLinesTest, ASearchFarUpKeepsAnAlbumWholeWhoseRunReachesFarUnderThePlace) {
    std::vector<ChatLine> lines;
    // Clips whose spoken words hold the word, so the search shows them without a caption,
    // which would end their run.
    const auto addClip = [&](const QString& id, qint64 seconds) {
        ChatLine clip = lineOf(id, seconds, qint64(lines.size()) + 1);
        clip.text.clear();
        ChatAttachment file;
        file.kind = QStringLiteral("video");
        file.name = id + QStringLiteral(".mp4");
        clip.attachment = file;
        clip.editExtras().transcript = QStringLiteral("a needle in the clip");
        lines.push_back(clip);
    };
    // Enough matches under the album for a jump to the oldest to be a far one.
    for (int i = 0; i < 25'000; ++i) appendWordsLine(lines, QStringLiteral("n%1").arg(i), 900, QStringLiteral("needle %1").arg(i));
    appendWordsLine(lines, QStringLiteral("a0"), 1000, QStringLiteral("needle first"));
    addClip(QStringLiteral("c0"), 1000);
    addClip(QStringLiteral("c1"), 1001);
    for (int i = 0; i < 120'000; ++i) appendWordsLine(lines, QStringLiteral("h%1").arg(i), 1002, QStringLiteral("hay"));
    addClip(QStringLiteral("c2"), 1003);
    addClip(QStringLiteral("c3"), 1004);
    for (int i = 0; i < 30'000; ++i) appendWordsLine(lines, QStringLiteral("k%1").arg(i), 1020, QStringLiteral("hay"));
    putLines(*chat, "u5", lines);
    const ArrangedRows whole = wholeArrangement(*chat, searchTerms(true, QStringLiteral("needle")));
    ASSERT_EQ(whole.albums.of(*std::find_if(lines.begin(), lines.end(), [](const ChatLine& line) { return line.id == "c0"; })).size(), 4u);

    const struct {
        const char* what;
        bool jump;
        bool jumpedThere;
    } cases[] = {
        {"idle", false, false},
        {"jump to the oldest match", true, false},
        {"jumped to the clip while the search read, then idle", false, true},
    };
    for (const auto& [what, jump, jumpedThere] : cases) {
        SCOPED_TRACE(what);
        if (jumpedThere) {
            searchUnsettledThenJumpTo(QStringLiteral("c3"), QStringLiteral("needle"));
        } else {
            searchUnsettledAt(QStringLiteral("c3"), QStringLiteral("needle"));
        }
        ASSERT_TRUE(list->lines().looking());
        if (jump) {
            EXPECT_GE(rowOf(QStringLiteral("n0")), 0);
        }
        ASSERT_TRUE(searchWentThrough(list->lines()));
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums));
        if (!jump) {
            // The view stays on the album that took the clip it stood on.
            list->view().grab();
            const std::vector<int> shown = list->view().rowsOnScreen();
            EXPECT_NE(std::find(shown.begin(), shown.end(), rowOf(QStringLiteral("c3"))), shown.end());
        }
    }
}

namespace {

// The far chat under 100,000 lines that hold no "r", so a key of a search for it reads only the
// newest of those.
std::vector<ChatLine> farChatUnderWords() {
    std::vector<ChatLine> lines = farChat();
    for (int i = 0; i < 100'000; ++i) lines.push_back(lineOf(QStringLiteral("l%1").arg(i), 24'000 * 100 + i * 100, 30'000 + i));
    return lines;
}

}  // namespace

// A jump while the search still reads a long chat, far up or then into the rows it left out,
// lands on its line with the rows of a whole arrangement around it, and the search reads only
// around the line: the rest comes in while idle, the view staying on the line. A line the search
// hides is no jump.
TEST_F(ChatLinesTest, AJumpWhileTheSearchReadsLandsOnItsLineAndTheRestComesInLater) {
    putLines(*chat, "u5", farChatUnderWords());
    const QStringList terms = searchTerms(true, QStringLiteral("r1"));
    const ArrangedRows whole = wholeArrangement(*chat, terms);
    const QHash<QString, int> placeOf = placesOf(whole);
    const std::vector<QStringList> jumps = {
        {QStringLiteral("r12000")},
        {QStringLiteral("r12000"), QStringLiteral("r18000")},
        {QStringLiteral("r12000"), QStringLiteral("r1100")},
    };
    for (const QStringList& ids : jumps) {
        SCOPED_TRACE(ids.join(QStringLiteral(", ")).toStdString());
        openUnsettled();
        list->openSearch();
        list->findChild<QLineEdit*>()->setText(QStringLiteral("r1"));
        list->view().grab();
        for (const QString& id : ids) {
            list->highlight(id);
            list->view().grab();
            const int row = rowOf(id);
            ASSERT_GE(row, 0) << id.toStdString();
            const std::vector<int> shown = list->view().rowsOnScreen();
            EXPECT_NE(std::find(shown.begin(), shown.end(), row), shown.end()) << id.toStdString();
            EXPECT_TRUE(standAsInTheWhole(*list, placeOf)) << id.toStdString();
            EXPECT_TRUE(list->lines().looking()) << id.toStdString() << ": only the lines around it are read";
        }
        EXPECT_EQ(rowOf(QStringLiteral("r2000")), -1);
        EXPECT_TRUE(list->lines().looking());

        ASSERT_TRUE(searchWentThrough(list->lines()));
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums));
        list->view().grab();
        const std::vector<int> shown = list->view().rowsOnScreen();
        EXPECT_NE(std::find(shown.begin(), shown.end(), rowOf(ids.back())), shown.end());
    }
}

// "Show context" in a long chat reads it as a key does, only as far as the rows about to be seen
// need: the matches far up come in while idle, the list saying nothing matches only once every
// line was read. Once the rest came in the rows are those of a whole arrangement, whether asked
// for at the newest rows or far up, where the view stays on its row.
TEST_F(ChatLinesTest, ShowContextReadsALongChatLazilyAndSettlesOnAWholeArrangement) {
    putLines(*chat, "u5", farChatUnderWords());
    // Found only among the oldest 5,000 lines.
    const QString typed = QStringLiteral("r4");
    const ArrangedRows whole = wholeArrangement(*chat, searchTerms(true, typed), SearchView::context);
    const QString nothing = QStringLiteral("Nothing here says \"%1\".").arg(typed);
    for (const bool farUp : {false, true}) {
        SCOPED_TRACE(farUp ? "far up" : "at the newest rows");
        // The window is active before the search, so the click on the chip is just a click.
        open();
        list->activateWindow();
        settleEventLoop();
        ScreenProbe probe(list.get());
        list->openSearch();
        if (farUp) {
            list->highlight(QStringLiteral("r400"));
            list->view().placeAt(rowOf(QStringLiteral("r400")), 3);
            list->view().grab();
        }
        list->findChild<QLineEdit*>()->setText(typed);
        list->view().grab();
        ASSERT_TRUE(probe.click("Show context"));
        list->view().grab();
        EXPECT_TRUE(list->lines().looking());
        EXPECT_FALSE(probe.shows(nothing));
        if (farUp) {
            const std::vector<int> shown = list->view().rowsOnScreen();
            EXPECT_NE(std::find(shown.begin(), shown.end(), rowOf(QStringLiteral("r400"))), shown.end());
        } else {
            EXPECT_EQ(list->lines().rowCount(), 0) << "the matches lie further up than one key reads";
        }

        ASSERT_TRUE(searchWentThrough(list->lines()));
        EXPECT_EQ(shapeOf(list->lines()), shapeOf(whole.rows, whole.albums));
        EXPECT_FALSE(probe.shows(nothing));
        list->view().grab();
        const std::vector<int> shown = list->view().rowsOnScreen();
        if (farUp) {
            EXPECT_NE(std::find(shown.begin(), shown.end(), rowOf(QStringLiteral("r400"))), shown.end());
        } else {
            EXPECT_TRUE(list->view().atBottom());
        }
    }
}

// A row's lookups of lines next to its own (a quoted line, the rest of an album) find the line
// the whole chat holds, near the row or not, by id or by server id.
TEST_F(ChatLinesTest, LookupsNearARowFindTheLinesOfTheWholeChat) {
    std::vector<ChatLine> lines;
    for (int i = 0; i < 3000; ++i) lines.push_back(lineOf(QStringLiteral("r%1").arg(i), i * 100, i + 1));
    putLines(*chat, "u5", lines);
    const auto reply = [](const QString& lineId, qint64 serverId) {
        ChatReply quote;
        quote.lineId = lineId;
        quote.serverId = serverId;
        return quote;
    };
    const struct {
        const char* what;
        ChatReply quoted;
        qsizetype near;
        const char* found;
    } cases[] = {
        {"its own line", reply("r100", 0), 100, "r100"},
        {"a line just before", reply("r90", 0), 100, "r90"},
        {"a line just after", reply("r110", 0), 100, "r110"},
        {"the first line", reply("r0", 0), 5, "r0"},
        {"a line far before", reply("r10", 0), 2000, "r10"},
        {"a line far after", reply("r2990", 0), 100, "r2990"},
        {"by server id, near", reply({}, 96), 100, "r95"},
        {"by server id, far", reply({}, 11), 2000, "r10"},
        {"an id gone, then its server id", reply("gone", 51), 60, "r50"},
        {"no such line", reply("gone", 0), 100, nullptr},
        {"no place known", reply("r40", 0), -1, "r40"},
    };
    for (const auto& step : cases) {
        LineListState state;
        ChatLineModel model(*chat, QStringLiteral("u5"), state);
        model.refresh();
        const ChatLine* line = model.original(step.quoted, step.near);
        if (!step.found) {
            EXPECT_EQ(line, nullptr) << step.what;
            continue;
        }
        ASSERT_NE(line, nullptr) << step.what;
        EXPECT_EQ(line->id, step.found) << step.what;
        EXPECT_EQ(model.lineById(step.found, step.near), line) << step.what;
    }
}

// The places carried on over a change at the chat's end find every line where places filled
// afresh do, and no line that went; filled only part way, they are filled on over the change.
TEST(LinePlaces, FollowTheLinesAsPlacesFilledAfreshDo) {
    std::vector<ChatLine> first;
    for (int i = 0; i < 3000; ++i) first.push_back(lineOf(QStringLiteral("p%1").arg(i), i, i + 1));
    const struct {
        const char* what;
        std::function<void(std::vector<ChatLine>&)> change;
        qsizetype filledFirst;
    } cases[] = {
        {"lines arrive", [](std::vector<ChatLine>& lines) {
             for (int i = 0; i < 200; ++i) lines.push_back(lineOf(QStringLiteral("n%1").arg(i), 5000 + i));
         }, 3000},
        {"a line near the end is edited", [](std::vector<ChatLine>& lines) { lines[2990].text = QStringLiteral("edited"); }, 3000},
        {"lines near the end go", [](std::vector<ChatLine>& lines) { lines.erase(lines.end() - 300, lines.end() - 100); }, 3000},
        {"a line near the end takes a new id", [](std::vector<ChatLine>& lines) { lines[2900].id = QStringLiteral("renamed"); }, 3000},
        {"lines arrive while it is filled part way", [](std::vector<ChatLine>& lines) {
             lines.push_back(lineOf(QStringLiteral("n0"), 5000));
         }, 1000},
        {"a line goes before it is filled at all", [](std::vector<ChatLine>& lines) { lines.pop_back(); }, 0},
    };
    for (const auto& step : cases) {
        const ChatLines before(first);
        std::vector<ChatLine> changed = first;
        step.change(changed);
        const ChatLines now(changed);
        LinePlaces followed;
        followed.restart(before.size());
        followed.fillOlder(before, step.filledFirst);
        // Lists built apart share no stored lines: the same lines are those up to the change.
        qsizetype same = 0;
        while (same < std::min(before.size(), now.size()) && before[same].id == now[same].id && before[same].text == now[same].text) ++same;
        followed.follow(before, now, same);
        followed.fillOlder(now, now.size());
        LinePlaces fresh;
        fresh.restart(now.size());
        fresh.fillOlder(now, now.size());
        ASSERT_EQ(followed.from(), 0) << step.what;
        for (qsizetype i = 0; i < now.size(); ++i) {
            ASSERT_EQ(followed.find(now, now[i].id), fresh.find(now, now[i].id)) << step.what << ", line " << i;
            ASSERT_EQ(fresh.find(now, now[i].id), std::optional(i)) << step.what << ", line " << i;
        }
        QSet<QString> kept;
        for (const ChatLine& line : now) kept.insert(line.id);
        for (const ChatLine& line : before) {
            if (!kept.contains(line.id)) {
                EXPECT_EQ(followed.find(now, line.id), std::nullopt) << step.what << ", " << line.id.toStdString();
            }
        }
    }
}

// Once every line's place is known, a jump after lines arrived, changed or went lands on the
// line a model opened afresh lands on, before the places are filled in again and after.
TEST_F(ChatLinesTest, AJumpAfterTheLinesChangedLandsWhereAFreshModelDoes) {
    const auto change = [&](const std::function<void(std::vector<ChatLine>&)>& edit) {
        chat->updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
            std::vector<ChatLine> lines = conversation.lines().toVector();
            edit(lines);
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(lines));
            return conversation.copyWith(changes);
        });
    };
    const struct {
        const char* what;
        std::function<void()> act;
        QString gone;
    } cases[] = {
        {"a line arrives", [&] { chat->addLine("u5", lineOf("new", 24'000 * 100, 90'000)); }, {}},
        {"the newest line is edited", [&] { change([](std::vector<ChatLine>& lines) { lines.back().text = QStringLiteral("edited"); }); }, {}},
        {"a line near the end goes", [&] { change([](std::vector<ChatLine>& lines) { lines.erase(lines.end() - 40); }); },
         QStringLiteral("r23960")},
        {"a line near the end takes a new id",
         [&] { change([](std::vector<ChatLine>& lines) { (lines.end() - 7)->id = QStringLiteral("renamed"); }); },
         QStringLiteral("r23993")},
        {"the first line goes", [&] { change([](std::vector<ChatLine>& lines) { lines.erase(lines.begin()); }); },
         QStringLiteral("r0")},
    };
    const QStringList probes = {QStringLiteral("r1"),      QStringLiteral("r5000"),  QStringLiteral("r12011"), QStringLiteral("r23950"),
                                QStringLiteral("r23990"),  QStringLiteral("r23999"), QStringLiteral("new"),    QStringLiteral("renamed")};
    for (const auto& step : cases) {
        putLines(*chat, "u5", farChat());
        LineListState state;
        ChatLineModel model(*chat, QStringLiteral("u5"), state);
        model.refresh();
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return model.placesKnown(); }, std::chrono::seconds(30))) << step.what;
        step.act();
        model.refresh();
        for (const bool filledAgain : {false, true}) {
            if (filledAgain) {
                ASSERT_TRUE(testing_support::waitOnEvents([&] { return model.placesKnown(); }, std::chrono::seconds(30))) << step.what;
            }
            LineListState freshState;
            ChatLineModel fresh(*chat, QStringLiteral("u5"), freshState);
            fresh.refresh();
            for (const QString& id : probes + QStringList{step.gone}) {
                if (id.isEmpty()) continue;
                const int row = model.rowOfLine(id);
                const int freshRow = fresh.rowOfLine(id);
                ASSERT_EQ(row >= 0, freshRow >= 0) << step.what << ", " << id.toStdString();
                if (row < 0) continue;
                EXPECT_EQ(model.row(row).line->id, fresh.row(freshRow).line->id) << step.what << ", " << id.toStdString();
                EXPECT_EQ(model.row(row).position, fresh.row(freshRow).position) << step.what << ", " << id.toStdString();
            }
        }
    }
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

// A line that reached the chat longer than the composer's bound (kept by an older build, or
// made on this device) is laid out, painted and read out only up to its first 4,000 code points.
TEST_F(ChatLinesTest, ATextPastTheLineBoundLaysOutAndReadsOnlyItsFirst4000CodePoints) {
    QString text;
    while (text.size() < 200'000) text += QStringLiteral("word ");
    ChatLine huge = lineOf("huge", 0, 1);
    huge.text = text;
    ChatLine cut = lineOf("cut", 10, 2);
    cut.text = text.left(4000).trimmed();
    putLines(*chat, "u5", {huge, cut});
    open();
    EXPECT_TRUE(wordsOf(layoutOf("huge")) == wordsOf(layoutOf("cut")));
    EXPECT_EQ(bubbleOf(layoutOf("huge")).size(), bubbleOf(layoutOf("cut")).size());
    const QString spoken = list->lines().model()->index(rowOf("huge"), 0).data(Qt::AccessibleTextRole).toString();
    EXPECT_LT(spoken.size(), 4100);
    EXPECT_TRUE(spoken.contains(cut.text));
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
    AnimationsOff still;  // the bubbles at their sizes; their easing is tested on the virtual clock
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

// A jump outlines the bubble of its line, and only that one: the line marked before is drawn
// plain again.
TEST_F(ChatLinesTest, AJumpOutlinesItsLineAndNoLongerTheOneBefore) {
    AnimationsOff still;  // the frames' end states; their easing is tested on the virtual clock
    std::vector<ChatLine> lines;
    for (int i = 0; i < 8; ++i) lines.push_back(lineOf(QStringLiteral("l%1").arg(i), i * 10, i + 1));
    putLines(*chat, "u5", lines);
    open();
    const auto outlined = [&](const char* lineId) {
        list->view().grab();
        for (const RowPiece& piece : layoutOf(lineId).pieces) {
            if (piece.kind == RowPiece::Kind::box && piece.borderWidth > 0) return true;
        }
        return false;
    };
    EXPECT_FALSE(outlined("l5"));
    list->highlight(QStringLiteral("l5"));
    EXPECT_TRUE(outlined("l5"));
    list->highlight(QStringLiteral("l2"));
    EXPECT_TRUE(outlined("l2"));
    EXPECT_FALSE(outlined("l5"));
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

TEST_F(ChatLinesTest, SearchFollowsEditedLinesAndWidensWhenATermShrinks) {
    std::vector<ChatLine> lines;
    for (const char* text : {"Lunch at the LAKE", "lake house", "lark", "nothing yet", "Lakes"}) {
        lines.push_back(lineOf(QStringLiteral("l%1").arg(lines.size()), qint64(lines.size()) * 10, qint64(lines.size()) + 1));
        lines.back().text = QString::fromLatin1(text);
    }
    putLines(*chat, "u5", lines);
    open();
    list->openSearch();
    auto* field = list->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    // Each step edits a line's text (when it names one), then types the search; the lines shown
    // are in conversation order.
    const struct {
        const char* edited;
        const char* newText;
        const char* typed;
        QStringList shown;
    } steps[] = {
        {"", "", "la", {"l0", "l1", "l2", "l4"}},
        {"", "", "lak", {"l0", "l1", "l4"}},
        {"l3", "by the Lake", "lak", {"l0", "l1", "l3", "l4"}},
        {"l1", "cabin", "lak", {"l0", "l3", "l4"}},
        {"l2", "a lake too", "lake", {"l0", "l2", "l3", "l4"}},
        {"", "", "lakes", {"l4"}},
        {"l4", "rivers", "lakes", {}},
        {"", "", "la", {"l0", "l2", "l3"}},
        {"l1", "LAST house", "la h", {"l0", "l1", "l3"}},
        {"", "", "l", {"l0", "l1", "l2", "l3"}},
    };
    for (const auto& step : steps) {
        if (*step.edited) {
            chat->updateLine("u5", QString::fromLatin1(step.edited), [&](const ChatLine& line) {
                ChatLine changed = line;
                changed.text = QString::fromLatin1(step.newText);
                return std::optional(changed);
            });
        }
        field->setText(QString::fromLatin1(step.typed));
        QApplication::processEvents();
        QStringList shown;
        for (int row = list->lines().rowCount() - 1; row >= 0; --row) {
            if (const ChatLine* line = list->lines().row(row).line) shown << line->id;
        }
        EXPECT_EQ(shown, step.shown) << step.edited << " / " << step.typed;
    }
}

TEST_F(ChatLinesTest, AFailedOwnLineSaysSoAndATapSendsItAgain) {
    ChatLine failed = lineOf("s1", 0, 0, true);
    failed.status = ChatStatus::failed;
    failed.text = QStringLiteral("try me");
    failed.editExtras().clientId = QStringLiteral("abcdefgh12345678");
    putLines(*chat, "u5", {failed});
    open();
    EXPECT_TRUE(wordsOf(layoutOf("s1")).contains("Not sent · tap to try again"));
    const int before = int(service.requestsTo("POST", "/api/messages").size());
    QRectF bubble = bubbleOf(layoutOf("s1"));
    const QRect row = list->view().visualRect(list->lines().model()->index(rowOf("s1"), 0));
    QTest::mouseClick(list->view().viewport(), Qt::LeftButton, {}, (bubble.center() + QPointF(0, row.top())).toPoint());
    ASSERT_TRUE(testing_support::waitOnEvents(
        [&] { return chat->conversation("u5")->lines().back().status == ChatStatus::sent; }, std::chrono::seconds(10)));
    EXPECT_EQ(int(service.requestsTo("POST", "/api/messages").size()), before + 1);
    EXPECT_FALSE(wordsOf(layoutOf("s1")).contains("Not sent · tap to try again"));
}

TEST_F(ChatLinesTest, AWaitingLineOffersWhatItsStateAllows) {
    ChatLine delayed = lineOf("s1", 0, 0, true);
    delayed.status = ChatStatus::scheduled;
    delayed.editExtras().scheduledId = 41;
    delayed.editExtras().sendAt = Clock::nowUtc().plusSeconds(3600 * 30);
    ChatLine held = lineOf("s2", 10, 0, true);
    held.status = ChatStatus::scheduled;
    held.editExtras().scheduledId = 42;
    held.editExtras().held = QStringLiteral("unread");
    held.editExtras().sendAt = delayed.extras().sendAt;
    putLines(*chat, "u5", {delayed, held});
    open();
    const auto actionsOf = [&](const QString& id) {
        QStringList words = wordsOf(layoutOf(id));
        return words.filter(QRegularExpression("^(Edit|Send now|Cancel)$"));
    };
    EXPECT_EQ(actionsOf("s1"), QStringList({"Edit", "Send now", "Cancel"}));
    EXPECT_EQ(actionsOf("s2"), QStringList({"Cancel"}));
    EXPECT_TRUE(wordsOf(layoutOf("s2")).contains("Waiting · sends when they open the chat"));

    QSignalSpy sendNow(list.get(), &ChatLineList::sendDelayedNowRequested);
    QSignalSpy cancel(list.get(), &ChatLineList::cancelDelayedRequested);
    const auto tapWords = [&](const QString& id, const QString& words) {
        const RowLayout& layout = layoutOf(id);
        const QRect row = list->view().visualRect(list->lines().model()->index(rowOf(id), 0));
        for (const RowPiece& piece : layout.pieces) {
            if (piece.kind == RowPiece::Kind::words && piece.text == words) {
                QTest::mouseClick(list->view().viewport(), Qt::LeftButton, {}, (piece.rect.center() + QPointF(0, row.top())).toPoint());
                return;
            }
        }
        ADD_FAILURE() << "no " << words.toStdString();
    };
    tapWords("s1", "Send now");
    tapWords("s2", "Cancel");
    ASSERT_EQ(sendNow.size(), 1);
    EXPECT_EQ(sendNow[0][0].toString(), "s1");
    ASSERT_EQ(cancel.size(), 1);
    EXPECT_EQ(cancel[0][0].toString(), "s2");
}

TEST_F(ChatLinesTest, RowsShowWhatOtherFeaturesAddToTheirLines) {
    ScopedRestore scope(VeltoChatExtensions::hooks);
    ScopedRestore advanced(ChatStyle::hooks, [](ChatStyle::Hooks& hooks) { hooks.forced = ChatInterface::advanced; });
    QStringList pressed;
    VeltoChatExtensions::hooks.bubbleDecorations.push_back([&](QWidget* parent, const ChatHandle& handle, const ChatLine& line) -> QWidget* {
        if (line.id != QLatin1String("r1")) return nullptr;
        auto* button = new QPushButton(QStringLiteral("Decorated ") + line.id, parent);
        QObject::connect(button, &QPushButton::clicked, [&pressed, key = handle.key, id = line.id] { pressed << key + "/" + id; });
        return button;
    });
    VeltoChatExtensions::hooks.lineCards.push_back([](QWidget* parent, const ChatHandle&, const ChatLine& line) -> QWidget* {
        if (!line.text.startsWith(QLatin1String("card:"))) return nullptr;
        return new QLabel(QStringLiteral("A card for ") + line.id, parent);
    });
    ChatLine carded = lineOf("r2", 20, 2);
    carded.text = QStringLiteral("card: snapshot");
    putLines(*chat, "u5", {lineOf("r1", 0, 1), carded, lineOf("r3", 40, 3)});
    open();
    list->view().viewport()->grab();
    ScreenProbe probe(list.get());
    QWidget* decoration = nullptr;
    for (QPushButton* button : list->findChildren<QPushButton*>()) {
        if (button->text() == "Decorated r1") decoration = button;
    }
    ASSERT_TRUE(decoration);
    EXPECT_TRUE(decoration->isVisible());
    // Under r1's words, inside its row.
    const QRect row = list->view().visualRect(list->lines().model()->index(rowOf("r1"), 0));
    EXPECT_TRUE(row.contains(decoration->geometry()));
    EXPECT_GT(decoration->geometry().top(), row.top() + 10);
    ASSERT_TRUE(probe.click("Decorated r1"));
    EXPECT_EQ(pressed, QStringList({"u5/r1"}));
    // The card stands in place of r2's words.
    const QList<QLabel*> labels = list->findChildren<QLabel*>();
    const auto card = std::find_if(labels.begin(), labels.end(), [](QLabel* label) { return label->text() == "A card for r2"; });
    ASSERT_NE(card, labels.end());
    EXPECT_TRUE((*card)->isVisible());
    EXPECT_TRUE(list->view().visualRect(list->lines().model()->index(rowOf("r2"), 0)).contains((*card)->geometry()));
    EXPECT_FALSE(wordsOf(layoutOf("r2")).contains("card: snapshot"));
    EXPECT_TRUE(wordsOf(layoutOf("r3")).contains("text of r3"));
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
    // A screen reader hears every file of the album, not only the first.
    const QString spoken =
        list->lines().model()->index(list->lines().rowOfLine(QStringLiteral("p0")), 0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(spoken.contains(": Album of 5: Photo, Photo, Photo, Photo, Photo · last caption, ")) << spoken.toStdString();
}

TEST_F(ChatLinesTest, AScreenReaderReadsTheRowsOnScreenAndActsOnThem) {
    ChatLine theirs = lineOf("t1", 0, 100);
    theirs.text = QStringLiteral("Lake at noon?");
    ChatLine seen = lineOf("m1", 20, 101, true);
    seen.text = QStringLiteral("See you there");
    seen.readAt = Clock::nowUtc();
    ChatLine failed = lineOf("m2", 40, 0, true);
    failed.text = QStringLiteral("Bring towels");
    failed.status = ChatStatus::failed;
    std::vector<ChatLine> lines{theirs, seen, failed};
    for (int i = 0; i < 200; ++i) lines.insert(lines.begin(), lineOf(QStringLiteral("old%1").arg(i), -86400 - (200 - i) * 400, i + 1));
    putLines(*chat, "u5", lines);
    open();
    list->view().grab();

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list->view());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->role(), QAccessible::List);
    EXPECT_EQ(view->text(QAccessible::Name), "Messages");
    const auto items = [&] {
        std::vector<QAccessibleInterface*> found;
        for (int i = 0; i < view->childCount(); ++i) {
            QAccessibleInterface* child = view->child(i);
            if (child && child->role() == QAccessible::ListItem) found.push_back(child);
        }
        return found;
    };
    std::vector<QAccessibleInterface*> rows = items();
    // Only the rows on screen, read from the top down: the newest is the last.
    ASSERT_GT(rows.size(), 3u);
    EXPECT_LT(rows.size(), 60u);
    const QString name = chat->conversation("u5")->name();
    const size_t n = rows.size();
    EXPECT_TRUE(rows[n - 3]->text(QAccessible::Name).startsWith(name + ": Lake at noon?, ")) << rows[n - 3]->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(rows[n - 2]->text(QAccessible::Name).startsWith("You: See you there, "));
    EXPECT_TRUE(rows[n - 2]->text(QAccessible::Name).endsWith(", Seen"));
    EXPECT_TRUE(rows[n - 1]->text(QAccessible::Name).endsWith(", Not sent · tap to try again"));
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(view->indexOfChild(rows[i]), int(i));
        EXPECT_EQ(rows[i]->parent(), view);
        EXPECT_TRUE(rows[i]->rect().intersects(view->rect()));
    }
    const QRect last = rows[n - 1]->rect();
    EXPECT_EQ(view->childAt(last.center().x(), last.center().y()), rows[n - 1]);

    // Its actions are the row's tap and its menu.
    QSignalSpy menu(list.get(), &ChatLineList::menuRequested);
    rows[n - 3]->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu[0][0].toString(), "t1");

    // A line coming in is read at the bottom; the item of a row that stays is the same item.
    QAccessibleInterface* kept = rows[n - 1];
    chat->addLine("u5", lineOf("t2", 60, 102));
    list->view().grab();
    rows = items();
    EXPECT_TRUE(rows.back()->text(QAccessible::Name).startsWith(name + ": text of t2, "));
    EXPECT_EQ(rows[rows.size() - 2], kept);

    // Scrolled far up, the rows that left the screen are no longer read.
    list->view().scrollBy(20000);
    list->view().grab();
    EXPECT_FALSE(kept->isValid());
    for (QAccessibleInterface* row : items()) EXPECT_FALSE(row->text(QAccessible::Name).contains("Bring towels"));
}

// Pressed from a screen reader or with Enter, a picture's row opens the picture as a tap on it
// does; a row of words keeps its bubble's tap, and the menu stays the row's second action.
TEST_F(ChatLinesTest, APressedPictureRowOpensThePictureAndAWordsRowItsTap) {
    ChatLine words = lineOf("w1", 0, 100);
    words.text = QStringLiteral("Look at this");
    putLines(*chat, "u5", {words, pictureLine(QStringLiteral("p1"), QSize(40, 30), 10)});
    open();
    waitForPictures();
    list->view().grab();
    std::vector<RowAction> touched;
    QObject::connect(&list->view(), &ChatLineView::touched, list.get(),
                     [&](int, const HitArea& hit, bool) { touched.push_back(hit.action); });
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list->view());
    const auto rowNamed = [&](const QString& start) -> QAccessibleInterface* {
        for (int i = 0; i < view->childCount(); ++i)
            if (QAccessibleInterface* row = view->child(i); row && row->text(QAccessible::Name).contains(start)) return row;
        return nullptr;
    };
    QAccessibleInterface* picture = rowNamed(QStringLiteral("Photo"));
    QAccessibleInterface* said = rowNamed(QStringLiteral("Look at this"));
    ASSERT_TRUE(picture && said);
    picture->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    said->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(touched, (std::vector<RowAction>{RowAction::openPicture, RowAction::tap}));
}

TEST_F(ChatLinesTest, ALocationRequestIsACardThatFollowsTheAnswer) {
    ScopedRestore veltoChatHooksHooks(VeltoChatHooks::hooks);
    QStringList shared;
    VeltoChatHooks::hooks.shareMyLocation = [&](QWidget*, ChatHandle handle) -> QCoro::Task<> {
        shared << handle.key;
        co_return;
    };
    ChatLine theirs = lineOf("q1", 0, 100);
    theirs.text = QStringLiteral(" Asked for your location\n");
    ChatLine mine = lineOf("q2", 20, 101, true);
    mine.text = QStringLiteral("Asked for your location");
    putLines(*chat, "u5", {theirs, mine});
    open();
    const QString name = chat->nameOf(*chat->conversation("u5"));
    EXPECT_TRUE(wordsOf(layoutOf("q1")).contains(name + " asked for your location. Their device cannot share its own, so they see yours only."));
    EXPECT_TRUE(wordsOf(layoutOf("q2")).contains("You asked " + name + " for their location (yours was not available). Theirs shows here once they share it."));
    EXPECT_FALSE(wordsOf(layoutOf("q1")).contains("Asked for your location"));

    // Its button hands the page's chat to the share sheet.
    const RowLayout& card = layoutOf("q1");
    const auto share = std::find_if(card.hits.begin(), card.hits.end(), [](const HitArea& hit) { return hit.action == RowAction::shareLocation; });
    ASSERT_NE(share, card.hits.end());
    const QRect row = list->view().visualRect(list->lines().model()->index(rowOf("q1"), 0));
    QTest::mouseClick(list->view().viewport(), Qt::LeftButton, {}, (share->rect.center() + QPointF(0, row.top())).toPoint());
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return !shared.isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(shared, QStringList{"u5"});

    // A location of mine after their request answers it; mine keeps its own note.
    ChatLine place = lineOf("q3", 40, 102, true);
    place.text.clear();
    place.location = ChatLocation{};
    chat->addLine("u5", place);
    EXPECT_TRUE(wordsOf(layoutOf("q1")).contains("You shared your location with " + name + "."));
    EXPECT_TRUE(wordsOf(layoutOf("q2")).first().startsWith("You asked "));
}

TEST_F(ChatLinesTest, AGroupSenderIsDrawnInTheColourTheyHaveOnEveryScreen) {
    ScopedRestore chatLineHooksHooks(ChatLineHooks::hooks);
    GroupInfo group;
    group.id = 9;
    group.name = QStringLiteral("Lake crew");
    chat->memberGroups().apply(group);
    ChatLine theirs = lineOf("g1", 10, 110);
    theirs.fromUserId = 33;
    theirs.fromName = QStringLiteral("Dana");
    chat->addLine(QStringLiteral("g9"), theirs);
    const QColor theirColour(0xFF8E24AA);
    ChatLineHooks::hooks.personColour = [theirColour](const QWidget*, qint64 userId) -> std::optional<QColor> {
        if (userId == 33) return theirColour;
        return std::nullopt;
    };
    open(1000, QStringLiteral("g9"));
    const QString author = chat->authorOf(*chat->conversation(QStringLiteral("g9")), theirs);
    ASSERT_FALSE(author.isEmpty());
    bool named = false;
    for (const RowPiece& piece : layoutOf("g1").pieces) {
        if (piece.kind != RowPiece::Kind::words || piece.text != author) continue;
        named = true;
        EXPECT_EQ(piece.ink, theirColour);
    }
    EXPECT_TRUE(named) << "the sender's name is over the line";
}

TEST_F(ChatLinesTest, RowsUseTheOpenersCallDetailsAndMapThatOtherFeaturesGive) {
    ScopedRestore hooks(VeltoChatHooks::hooks);
    ScopedRestore extensions(VeltoChatExtensions::hooks);
    QStringList opened;
    VeltoChatExtensions::hooks.fileOpeners.push_back([&](QWidget*, QString name, QString, ChatLine) -> QCoro::Task<bool> {
        opened << name;
        co_return true;
    });
    QStringList details;
    VeltoChatHooks::hooks.callDetails = [&](QWidget*, ChatHandle handle, ChatLine line) -> QCoro::Task<> {
        details << handle.key + "/" + line.id;
        co_return;
    };
    VeltoChatHooks::hooks.mapPreview = [](QWidget* parent, QPointF at, std::optional<double> accuracy) -> QWidget* {
        auto* map = new QLabel(QStringLiteral("Map of %1,%2 within %3").arg(at.x()).arg(at.y()).arg(accuracy.value_or(0)), parent);
        map->setObjectName(QStringLiteral("map preview"));
        return map;
    };

    ChatLine shared = lineOf("s1", 0, 100);
    shared.text.clear();
    const QString sharedPath = files.filePath(QStringLiteral("Trip.veltochat"));
    QFile file(sharedPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    ChatAttachment snapshot;
    snapshot.kind = QStringLiteral("file");
    snapshot.name = QStringLiteral("Trip.veltochat");
    snapshot.path = sharedPath;
    shared.attachment = snapshot;
    ChatLine call = lineOf("c1", 20, 101);
    call.text = QStringLiteral("Voice call");
    call.call = ChatCall{QStringLiteral("k1"), QStringLiteral("ended"), false, false, 64};
    ChatLine place = lineOf("l1", 40, 102);
    place.text.clear();
    ChatLocation where;
    where.latitude = 52.5;
    where.longitude = 13.25;
    where.accuracy = 40;
    place.location = where;
    putLines(*chat, "u5", {shared, call, place});
    open();
    list->view().viewport()->grab();

    const auto press = [&](const QString& lineId, RowAction action) {
        const RowLayout& layout = layoutOf(lineId);
        const auto hit = std::find_if(layout.hits.begin(), layout.hits.end(), [&](const HitArea& area) { return area.action == action; });
        ASSERT_NE(hit, layout.hits.end()) << lineId.toStdString();
        const QRect row = list->view().visualRect(list->lines().model()->index(rowOf(lineId), 0));
        QTest::mouseClick(list->view().viewport(), Qt::LeftButton, {}, (hit->rect.center() + QPointF(0, row.top())).toPoint());
    };
    press("s1", RowAction::readShare);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return !opened.isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(opened, QStringList{"Trip.veltochat"});
    press("c1", RowAction::callDetails);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return !details.isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(details, QStringList{"u5/c1"});
    // Hovering the call's box names what a tap does; the shared file's row has no tooltip.
    const auto tipAt = [&](const QString& lineId, RowAction action) {
        const RowLayout& layout = layoutOf(lineId);
        const auto hit = std::find_if(layout.hits.begin(), layout.hits.end(), [&](const HitArea& area) { return area.action == action; });
        const QRect row = list->view().visualRect(list->lines().model()->index(rowOf(lineId), 0));
        const QPoint at = (hit->rect.center() + QPointF(0, row.top())).toPoint();
        QHelpEvent hover(QEvent::ToolTip, at, list->view().viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->view().viewport(), &hover);
        return list->view().toolTipAt(at);
    };
    EXPECT_EQ(tipAt("c1", RowAction::callDetails), QString("Call details"));
    EXPECT_EQ(QToolTip::text(), QString("Call details"));
    EXPECT_EQ(tipAt("s1", RowAction::readShare), QString());

    // The map stands in the location card's band, inside the location's row.
    auto* map = list->findChild<QLabel*>(QStringLiteral("map preview"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->text(), "Map of 52.5,13.25 within 40");
    EXPECT_TRUE(map->isVisible());
    EXPECT_TRUE(list->view().visualRect(list->lines().model()->index(rowOf("l1"), 0)).contains(map->geometry()));
}

namespace {

// A file line held on this device, so its row is actionable without a download.
ChatLine fileLine(const QDir& files, const QString& id, const QString& name, qint64 seconds) {
    const QString path = files.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write("{}");
    ChatLine line = lineOf(id, seconds, 100 + seconds);
    line.text.clear();
    ChatAttachment attachment;
    attachment.kind = QStringLiteral("file");
    attachment.name = name;
    attachment.path = path;
    line.attachment = attachment;
    return line;
}

// The accessible row of a line on screen.
QAccessibleInterface* accessibleRow(ChatLineView& view, const QString& words) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    for (int i = 0; list && i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        if (row && row->role() == QAccessible::ListItem && row->text(QAccessible::Name).contains(words)) return row;
    }
    return nullptr;
}

// The button among a row's whose name starts so, or null.
QAccessibleInterface* rowButton(QAccessibleInterface* row, const QString& name) {
    for (int i = 0; row && i < row->childCount(); ++i)
        if (QAccessibleInterface* button = row->child(i); button && button->text(QAccessible::Name).startsWith(name)) return button;
    return nullptr;
}

}  // namespace

// "Save", "Open" and a shared conversation work once however often they are pressed, show a
// spinner while they do, and take presses again when the work ended.
TEST_F(ChatLinesTest, AFileRowWorksOnceWhilePressedAgainAndShowsThatItIsBusy) {
    ScopedRestore extensions(VeltoChatExtensions::hooks);
    ScopedRestore dialog(SaveFileDialog::hooks);
    int dialogs = 0;
    auto chosen = std::make_shared<Completion<std::optional<QString>>>();
    SaveFileDialog::hooks.chooser = [&](QString) -> QCoro::Task<std::optional<QString>> {
        ++dialogs;
        auto waiting = chosen->wait();
        co_return co_await waiting;
    };
    QStringList opened;
    auto openerDone = std::make_shared<Completion<bool>>();
    VeltoChatExtensions::hooks.fileOpeners.push_back([&](QWidget*, QString name, QString, ChatLine) -> QCoro::Task<bool> {
        opened << name;
        auto waiting = openerDone->wait();
        co_return co_await waiting;
    });
    putLines(*chat, "u5", {fileLine(files, "f1", "Plan.pdf", 10), fileLine(files, "s1", "Trip.veltochat", 20)});
    open();
    list->view().viewport()->grab();

    const auto hitOf = [&](const QString& lineId, RowAction action) -> std::optional<HitArea> {
        for (const HitArea& hit : layoutOf(lineId).hits)
            if (hit.action == action) return hit;
        return std::nullopt;
    };
    const auto spinnerOf = [&](const QString& lineId) -> std::optional<QSizeF> {
        for (const RowPiece& piece : layoutOf(lineId).pieces)
            if (piece.kind == RowPiece::Kind::spinner) return piece.rect.size();
        return std::nullopt;
    };
    // The first press is a click; the others arrive as the first one's row had it.
    const auto pressThrice = [&](const QString& lineId, RowAction action) {
        const std::optional<HitArea> hit = hitOf(lineId, action);
        ASSERT_TRUE(hit) << lineId.toStdString();
        const QRect row = list->view().visualRect(list->lines().model()->index(rowOf(lineId), 0));
        QTest::mouseClick(list->view().viewport(), Qt::LeftButton, {}, (hit->rect.center() + QPointF(0, row.top())).toPoint());
        for (int i = 0; i < 2; ++i) {
            emit list->view().touched(rowOf(lineId), *hit, false);
            QApplication::processEvents();
        }
        list->view().viewport()->grab();
    };

    struct Case {
        const char* lineId;
        RowAction action;
        QSizeF spinner;
    };
    // A screen reader has the rows' buttons.
    QAccessibleInterface* fileRow = accessibleRow(list->view(), "Plan.pdf");
    ASSERT_TRUE(fileRow);
    for (const char* name : {"Save", "Open"}) {
        QAccessibleInterface* button = rowButton(fileRow, name);
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_FALSE(button->state().disabled);
    }
    for (const Case& press : {Case{"f1", RowAction::saveFile, {18, 18}}, Case{"f1", RowAction::openFile, {18, 18}},
                              Case{"s1", RowAction::readShare, {24, 24}}}) {
        SCOPED_TRACE(int(press.action));
        const int dialogsBefore = dialogs;
        const qsizetype openedBefore = opened.size();
        pressThrice(press.lineId, press.action);
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return dialogs > dialogsBefore || opened.size() > openedBefore; },
                                                  std::chrono::seconds(10)));
        settleEventLoop();
        EXPECT_EQ(dialogs + opened.size(), dialogsBefore + openedBefore + 1) << "one dialog or one opening";
        // Busy: a spinner where the buttons or the icon were, and the row says so.
        EXPECT_EQ(spinnerOf(press.lineId), press.spinner);
        EXPECT_FALSE(hitOf("f1", RowAction::saveFile) && QString(press.lineId) == "f1");
        EXPECT_FALSE(hitOf("f1", RowAction::openFile) && QString(press.lineId) == "f1");
        QAccessibleInterface* row = accessibleRow(list->view(), QString(press.lineId) == "f1" ? "Plan.pdf" : "Trip.veltochat");
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->state().busy);
        if (QString(press.lineId) == "f1") {
            EXPECT_FALSE(rowButton(row, "Save")) << "the spinner stands in their place";
        } else {
            QAccessibleInterface* share = rowButton(row, "Shared conversation");
            ASSERT_TRUE(share);
            EXPECT_TRUE(share->state().disabled);
            EXPECT_TRUE(share->actionInterface()->actionNames().isEmpty());
        }

        // The work ends: the row takes presses again.
        if (press.action == RowAction::saveFile) {
            chosen->complete(std::nullopt);
            chosen = std::make_shared<Completion<std::optional<QString>>>();
        } else {
            openerDone->complete(true);
            openerDone = std::make_shared<Completion<bool>>();
        }
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return hitOf(press.lineId, press.action).has_value(); },
                                                  std::chrono::seconds(10)));
        EXPECT_FALSE(spinnerOf(press.lineId));
        EXPECT_FALSE(accessibleRow(list->view(), QString(press.lineId) == "f1" ? "Plan.pdf" : "Trip.veltochat")->state().busy);
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(opened, (QStringList{"Plan.pdf", "Trip.veltochat"}));
}

// A row keeps its busy flag only while it is on screen: scrolled away and back, it starts anew.
TEST_F(ChatLinesTest, AFileRowScrolledAwayAndBackIsNoLongerBusy) {
    ScopedRestore dialog(SaveFileDialog::hooks);
    // Each dialog stays open until the test closes it.
    std::vector<std::shared_ptr<Completion<std::optional<QString>>>> dialogs;
    SaveFileDialog::hooks.chooser = [&](QString) -> QCoro::Task<std::optional<QString>> {
        auto open = std::make_shared<Completion<std::optional<QString>>>();
        dialogs.push_back(open);
        auto waiting = open->wait();
        co_return co_await waiting;
    };
    std::vector<ChatLine> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(lineOf(QStringLiteral("r%1").arg(i), 100 + i, 300 + i));
    lines.push_back(fileLine(files, "f1", "Plan.pdf", 200));
    putLines(*chat, "u5", lines);
    open();
    list->view().viewport()->grab();
    const auto saveHit = [&]() -> std::optional<HitArea> {
        for (const HitArea& hit : layoutOf("f1").hits)
            if (hit.action == RowAction::saveFile) return hit;
        return std::nullopt;
    };
    ASSERT_TRUE(saveHit());
    emit list->view().touched(rowOf("f1"), *saveHit(), false);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return dialogs.size() == 1; }, std::chrono::seconds(10)));
    list->view().viewport()->grab();
    EXPECT_FALSE(saveHit()) << "busy while the dialog is open";

    list->view().scrollBy(3000);
    list->view().viewport()->grab();
    ASSERT_FALSE(list->view().atBottom());
    list->view().scrollToBottom();
    list->view().viewport()->grab();
    ASSERT_TRUE(saveHit()) << "a row that comes back starts not busy";
    emit list->view().touched(rowOf("f1"), *saveHit(), false);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return dialogs.size() == 2; }, std::chrono::seconds(10)));
    list->view().viewport()->grab();
    EXPECT_FALSE(saveHit());
    // The first run's end leaves the run the row came back to busy.
    dialogs[0]->complete(std::nullopt);
    settleEventLoop();
    list->view().viewport()->grab();
    EXPECT_FALSE(saveHit());
    dialogs[1]->complete(std::nullopt);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return saveHit().has_value(); }, std::chrono::seconds(10)));
}

namespace {

// Animations on, as a member has them, whatever the test run set.
struct AnimationsOn {
    AnimationsOn() : was(Animations::enabled()) { Animations::setEnabled(true); }
    ~AnimationsOn() { Animations::setEnabled(was); }
    bool was;
};

// How far a colour lies from `from` towards `to`, 0 to 1, by its channels.
double shareBetween(const QColor& from, const QColor& to, const QColor& seen) {
    double share = 0;
    int channels = 0;
    for (const auto& [a, b, c] : {std::tuple{from.red(), to.red(), seen.red()}, std::tuple{from.green(), to.green(), seen.green()},
                                  std::tuple{from.blue(), to.blue(), seen.blue()}}) {
        if (std::abs(b - a) < 40) continue;
        share += double(c - a) / (b - a);
        ++channels;
    }
    return channels ? share / channels : -1;
}

}  // namespace

// Bubbles' frames and the chips' rising counts move on the virtual clock.
class BubbleMotionTest : public ChatLinesTest {
protected:
    VirtualTime time;
    AnimationsOn moving;

    void advance(int ms) {
        time.advance(std::chrono::milliseconds(ms));
        QApplication::processEvents();
    }
    QImage frameNow() { return list->view().viewport()->grab().toImage(); }
    QRect rowRect(const QString& lineId) { return list->view().visualRect(list->lines().model()->index(rowOf(lineId), 0)); }
    // How strong a line's frame is drawn now: the colour on the bubble's left edge, from its
    // face to the frame's colour.
    double frameShare(const QString& lineId, const QColor& frame) {
        const QImage drawn = frameNow();
        const RowLayout& layout = layoutOf(lineId);
        const auto face = std::find_if(layout.pieces.begin(), layout.pieces.end(),
                                       [](const RowPiece& piece) { return piece.kind == RowPiece::Kind::box; });
        const QPoint edge(int(face->rect.left()) + 1, rowRect(lineId).top() + int(face->rect.center().y()));
        return shareBetween(face->fill, frame, drawn.pixelColor(edge));
    }
    std::optional<QRectF> chipOf(const QString& lineId) {
        for (const HitArea& hit : layoutOf(lineId).hits)
            if (hit.action == RowAction::reaction) return hit.rect.translated(0, rowRect(lineId).top());
        return std::nullopt;
    }
    // The stretch over a chip that its rising count crosses.
    QImage overChip(const QString& lineId) {
        const QRectF chip = *chipOf(lineId);
        return frameNow().copy(QRectF(chip.left() - 16, chip.top() - 60, chip.width() + 32, 58).toRect());
    }
    // The rising count's piece in the row now, if any.
    std::optional<RowPiece> risingOf(const QString& lineId, const QString& count) {
        frameNow();
        const QRectF chip = *chipOf(lineId);
        for (const RowPiece& piece : layoutOf(lineId).pieces)
            if (piece.kind == RowPiece::Kind::words && piece.text == count && piece.rect.translated(0, rowRect(lineId).top()).center().y() < chip.top())
                return piece;
        return std::nullopt;
    }
    static ChatLine reacted(const QString& id, qint64 seconds, int thumbs) {
        ChatLine line = lineOf(id, seconds, 100 + seconds);
        for (int i = 0; i < thumbs; ++i) line.reactions.append(ChatReaction{20 + i, QStringLiteral("👍")});
        return line;
    }
};

TEST_F(BubbleMotionTest, AJumpsFrameAndASearchsAmberComeAndGoOverAQuarterSecond) {
    std::vector<ChatLine> lines;
    for (int i = 0; i < 8; ++i) lines.push_back(lineOf(QStringLiteral("l%1").arg(i), i * 10, i + 1));
    lines[1].text = QStringLiteral("the amber word");
    putLines(*chat, "u5", lines);
    open();
    frameNow();
    const QColor primary = Theme::of(list.get()).scheme.primary;
    EXPECT_NEAR(frameShare("l5", primary), 0, 0.1);

    list->highlight(QStringLiteral("l5"));
    frameNow();
    advance(125);
    EXPECT_NEAR(frameShare("l5", primary), 0.5, 0.15) << "half way in";
    advance(125);
    EXPECT_NEAR(frameShare("l5", primary), 1, 0.05);
    list->highlight({});
    frameNow();
    advance(125);
    EXPECT_NEAR(frameShare("l5", primary), 0.5, 0.15) << "half way out";
    advance(130);
    EXPECT_NEAR(frameShare("l5", primary), 0, 0.05);

    const QColor amber(0xF9, 0xA8, 0x25);
    list->openSearch();
    list->findChild<QLineEdit*>()->setText(QStringLiteral("amber"));
    frameNow();
    advance(125);
    EXPECT_NEAR(frameShare("l1", amber), 0.5, 0.15);
    advance(130);
    EXPECT_NEAR(frameShare("l1", amber), 1, 0.05);
    list->closeSearch();
    frameNow();
    advance(125);
    EXPECT_NEAR(frameShare("l1", amber), 0.5, 0.15) << "the amber goes the same way";
    advance(130);
    EXPECT_NEAR(frameShare("l1", amber), 0, 0.05);
}

TEST_F(BubbleMotionTest, ABubbleEasesIntoItsNewColour) {
    ChatLine mine = lineOf("m1", 10, 110, true);
    putLines(*chat, "u5", {mine});
    open();
    const auto colourNow = [&] {
        const QImage drawn = frameNow();
        const RowLayout& layout = layoutOf("m1");
        const auto face = std::find_if(layout.pieces.begin(), layout.pieces.end(),
                                       [](const RowPiece& piece) { return piece.kind == RowPiece::Kind::box; });
        return drawn.pixelColor(int(face->rect.left()) + 5, rowRect("m1").top() + int(face->rect.center().y()));
    };
    const QColor sent = colourNow();
    mine.status = ChatStatus::failed;
    putLines(*chat, "u5", {mine});
    frameNow();
    advance(125);
    const ColorScheme& scheme = Theme::of(list.get()).scheme;
    const QColor failed = scheme.errorContainer.value_or(scheme.error);
    EXPECT_NEAR(shareBetween(sent, failed, colourNow()), 0.5, 0.15) << "half way to the failed colour";
    advance(130);
    EXPECT_NEAR(shareBetween(sent, failed, colourNow()), 1, 0.05);
}

TEST_F(BubbleMotionTest, AGrowingCountRisesOverItsChipOnceAndAnUnchangedOneDoesNot) {
    putLines(*chat, "u5", {reacted("r1", 10, 2)});
    open();
    const QImage still = overChip("r1");
    ASSERT_TRUE(chipOf("r1"));
    EXPECT_FALSE(risingOf("r1", "2")) << "a chip drawn for the first time rises nothing";

    putLines(*chat, "u5", {reacted("r1", 10, 3)});
    frameNow();
    advance(350);
    const std::optional<RowPiece> half = risingOf("r1", "3");
    ASSERT_TRUE(half) << "the rising 3 over the chip";
    EXPECT_NEAR(half->opacity, 0.5, 0.05);
    EXPECT_NE(overChip("r1"), still);
    advance(360);
    EXPECT_FALSE(risingOf("r1", "3"));
    EXPECT_EQ(overChip("r1"), still) << "nothing of it at 700 ms";

    // A redraw without growth starts nothing; a second growth restarts the rise.
    list->view().relayout();
    putLines(*chat, "u5", {reacted("r1", 10, 3)});
    advance(50);
    EXPECT_FALSE(risingOf("r1", "3"));
    putLines(*chat, "u5", {reacted("r1", 10, 4)});
    frameNow();
    advance(300);
    putLines(*chat, "u5", {reacted("r1", 10, 5)});
    frameNow();
    advance(100);
    const std::optional<RowPiece> again = risingOf("r1", "5");
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->opacity, 1 - 100.0 / 700, 0.05);
}

TEST_F(BubbleMotionTest, WithAnimationsOffTheFrameAndTheCountAreAtTheirEndAtOnce) {
    AnimationsOff still;
    putLines(*chat, "u5", {reacted("r1", 10, 2), lineOf("l2", 20, 120)});
    open();
    frameNow();
    list->highlight(QStringLiteral("l2"));
    EXPECT_NEAR(frameShare("l2", Theme::of(list.get()).scheme.primary), 1, 0.05);
    putLines(*chat, "u5", {reacted("r1", 10, 3), lineOf("l2", 20, 120)});
    EXPECT_FALSE(risingOf("r1", "3"));
}

// A bubble that grows eases its row's height over a quarter second: only its own row is laid out
// again meanwhile, the rows over it move with theirs, and a chat read at its bottom stays there.
// With animations off it takes its new height at once.
TEST_F(BubbleMotionTest, ABubbleThatGrowsEasesItsHeightWhileTheRowsAroundKeepTheirLayouts) {
    struct Case {
        const char* what;
        std::function<void(ChatLine&)> grow;
        bool bubbleGrows;
    };
    const std::vector<Case> cases{
        {"an edited line", [](ChatLine& line) { line.text = QStringLiteral("an edited text that now takes lines ").repeated(12); }, true},
        {"a reaction row added", [](ChatLine& line) { line.reactions.append(ChatReaction{20, QStringLiteral("👍")}); }, false},
    };
    for (const Case& grown : cases) {
        SCOPED_TRACE(grown.what);
        std::vector<ChatLine> lines;
        for (int i = 0; i < 6; ++i) lines.push_back(lineOf(QStringLiteral("l%1").arg(i), i * 10, i + 1));
        putLines(*chat, "u5", lines);
        open();
        frameNow();
        ASSERT_TRUE(list->view().atBottom());
        const int before = layoutOf("l5").height;
        const double bubbleBefore = bubbleOf(layoutOf("l5")).height();
        ASSERT_TRUE(layoutOf("l3").painted);
        const qint64 above = layoutOf("l3").painted->cacheKey();
        const int bottom = list->view().viewport()->height();

        grown.grow(lines[5]);
        putLines(*chat, "u5", lines);
        frameNow();
        advance(125);
        frameNow();
        const int half = layoutOf("l5").height;
        const double bubbleHalf = bubbleOf(layoutOf("l5")).height();
        EXPECT_EQ(rowRect("l5").top() + rowRect("l5").height(), bottom) << "the chat stays at its bottom";
        // The last step is drawn on the first frame at or after 250 ms.
        advance(135);
        frameNow();
        const int after = layoutOf("l5").height;
        ASSERT_GT(after - before, 10);
        EXPECT_NEAR(double(half - before) / (after - before), 0.5, 0.12) << "half of the change at 125 ms";
        if (grown.bubbleGrows) {
            EXPECT_NEAR((bubbleHalf - bubbleBefore) / (bubbleOf(layoutOf("l5")).height() - bubbleBefore), 0.5, 0.12);
        }
        advance(100);
        EXPECT_EQ(layoutOf("l5").height, after) << "all of it by then";
        EXPECT_TRUE(list->view().atBottom());
        EXPECT_EQ(rowRect("l5").top() + rowRect("l5").height(), bottom);
        ASSERT_TRUE(layoutOf("l3").painted);
        EXPECT_EQ(layoutOf("l3").painted->cacheKey(), above) << "a row over it is neither measured nor drawn again";

        AnimationsOff still;
        lines[5] = lineOf("l5", 50, 6);
        putLines(*chat, "u5", lines);
        frameNow();
        EXPECT_EQ(layoutOf("l5").height, before) << "with animations off it jumps";
    }
}

// A chip is read as its emoji and count, with its hint while a tap gives one more; the rising
// count is not read.
TEST_F(BubbleMotionTest, AChipIsReadAsItsEmojiAndCountWithTheHintWhenItCanBeTapped) {
    ChatLine unsent = reacted("u1", 20, 1);
    unsent.serverId = 0;
    putLines(*chat, "u5", {reacted("r1", 10, 2), unsent});
    open();
    frameNow();
    putLines(*chat, "u5", {reacted("r1", 10, 3), unsent});
    frameNow();
    advance(200);
    ScreenProbe probe(list.get());
    QAccessibleInterface* chip = probe.find(QStringLiteral("👍 3"), QAccessible::Button);
    ASSERT_TRUE(chip) << probe.describe().toStdString();
    EXPECT_EQ(chip->text(QAccessible::Description), QString("Tap to give one more"));
    EXPECT_FALSE(probe.find(QStringLiteral("3")));
    QAccessibleInterface* still = probe.find(QStringLiteral("👍 1"));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->role(), QAccessible::StaticText);
    EXPECT_TRUE(still->text(QAccessible::Description).isEmpty());
}

// What a screen reader and the window tests read: the list is busy until its first rows, or its
// empty state, are in; then ready.
TEST_F(ChatLinesTest, TheListIsBusyOnTheAccessibilityBusUntilItsFirstRowsAreIn) {
    const auto busy = [&] { return QAccessible::queryAccessibleInterface(list.get())->state().busy; };
    // An empty chat on this device: ready as its empty state shows.
    list = std::make_unique<ChatLineList>(*chat, QStringLiteral("u5"));
    EXPECT_FALSE(busy());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list.get())->text(QAccessible::Name), QStringLiteral("Messages"));

    // A chat not on this device yet stays busy until its first line comes in.
    list = std::make_unique<ChatLineList>(*chat, QStringLiteral("u8"));
    list->stateChanged();
    EXPECT_TRUE(busy());
    chat->conversationWith(8);
    putLines(*chat, "u8", {lineOf(QStringLiteral("a"), 0, 1)});
    list->stateChanged();
    EXPECT_GT(list->view().model()->rowCount(), 0);
    EXPECT_FALSE(busy());
}
