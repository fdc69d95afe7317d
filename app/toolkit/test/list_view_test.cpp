/*
 * Runs a ListView over a SnapshotModel long enough to need scrolling, and replaces whole snapshots
 * to see what the view holds on to. The first test follows the top line, the scroll value and the
 * current row while lines are added and removed. The second reads the rows through the
 * accessibility tree, including those that are out of sight.
 */
#include "toolkit_core/src/clock.h"
#include "toolkit/src/snapshot_model.h"
#include "toolkit/src/ui/list_view.h"
#include "toolkit/src/ui/painting_delegate.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

#include "screen_probe.h"

using namespace velto;

namespace {

struct ListedLine {
    QString id;
    QString text;
};
using SharedLine = std::shared_ptr<const ListedLine>;

constexpr int rowHeight = 20;

// A chat-like list of 200 lines, 20 pixels each, in a view that shows ten of them.
struct ChatView {
    // Lines are identified by their id, so one counts as the same line after its row number has
    // changed.
    SnapshotModel<SharedLine> model{{.key = [](const SharedLine& line) { return line->id; },
                                     .text = [](const SharedLine& line) { return line->text; }}};
    ListView view;
    int painted = 0;

    ChatView() {
        std::vector<SharedLine> lines;
        for (int i = 0; i < 200; ++i) lines.push_back(line(i));
        model.setSnapshot(lines);
        view.setModel(&model);
        // The painter callback counts its calls and reads the text from the model by row. The
        // fixed height from the second callback makes scroll values plain multiples of 20.
        view.setItemDelegate(new PaintingDelegate(
            [this](const RowPaint& row) {
                ++painted;
                row.painter.drawText(row.rect, model.at(row.index.row())->text);
            },
            [](const QModelIndex&, int) { return rowHeight; }, &view));
        view.resize(300, 10 * rowHeight);
        view.show();
        // Lets layout and painting finish, so that the tests start from a settled view and count.
        settleEventLoop();
    }

    static SharedLine line(int i) {
        return std::make_shared<const ListedLine>(ListedLine{QString::number(i), QString("line %1").arg(i)});
    }

    QString topLine() const { return view.indexAt(QPoint(0, 0)).data().toString(); }
    int scroll() const { return view.verticalScrollBar()->value(); }
};

}  // namespace

TEST(ListView, KeepsTheLinesInSightWhenLinesArriveOrOlderOnesComeInFront) {
    ChatView chat;
    // Ten rows fit, so the limit leaves room for a few repeated paints while staying far below the
    // 200 rows of the list.
    EXPECT_LT(chat.painted, 40) << "only the rows in sight are painted";
    chat.view.verticalScrollBar()->setValue(100 * rowHeight);
    chat.view.setCurrentIndex(chat.model.index(104));
    chat.view.setFocus();
    settleEventLoop();
    ASSERT_EQ(chat.topLine(), "line 100");

    std::vector<SharedLine> lines = chat.model.snapshot();
    lines.push_back(ChatView::line(200));
    chat.model.setSnapshot(lines);
    settleEventLoop();
    EXPECT_EQ(chat.scroll(), 100 * rowHeight) << "a new line below does not move the view";
    EXPECT_EQ(chat.topLine(), "line 100");

    lines.insert(lines.begin(), {ChatView::line(-2), ChatView::line(-1)});
    lines.erase(lines.begin() + 50);
    chat.model.setSnapshot(lines);
    settleEventLoop();
    EXPECT_EQ(chat.topLine(), "line 100") << "older lines above do not push the view";
    EXPECT_EQ(chat.scroll(), 101 * rowHeight);
    EXPECT_EQ(chat.view.currentIndex().data().toString(), "line 104") << "the current row follows its line";
    EXPECT_TRUE(chat.view.selectionModel()->isSelected(chat.view.currentIndex()));
}

TEST(ListView, RowsAreReachableThroughTheAccessibilityTree) {
    ChatView chat;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&chat.view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 200);
    EXPECT_EQ(list->child(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "line 0");
    EXPECT_EQ(list->child(199)->text(QAccessible::Name), "line 199") << "rows out of sight too";

    std::vector<SharedLine> lines = chat.model.snapshot();
    lines.push_back(ChatView::line(200));
    chat.model.setSnapshot(lines);
    ScreenProbe probe(&chat.view);
    EXPECT_TRUE(probe.shows("line 200"));
    // The row is outside the ten in sight, so the click has to work without the test scrolling
    // there first.
    EXPECT_TRUE(probe.click("line 150"));
    EXPECT_EQ(chat.view.currentIndex().row(), 150);
}
