#pragma once
// The item view of the lists that grow with data (chat lines, chats, friends, media): rows are
// painted by a delegate (painting_delegate.h), never made as widgets, and a model that announces
// its changes row by row (snapshot_model.h) keeps what the member sees. The current row and the
// selection follow their items, and the row at the top of the view stays where it was when rows
// come, go or move above it, so reading older lines is not pulled away by a new one.
#include <QListView>
#include <QPersistentModelIndex>
#include <vector>

namespace velto {

class ListView : public QListView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

private:
    void rememberTopRow();

    std::vector<QMetaObject::Connection> modelConnections_;
    QPersistentModelIndex topRow_;
    int topRowY_ = 0;
    bool keepingTopRow_ = false;
};

}  // namespace velto
