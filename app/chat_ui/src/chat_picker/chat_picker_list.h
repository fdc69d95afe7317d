#pragma once
// The chats of the picker as painted rows over a snapshot model: the chat's picture, a tick and
// its name, a circle with the people it stands for, a thread indented under its chat. A screen
// reader reads each row as a check box with the chat's name and whether it is ticked; a tap,
// Space or Enter toggles it, as the check box's own toggle action does.
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "toolkit/src/snapshot_model.h"
#include "toolkit/src/ui/list_view.h"

#include <QAccessible>

#include <QHash>
#include <QSet>
#include <functional>
#include <vector>

class QCheckBox;

namespace velto {

// Whether two offers of a chat show the same row.
bool operator==(const PickableChat& a, const PickableChat& b);

class ChatPickerList : public ListView {
    Q_OBJECT
public:
    // `ticked`: the ids of the chats whose rows show a tick, kept by the page that picks.
    explicit ChatPickerList(const QSet<QString>& ticked, QWidget* parent = nullptr);
    ~ChatPickerList() override;

    // The rows shown, in order; rows of chats that stay keep their place in the view.
    void setChats(std::vector<PickableChat> chats);
    const SnapshotModel<PickableChat>& rows() const { return model_; }
    bool isTicked(int row) const;
    void toggle(int row);
    // Paints the ticks again and tells a screen reader of them.
    void ticksChanged();
    // The row as a screen reader sees it; the list keeps it until the rows change.
    QAccessibleInterface* accessibleRow(int row) const;

signals:
    // A tap, Space or Enter on the chat's row.
    void chatTapped(const PickableChat& chat);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void forgetAccessibleRows();
    int rowHeight(const PickableChat& chat) const;

    const QSet<QString>& ticked_;
    SnapshotModel<PickableChat> model_;
    QCheckBox* tick_ = nullptr;
    mutable QHash<int, QAccessible::Id> accessibleRows_;
};

// "Circle · picks each of its 3 people".
QString circleLine(const PickableChat& chat);

}  // namespace velto
