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

// A part that its holder may change, kept like SharedPart: copies share one value until one of
// them changes it, and the change copies the value first when it is shared. A missing part reads
// as the default value, and a part equal to its default counts as missing: it compares equal to
// none and is dropped when the part is copied or moved.
template <typename T>
class EditablePart {
public:
    EditablePart() = default;
    EditablePart(const EditablePart& other) : value_(other.present() ? other.value_ : nullptr) {}
    EditablePart(EditablePart&& other) noexcept : value_(std::move(other.value_)) {
        if (value_) dropIfDefault();
    }
    EditablePart& operator=(const EditablePart& other) {
        if (this != &other) value_ = other.present() ? other.value_ : nullptr;
        return *this;
    }
    EditablePart& operator=(EditablePart&& other) noexcept {
        value_ = std::move(other.value_);
        if (value_) dropIfDefault();
        return *this;
    }

    const T& get() const { return value_ ? *value_ : none(); }
    T& edit() {
        if (!value_) {
            value_ = std::make_shared<T>();
        } else if (value_.use_count() > 1) {
            value_ = std::make_shared<T>(*value_);
        }
        return *value_;
    }
    // Drops a part that changes left at its default. Out of line, so that the many moves of
    // holders without a part stay a plain pointer move.
    [[gnu::noinline]] void dropIfDefault() {
        if (!present()) value_.reset();
    }

    bool operator==(const EditablePart& other) const { return value_ == other.value_ || get() == other.get(); }

private:
    static const T& none() {
        static const T value{};
        return value;
    }
    bool present() const { return value_ && !(*value_ == none()); }

    std::shared_ptr<T> value_;
};

}  // namespace velto
