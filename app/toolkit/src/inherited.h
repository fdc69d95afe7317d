#pragma once
// Values that a widget subtree inherits from the nearest ancestor that provides one (the
// theme, the screen settings). A widget reads them when it is built.
#include <QObject>
#include <QWidget>

namespace velto {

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

// The value given by the widget or its nearest ancestor, or null.
template <typename T>
const T* lookupInherited(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        for (QObject* child : w->children()) {
            if (auto* holder = dynamic_cast<detail::InheritedHolder<T>*>(child)) return &holder->value;
        }
    }
    return nullptr;
}

}  // namespace velto
