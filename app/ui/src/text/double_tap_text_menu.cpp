/*
 * Turns double taps and context-menu requests on a text field into one menu. The event filter
 * passes touches to down, which pairs them by time and distance and starts a timer; show then
 * selects the tapped word if nothing is selected and queues open. A context-menu request goes to
 * open directly. There the item list is built from the field's standard menu and its present text
 * and selection, shown as a route of the navigator, and the picked item's action is called. As
 * time passes between these steps, the field is held weakly and looked at again.
 */
#include "ui/src/text/double_tap_text_menu.h"
#include "toolkit/src/menu_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/text/text_field_access.h"
#include <QAbstractScrollArea>
#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <algorithm>

namespace velto {

namespace {

using Kind = TextMenuItem::Kind;

// Cuts off the shortcut that follows a tab and the mnemonic mark: "Cu&t", a tab and "Ctrl+X" give
// "Cut".
QString labelOf(const QAction* action) {
    QString label = action->text().section('\t', 0, 0);
    label.remove('&');
    return label;
}

// Qt names some entries by their icon, all by their label.
Kind kindOf(const QAction* action) {
    // Either match is enough: the object name still works where the label is translated, and the
    // label is compared in lower case, so "Select All" matches too.
    const QString name = action->objectName(), label = labelOf(action).toLower();
    if (name == "edit-cut" || label == "cut") return Kind::cut;
    if (name == "edit-copy" || label == "copy") return Kind::copy;
    if (name == "edit-paste" || label == "paste") return Kind::paste;
    if (name == "select-all" || label == "select all") return Kind::selectAll;
    return Kind::other;
}

// The caller owns the menu it gets. Another kind of widget gives null, and its item list then
// starts empty.
QMenu* standardMenu(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->createStandardContextMenu();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return plain->createStandardContextMenu();
    return nullptr;
}

// Builds actions that may be called long after this returns: they hold the field through a
// QPointer and do nothing once it is gone. The helper takes the same operation from both field
// classes and picks the fitting one when it is called.
TextMenuActions actionsOf(QWidget* field) {
    QPointer<QWidget> target(field);
    auto call = [target](auto lineCall, auto plainCall) {
        return [target, lineCall, plainCall] {
            if (auto* line = qobject_cast<QLineEdit*>(target.data())) (line->*lineCall)();
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(target.data())) (plain->*plainCall)();
        };
    };
    TextMenuActions actions;
    actions.copy = call(&QLineEdit::copy, &QPlainTextEdit::copy);
    actions.paste = call(&QLineEdit::paste, &QPlainTextEdit::paste);
    actions.selectAll = call(&QLineEdit::selectAll, &QPlainTextEdit::selectAll);
    // Reads the text and selection at the moment of the call. With "hello world" and 0 to 6
    // selected, "hello " goes to the clipboard, "world" stays, and the caret lands at 0.
    actions.cut = [target] {
        if (!target) return;
        const QString text = TextFieldAccess::text(target);
        const TextSelection s = TextFieldAccess::selection(target);
        TextClipboard::put(text.mid(s.start(), s.end() - s.start()));
        TextFieldAccess::setValue(target, {text.left(s.start()) + text.mid(s.end()), TextSelection::collapsed(s.start())});
    };
    return actions;
}

// Maps a viewport to the scroll area around it, so an event on a multi-line field's viewport
// counts as the field's own.
QWidget* inputOf(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && qobject_cast<QAbstractScrollArea*>(widget->parentWidget())) return widget->parentWidget();
    return widget;
}

}  // namespace

DoubleTapTextMenu* DoubleTapTextMenu::attach(QWidget* field) { return new DoubleTapTextMenu(field); }

// The field is the parent, so this object and its filters go away with it.
DoubleTapTextMenu::DoubleTapTextMenu(QWidget* field) : QObject(field), field_(field), wait_(new WidgetTimer(this)) {
    field->installEventFilter(this);
    // A multi-line field takes its touches on its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(field)) area->viewport()->installEventFilter(this);
}

int DoubleTapTextMenu::rank(Kind kind) {
    switch (kind) {
    case Kind::cut: return 0;
    case Kind::copy: return 1;
    case Kind::paste: return 2;
    case Kind::selectAll: return 3;
    case Kind::other: return 4;
    }
    return 4;
}

std::vector<TextMenuItem> DoubleTapTextMenu::itemsOf(std::vector<TextMenuItem> items, const TextValue& value,
                                                     const TextMenuActions& actions, bool readOnly) {
    // Offered entries are removed first; the checks for read-only further down keep the same two
    // kinds from being added back.
    if (readOnly)
        std::erase_if(items, [](const TextMenuItem& i) { return i.kind == Kind::cut || i.kind == Kind::paste; });
    auto has = [&](Kind kind) {
        return std::any_of(items.begin(), items.end(), [kind](const TextMenuItem& i) { return i.kind == kind; });
    };
    const int length = int(value.text.size());
    const TextSelection s = value.selection;
    // A selection with a negative end, or one that reaches past the text, adds neither Copy nor
    // Cut.
    const bool validRange = s.base >= 0 && s.extent >= 0 && s.end() <= length;
    if (validRange && !s.isCollapsed()) {
        if (!has(Kind::copy)) items.push_back({Kind::copy, "Copy", actions.copy});
        if (!readOnly && !has(Kind::cut)) items.push_back({Kind::cut, "Cut", actions.cut});
    }
    // Left out when there is no text or when all of it is selected already: for "abc", a selection
    // of 0 to 3 adds nothing and 0 to 2 adds the item.
    if (length > 0 && !(s.start() == 0 && s.end() == length) && !has(Kind::selectAll))
        items.push_back({Kind::selectAll, "Select all", actions.selectAll});
    // The clipboard is not asked here, so a writable field gets Paste even if its own entry was
    // skipped as disabled.
    if (!readOnly && !has(Kind::paste)) items.push_back({Kind::paste, "Paste", actions.paste});
    // Items were appended in the order of the checks, so the rank sets the final order: Copy, Cut,
    // Paste becomes Cut, Copy, Paste. Entries of the kind other share rank 4, and the stable sort
    // keeps them in the field's own order.
    std::stable_sort(items.begin(), items.end(),
                     [](const TextMenuItem& a, const TextMenuItem& b) { return rank(a.kind) < rank(b.kind); });
    return items;
}

std::vector<TextMenuItem> DoubleTapTextMenu::itemsOf(QWidget* field) {
    // What the field offers: the usable entries of its own standard menu.
    std::vector<TextMenuItem> offered;
    if (QMenu* menu = standardMenu(field)) {
        menu->setParent(field, menu->windowFlags());
        menu->deleteLater();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isEnabled() || !action->isVisible()) continue;
            QPointer<QAction> kept(action);
            offered.push_back({kindOf(action), labelOf(action), [kept] {
                                   if (kept) kept->trigger();
                               }});
        }
    }
    const TextValue value{TextFieldAccess::text(field), TextFieldAccess::selection(field)};
    return itemsOf(std::move(offered), value, actionsOf(field), TextFieldAccess::isReadOnly(field));
}

void DoubleTapTextMenu::open(QWidget* field, QPoint global) {
    // Without a field, or with no navigator found for it, there is nowhere to show a menu and
    // nothing happens.
    Navigator* navigator = field ? Navigator::of(field) : nullptr;
    if (!navigator) return;
    std::vector<TextMenuItem> items = itemsOf(field);
    std::vector<MenuEntry> entries;
    // An entry's value is its index in items, which is how the choice is turned back into an
    // action below.
    for (size_t i = 0; i < items.size(); ++i) entries.push_back({items[i].label, int(i)});
    const QPoint at = navigator->mapFromGlobal(global);
    QPointer<Navigator> guard(navigator);
    // The task goes on after this function has returned, so it takes the lists by value and holds
    // the navigator weakly.
    startOwnedTask(field, "text menu", [guard, at, entries, items]() -> QCoro::Task<> {
        if (!guard) co_return;
        std::unique_ptr<Route> menu = MenuRoute::at(at, entries);
        const std::optional<int> choice = co_await guard->push<int>(std::move(menu));
        // The menu may give no choice, and an item may carry no action; both end the task quietly.
        if (choice && *choice >= 0 && *choice < int(items.size()) && items[size_t(*choice)].action)
            items[size_t(*choice)].action();
    });
}

bool DoubleTapTextMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Qt reports the second of two quick presses as a double click and not as a press, so both
        // events feed the same pairing. The press is passed on, which lets the field place its
        // caret and take the focus.
        down(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    case QEvent::MouseButtonDblClick:
        // The double tap is this menu's: the field's own word selection would not leave
        // white space unselected.
        down(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::ContextMenu:
        if (inputOf(watched) == field_) {
            // The request is consumed, which keeps the field from opening its standard menu as
            // well.
            open(field_, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return false;
    default:
        return false;
    }
}

void DoubleTapTextMenu::down(QPoint global) {
    const Timestamp now = Clock::nowUtc();
    // Timestamps are in microseconds, so the 300 ms limit is 300000. Touches at 0 and 250 ms that
    // lie 20 units apart make a pair, and show runs at about 600 ms.
    if (lastDown_ && now.micros() - lastDown_->micros() <= qint64(doubleTapMs) * 1000 &&
        QLineF(lastPosition_, global).length() <= doubleTapDistance) {
        // Forgetting the pair makes a third quick touch the first of a new one; otherwise it would
        // pair with a touch already used.
        lastDown_.reset();
        wait_->startOnce(showAfterMs, [this, global] { show(global); });
        return;
    }
    lastDown_ = now;
    lastPosition_ = global;
}

void DoubleTapTextMenu::show(QPoint global) {
    QWidget* field = field_;
    // The wait gave the field time to be deleted, hidden or left by the focus; in each case no
    // menu opens.
    if (!field || !field->isVisible() || !field->hasFocus()) return;
    const QString text = TextFieldAccess::text(field);
    if (TextFieldAccess::selection(field).isCollapsed() && !text.isEmpty()) {
        const std::optional<int> at = TextFieldAccess::positionAt(field, global);
        const TextSelection word = at ? TextFieldAccess::wordAt(field, *at) : TextSelection{};
        const QString words = text.mid(word.start(), word.end() - word.start());
        // The stretch found may be a run of spaces, which stays unselected. A selection made
        // earlier is never replaced, as this block runs only for a collapsed one.
        if (!word.isCollapsed() && !words.trimmed().isEmpty()) TextFieldAccess::select(field, word);
    }
    QPointer<QWidget> still(field);
    // Opening waits for a later turn of the event loop, so the field is checked once more then.
    QMetaObject::invokeMethod(this, [still, global] {
        if (still && still->isVisible()) open(still, global);
    }, Qt::QueuedConnection);
}

}  // namespace velto
