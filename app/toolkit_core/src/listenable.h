#pragma once
// Things a screen element can listen to: a Listenable says changed() when its value moved on;
// ValueNotifier<T> holds one value and says so only when a new one differs; Listenable::merge
// says changed() whenever any of several does. Rebuild (ui/rebuild.h) listens to them.
#include <QObject>
#include <QPointer>
#include <initializer_list>
#include <utility>
#include <vector>

namespace velto {

class Listenable : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A listenable (owned by `owner`) that changes whenever any of `sources` changes.
    static Listenable* merge(std::initializer_list<Listenable*> sources, QObject* owner);

signals:
    void changed();
};

template <typename T>
class ValueNotifier : public Listenable {
public:
    explicit ValueNotifier(T value = T(), QObject* parent = nullptr) : Listenable(parent), value_(std::move(value)) {}

    const T& value() const { return value_; }
    // Tells listeners only when the value differs from the one held.
    void setValue(T value) {
        if (value_ == value) return;
        value_ = std::move(value);
        emit changed();
    }

private:
    T value_;
};

}  // namespace velto
