#pragma once
// The start-up wiring of one subsystem: a table of the hook slots it fills, each named after the
// class that reads it, with the filler and a way to see whether the slot holds something now.
// service_wiring.cpp lists every subsystem's table; the start-up test reads the slots through it.
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

struct HookSlot {
    QString name;  // "Class::slot"
    std::function<void()> fill;
    std::function<bool()> filled;
};

struct SubsystemWiring {
    QString subsystem;
    std::vector<HookSlot> hookSlots;
};

namespace wiring {

// Whether a slot holds something: a function or a list that is not empty, a text that is not
// empty, an optional that has a value, an object that is there, a switch that is on.
template <typename Signature>
bool holds(const std::function<Signature>& slot) {
    return bool(slot);
}
template <typename T>
bool holds(const std::vector<T>& slot) {
    return !slot.empty();
}
template <typename T>
bool holds(const std::optional<T>& slot) {
    return slot.has_value();
}
template <typename T>
bool holds(const QPointer<T>& slot) {
    return !slot.isNull();
}
inline bool holds(const QString& slot) { return !slot.isEmpty(); }
inline bool holds(bool slot) { return slot; }

// The row of a slot that start-up sets to `value`.
template <typename Slot, typename Value>
HookSlot set(QString name, Slot& slot, Value value) {
    return HookSlot{std::move(name), [&slot, value] { slot = value; }, [&slot] { return holds(slot); }};
}

}  // namespace wiring

}  // namespace velto
