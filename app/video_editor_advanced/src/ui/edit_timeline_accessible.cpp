/*
 * Presents the timeline to assistive technology as a pane with a child interface for each timeline
 * item. Qt asks factory() for the pane, and child(), indexOfChild(), childAt() and focusChild()
 * get their children from part(), so they agree on a single interface per key. A child keeps a
 * pointer to its owner and a copy of its item, and reads names, times and rectangles from the live
 * timeline when asked. An item can vanish while a client still holds its interface, so isValid()
 * asks the timeline again.
 */
#include "video_editor_advanced/src/ui/edit_timeline_accessible.h"

#include "video_editor_advanced/src/ui/edit_timeline.h"

namespace velto {

namespace {

using Item = EditTimeline::Item;
using ItemKind = EditTimeline::ItemKind;

// One item of the timeline. The ruler is a slider whose value is the playhead's time from the
// origin; blocks and cut sections are buttons that select what they stand for.
class TimelinePartAccessible : public QAccessibleInterface,
                               public QAccessibleActionInterface,
                               public QAccessibleValueInterface {
public:
    TimelinePartAccessible(EditTimelineAccessible* owner, Item item) : owner_(owner), item_(item) {}

    // Turns false once the widget is gone or the timeline has dropped the item. The null test
    // comes first because holds() needs a live timeline.
    bool isValid() const override {
        const EditTimeline* shown = owner_->timeline();
        return shown && shown->holds(item_);
    }
    // An item is not a QObject, so Qt cannot look this interface up by object; part() registers it
    // under an id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_->window(); }
    QAccessibleInterface* parent() const override { return owner_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    // Anything but a name or the ruler's value gives an empty string. With the playhead at 12.5
    // and the origin at 10, the ruler's label is made from 2.5.
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        const EditTimeline* shown = owner_->timeline();
        if (kind == QAccessible::Name) return shown->itemName(item_);
        if (kind == QAccessible::Value && item_.kind == ItemKind::ruler) {
            return timeline::rulerLabel(shown->playhead() - shown->viewOrigin());
        }
        return {};
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const EditTimeline* shown = owner_->timeline();
        // Rounds outward so that partly covered pixels count: a box from x 10.4 to 15.6 becomes 10
        // to 16, six pixels wide.
        const QRect box = shown->itemRect(item_).toAlignedRect();
        return QRect(shown->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override {
        return item_.kind == ItemKind::ruler ? QAccessible::Slider : QAccessible::Button;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const EditTimeline* shown = owner_->timeline();
        // Has to come before the pointer is used below, since it is null once the widget is gone.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.focused = shown->hasFocus() && shown->focusedItem() == item_;
        state.selectable = item_.kind != ItemKind::ruler;
        state.selected = shown->isSelected(item_);
        state.invisible = !shown->isVisible();
        return state;
    }
    // The kind decides what a client may do: the ruler offers a value and no press, the other
    // items a press and no value. The casts matter because the result is a void pointer and the
    // bases sit at different addresses within the object.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface && item_.kind != ItemKind::ruler) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        if (type == QAccessible::ValueInterface && item_.kind == ItemKind::ruler) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // Checked again at the time of the press, as the item may have gone since the client
        // fetched this interface.
        if (action == pressAction() && isValid()) owner_->timeline()->pick(item_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The slider counts seconds from the origin, up to the end.
    QVariant currentValue() const override {
        const EditTimeline* shown = owner_->timeline();
        return shown ? shown->playhead() - shown->viewOrigin() : 0.0;
    }
    // Reverses currentValue(): with the origin at 3, a value of 5 seeks to 8. A variant that
    // cannot be read as a number converts to 0 and so seeks to the origin.
    void setCurrentValue(const QVariant& value) override {
        EditTimeline* shown = owner_->timeline();
        if (shown) shown->seekTo(shown->viewOrigin() + value.toDouble());
    }
    QVariant maximumValue() const override {
        const EditTimeline* shown = owner_->timeline();
        return shown ? shown->project().endTime() - shown->viewOrigin() : 0.0;
    }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return EditTimeline::rulerKeyStep; }

private:
    EditTimelineAccessible* owner_;
    Item item_;
};

// The top two bits tell the kinds apart, so track 5 and cut 5 get different keys; the ruler is 0.
// Going through quint32 keeps a negative track id from spreading its sign into those bits.
quint64 keyOf(const Item& item) {
    if (item.kind == ItemKind::track) return quint64(1) << 62 | quint32(item.trackId);
    if (item.kind == ItemKind::cut) return quint64(2) << 62 | quint64(item.cut);
    return 0;
}

}  // namespace

EditTimelineAccessible::EditTimelineAccessible(EditTimeline* timeline) : QAccessibleWidget(timeline, QAccessible::Pane) {}

// Qt owns the registered children, and they point back to this object, so they are deleted by id
// before it goes.
EditTimelineAccessible::~EditTimelineAccessible() {
    for (QAccessible::Id id : std::as_const(parts_)) QAccessible::deleteAccessibleInterface(id);
}

// Answering null for other objects lets Qt try its remaining factories.
QAccessibleInterface* EditTimelineAccessible::factory(const QString&, QObject* object) {
    auto* timeline = qobject_cast<EditTimeline*>(object);
    return timeline ? new EditTimelineAccessible(timeline) : nullptr;
}

// Null once the widget has been destroyed. The cast holds because the constructor takes nothing
// but an EditTimeline.
EditTimeline* EditTimelineAccessible::timeline() const { return static_cast<EditTimeline*>(widget()); }

// An entry stays in parts_ after its item has gone, until the destructor; should the same key
// return, its old interface is handed out again.
QAccessibleInterface* EditTimelineAccessible::part(const Item& item) const {
    const EditTimeline* shown = timeline();
    if (!shown || !shown->holds(item)) return nullptr;
    const quint64 key = keyOf(item);
    if (const auto found = parts_.constFind(key); found != parts_.constEnd()) {
        return QAccessible::accessibleInterface(*found);
    }
    auto* made = new TimelinePartAccessible(const_cast<EditTimelineAccessible*>(this), item);
    parts_.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

int EditTimelineAccessible::childCount() const { return timeline() ? int(timeline()->items().size()) : 0; }

QAccessibleInterface* EditTimelineAccessible::child(int index) const {
    if (!timeline() || index < 0) return nullptr;
    const std::vector<Item> items = timeline()->items();
    return size_t(index) < items.size() ? part(items[size_t(index)]) : nullptr;
}

// Comparing pointers works because part() returns the same interface for the same key. Items not
// asked for before get theirs made during the search.
int EditTimelineAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!timeline() || !child) return -1;
    const std::vector<Item> items = timeline()->items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (part(items[i]) == child) return int(i);
    }
    return -1;
}

QAccessibleInterface* EditTimelineAccessible::childAt(int x, int y) const {
    const EditTimeline* shown = timeline();
    if (!shown) return nullptr;
    const QPointF at = shown->mapFromGlobal(QPoint(x, y));
    // Cut sections lie over the blocks, so the last item under the point is the one shown.
    const std::vector<Item> items = shown->items();
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (shown->itemRect(*item).contains(at)) return part(*item);
    }
    return nullptr;
}

QAccessibleInterface* EditTimelineAccessible::focusChild() const {
    const EditTimeline* shown = timeline();
    return shown && shown->hasFocus() ? part(shown->focusedItem()) : nullptr;
}

}  // namespace velto
