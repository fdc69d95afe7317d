#include "ui/src/kit_accessible.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace velto {

namespace {

const char* const buttonMark = "veltoKitButton";  // the property: active, inside shown

struct ButtonMark {
    bool active = true;
    bool insideShown = false;
};

ButtonMark markOf(const QWidget* widget) {
    const QVariantList mark = widget->property(buttonMark).toList();
    return {mark.value(0).toBool(), mark.value(1).toBool()};
}

// A press and a release in the middle of the widget, given to the child that lies there; Qt
// passes them up to the widget that takes taps.
void tapMiddle(QWidget* widget) {
    const QPoint middle = widget->rect().center();
    QWidget* target = widget->childAt(middle);
    if (!target) target = widget;
    const QPointF local = target->mapFrom(widget, middle);
    const QPointF global = widget->mapToGlobal(QPointF(middle));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

class KitButtonAccessible : public QAccessibleWidget {
public:
    explicit KitButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    int childCount() const override { return markOf(widget()).insideShown ? QAccessibleWidget::childCount() : 0; }
    QAccessibleInterface* child(int index) const override {
        return markOf(widget()).insideShown ? QAccessibleWidget::child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return markOf(widget()).insideShown ? QAccessibleWidget::indexOfChild(child) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return markOf(widget()).insideShown ? QAccessibleWidget::childAt(x, y) : nullptr;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (!markOf(widget()).active) state.disabled = true;
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (markOf(widget()).active) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!markOf(widget()).active) return;
        // After the accessibility call has been answered: a tap may open a page or a dialog.
        QMetaObject::invokeMethod(
            widget(), [target = widget()] { tapMiddle(target); }, Qt::QueuedConnection);
    }
};

QAccessibleInterface* kitFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(buttonMark).isValid()) return nullptr;
    return new KitButtonAccessible(widget);
}

}  // namespace

void KitAccessible::markButton(QWidget* widget, bool active, Inside inside) {
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(buttonMark, QVariantList{active, inside == Inside::shown});
    // Naming a widget may already have made it a plain interface; drop that one so the next
    // query comes through the factory.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<KitButtonAccessible*>(made)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace velto
