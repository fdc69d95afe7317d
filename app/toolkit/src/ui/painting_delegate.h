#pragma once
// The delegate of the kit's long lists: a row is painted by a function from its item (no widget
// per row), over the state layer the theme gives a hovered or a selected row. Its height comes
// from a function of the row and the width it has, so wrapped texts fit.
//
//     view->setItemDelegate(new PaintingDelegate(
//         [model](const RowPaint& row) { paintFriend(row, model->at(row.index.row())); },
//         [](const QModelIndex&, int) { return 56; }, view));
#include <QModelIndex>
#include <QRect>
#include <QStyledItemDelegate>
#include <functional>

namespace velto {

struct Theme;

struct RowPaint {
    QPainter& painter;
    QRect rect;
    const QModelIndex& index;
    const Theme& theme;
    bool selected = false;
    bool hovered = false;
};

class PaintingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Paint = std::function<void(const RowPaint&)>;
    using Height = std::function<int(const QModelIndex& index, int width)>;
    PaintingDelegate(Paint paint, Height height, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Paint paint_;
    Height height_;
};

}  // namespace velto
