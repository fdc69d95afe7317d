/*
 * Describes the painted rows of a ChatLineView to screen readers as a tree: the view, its rows on
 * screen, and the buttons painted in a row. Qt asks the factory at the end for the view's item,
 * which makes row items on demand; a row makes its button items the same way. The items keep no
 * copy of what is painted: a row finds its number by key and a button looks up its hit area in the
 * row's present layout, so answers follow the list as it changes. Rows and buttons are registered
 * with QAccessible, and the item that registered them deletes them by id.
 */
#include "chat_ui/src/lines/chat_line_accessible.h"

#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/transcripts/transcript_tools.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QSet>

namespace velto {

namespace {

// A threshold for tidying, not a hard limit: rowItem compares before it adds, so 201 can be held
// before the first drop, and rows still on screen are kept whatever their number.
constexpr qsizetype keptRowItems = 200;

bool fileAction(RowAction action) {
    return action == RowAction::saveFile || action == RowAction::openFile || action == RowAction::readShare;
}

// The buttons a row paints that a screen reader can press: those of a transcript's status line,
// the reaction chips, and a file's or a shared conversation's.
std::vector<HitArea> buttonsOf(const RowLayout& layout) {
    // Keeps the order of layout.hits, because a button item knows itself only by its place in this
    // list. A row's childCount and a button's hit() both have to count through here.
    std::vector<HitArea> buttons;
    for (const HitArea& hit : layout.hits)
        if (hit.action == RowAction::transcript || hit.action == RowAction::reaction || fileAction(hit.action))
            buttons.push_back(hit);
    return buttons;
}

QString labelOf(const HitArea& hit) {
    // A transcript's hit carries its TranscribeAction as a number in detail, so its words are
    // looked up; the other buttons bring their own label.
    if (hit.action != RowAction::transcript) return hit.label;
    return transcribeActionLabel(TranscribeAction(hit.detail.toInt()));
}

// One painted button of a row on screen, known by its row and its place among the row's
// buttons; pressing it touches the row where the button is, as a tap would.
class RowButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The row is held as a plain pointer: it creates its buttons and deletes them in its
    // destructor, so it outlives them. rowNow gives the row's present number, or -1 once it is off
    // screen.
    RowButtonAccessible(QAccessibleInterface* row, ChatLineView* view, std::function<int()> rowNow, int index)
        : row_(row), view_(view), rowNow_(std::move(rowNow)), index_(index) {}

    bool isValid() const override { return hit().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return row_->window(); }
    QAccessibleInterface* parent() const override { return row_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // A chip that cannot be tapped is read, not pressed.
    QAccessible::Role role() const override {
        // An empty hint is what marks a chip as not tappable. A button that is gone still answers
        // Button here, so doAction tests for that separately.
        const auto found = hit();
        return found && found->action == RowAction::reaction && found->hint.isEmpty() ? QAccessible::StaticText : QAccessible::Button;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override {
        const auto found = hit();
        if (!found) return {};
        if (kind == QAccessible::Name) return labelOf(*found);
        if (kind == QAccessible::Description) return found->hint;
        return {};
    }
    QRect rect() const override {
        const auto found = hit();
        if (!found) return {};
        // The hit area is relative to its row, so it is moved by the row's corner and then to the
        // screen: a chip at (12, 40) in a row at (0, 300) sits at (12, 340) in the viewport.
        const QRect inView = view_->visualRect(view_->model()->index(rowNow_(), 0));
        const QRect local = found->rect.translated(inView.topLeft()).toAlignedRect();
        return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const auto found = hit();
        state.invisible = !found;
        state.focusable = true;
        // A file's button takes no press while its row fetches.
        state.disabled = found && fileAction(found->action) && busy();
        return state;
    }
    // Qt finds the action methods through this cast; without it the press would never be offered.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override {
        return role() == QAccessible::Button && !state().disabled ? QStringList{pressAction()} : QStringList{};
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        // Everything is checked again at the press, since the row may have left or begun a fetch
        // after the reader listed the actions. The false marks a plain tap, not a secondary touch.
        const auto found = hit();
        if (name == pressAction() && found && role() == QAccessible::Button && !state().disabled)
            emit view_->touched(rowNow_(), *found, false);
    }

private:
    bool busy() const {
        const int at = view_ ? rowNow_() : -1;
        return at >= 0 && view_->layoutOf(at).busy;
    }
    std::optional<HitArea> hit() const {
        // Read afresh on every call, so a layout that lost buttons is noticed: with three painted
        // now, index 3 finds nothing and the item reports itself invalid and invisible.
        const int at = view_ ? rowNow_() : -1;
        if (at < 0) return std::nullopt;
        const std::vector<HitArea> buttons = buttonsOf(view_->layoutOf(at));
        if (index_ >= int(buttons.size())) return std::nullopt;
        return buttons[size_t(index_)];
    }

    QAccessibleInterface* row_;
    QPointer<ChatLineView> view_;
    std::function<int()> rowNow_;
    int index_;
};

// One row on screen. It is known by its key, so it stays the same item while newer rows come
// in under it, and turns invalid once its row is gone from the screen.
class LineRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LineRowAccessible(ChatLineView* view, QString key) : view_(view), key_(std::move(key)) {}
    ~LineRowAccessible() override {
        // QAccessible holds the registered buttons, so they do not go away with the vector of ids.
        // They point back at this row and have to go first.
        for (QAccessible::Id id : buttons_) QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return row() >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Buttons are made in order up to the one asked for, so position and index agree: child(2)
        // on a fresh row makes three. The vector does not shrink when the row paints fewer;
        // childCount goes by the layout and hides the surplus.
        while (int(buttons_.size()) <= index) {
            auto* button = new RowButtonAccessible(const_cast<LineRowAccessible*>(this), view_, [this] { return row(); },
                                                   int(buttons_.size()));
            buttons_.push_back(QAccessible::registerAccessibleInterface(button));
        }
        return QAccessible::accessibleInterface(buttons_[size_t(index)]);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* button = child(i); button->rect().contains(x, y)) return button;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override {
        const int at = row();
        return at < 0 ? 0 : int(buttonsOf(view_->layoutOf(at)).size());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Searches only the buttons already made; one that child() has not handed out cannot be
        // what the caller holds.
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (QAccessible::accessibleInterface(buttons_[i]) == child) return int(i);
        return -1;
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override {
        const int at = row();
        if (at < 0 || kind != QAccessible::Name) return {};
        return view_->model()->index(at, 0).data(Qt::AccessibleTextRole).toString();
    }

    QRect rect() const override {
        const int at = row();
        if (at < 0) return {};
        const QRect inView = view_->visualRect(view_->model()->index(at, 0));
        return QRect(view_->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        const int at = row();
        // Returns before the comparison below: a view without a current row has
        // currentIndex().row() at -1, which would match a row that is gone and mark it selected.
        if (at < 0) {
            state.invisible = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        state.busy = view_->layoutOf(at).busy;
        const bool current = view_->currentIndex().row() == at;
        state.focused = current && view_->hasFocus();
        state.selected = current;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        const int at = row();
        if (at < 0) return;
        if (name == pressAction()) view_->activateRow(at);
        if (name == showMenuAction()) view_->openMenuOfRow(at);
    }

private:
    int row() const {
        // Gives -1 for a view that is destroyed or has no model, and for a key not on screen; the
        // other methods test for that before they touch the view. The number is good for the
        // current call only, as rows shift when others come in.
        if (!view_ || !view_->model()) return -1;
        for (int at : view_->rowsOnScreen()) {
            if (view_->keyOfRow(at) == key_) return at;
        }
        return -1;
    }

    QPointer<ChatLineView> view_;
    QString key_;
    mutable std::vector<QAccessible::Id> buttons_;
};

// The view: its rows on screen, newest last as they are read top to bottom, then the views
// other features put over rows.
class LineViewAccessible : public QAccessibleWidget {
public:
    explicit LineViewAccessible(ChatLineView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~LineViewAccessible() override { dropRows(); }

    // Rows take the first indexes and real child widgets follow. With 8 rows on screen, child(9)
    // is widget child 1, and indexOfChild adds the 8 back.
    int childCount() const override { return int(readingOrder().size()) + QAccessibleWidget::childCount(); }

    QAccessibleInterface* child(int index) const override {
        const std::vector<int> rows = readingOrder();
        if (index < 0) return nullptr;
        if (index < int(rows.size())) return rowItem(rows[size_t(index)]);
        return QAccessibleWidget::child(index - int(rows.size()));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<int> rows = readingOrder();
        for (size_t i = 0; i < rows.size(); ++i) {
            // Comparing pointers works because rowItem returns the same registered item for the
            // same key.
            if (rowItem(rows[i]) == child) return int(i);
        }
        const int other = QAccessibleWidget::indexOfChild(child);
        return other < 0 ? -1 : int(rows.size()) + other;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        for (int row : readingOrder()) {
            QAccessibleInterface* item = rowItem(row);
            if (item->rect().contains(x, y)) return item;
        }
        return QAccessibleWidget::childAt(x, y);
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        // The current row counts as focused only while the view has the keyboard focus. If that
        // row is scrolled out of sight there is no item for it, and the answer is null.
        if (!view()->hasFocus() || !current.isValid()) return QAccessibleWidget::focusChild();
        const std::vector<int> rows = readingOrder();
        return std::find(rows.begin(), rows.end(), current.row()) != rows.end() ? rowItem(current.row()) : nullptr;
    }

private:
    ChatLineView* view() const { return static_cast<ChatLineView*>(widget()); }

    std::vector<int> readingOrder() const {
        std::vector<int> rows = view()->rowsOnScreen();
        // rowsOnScreen comes in the opposite order to reading, so rows 0, 1, 2 become 2, 1, 0.
        // Every index given to the reader counts in this order.
        std::reverse(rows.begin(), rows.end());
        return rows;
    }

    QAccessibleInterface* rowItem(int row) const {
        const QString key = view()->keyOfRow(row);
        // An unknown key yields id 0, which has no interface, so the lookup falls through to
        // making the item.
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(rowIds_.value(key))) return known;
        // Tidying comes before the new item is registered and spares the rows on screen, so items
        // handed out for neighbouring rows in the same pass stay alive.
        if (rowIds_.size() > keptRowItems) dropRowsOffScreen();
        auto* item = new LineRowAccessible(view(), key);
        rowIds_.insert(key, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    // Rows that left the screen are dropped now and then, so a long read does not pile them up.
    void dropRowsOffScreen() const {
        QSet<QString> onScreen;
        for (int row : view()->rowsOnScreen()) onScreen.insert(view()->keyOfRow(row));
        // The iterator moves on either by ++ or by what erase returns; stepping an erased iterator
        // would be invalid.
        for (auto it = rowIds_.begin(); it != rowIds_.end();) {
            if (onScreen.contains(it.key())) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it.value());
            it = rowIds_.erase(it);
        }
    }

    void dropRows() const {
        // Needs only the ids, not the view, so it can run from the destructor while the widget is
        // going away.
        for (QAccessible::Id id : std::as_const(rowIds_)) QAccessible::deleteAccessibleInterface(id);
        rowIds_.clear();
    }

    mutable QHash<QString, QAccessible::Id> rowIds_;
};

QAccessibleInterface* lineViewAccessible(const QString& className, QObject* object) {
    // Any other class gets null, which leaves it to Qt's other factories.
    if (className != QLatin1String(ChatLineView::staticMetaObject.className())) return nullptr;
    auto* view = qobject_cast<ChatLineView*>(object);
    return view ? new LineViewAccessible(view) : nullptr;
}

}  // namespace

void installLineViewAccessibility() {
    // The static is initialised on the first call only, so the factory goes in once however many
    // line views are made.
    static const bool installed = [] {
        QAccessible::installFactory(lineViewAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace velto
