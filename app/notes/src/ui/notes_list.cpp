#include "notes/src/ui/notes_list.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <algorithm>

namespace velto {

namespace {

// A row's height at a width, as a column of rows would give it.
int heightAt(QWidget* row, int width) {
    row->ensurePolished();
    int height = row->sizeHint().height();
    if (row->hasHeightForWidth()) height = row->layout() ? row->layout()->totalHeightForWidth(width) : row->heightForWidth(width);
    return std::clamp(height, row->minimumHeight(), row->maximumHeight());
}

bool holdsFocus(const QWidget* row) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == row || row->isAncestorOf(focus));
}

}  // namespace

NotesList::NotesList(QWidget* parent) : QWidget(parent) {
    dropMeasured_.setSingleShot(true);
    dropMeasured_.setInterval(std::chrono::seconds(1));
    connect(&dropMeasured_, &QTimer::timeout, this, &NotesList::dropMeasured);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void NotesList::setRows(std::vector<Row> rows) {
    rows_ = std::move(rows);
    indexOf_.clear();
    indexOf_.reserve(qsizetype(rows_.size()));
    for (qsizetype at = 0; at < qsizetype(rows_.size()); ++at) indexOf_.insert(rows_[size_t(at)].key, at);
    forgetPlaces();
    // The heights of rows that went are forgotten now and then, not on every change.
    if (heights_.size() > 2 * qsizetype(rows_.size()) + 64) {
        QHash<QString, QHash<int, int>> kept;
        for (const Row& row : rows_)
            if (const auto known = heights_.constFind(row.key); known != heights_.cend()) kept.insert(row.key, *known);
        heights_ = std::move(kept);
    }
    updateGeometry();
    arrange();
}

void NotesList::setSpacing(int gap) {
    spacing_ = gap;
    forgetPlaces();
    updateGeometry();
}

int NotesList::rowHeight(qsizetype at, int width) const {
    const Row& row = rows_[size_t(at)];
    if (const auto known = heights_.constFind(row.key); known != heights_.cend())
        if (const auto atWidth = known->constFind(width); atWidth != known->cend()) return *atWidth;
    const QHash<int, int>& byLook = lookHeights_[row.look];
    if (const auto alike = byLook.constFind(width); alike != byLook.cend()) return *alike;
    return measuredHeight(at, width);
}

int NotesList::measuredHeight(qsizetype at, int width) const {
    const Row& row = rows_[size_t(at)];
    QHash<int, int>& byWidth = heights_[row.key];
    if (const auto known = byWidth.constFind(width); known != byWidth.cend()) return *known;
    // No width yet: nothing to measure.
    if (width <= 0) return 0;
    // A row not in sight is made to be measured. The layouts ask for several widths, also in the
    // next turns of the loop as the page settles (a scroll bar comes), so it is kept, hidden,
    // until a while passes without a row measured (or until it comes into sight).
    QWidget* made = shown_.value(row.key);
    if (!made) made = measured_.value(row.key);
    if (!made) {
        made = row.make(const_cast<NotesList*>(this));
        made->hide();
        measured_.insert(row.key, made);
    }
    dropMeasured_.start();
    const int height = heightAt(made, width);
    byWidth.insert(width, height);
    // The first row measured stands for its look: a later one changing it would move the rows
    // already counted by it.
    QHash<int, int>& byLook = lookHeights_[row.look];
    if (!byLook.contains(width)) byLook.insert(width, height);
    return height;
}

int NotesList::heightForWidth(int width) const {
    if (rows_.empty()) return 0;
    if (const auto known = totals_.constFind(width); known != totals_.cend()) return *known;
    int height = spacing_ * int(rows_.size() - 1);
    for (qsizetype at = 0; at < qsizetype(rows_.size()); ++at) height += rowHeight(at, width);
    totals_.insert(width, height);
    return height;
}

const std::vector<int>& NotesList::rowTops(int width) const {
    if (topsWidth_ == width && tops_.size() == rows_.size()) return tops_;
    tops_.clear();
    tops_.reserve(rows_.size());
    int y = 0;
    for (qsizetype at = 0; at < qsizetype(rows_.size()); ++at) {
        tops_.push_back(y);
        y += rowHeight(at, width) + spacing_;
    }
    topsWidth_ = width;
    return tops_;
}

void NotesList::forgetPlaces() {
    totals_.clear();
    tops_.clear();
}

QSize NotesList::sizeHint() const { return {0, width() > 0 ? heightForWidth(width()) : 0}; }

QSize NotesList::minimumSizeHint() const { return {0, 0}; }

bool NotesList::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) followScrollArea();
    if (scrollArea_ && event->type() == QEvent::Show) arrange();
    return QWidget::event(event);
}

void NotesList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void NotesList::followScrollArea() {
    QScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget()) area = qobject_cast<QScrollArea*>(up);
    if (area == scrollArea_) return;
    if (scrollArea_) scrollArea_->verticalScrollBar()->disconnect(this);
    scrollArea_ = area;
    if (!area) return;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &NotesList::arrange);
    // The viewport grows or shrinks with the page, which changes the range but may leave the value.
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &NotesList::arrange);
}

void NotesList::arrange() {
    // Until the list stands in its scroll area at its width, no rows are made.
    if (!scrollArea_ || !isVisible() || width() <= 0) return;
    const QWidget* viewport = scrollArea_->viewport();
    const int seen = mapFrom(viewport, QPoint(0, 0)).y();
    const int sight = viewport->height();
    const int from = seen - sight;
    const int to = seen + 2 * sight;

    QHash<QString, QWidget*> placed;
    std::vector<QWidget*> order;
    bool madeAny = false;
    bool resized = false;
    // How much taller the rows above the viewport came out than they were counted.
    int grewAbove = 0;
    // Shows the row at `y`, at its own height; gives how much taller it came out than counted.
    const auto place = [&](qsizetype at, int y) {
        const Row& row = rows_[size_t(at)];
        const int counted = rowHeight(at, width());
        const int height = measuredHeight(at, width());
        if (height != counted) {
            resized = true;
            if (y + counted <= seen) grewAbove += height - counted;
        }
        QWidget* widget = shown_.take(row.key);
        if (!widget) {
            widget = measured_.take(row.key);
            if (!widget) widget = row.make(this);
            madeAny = true;
        }
        placed.insert(row.key, widget);
        order.push_back(widget);
        widget->setGeometry(0, y, width(), height);
        if (widget->isHidden()) widget->show();
        return height - counted;
    };
    // A scroll step walks the rows near sight alone; the row holding the focus stays wherever it
    // is, placed on its own.
    qsizetype focused = -1;
    for (auto held = shown_.cbegin(); held != shown_.cend() && focused < 0; ++held)
        if (holdsFocus(held.value())) focused = indexOf_.value(held.key(), -1);
    const std::vector<int>& tops = rowTops(width());
    qsizetype at = std::max<qsizetype>(std::upper_bound(tops.begin(), tops.end(), from) - tops.begin() - 1, 0);
    // The rows below one that came out taller than counted move down by as much.
    int movedDown = 0;
    if (focused >= 0 && focused < at) movedDown = place(focused, tops[size_t(focused)]);
    int y = tops.empty() ? 0 : tops[size_t(at)] + movedDown;
    for (; at < qsizetype(rows_.size()) && y < to; ++at) {
        const int height = rowHeight(at, width());
        const int grew = y + height > from || at == focused ? place(at, y) : 0;
        y += height + grew + spacing_;
        movedDown += grew;
    }
    if (focused >= at) place(focused, tops[size_t(focused)] + movedDown);
    // The rows out of sight, and those of notes gone, go.
    for (QWidget* gone : std::as_const(shown_)) delete gone;
    shown_ = std::move(placed);
    // The children stand in the order shown, which is the order screen readers walk them in.
    const QSet<QWidget*> inSight(order.begin(), order.end());
    std::vector<QWidget*> standing;
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && inSight.contains(widget)) standing.push_back(widget);
    if (standing != order)
        for (QWidget* widget : order) widget->raise();
    // Tab goes from row to row in the order shown, also into rows made after those below them.
    if (madeAny || standing != order) {
        QWidget* previous = nullptr;
        for (QWidget* widget : order) {
            QList<QWidget*> parts{widget};
            parts.append(widget->findChildren<QWidget*>());
            for (QWidget* part : std::as_const(parts)) {
                if (!(part->focusPolicy() & Qt::TabFocus)) continue;
                if (previous) setTabOrder(previous, part);
                previous = part;
            }
        }
    }
    if (resized) {
        forgetPlaces();
        updateGeometry();
        // Last, as it arranges the rows again inside.
        if (grewAbove != 0 && !holdingView_) holdView(grewAbove);
    }
}

void NotesList::holdView(int grewAbove) {
    // The list is laid out at its new height now, not in a later turn, and the scroll bar moves by
    // as much as the rows above the viewport grew, so what is seen does not jump.
    holdingView_ = true;
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    const int value = bar->value();
    for (QWidget* up = parentWidget(); up && up != scrollArea_->viewport(); up = up->parentWidget())
        if (up->layout()) up->layout()->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scrollArea_, &request);
    bar->setValue(value + grewAbove);
    holdingView_ = false;
}

void NotesList::dropMeasured() {
    // A few at a turn of the loop: a thousand rows deleted at once would hold it for frames.
    constexpr int atOnce = 32;
    for (int dropped = 0; dropped < atOnce && !measured_.isEmpty(); ++dropped) delete measured_.take(measured_.begin().key());
    if (!measured_.isEmpty()) QTimer::singleShot(0, this, &NotesList::dropMeasured);
}

}  // namespace velto
