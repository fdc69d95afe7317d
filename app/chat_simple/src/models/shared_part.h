#pragma once
// An optional part of a record kept behind a shared, immutable pointer: chat lines carry
// several rarely present parts, and long histories copy and keep many lines, so a missing part
// costs one pointer and a present one is shared between copies. Compared by value.
#include <memory>
#include <optional>

namespace velto {

template <typename T>
class SharedPart {
public:
    SharedPart() = default;
    SharedPart(std::nullopt_t) {}
    SharedPart(const T& value) : value_(std::make_shared<const T>(value)) {}
    SharedPart(T&& value) : value_(std::make_shared<const T>(std::move(value))) {}
    SharedPart(const std::optional<T>& value) {
        if (value) value_ = std::make_shared<const T>(*value);
    }
    SharedPart(std::optional<T>&& value) {
        if (value) value_ = std::make_shared<const T>(std::move(*value));
    }

    explicit operator bool() const { return bool(value_); }
    bool has_value() const { return bool(value_); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    void reset() { value_.reset(); }

    bool operator==(const SharedPart& other) const {
        if (value_ == other.value_) return true;
        return value_ && other.value_ && *value_ == *other.value_;
    }

private:
    std::shared_ptr<const T> value_;
};

}  // namespace velto
