#include "toolkit/src/ui/list_view.h"

#include <QScrollBar>

namespace velto {

ListView::ListView(QWidget* parent) : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(Adjust);
    setSelectionMode(SingleSelection);
    viewport()->setAttribute(Qt::WA_Hover);
}

void ListView::setModel(QAbstractItemModel* model) {
    for (const auto& connection : modelConnections_) disconnect(connection);
    modelConnections_.clear();
    keepingTopRow_ = false;
    // Connected before the view's own handlers, which drop the row layout that tells which row
    // is at the top.
    if (model) {
        const auto remember = [this] { rememberTopRow(); };
        modelConnections_ = {
            connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, remember),
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, remember),
            connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, remember),
            connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, remember),
        };
    }
    QListView::setModel(model);
}

void ListView::rememberTopRow() {
    // Several steps of one change keep the row seen before the first of them.
    if (keepingTopRow_) return;
    topRow_ = indexAt(QPoint(0, 0));
    if (!topRow_.isValid()) return;
    topRowY_ = visualRect(topRow_).top();
    keepingTopRow_ = true;
}

void ListView::doItemsLayout() {
    QListView::doItemsLayout();
    // The rows are laid out anew after a change (once for all its steps): scroll the
    // remembered row back to where it was.
    if (!keepingTopRow_) return;
    keepingTopRow_ = false;
    if (!topRow_.isValid()) return;
    const int shift = visualRect(topRow_).top() - topRowY_;
    if (shift != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + shift);
}

}  // namespace velto
