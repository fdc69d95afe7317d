#pragma once
// Values that a widget subtree inherits from the nearest ancestor that provides one (the
// theme, the screen settings). A widget reads them when it is built.
#include <QObject>
#include <QWidget>

namespace velto {

// The place in the widget tree a page is being built for. A page made without a parent
// (`new Page`) reads its inherited values from there, so it comes out in the text size and
// theme of the frame it is laid into afterwards. Scopes nest; the innermost place is asked first.
class BuildingUnder {
public:
    explicit BuildingUnder(QWidget* place) : place_(place), outer_(innermost()) { innermost() = this; }
    ~BuildingUnder() { innermost() = outer_; }
    BuildingUnder(const BuildingUnder&) = delete;
    BuildingUnder& operator=(const BuildingUnder&) = delete;

    // The place of the innermost scope, or null outside any.
    static QWidget* current() { return innermost() ? innermost()->place_ : nullptr; }

private:
    template <typename T>
    friend const T* lookupInherited(const QWidget* widget);
    static BuildingUnder*& innermost() {
        static thread_local BuildingUnder* scope = nullptr;
        return scope;
    }

    QWidget* place_;
    BuildingUnder* outer_;
};

namespace detail {
template <typename T>
class InheritedHolder : public QObject {
public:
    InheritedHolder(QObject* owner, T value) : QObject(owner), value(std::move(value)) {}
    T value;
};
}  // namespace detail

// Gives the widget and everything below it this value (replacing one it gave before).
template <typename T>
void provideInherited(QWidget* widget, T value) {
    for (QObject* child : widget->children()) {
        if (auto* holder = dynamic_cast<detail::InheritedHolder<T>*>(child)) {
            holder->value = std::move(value);
            return;
        }
    }
    new detail::InheritedHolder<T>(widget, std::move(value));
}

namespace detail {
// The value given by the widget or its nearest ancestor, or null; `top` is the last widget looked at.
template <typename T>
const T* lookupAlong(const QWidget* widget, const QWidget*& top) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        top = w;
        for (QObject* child : w->children()) {
            // Holders are never widgets; the cheap test spares a list of a thousand rows as many casts.
            // A parent deleting its children leaves a null where each deleted one stood.
            if (!child || child->isWidgetType()) continue;
            if (auto* holder = dynamic_cast<detail::InheritedHolder<T>*>(child)) return &holder->value;
        }
    }
    return nullptr;
}
}  // namespace detail

// The value given by the widget or its nearest ancestor, or null. A widget whose topmost
// ancestor has no parent yet, while a page is being built, reads on from the place it is built for.
template <typename T>
const T* lookupInherited(const QWidget* widget) {
    const QWidget* top = nullptr;
    if (const T* given = detail::lookupAlong<T>(widget, top)) return given;
    for (BuildingUnder* scope = BuildingUnder::innermost(); scope; scope = scope->outer_) {
        const QWidget* placeTop = nullptr;
        const T* given = detail::lookupAlong<T>(scope->place_, placeTop);
        // A place inside the widget's own tree stands for nothing more than the widget's ancestors.
        if (given && placeTop != top) return given;
    }
    return nullptr;
}

}  // namespace velto
