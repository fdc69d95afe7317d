#include "ui/src/kit_accessible.h"

#include "ui/src/page_frame.h"
#include <QAccessible>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>

namespace velto {

namespace {

const char* const buttonMark = "veltoKitButton";  // the property: active, inside shown
const char* const pictureMark = "veltoKitPicture";
const char* const groupMark = "veltoKitGroup";
const char* const busyMark = "veltoKitBusy";  // the property: whether the rows are still coming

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

// A scroll area as Qt 6.4 announces it (its viewport, the bars that show and the corner), but
// asked for a child past the end it answers none. Qt's own reads past its list: a screen
// reader that counted the children just before a bar hid crashed the program.
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList list = children();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object()) return -1;
        return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QWidget* part : children())
            if (part->isVisible() && QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        return nullptr;
    }

private:
    QWidgetList children() const {
        auto* area = static_cast<QAbstractScrollArea*>(widget());
        QWidgetList list;
        if (!area) return list;
        if (area->viewport()) list.append(area->viewport());
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget()) list.append(bar->parentWidget());
        if (area->cornerWidget() && area->cornerWidget()->isVisible()) list.append(area->cornerWidget());
        return list;
    }
};

// A page is announced busy while its first load runs and ready after, as a screen reader tells
// it; its other answers are Qt's own.
class PageFrameAccessible : public QAccessibleWidget {
public:
    explicit PageFrameAccessible(PageFrame* frame) : QAccessibleWidget(frame) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = static_cast<const PageFrame*>(widget())->state() == PageFrame::State::loading;
        return state;
    }
};

// A holder whose rows are still coming is announced busy; its other answers are Qt's own.
class BusyHolderAccessible : public QAccessibleWidget {
public:
    explicit BusyHolderAccessible(QWidget* widget) : QAccessibleWidget(widget) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = widget()->property(busyMark).toBool();
        return state;
    }
};

QAccessibleInterface* kitFactory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (widget->property(buttonMark).isValid()) return new KitButtonAccessible(widget);
    if (widget->property(pictureMark).isValid()) return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (widget->property(groupMark).isValid()) return new QAccessibleWidget(widget, QAccessible::Grouping);
    if (widget->property(busyMark).isValid()) return new BusyHolderAccessible(widget);
    if (className == QLatin1String("velto::PageFrame")) return new PageFrameAccessible(static_cast<PageFrame*>(widget));
    // Text fields and lists have interfaces of their own, asked for under their own class
    // names before these.
    if (className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea"))
        return new ScrollAreaAccessible(static_cast<QAbstractScrollArea*>(widget));
    // The kit's cut-to-fit texts are read as the labels they stand for, under their whole text.
    if (className == QLatin1String("velto::ElidedText") || className == QLatin1String("velto::FitText"))
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    return nullptr;
}

}  // namespace

void KitAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    (void)installed;
}

void KitAccessible::markButton(QWidget* widget, bool active, Inside inside) {
    install();
    widget->setProperty(buttonMark, QVariantList{active, inside == Inside::shown});
    // Naming a widget may already have made it a plain interface; drop that one so the next
    // query comes through the factory.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<KitButtonAccessible*>(made)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void KitAccessible::markPicture(QWidget* widget) {
    install();
    widget->setProperty(pictureMark, true);
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && made->role() != QAccessible::Graphic) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void KitAccessible::markGroup(QWidget* widget) {
    install();
    widget->setProperty(groupMark, true);
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && made->role() != QAccessible::Grouping) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void KitAccessible::markBusy(QWidget* widget, bool busy) {
    install();
    const QVariant was = widget->property(busyMark);
    if (was.isValid() && was.toBool() == busy) return;
    widget->setProperty(busyMark, busy);
    if (!was.isValid()) {
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        if (made && !dynamic_cast<BusyHolderAccessible*>(made)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        if (!busy) return;
    }
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace velto
