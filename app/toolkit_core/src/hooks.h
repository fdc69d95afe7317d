#pragma once
// The one way in for a neighbour: a class that reads slots filled by other subsystems declares
// them in one `struct Hooks`, kept as `static inline Hooks hooks`, and lists the fields once with
// VELTO_HOOK_FIELDS so the start-up test can walk them. An empty slot means that part is off.
// Tests change slots inside a ScopedRestore, which puts the whole struct back.
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velto {

// One slot of a Hooks struct: its name and where it sits.
template <typename Hooks, typename Slot>
struct HookField {
    const char* name;
    Slot Hooks::* member;
};

// Copies a Hooks struct (or any registry value) and puts it back when the scope ends; given a
// replacement or a change, puts that in place for the scope.
template <typename Hooks>
class ScopedRestore {
public:
    explicit ScopedRestore(Hooks& hooks) : hooks_(hooks), saved_(hooks) {}
    ScopedRestore(Hooks& hooks, Hooks replacement) : hooks_(hooks), saved_(std::move(hooks)) {
        hooks_ = std::move(replacement);
    }
    template <typename Change, typename = std::enable_if_t<std::is_invocable_v<Change, Hooks&>>>
    ScopedRestore(Hooks& hooks, Change change) : hooks_(hooks), saved_(hooks) {
        change(hooks_);
    }
    ~ScopedRestore() { hooks_ = saved_; }
    ScopedRestore(const ScopedRestore&) = delete;
    ScopedRestore& operator=(const ScopedRestore&) = delete;

private:
    Hooks& hooks_;
    Hooks saved_;
};

#ifndef Q_MOC_RUN  // moc does not read requires-expressions
namespace hookFields {

// Stands in for any field in an aggregate initialiser, so the fields of a Hooks struct can be
// counted and checked against its list.
struct AnyField {
    template <typename T>
    operator T() const;
};

template <typename Hooks, std::size_t... I>
constexpr bool takes(std::index_sequence<I...>) {
    return requires { Hooks{(void(I), AnyField{})...}; };
}

// How many fields the aggregate Hooks has.
template <typename Hooks, std::size_t N = 0>
constexpr std::size_t count() {
    if constexpr (takes<Hooks>(std::make_index_sequence<N + 1>())) return count<Hooks, N + 1>();
    else return N;
}

// Whether every field of Hooks is in its list.
template <typename Hooks>
constexpr bool complete() {
    return count<Hooks>() == std::tuple_size_v<decltype(Hooks::fields())>;
}

}  // namespace hookFields
#endif

}  // namespace velto

#define VELTO_HOOK_FIELD_ENTRY(slot) ::velto::HookField{#slot, &Hooks::slot},
#define VELTO_HOOK_PARENS ()
#define VELTO_HOOK_EXPAND(...) VELTO_HOOK_EXPAND3(VELTO_HOOK_EXPAND3(VELTO_HOOK_EXPAND3(VELTO_HOOK_EXPAND3(__VA_ARGS__))))
#define VELTO_HOOK_EXPAND3(...) VELTO_HOOK_EXPAND2(VELTO_HOOK_EXPAND2(VELTO_HOOK_EXPAND2(VELTO_HOOK_EXPAND2(__VA_ARGS__))))
#define VELTO_HOOK_EXPAND2(...) VELTO_HOOK_EXPAND1(VELTO_HOOK_EXPAND1(VELTO_HOOK_EXPAND1(VELTO_HOOK_EXPAND1(__VA_ARGS__))))
#define VELTO_HOOK_EXPAND1(...) __VA_ARGS__
#define VELTO_HOOK_EACH(first, ...) \
    VELTO_HOOK_FIELD_ENTRY(first) __VA_OPT__(VELTO_HOOK_EACH_AGAIN VELTO_HOOK_PARENS(__VA_ARGS__))
#define VELTO_HOOK_EACH_AGAIN() VELTO_HOOK_EACH

// Inside a struct Hooks, after its fields: lists them, in order, for the start-up test.
#define VELTO_HOOK_FIELDS(...) \
    static constexpr auto fields() { return std::tuple{VELTO_HOOK_EXPAND(VELTO_HOOK_EACH(__VA_ARGS__))}; }
