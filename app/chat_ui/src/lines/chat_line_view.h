#pragma once
// The item view of the line list: rows painted from their layouts, newest at the bottom, and
// laid out only as far as they are seen. Its place is a row and how far that row's bottom
// lies below the view's bottom, so opening a chat of any length measures only the rows on
// screen, and a line arriving while the member reads older ones does not move them. It has
// no scroll bars; the wheel, the keys and the page move it.
#include "chat_ui/src/lines/row_layout.h"

#include <QAbstractItemView>
#include <QHash>
#include <QPointer>

namespace velto {

// What the view draws its rows from, and what it tells of the rows it is about to show: the
// list that holds it.
class LineViewRows {
public:
    virtual RowLayout rowLayout(int row, int width) = 0;
    virtual void paintLayout(QPainter& painter, const RowLayout& layout, const QPointF& origin) = 0;
    // The key a row's layouts are kept under.
    virtual QString rowKey(int row) = 0;
    // Rows within `reach` of the bottom row `row` are about to be seen, and any that are still
    // missing between arranged ones are arranged now.
    virtual void reaching(int row, int reach) = 0;
    // Steps a row's layout on to what moves in it now, in place; false when it is to be laid
    // out anew.
    virtual bool stepRow(RowLayout& layout) = 0;

protected:
    ~LineViewRows() = default;
};

class ChatLineView : public QAbstractItemView {
    Q_OBJECT
public:
    ChatLineView(LineViewRows& rows, QWidget* parent = nullptr);

    // Drops every measured row: the state all rows are drawn with changed.
    void relayout();
    // Drops one row's layout (its picture came).
    void relayoutRow(int row);
    // Lays the row out again and draws it: only it, in place, when what moves inside it changed;
    // the rows around it moved with their layouts as they are when its height changed.
    void redrawRow(int row);
    // Lays the row with that key out again when it is next drawn, wherever it is.
    void relayoutKey(const QString& key);
    // Whether the newest row's bottom is at the view's bottom.
    bool atBottom() const { return anchor_ == 0 && offset_ <= 0.5; }
    void scrollToBottom();
    void scrollBy(double pixels);
    // The view's place: the row at its bottom and how far that row's bottom lies below it.
    int anchorRow() const { return anchor_; }
    double anchorOffset() const { return offset_; }
    // Puts the view back at a place, after its rows were replaced.
    void placeAt(int row, double offset);
    // The rows painted in the last frame (tests and the bench read it).
    int paintedRows() const { return paintedRows_; }
    // The layout of a row at the view's width.
    const RowLayout& layoutOf(int row) const;

    // The rows on screen, newest first, and the key a row's layouts are kept under.
    std::vector<int> rowsOnScreen() const;
    QString keyOfRow(int row) const { return rows_.rowKey(row); }
    // The keyboard's and a screen reader's touches on a row: its first area, and its menu.
    void activateRow(int row);
    void openMenuOfRow(int row);
    // The tooltip of the area under a point of the viewport: a call line's box says it opens the
    // call's details; empty elsewhere.
    QString toolTipAt(const QPoint& point) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    // A touch on a row: its area, and whether it was the secondary touch (right click, menu key).
    void touched(int row, const HitArea& area, bool secondary);
    // A frame was painted with these rows on screen, newest first.
    void framed(const std::vector<int>& rows);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
    void reset() override;

private:
    int rows() const;
    double heightOf(int row) const;
    // Moves the anchor to the row whose bottom is nearest under the view's bottom and keeps the
    // content inside the view: no gap under the newest row, none over the oldest.
    void normalise();
    void fetchNearTop();
    void fetchNearGap();
    // The top of each row on screen, from the anchor upward.
    template <typename Visit>
    void forVisibleRows(Visit visit) const;
    void touch(const QPoint& point, bool secondary);
    void announceRows();

    LineViewRows& rows_;
    mutable QHash<QString, RowLayout> layouts_;
    int anchor_ = 0;
    double offset_ = 0;
    int paintedRows_ = 0;
    QPoint pressedAt_;
    bool pressed_ = false;
    qint64 lastScrollMillis_ = 0;
    // The current row is framed only while the keyboard moves it.
    bool keyboardCurrent_ = false;
    bool fetching_ = false;
    // The rows whose painted pictures the last frame kept.
    std::vector<QString> paintedKeys_;
    std::vector<QPointer<QWidget>> shownWidgets_;
};

}  // namespace velto
