/*
 * Lays live button widgets over painted list rows, at most one per row identity. Model changes,
 * scrolling and geometry events all lead to place(), which walks the rows from the top of the
 * viewport, asks personOf who each row offers, and keeps, makes or drops buttons in the shared
 * map. buttonOn answers from that same map, so it is only as fresh as the last place().
 */
#include "chat_ui/src/chats/chats_row_quick_actions.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chats/chats_list_model.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/chats_row_delegate.h"

#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <set>

namespace velto {

namespace {

// Passed to the hook as the wanted size, compact for thread rows. The geometry itself comes from
// the finished widget's sizeHint.
constexpr int kButton = 40;
constexpr int kCompactButton = 30;

}  // namespace

ChatsRowQuickActions::ChatsRowQuickActions(QListView* view, QWidget* layer, const ChatsListModel& model,
                                           const ChatsRowDelegate& rows)
    : QObject(view), view_(view), layer_(layer), model_(model), rows_(rows) {
    connect(&model, &QAbstractItemModel::modelReset, this, &ChatsRowQuickActions::place);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &ChatsRowQuickActions::place);
    connect(&model, &QAbstractItemModel::rowsMoved, this, &ChatsRowQuickActions::place);
    connect(&model, &QAbstractItemModel::dataChanged, this, &ChatsRowQuickActions::place);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatsRowQuickActions::place);
    // The rows move on the layer when the list, or anything between it and the layer, moves.
    for (QWidget* widget = view->viewport(); widget && widget != layer; widget = widget->parentWidget())
        widget->installEventFilter(this);
}

// The buttons are made for the layer, not for this object, so they would stay on the page if they
// were not dropped here.
ChatsRowQuickActions::~ChatsRowQuickActions() {
    for (auto& [identity, shown] : shown_) drop(shown);
}

std::optional<QSize> ChatsRowQuickActions::buttonOn(int row) const {
    for (const auto& [identity, shown] : shown_)
        if (shown.row == row && shown.button) return shown.button->sizeHint();
    return std::nullopt;
}

// Gives nothing for a row outside the model, so callers may pass an unchecked number. A group id
// of 1 or more marks a group, and a user id below 1 means there is nobody to act on.
std::optional<RowPerson> ChatsRowQuickActions::personOf(int row) const {
    if (row < 0 || row >= model_.rowCount()) return std::nullopt;
    const ChatsRow& entry = model_.rowAt(row);
    if (entry.kind != ChatsRowKind::chat && entry.kind != ChatsRowKind::thread) return std::nullopt;
    const Conversation* chat = model_.conversationOf(entry);
    if (!chat || chat->groupId() >= 1 || chat->userId() < 1 || chat->userId() == VeltoChat::instance().me())
        return std::nullopt;
    const bool thread = entry.kind == ChatsRowKind::thread;
    return RowPerson{.userId = chat->userId(),
                     .name = VeltoChat::instance().nameOf(*chat),
                     .unseen = thread ? chat->unseenOf(entry.threadId) : chat->unseenOf(std::nullopt),
                     .size = thread ? kCompactButton : kButton};
}

void ChatsRowQuickActions::place() {
    QWidget* viewport = view_->viewport();
    // Without a hook, without rows or while hidden, every button goes and the map starts empty
    // next time.
    if (!ChatsListSources::hooks.quickActions || model_.rowCount() == 0 || !viewport->isVisible()) {
        for (auto& [identity, shown] : shown_) drop(shown);
        shown_.clear();
        return;
    }
    // Asking for a row's place first lays out rows the view has not placed yet.
    view_->visualRect(model_.index(0));
    // Starts at the row under the viewport's top edge, so rows scrolled past cost nothing; if no
    // row is there, the walk begins at row 0.
    const QModelIndex first = view_->indexAt(QPoint(1, 0));
    std::set<QString> inSight;
    for (int row = first.isValid() ? first.row() : 0; row < model_.rowCount(); ++row) {
        const QRect box = view_->visualRect(model_.index(row));
        if (box.top() > viewport->height()) break;
        const std::optional<RowPerson> person = personOf(row);
        if (!person) continue;
        const QString& identity = model_.rowAt(row).identity;
        Shown& shown = shown_[identity];
        // A new map entry has a null button, and so does one whose widget was destroyed elsewhere;
        // both count as changed and are made afresh.
        const bool same = shown.button && shown.userId == person->userId && shown.name == person->name &&
                          shown.unseen == person->unseen && shown.size == person->size;
        if (!same) {
            // Must come before the assignment, which overwrites the pointer to the old widget.
            drop(shown);
            shown = Shown{ChatsListSources::hooks.quickActions(*person, layer_), person->userId, person->name,
                          person->unseen, person->size, row};
        }
        // A kept button may now belong to another row number, since the identity outlasts a move.
        shown.row = row;
        if (!shown.button) continue;
        const QRect at = rows_.quickActionsButton(box, row, shown.button->sizeHint());
        // A button half out of the list would stand over the bars around it.
        if (!viewport->rect().contains(at)) continue;
        inSight.insert(identity);
        // The row's box is in viewport coordinates but the button stands on the layer, hence the
        // mapping.
        shown.button->setGeometry(QRect(viewport->mapTo(layer_, at.topLeft()), at.size()));
        shown.button->show();
        shown.button->raise();
    }
    // Entries that did not reach inSight go: rows scrolled away or removed, buttons only partly in
    // view, and those for which the hook gave no widget.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (inSight.count(it->first)) {
            ++it;
            continue;
        }
        drop(it->second);
        it = shown_.erase(it);
    }
    // Rows paint differently with and without a button, so they are repainted once the map is
    // settled.
    viewport->update();
}

bool ChatsRowQuickActions::eventFilter(QObject* watched, QEvent* event) {
    // Not on hiding: a closing window hides its widgets on the way out, and nothing may be
    // made on a page that is going.
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
        place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Hides at once but leaves deletion to the event loop. Clearing the pointer makes a second drop
// harmless and stops buttonOn from counting the button.
void ChatsRowQuickActions::drop(Shown& shown) {
    if (!shown.button) return;
    // The button may be the one whose tap led here.
    shown.button->hide();
    shown.button->deleteLater();
    shown.button = nullptr;
}

}  // namespace velto
