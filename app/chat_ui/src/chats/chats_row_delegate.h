#pragma once
// Paints one row of the chats list: the avatar disc, the name in its colour, the one-line
// words (the draft line in red), the time and the unseen badge. Long names, emoji and
// right-to-left text are elided within the row.
#include <QStyledItemDelegate>

namespace velto {

class ChatsListModel;

class ChatsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 68;
    static constexpr int headingHeight = 36;
    static constexpr int subRowHeight = 48;

    ChatsRowDelegate(const ChatsListModel& model, QWidget* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ChatsListModel& model_;
    QWidget* view_;
};

}  // namespace velto
