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
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QWidget* widget = shown.take(keys[i]);
        if (!widget) {
            widget = make(i);
            widget->setParent(this);
            widget->show();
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
    for (const Row& row : next) layout_->removeWidget(row.widget);
    // Raised in order, the rows are children in the order shown: a screen reader reads them so.
    for (const Row& row : next) {
        layout_->addWidget(row.widget);
        row.widget->raise();
    }
    rows_ = std::move(next);
}

}  // namespace velto
