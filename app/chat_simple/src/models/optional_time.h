#pragma once
// A time that may be missing, in the width of the time itself: read and set like
// std::optional<Timestamp>, with the earliest representable instant standing for none. Chat
// lines carry two of them, and long histories keep millions of lines.
#include "toolkit_core/src/timestamp.h"

#include <limits>
#include <optional>

namespace velto {

class OptionalTime {
public:
    constexpr OptionalTime() = default;
    constexpr OptionalTime(std::nullopt_t) {}
    constexpr OptionalTime(Timestamp at) : micros_(at.micros() == none ? none + 1 : at.micros()) {}
    constexpr OptionalTime(const std::optional<Timestamp>& at) : OptionalTime() {
        if (at) *this = OptionalTime(*at);
    }

    constexpr bool has_value() const { return micros_ != none; }
    constexpr explicit operator bool() const { return has_value(); }
    // Only while has_value(), as with std::optional.
    constexpr Timestamp operator*() const { return Timestamp::fromMicros(micros_); }
    // Read through a time kept for the call, so `time->millis()` reads as it does on an optional.
    struct Arrow {
        Timestamp at;
        constexpr const Timestamp* operator->() const { return &at; }
    };
    constexpr Arrow operator->() const { return Arrow{**this}; }
    Timestamp value() const {
        if (!has_value()) throw std::bad_optional_access();
        return **this;
    }
    constexpr Timestamp value_or(Timestamp other) const { return has_value() ? **this : other; }
    constexpr void reset() { micros_ = none; }
    constexpr std::optional<Timestamp> get() const {
        return has_value() ? std::optional<Timestamp>(**this) : std::nullopt;
    }
    constexpr operator std::optional<Timestamp>() const { return get(); }

    constexpr bool operator==(const OptionalTime&) const = default;
    constexpr bool operator==(Timestamp at) const { return has_value() && **this == at; }
    constexpr bool operator==(const std::optional<Timestamp>& at) const { return get() == at; }

private:
    static constexpr qint64 none = std::numeric_limits<qint64>::min();
    qint64 micros_ = none;
};

}  // namespace velto
