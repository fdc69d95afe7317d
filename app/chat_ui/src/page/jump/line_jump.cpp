#include "chat_ui/src/page/jump/line_jump.h"

#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"

#include <memory>

namespace velto {

LineJump::LineJump(LineJumpPage& page, QObject* parent) : QObject(parent), page_(page) {}

QString LineJump::highlighted() const {
    ChatLineList* list = page_.lineList();
    return list ? list->state().highlighted : QString();
}

void LineJump::setHighlighted(const QString& id) {
    ChatLineList* list = page_.lineList();
    if (!list || list->state().highlighted == id) return;
    list->state().highlighted = id;
    list->view().relayout();
}

QString LineJump::shownIn(const QString& lineId) const {
    ChatLineList* list = page_.lineList();
    return list ? list->lines().albums().shownIn(lineId) : lineId;
}

void LineJump::jumpTo(const ChatLine& line) {
    page_.leaveSearchOrThread();
    const QString lineId = line.id;
    setHighlighted(shownIn(lineId));
    // A second jump restarts the period.
    highlightTimer_ = Timer::singleShot(
        highlightFor,
        [this] {
            if (page_.pageShown()) setHighlighted({});
        },
        this);
    const int jump = ++jumps_;
    // The list is rebuilt for the new state in this frame; the row is looked for in the next.
    frame_ = Timer::singleShot(
        frame,
        [this, lineId, jump] {
            const QString id = shownIn(lineId);
            if (page_.pageShown()) setHighlighted(id);
            seek(id, 0, jump);
        },
        this);
}

void LineJump::seek(const QString& id, int attempt, int jump) {
    ChatLineList* list = page_.lineList();
    if (jump != jumps_ || !page_.pageShown() || !list) return;
    attempts_ = attempt + 1;
    ChatLineModel& lines = list->lines();
    // Arranges the older stretch holding the line when it is not among the rows yet.
    const int row = lines.rowOfLine(id);
    // A line that is not shown (it expired, or the search hides it) is not scrolled to.
    if (row < 0) return;
    // The albums of older rows are known once they are arranged: the album's row is marked.
    if (const QString head = lines.albums().shownIn(id); head != id && highlighted() == id) setHighlighted(head);
    ChatLineView& view = list->view();
    const QModelIndex index = lines.model()->index(row, 0);
    const QRect rect = view.visualRect(index);
    if (rect.isValid() && rect.bottom() >= 0 && rect.top() <= view.viewport()->height()) {
        centre(row);
        return;
    }
    if (attempt >= lastAttempt) return;
    view.scrollTo(index, QAbstractItemView::PositionAtCenter);
    frame_ = Timer::singleShot(
        frame, [this, id, attempt, jump] { seek(id, attempt + 1, jump); }, this);
}

// Glides the row on screen to the middle of the view.
void LineJump::centre(int row) {
    ChatLineList* list = page_.lineList();
    ChatLineView& view = list->view();
    const QRect rect = view.visualRect(list->lines().model()->index(row, 0));
    // The list is drawn bottom-up: a row above the middle moves down.
    const double distance = view.viewport()->height() / 2.0 - rect.center().y();
    const int steps = int(centring / frame);
    auto step = std::make_shared<int>(0);
    QPointer<ChatLineList> watched(list);
    glide_ = Timer::periodic(
        frame,
        [this, watched, distance, steps, step] {
            if (!watched || !page_.pageShown()) return glide_.cancel();
            watched->view().scrollBy(distance / steps);
            if (++*step >= steps) glide_.cancel();
        },
        this);
}

}  // namespace velto
