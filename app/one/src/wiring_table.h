#pragma once
// The start-up wiring of one subsystem: a table of the hook slots it fills, each named by the
// expression that reads it (VELTO_SLOT(VeltoChat::hooks.syncStyle)), so a renamed slot breaks the
// build. service_wiring.cpp lists every subsystem's table; the start-up test reads them.
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace velto {

struct HookSlot {
    QString name;                 // "Class::hooks.slot", or the step for a row that fills no slot
    const void* slot = nullptr;   // the slot it fills; none for a start-up step (a route, a handler)
    bool appends = false;         // adds to a list that other rows may add to as well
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
template <typename T>
bool holds(T* slot) {
    return slot != nullptr;
}
inline bool holds(const QString& slot) { return !slot.isEmpty(); }
inline bool holds(bool slot) { return slot; }

// A slot as a row names it: its expression as written and the slot itself.
template <typename Slot>
struct SlotRef {
    QString name;
    Slot* slot;
};

// The row of a slot that start-up sets to `value`, given as the slot's own type so a function
// or a lambda needs no cast to the slot's std::function.
template <typename Slot>
HookSlot set(SlotRef<Slot> ref, std::type_identity_t<Slot> value) {
    Slot* slot = ref.slot;
    return HookSlot{std::move(ref.name), slot, false, [slot, value] { *slot = value; }, [slot] { return holds(*slot); }};
}

// The row of a list slot that start-up adds to with `fill`.
template <typename Slot>
HookSlot addTo(SlotRef<Slot> ref, std::function<void()> fill) {
    Slot* slot = ref.slot;
    return HookSlot{std::move(ref.name), slot, true, std::move(fill), [slot] { return holds(*slot); }};
}

// A start-up step that fills no slot of a Hooks struct (a route, a service's own handler list).
inline HookSlot step(QString name, std::function<void()> fill, std::function<bool()> filled) {
    return HookSlot{std::move(name), nullptr, false, std::move(fill), std::move(filled)};
}

}  // namespace wiring

}  // namespace velto

// Names a slot for a wiring row by the expression that reads it.
#define VELTO_SLOT(slot) \
    ::velto::wiring::SlotRef<std::remove_reference_t<decltype(slot)>> { QStringLiteral(#slot), &(slot) }
