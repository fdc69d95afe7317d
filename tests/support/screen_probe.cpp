#include "screen_probe.h"

#include "toolkit_core/src/clock.h"
#include "wire_watch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMetaEnum>
#include <QScrollArea>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace velto {

namespace {

QString roleName(QAccessible::Role role) {
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(int(role), 16);
}

// A row of a list counts while its list is shown, also when it is scrolled out of sight (Qt then
// calls it invisible): a member scrolls to it, and click() does.
bool isShown(QAccessibleInterface* node) {
    if (auto* widget = qobject_cast<QWidget*>(node->object())) return widget->isVisible();
    return node->tableCellInterface() || !node->state().invisible;
}

QString nameOf(QAccessibleInterface* node) { return node->text(QAccessible::Name); }

bool matches(QAccessibleInterface* node, const QString& name, QAccessible::Role role) {
    if (role != QAccessible::NoRole && node->role() != role) return false;
    return nameOf(node) == name;
}

// An item view's accessible interface keeps the rows it handed out; Qt tells it of model
// changes only while a screen reader is attached. Without one (offscreen tests) the probe
// drops those rows before it reads the view, so it sees the rows as they are now.
void forgetStaleRows(QAccessibleInterface* node) {
    if (QAccessible::isActive()) return;
    auto* table = node->tableInterface();
    if (!table || !node->object()) return;
    QAccessibleTableModelChangeEvent reset(node->object(), QAccessibleTableModelChangeEvent::ModelReset);
    table->modelChange(&reset);
}

// The item view that shows a row, and the row's index in its model.
std::pair<QAbstractItemView*, QModelIndex> rowOf(QAccessibleInterface* node) {
    auto* cell = node->tableCellInterface();
    QAccessibleInterface* parent = node->parent();
    auto* view = parent ? qobject_cast<QAbstractItemView*>(parent->object()) : nullptr;
    if (!cell || !view || !view->model()) return {nullptr, {}};
    return {view, view->model()->index(cell->rowIndex(), cell->columnIndex(), view->rootIndex())};
}

// A member's click also brings its window to the front, which gives it the keyboard focus.
void activateWindowOf(QWidget* widget) {
    QWidget* window = widget->window();
    if (window->isActiveWindow()) return;
    window->activateWindow();
    settleEventLoop();
}

void bringIntoView(QWidget* widget) {
    for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above)) area->ensureWidgetVisible(widget);
    }
}

}  // namespace

ScreenProbe::ScreenProbe(QWidget* root) : root_(root), hasRoot_(root != nullptr) {}

void ScreenProbe::walk(const std::function<bool(QAccessibleInterface*, int)>& visit) const {
    std::function<bool(QAccessibleInterface*, int)> descend = [&](QAccessibleInterface* node, int depth) {
        if (!node || !node->isValid() || !isShown(node)) return true;
        if (!visit(node, depth)) return false;
        forgetStaleRows(node);
        const int count = node->childCount();
        for (int i = 0; i < count; ++i) {
            if (!descend(node->child(i), depth + 1)) return false;
        }
        return true;
    };
    if (hasRoot_) {
        if (root_) descend(QAccessible::queryAccessibleInterface(root_), 0);
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !descend(QAccessible::queryAccessibleInterface(window), 0)) return;
    }
}

QAccessibleInterface* ScreenProbe::find(const QString& name, QAccessible::Role role) const {
    QAccessibleInterface* found = nullptr;
    if (name.trimmed().isEmpty()) return nullptr;
    walk([&](QAccessibleInterface* node, int) {
        if (matches(node, name, role)) found = node;
        return found == nullptr;
    });
    return found;
}

QWidget* ScreenProbe::widget(const QString& name, QAccessible::Role role) const {
    QAccessibleInterface* node = find(name, role);
    if (!node) return nullptr;
    if (auto* widget = qobject_cast<QWidget*>(node->object())) return widget;
    return rowOf(node).first;
}

QAccessibleInterface* ScreenProbe::require(const QString& name, QAccessible::Role role) const {
    QAccessibleInterface* node = find(name, role);
    if (!node) {
        ADD_FAILURE() << "no visible control named \"" << name.toStdString() << "\""
                      << (role == QAccessible::NoRole ? "" : " of role " + roleName(role).toStdString())
                      << "; shown:\n"
                      << describe().toStdString();
    }
    return node;
}

bool ScreenProbe::shows(const QString& text) const {
    bool seen = false;
    if (text.isEmpty()) return false;
    walk([&](QAccessibleInterface* node, int) {
        seen = nameOf(node) == text || node->text(QAccessible::Value) == text;
        return !seen;
    });
    return seen;
}

QStringList ScreenProbe::texts() const {
    QStringList shown;
    walk([&](QAccessibleInterface* node, int) {
        const QString name = nameOf(node);
        if (!name.trimmed().isEmpty()) shown << name;
        if (node->role() == QAccessible::EditableText) {
            const QString value = node->text(QAccessible::Value);
            if (!value.isEmpty()) shown << value;
        }
        return true;
    });
    return shown;
}

QString ScreenProbe::value(const QString& name, QAccessible::Role role) const {
    QAccessibleInterface* node = require(name, role);
    return node ? node->text(QAccessible::Value) : QString();
}

bool ScreenProbe::click(const QString& name, QAccessible::Role role) {
    QAccessibleInterface* node = require(name, role);
    if (!node) return false;
    if (auto* widget = qobject_cast<QWidget*>(node->object())) {
        activateWindowOf(widget);
        bringIntoView(widget);
        // A member's click lands on the deepest child under the pointer and goes up from there.
        const QPoint centre = widget->rect().center();
        QWidget* target = widget->childAt(centre);
        if (!target) target = widget;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(widget, centre));
        return true;
    }
    const auto [view, index] = rowOf(node);
    if (!view) {
        ADD_FAILURE() << "\"" << name.toStdString() << "\" is neither a widget nor a row of a list";
        return false;
    }
    activateWindowOf(view);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    return true;
}

bool ScreenProbe::type(const QString& name, const QString& text, QAccessible::Role role) {
    QAccessibleInterface* node = require(name, role);
    auto* field = node ? qobject_cast<QWidget*>(node->object()) : nullptr;
    if (!field) return false;
    activateWindowOf(field);
    bringIntoView(field);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    QTest::keyClicks(field, text);
    return true;
}

void ScreenProbe::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    if (!target && root_) target = root_->focusWidget() ? root_->focusWidget() : root_->window();
    if (!target) target = QApplication::activeWindow();
    if (!target) {
        ADD_FAILURE() << "no widget to press a key on";
        return;
    }
    QTest::keyClick(target, key, modifiers);
}

bool ScreenProbe::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds within,
                          std::chrono::milliseconds step) {
    VirtualTime* time = VirtualTime::current();
    if (!time) {
        ADD_FAILURE() << "waitFor runs on the virtual clock: make a VirtualTime first";
        return false;
    }
    for (std::chrono::milliseconds waited{0};; waited += step) {
        settleEventLoop();
        if (condition()) return true;
        if (waited >= within) return false;
        // A moment of real time for what arrives from outside the event loop (socket data).
        QThread::msleep(1);
        // The clock stands still while a call to the test service is on its way, so a slow
        // machine neither times it out nor spends the wait's time on it.
        if (!testing_support::waitForTheWire()) {
            ADD_FAILURE() << testing_support::callsOnTheWire() << " calls to the test service never ended";
            return false;
        }
        time->advance(step);
    }
}

QString ScreenProbe::describe() const {
    QStringList lines;
    walk([&](QAccessibleInterface* node, int depth) {
        QString line = QString(depth * 2, ' ') + roleName(node->role());
        const QString name = nameOf(node);
        if (!name.isEmpty()) line += " \"" + name + "\"";
        const QString value = node->text(QAccessible::Value);
        if (!value.isEmpty()) line += " = \"" + value + "\"";
        lines << line;
        return true;
    });
    return lines.join('\n');
}

}  // namespace velto
