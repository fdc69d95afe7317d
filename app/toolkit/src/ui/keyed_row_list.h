#pragma once
// A short vertical list of row widgets (a settings list, a few devices), each known by a key.
// A new list of items keeps the widget of every key it still holds (with its focus, its state
// and whatever the member typed into it), makes widgets only for new keys, deletes those of keys
// that went and puts the rest in the new order. Long lists use ListView instead.
//
//     devices_->setItems(service.devices(),
//         [](const Device& d) { return d.id; },
//         [](const Device&) { return new ListRow({}); },
//         [](QWidget* row, const Device& d) { static_cast<ListRow*>(row)->setTitle(d.name); });
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace velto {

class KeyedRowList : public QWidget {
    Q_OBJECT
public:
    explicit KeyedRowList(QWidget* parent = nullptr);

    // One row per item, in order. `make` builds the widget of a key not shown before; `update`
    // then fills every row, new or kept, from its item. Keys are unique within `items`.
    template <typename Item, typename KeyOf, typename Make, typename Update>
    void setItems(const std::vector<Item>& items, KeyOf keyOf, Make make, Update update) {
        QStringList keys;
        keys.reserve(qsizetype(items.size()));
        for (const Item& item : items) keys << keyOf(item);
        place(
            keys, [&](qsizetype i) -> QWidget* { return make(items[size_t(i)]); },
            [&](QWidget* row, qsizetype i) { update(row, items[size_t(i)]); });
    }

    // The gap between neighbouring rows; none unless given.
    void setSpacing(int gap);
    // Rows that go are hidden at once and deleted once the event loop runs again, for lists that
    // change from inside a handler of one of their own rows (its Cancel button); else at once.
    void setRemovedLater(bool later) { removedLater_ = later; }
    QWidget* row(const QString& key) const;
    QStringList keys() const;

private:
    void place(const QStringList& keys, const std::function<QWidget*(qsizetype)>& make,
               const std::function<void(QWidget*, qsizetype)>& update);

    struct Row {
        QString key;
        QWidget* widget;
    };
    QVBoxLayout* layout_;
    std::vector<Row> rows_;
    bool removedLater_ = false;
};

}  // namespace velto
