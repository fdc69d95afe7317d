#include "toolkit/src/ui/keyed_row_list.h"

#include <QHash>
#include <QVBoxLayout>

namespace velto {

KeyedRowList::KeyedRowList(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void KeyedRowList::setSpacing(int gap) { layout_->setSpacing(gap); }

QWidget* KeyedRowList::row(const QString& key) const {
    for (const Row& row : rows_) {
        if (row.key == key) return row.widget;
    }
    return nullptr;
}

QStringList KeyedRowList::keys() const {
    QStringList keys;
    for (const Row& row : rows_) keys << row.key;
    return keys;
}

void KeyedRowList::place(const QStringList& keys, const std::function<QWidget*(qsizetype)>& make,
                         const std::function<void(QWidget*, qsizetype)>& update) {
    QHash<QString, QWidget*> shown;
    for (const Row& row : rows_) shown.insert(row.key, row.widget);

    std::vector<Row> next;
    next.reserve(size_t(keys.size()));
    std::vector<QWidget*> made;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QWidget* widget = shown.take(keys[i]);
        if (!widget) {
            widget = make(i);
            widget->setParent(this);
            made.push_back(widget);
        }
        update(widget, i);
        next.push_back({keys[i], widget});
    }
    // What went is deleted; the rest is laid out again in the new order. Taking a widget out of
    // the layout and putting it back keeps its parent, so it keeps its focus and state.
    for (QWidget* gone : std::as_const(shown)) {
        if (!removedLater_) {
            delete gone;
            continue;
        }
        layout_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Only rows out of place move: a kept row keeps its layout item, and with it the heights the
    // layout knows for it, so one changed row of a long list lays out one row, not all of them.
    std::vector<bool> moved(next.size(), false);
    for (qsizetype i = 0; i < qsizetype(next.size()); ++i) {
        QWidget* widget = next[size_t(i)].widget;
        if (layout_->itemAt(int(i)) && layout_->itemAt(int(i))->widget() == widget) continue;
        moved[size_t(i)] = true;
        const int at = layout_->indexOf(widget);
        if (at >= 0)
            layout_->insertItem(int(i), layout_->takeAt(at));
        else
            layout_->insertWidget(int(i), widget);
    }
    // The rows are children in the order shown, as a screen reader reads them: the rows that did
    // not move keep their order, and each that moved goes just before the row after it (from the
    // last, so that row already stands where it belongs).
    for (qsizetype i = qsizetype(next.size()) - 1; i >= 0; --i) {
        if (!moved[size_t(i)]) continue;
        if (i + 1 < qsizetype(next.size()))
            next[size_t(i)].widget->stackUnder(next[size_t(i + 1)].widget);
        else
            next[size_t(i)].widget->raise();
    }
    rows_ = std::move(next);
    // Shown once in their places: showing a widget lays out the layouts above it at once, which
    // with a row still outside the list would lay every row out for a list it is not yet in.
    for (QWidget* widget : made) widget->show();
}

}  // namespace velto
