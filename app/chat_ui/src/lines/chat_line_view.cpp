/*
 * Draws a chat's rows from the newest at the bottom upward and turns wheel, drags, taps and keys
 * into movement or a touched signal. The view's place is anchor_ and offset_; code that changes it
 * calls normalise or leaves that to paintEvent, which settles the place before drawing.
 * forVisibleRows walks up from there, and painting, hit testing and row rectangles are built on
 * it, measuring rows through layoutOf as they are met. Layouts are cached by row key, so a change
 * to a row's content or to the view's width has to drop them before the next frame.
 */
#include "chat_ui/src/lines/chat_line_view.h"

#include "chat_ui/src/lines/chat_line_accessible.h"
#include "toolkit_core/src/clock.h"

#include <QAccessible>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <array>

namespace velto {

namespace {
// A tap this soon after the list moved only stops it.
constexpr qint64 tapAfterScrollMillis = 300;
// Layouts kept before the cache starts again; a few screens of rows.
constexpr qsizetype keptLayouts = 600;
// Compared with the sum of the distances across and down, so 3 pixels right and 3 down are already
// a drag and no longer a tap.
constexpr int dragSlop = 6;
// Rows over the view's bottom row below which the older rows are asked for.
constexpr int rowsAheadOfTop = 300;
}  // namespace

// The rows object is held by reference and asked whenever a row is measured or painted, so it has
// to outlive that use.
ChatLineView::ChatLineView(LineViewRows& rows, QWidget* parent) : QAbstractItemView(parent), rows_(rows) {
    installLineViewAccessibility();
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
}

// A view without a model counts as empty, so a method that tests its row against rows() needs no
// model check of its own.
int ChatLineView::rows() const { return model() ? model()->rowCount() : 0; }

// Measures a row on first use and answers from the cache afterwards. The cache goes by key and not
// by row number, so layouts stay right when rows shift; the width is no part of the key, which is
// why resizeEvent clears everything. The reference lies inside the hash, and a later insertion,
// removal or clear can end it.
const RowLayout& ChatLineView::layoutOf(int row) const {
    const QString key = rows_.rowKey(row);
    auto found = layouts_.find(key);
    if (found != layouts_.end()) return *found;
    // The size is tested before the insertion, so the cache can reach 601 layouts; the next new
    // row empties it, and rows still in use are measured again when asked for.
    if (layouts_.size() > keptLayouts) layouts_.clear();
    return *layouts_.insert(key, rows_.rowLayout(row, viewport()->width()));
}

double ChatLineView::heightOf(int row) const { return layoutOf(row).height; }

void ChatLineView::relayout() {
    layouts_.clear();
    normalise();
    viewport()->update();
}

void ChatLineView::relayoutRow(int row) {
    if (row < 0 || row >= rows()) return;
    layouts_.remove(rows_.rowKey(row));
    viewport()->update();
}

void ChatLineView::redrawRow(int row) {
    if (row < 0 || row >= rows()) return;
    const auto found = layouts_.find(rows_.rowKey(row));
    if (found == layouts_.end()) return;
    const int was = found->height;
    const QRect place = visualRect(model()->index(row, 0));
    // A row off screen is measured when it is next seen.
    if (!place.isValid() || !place.intersects(viewport()->rect())) {
        layouts_.erase(found);
        return;
    }
    // On true the layout was carried on in place. On false it is dropped and built again at once,
    // because the new height is compared with the old one next.
    if (!rows_.stepRow(*found)) {
        layouts_.erase(found);
        (void)layoutOf(row);
    }
    if (layoutOf(row).height == was) {
        viewport()->update(place);
        return;
    }
    // It grew or shrank: the rows around it move as they are, none measured again.
    normalise();
    viewport()->update();
}

// Needs no row number, so a key whose row is off screen will do. A changed height is settled by
// the normalise call in the next paint.
void ChatLineView::relayoutKey(const QString& key) {
    if (layouts_.remove(key) > 0) viewport()->update();
}

void ChatLineView::fetchNearTop() {
    // Rows come in from the top a stretch at a time, long before the member sees the last one.
    if (fetching_ || !model() || rows() - anchor_ > rowsAheadOfTop || !model()->canFetchMore({})) return;
    // fetchMore can insert rows before it returns, and rowsInserted calls normalise, which leads
    // back here; the flag stops that second round. With 1000 rows the fetch starts at anchor 700,
    // where 300 are left.
    fetching_ = true;
    model()->fetchMore({});
    fetching_ = false;
}

void ChatLineView::fetchNearGap() {
    if (fetching_ || rows() == 0) return;
    fetching_ = true;
    rows_.reaching(anchor_, rowsAheadOfTop);
    fetching_ = false;
}

void ChatLineView::normalise() {
    // A hidden view has no size to measure rows at yet; it settles when it is shown.
    if (!isVisible()) return;
    // Both fetches come before the count is read, since they may add rows.
    fetchNearTop();
    fetchNearGap();
    const int count = rows();
    if (count == 0) {
        anchor_ = 0;
        offset_ = 0;
        return;
    }
    // The clamp catches a row number left out of range by a removal or by placeAt. The first loop
    // then steps to newer rows while the offset is negative, the second to older ones while the
    // anchor row lies wholly below the view. Anchor 3 with offset -10, over a row 2 of height 40,
    // becomes anchor 2 with offset 30.
    anchor_ = std::clamp(anchor_, 0, count - 1);
    while (offset_ < 0 && anchor_ > 0) offset_ += heightOf(--anchor_);
    while (anchor_ < count - 1 && offset_ >= heightOf(anchor_)) offset_ -= heightOf(anchor_++);
    if (anchor_ == 0 && offset_ < 0) offset_ = 0;
    // No gap over the oldest row: when the rows from the anchor up do not reach the top, move
    // down; a list shorter than the view sits at its bottom.
    const double height = viewport()->height();
    // The y of the upper edge of the highest row reached; it ends above zero only when the rows
    // run out too early. In a view 500 high, a single row of 200 with offset 50 gives 350, so the
    // offset falls to -300 and is then set to 0, with the row at the bottom.
    double top = height + offset_ - heightOf(anchor_);
    for (int row = anchor_ + 1; row < count && top > 0; ++row) top -= heightOf(row);
    if (top > 0 && (anchor_ > 0 || offset_ > 0)) {
        offset_ -= top;
        while (offset_ < 0 && anchor_ > 0) offset_ += heightOf(--anchor_);
        if (anchor_ == 0 && offset_ < 0) offset_ = 0;
    }
}

// Hands visit a row's number and upper edge, and stops when it returns false. In a view 500 high
// with offset 20 and an anchor row of 60, the walk starts at 520 and passes 460, which is also the
// next row's bottom. The top is negative for a row cut off by the upper edge.
template <typename Visit>
void ChatLineView::forVisibleRows(Visit visit) const {
    const int count = rows();
    double bottom = viewport()->height() + offset_;
    for (int row = anchor_; row < count && bottom > 0; ++row) {
        const double height = heightOf(row);
        if (!visit(row, bottom - height)) return;
        bottom -= height;
    }
}

void ChatLineView::scrollBy(double pixels) {
    // Positive pixels show older rows.
    offset_ += pixels;
    normalise();
    // Wheel, drags and page keys all come through here, so each of them keeps a primary release in
    // the next 300 ms from counting as a tap.
    lastScrollMillis_ = Clock::nowUtc().millis();
    viewport()->update();
}

void ChatLineView::scrollToBottom() {
    anchor_ = 0;
    offset_ = 0;
    normalise();
    viewport()->update();
}

void ChatLineView::placeAt(int row, double offset) {
    anchor_ = row;
    offset_ = offset;
    normalise();
    viewport()->update();
}

// Found by walking up from the anchor, so a row off screen gives an invalid rectangle, which
// scrollTo and redrawRow take as not visible.
QRect ChatLineView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rows()) return {};
    QRect found;
    forVisibleRows([&](int row, double top) {
        if (row != index.row()) return true;
        found = QRect(0, int(top), viewport()->width(), int(heightOf(row)));
        return false;
    });
    return found;
}

void ChatLineView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.row() >= rows()) return;
    const QRect rect = visualRect(index);
    if (hint == EnsureVisible && rect.isValid() && rect.top() >= 0 && rect.bottom() <= viewport()->height()) return;
    anchor_ = index.row();
    const double height = heightOf(anchor_);
    // The row in the middle of the view, or as low as it goes.
    offset_ = hint == PositionAtBottom ? 0 : -(viewport()->height() - height) / 2;
    // A negative offset lifts the row off the bottom. In a view of 500 a row of 100 is centred by
    // -200 and spans 200 to 300; the top hint gives -400, so it starts at 0. normalise then hands
    // the anchor to the newer row at the bottom edge, if there is one.
    if (hint == PositionAtTop) offset_ = -(viewport()->height() - height);
    normalise();
    viewport()->update();
}

QModelIndex ChatLineView::indexAt(const QPoint& point) const {
    int hit = -1;
    forVisibleRows([&](int row, double top) {
        if (point.y() >= top && point.y() < top + heightOf(row)) {
            hit = row;
            return false;
        }
        return true;
    });
    return hit >= 0 ? model()->index(hit, 0) : QModelIndex();
}

// Row numbers grow upward, so moving up adds one and Home goes to the highest number. Without a
// current row the step is counted from the anchor.
QModelIndex ChatLineView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = rows();
    if (count == 0) return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : anchor_;
    int next = current;
    switch (action) {
    case MoveUp: case MovePrevious: next = current + 1; break;
    case MoveDown: case MoveNext: next = current - 1; break;
    case MoveHome: next = count - 1; break;
    case MoveEnd: next = 0; break;
    // Paging moves the view and leaves the current row alone, so keyPressEvent sees no change and
    // does not scroll back to it. The factor keeps a fifth of the old view in sight.
    case MovePageUp: scrollBy(viewport()->height() * 0.8); return currentIndex();
    case MovePageDown: scrollBy(-viewport()->height() * 0.8); return currentIndex();
    default: break;
    }
    return model()->index(std::clamp(next, 0, count - 1), 0);
}

void ChatLineView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    const QModelIndex index = indexAt(rect.center());
    if (index.isValid()) selectionModel()->select(index, flags);
}

QRegion ChatLineView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QModelIndex& index : selection.indexes()) region += visualRect(index);
    return region;
}

void ChatLineView::paintEvent(QPaintEvent*) {
    // Some callers only drop layouts or move the anchor and ask for an update, so the place is
    // settled here before anything is drawn.
    normalise();
    QPainter painter(viewport());
    int painted = 0;
    const QModelIndex current = currentIndex();
    const double ratio = viewport()->devicePixelRatioF();
    std::vector<QString> shown;
    std::vector<int> rowsShown;
    std::vector<QPointer<QWidget>> widgets;
    forVisibleRows([&](int row, double top) {
        const RowLayout& layout = layoutOf(row);
        if (layout.easing) {
            // A row that changes on every frame is drawn straight, not kept as a picture.
            painter.save();
            painter.setClipRect(QRectF(0, top, viewport()->width(), layout.height));
            rows_.paintLayout(painter, layout, QPointF(0, top));
            painter.restore();
        } else if (!layout.painted && layout.height > 0) {
            // The picture covers just the span that is drawn on, in device pixels: a span from 100
            // to 300 in a row 40 high makes 400 by 80 at ratio 2. The row is painted shifted left
            // by the span's start, and paintedLeft puts it back when the picture is drawn.
            const auto [left, right] = layout.drawnSpan(viewport()->width());
            if (right > left) {
                auto picture = std::make_shared<QPixmap>(QSize(int(right - left), layout.height) * ratio);
                picture->setDevicePixelRatio(ratio);
                picture->fill(Qt::transparent);
                QPainter rowPainter(picture.get());
                rows_.paintLayout(rowPainter, layout, QPointF(-left, 0));
                layout.painted = std::move(picture);
                layout.paintedLeft = left;
            }
        }
        if (layout.painted) painter.drawPixmap(QPointF(layout.paintedLeft, top), *layout.painted);
        for (const RowPiece& piece : layout.pieces) {
            if (piece.kind != RowPiece::Kind::widget || !piece.widget) continue;
            const QRect place = piece.rect.translated(0, top).toAlignedRect();
            if (piece.widget->geometry() != place) piece.widget->setGeometry(place);
            piece.widget->show();
            widgets.push_back(piece.widget);
        }
        shown.push_back(rows_.rowKey(row));
        rowsShown.push_back(row);
        if (keyboardCurrent_ && hasFocus() && current.isValid() && current.row() == row) {
            painter.save();
            painter.setPen(QPen(palette().highlight().color(), 2));
            painter.drawRect(QRectF(1, top + 1, viewport()->width() - 2, layout.height - 2));
            painter.restore();
        }
        ++painted;
        return true;
    });
    // Only the rows on screen keep their pictures.
    for (const QString& key : paintedKeys_) {
        if (std::find(shown.begin(), shown.end(), key) != shown.end()) continue;
        const auto found = layouts_.find(key);
        // Only the picture goes. While the layout stays cached, a row that scrolls back is painted
        // again without being measured.
        if (found != layouts_.end()) found->painted.reset();
    }
    // Has to come before paintedKeys_ takes over the new list. Keys are compared and not row
    // numbers, so a mere renumbering announces nothing.
    if (shown != paintedKeys_) announceRows();
    paintedKeys_ = std::move(shown);
    // What other features put on rows shows only while its row is on screen.
    for (const QPointer<QWidget>& widget : shownWidgets_) {
        if (widget && std::find(widgets.begin(), widgets.end(), widget) == widgets.end()) widget->hide();
    }
    shownWidgets_ = std::move(widgets);
    paintedRows_ = painted;
    emit framed(rowsShown);
}

void ChatLineView::announceRows() {
    // A screen reader reads the rows again when the ones on screen change.
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void ChatLineView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    layouts_.clear();
    normalise();
}

void ChatLineView::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    // A wheel notch of 120 units moves 60 pixels and a finer step of 30 moves 15; a device that
    // reports pixels is followed exactly.
    const double delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * 60;
    scrollBy(delta);
    event->accept();
}

void ChatLineView::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position().toPoint();
    pressed_ = true;
    keyboardCurrent_ = false;
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(pressedAt_);
    if (index.isValid()) selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    event->accept();
}

void ChatLineView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint point = event->position().toPoint();
    // Dragging the rows moves them, as a finger does.
    if ((point - pressedAt_).manhattanLength() < dragSlop) return;
    // Movement is counted from the last step, not from the press: pressed at 100, a move to 104
    // waits, a move to 107 scrolls by 7, and the next step counts from 107.
    scrollBy(point.y() - pressedAt_.y());
    pressedAt_ = point;
}

void ChatLineView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) return;
    pressed_ = false;
    const QPoint point = event->position().toPoint();
    if ((point - pressedAt_).manhattanLength() >= dragSlop) return;
    const bool secondary = event->button() == Qt::RightButton;
    if (!secondary && Clock::nowUtc().millis() - lastScrollMillis_ < tapAfterScrollMillis) return;
    touch(point, secondary);
    event->accept();
}

// Does not set pressed_, so the release that follows is ignored and a double click gives no second
// touch.
void ChatLineView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ChatLineView::touch(const QPoint& point, bool secondary) {
    forVisibleRows([&](int row, double top) {
        const RowLayout& layout = layoutOf(row);
        if (point.y() < top || point.y() >= top + layout.height) return true;
        const QPointF inRow(point.x(), point.y() - top);
        if (const HitArea* area = layout.hitAt(inRow, secondary)) {
            // A copy: what the touch does may lay the rows out anew, and the area with them.
            const HitArea hit = *area;
            emit touched(row, hit, secondary);
        } else if (secondary) {
            // A secondary touch that meets no area still asks for the row's menu, through an area
            // that names no line; a primary one there does nothing.
            emit touched(row, HitArea{{}, RowAction::menu, {}, {}}, true);
        }
        return false;
    });
}

QString ChatLineView::toolTipAt(const QPoint& point) const {
    QString tip;
    forVisibleRows([&](int row, double top) {
        const RowLayout& layout = layoutOf(row);
        if (point.y() < top || point.y() >= top + layout.height) return true;
        const HitArea* area = layout.hitAt(QPointF(point.x(), point.y() - top), false);
        if (area && area->action == RowAction::callDetails) tip = QStringLiteral("Call details");
        return false;
    });
    return tip;
}

bool ChatLineView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QAbstractItemView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, viewport());
    }
    // True in both cases, so the base class does not handle the tooltip as well.
    return true;
}

std::vector<int> ChatLineView::rowsOnScreen() const {
    std::vector<int> shown;
    forVisibleRows([&](int row, double) {
        shown.push_back(row);
        return true;
    });
    return shown;
}

void ChatLineView::activateRow(int row) {
    if (row < 0 || row >= rows()) return;
    const RowLayout& layout = layoutOf(row);
    if (layout.hits.empty()) return;
    // Pressed from the keyboard or a screen reader, a row does what a tap on its content does: a
    // picture opens, a voice note plays, a file or a map opens. A row of words has no such
    // content, and its bubble's tap stands.
    static constexpr std::array content{RowAction::openPicture, RowAction::playVoice, RowAction::playSound,
                                        RowAction::openFile, RowAction::openMap};
    const auto main = std::find_if(layout.hits.begin(), layout.hits.end(), [](const HitArea& hit) {
        return std::find(content.begin(), content.end(), hit.action) != content.end();
    });
    const HitArea hit = main != layout.hits.end() ? *main : layout.hits.front();
    emit touched(row, hit, false);
}

void ChatLineView::openMenuOfRow(int row) {
    if (row >= 0 && row < rows()) emit touched(row, HitArea{{}, RowAction::menu, {}, {}}, true);
}

void ChatLineView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const bool menuKey = event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier);
    if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || menuKey)) {
        if (menuKey) {
            openMenuOfRow(current.row());
        } else {
            activateRow(current.row());
        }
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
    // Any key that gets this far turns the frame on, and a mouse press turns it off.
    keyboardCurrent_ = true;
    if (currentIndex().isValid() && currentIndex() != current) scrollTo(currentIndex());
    viewport()->update();
}

// Rows inserted at or below the anchor push its number up: with anchor 5, new rows 0 and 1 make it
// 7. Older rows added above leave it alone, and at the bottom it stays 0, so the new row comes
// into view.
void ChatLineView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Reading older lines, the rows stay where they are; at the bottom the newest is followed.
    if (!atBottom() && start <= anchor_) anchor_ += end - start + 1;
    QAbstractItemView::rowsInserted(parent, start, end);
    normalise();
    viewport()->update();
}

void ChatLineView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The rows are still in the model here, so their keys can be asked for. For the same reason
    // normalise is left to the next paint, when the count is right.
    for (int row = start; row <= end; ++row) layouts_.remove(rows_.rowKey(row));
    if (anchor_ > end) {
        // Removing rows 2 to 4 below anchor 10 makes it 7. When the anchor row itself goes, the
        // row that moves into the first freed number takes over, its bottom at the view's bottom.
        anchor_ -= end - start + 1;
    } else if (anchor_ >= start) {
        anchor_ = start;
        offset_ = 0;
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    viewport()->update();
}

void ChatLineView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) layouts_.remove(rows_.rowKey(row));
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    normalise();
    viewport()->update();
}

// The place is lost here too, so an owner that wants it back reads it before the reset and calls
// placeAt afterwards.
void ChatLineView::reset() {
    layouts_.clear();
    anchor_ = 0;
    offset_ = 0;
    QAbstractItemView::reset();
    viewport()->update();
}

}  // namespace velto
