#pragma once
// The contacts screen's card of Velto One members: the friend requests waiting on the member
// (accept or decline), the mutual friends and the requests sent, filtered by the contacts
// search, and adding someone by public pin. The friends are rows of a list over a model.
#include "toolkit_core/src/hooks.h"
#include "zavevid/src/ui/members_panel_rows.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QListView;

namespace velto {

class FriendRequests;
class TextController;
class VeltoZavevid;

class MembersListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<MemberPanelRow> rows);
    const MemberPanelRow& rowAt(int index) const { return rows_[index]; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<MemberPanelRow> rows_;
};

class MembersPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFoldKey = QStringLiteral("contacts.home.members");
    static constexpr int kRowHeight = 56;
    static constexpr int kMostRowsShown = 8;


    MembersPanel(QString title, TextController* search, VeltoZavevid& friends, FriendRequests& requests,
                 QWidget* parent = nullptr);
    // Over the app's services.
    MembersPanel(QString title, TextController* search, QWidget* parent = nullptr);

    const MemberPanelRows& rows() const { return rows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void fillBody(QWidget* body);
    QWidget* waitingRow(const MemberPanelRow& row, QWidget* parent);
    QCoro::Task<> answer(FriendRequest request, bool accept);
    QCoro::Task<> open(MemberPanelRow row);
    QCoro::Task<> addByPin();

    QString title_;
    QPointer<TextController> search_;
    VeltoZavevid& friends_;
    FriendRequests& requests_;
    MemberPanelRows rows_;
    MembersListModel model_;
    QWidget* card_ = nullptr;
    QWidget* body_ = nullptr;  // the card's body, empty until the card first opens
};

}  // namespace velto
