#pragma once
// An optional part of a record kept behind a shared, immutable pointer: chat lines carry
// several rarely present parts, and long histories copy and keep many lines, so a missing part
// costs one pointer and a present one is shared between copies. Compared by value. The count
// of holders sits beside the value, so a holder is one pointer wide (a history of a million
// lines holds several million of them).
#include <QtGlobal>
#include <atomic>
#include <initializer_list>
#include <optional>
#include <utility>

namespace velto {

namespace parts {

template <typename T>
struct Counted {
    template <typename... Args>
    explicit Counted(Args&&... args) : value(std::forward<Args>(args)...) {}
    std::atomic<long> holders{1};
    T value;
};

// A counted pointer to one value: copies share it, and the last holder to go deletes it.
template <typename T>
class Handle {
public:
    Handle() = default;
    explicit Handle(Counted<T>* counted) : counted_(counted) {}
    Handle(const Handle& other) noexcept : counted_(other.counted_) {
        if (counted_) counted_->holders.fetch_add(1, std::memory_order_relaxed);
    }
    Handle(Handle&& other) noexcept : counted_(std::exchange(other.counted_, nullptr)) {}
    Handle& operator=(Handle other) noexcept {
        std::swap(counted_, other.counted_);
        return *this;
    }
    ~Handle() { release(); }

    template <typename... Args>
    static Handle make(Args&&... args) {
        return Handle(new Counted<T>(std::forward<Args>(args)...));
    }
    T* get() const { return counted_ ? &counted_->value : nullptr; }
    explicit operator bool() const { return counted_ != nullptr; }
    bool shared() const { return counted_ && counted_->holders.load(std::memory_order_acquire) > 1; }
    void reset() {
        release();
        counted_ = nullptr;
    }
    bool operator==(const Handle& other) const { return counted_ == other.counted_; }

private:
    void release() {
        if (counted_ && counted_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete counted_;
    }
    Counted<T>* counted_ = nullptr;
};

}  // namespace parts

template <typename T>
class SharedPart {
public:
    SharedPart() = default;
    SharedPart(std::nullopt_t) {}
    SharedPart(const T& value) : value_(Handle::make(value)) {}
    SharedPart(T&& value) : value_(Handle::make(std::move(value))) {}
    SharedPart(const std::optional<T>& value) {
        if (value) value_ = Handle::make(*value);
    }
    SharedPart(std::optional<T>&& value) {
        if (value) value_ = Handle::make(std::move(*value));
    }

    explicit operator bool() const { return bool(value_); }
    bool has_value() const { return bool(value_); }
    const T& operator*() const { return *value_.get(); }
    const T* operator->() const { return value_.get(); }
    void reset() { value_.reset(); }

    bool operator==(const SharedPart& other) const {
        if (value_ == other.value_) return true;
        return value_ && other.value_ && *value_.get() == *other.value_.get();
    }

private:
    using Handle = parts::Handle<T>;
    Handle value_;
};

// A part that its holder may change, kept like SharedPart: copies share one value until one of
// them changes it, and the change copies the value first when it is shared. A missing part reads
// as the default value, and a part equal to its default counts as missing: it compares equal to
// none and is dropped when the part is copied or moved.
template <typename T>
class EditablePart {
public:
    EditablePart() = default;
    EditablePart(const EditablePart& other) : value_(other.present() ? other.value_ : Handle()) {}
    EditablePart(EditablePart&& other) noexcept : value_(std::move(other.value_)) {
        if (value_) dropIfDefault();
    }
    EditablePart& operator=(const EditablePart& other) {
        if (this != &other) value_ = other.present() ? other.value_ : Handle();
        return *this;
    }
    EditablePart& operator=(EditablePart&& other) noexcept {
        value_ = std::move(other.value_);
        if (value_) dropIfDefault();
        return *this;
    }

    const T& get() const { return value_ ? *value_.get() : none(); }
    T& edit() {
        if (!value_) {
            value_ = Handle::make();
        } else if (value_.shared()) {
            value_ = Handle::make(*value_.get());
        }
        return *value_.get();
    }
    // Drops a part that changes left at its default. Out of line, so that the many moves of
    // holders without a part stay a plain pointer move.
    [[gnu::noinline]] void dropIfDefault() {
        if (!present()) value_.reset();
    }

    bool operator==(const EditablePart& other) const { return value_ == other.value_ || get() == other.get(); }

private:
    using Handle = parts::Handle<T>;
    static const T& none() {
        static const T value{};
        return value;
    }
    bool present() const { return value_ && !(*value_.get() == none()); }

    Handle value_;
};

// A list that most records leave empty, kept like SharedPart: an empty list is one null pointer,
// and copies share a present one until one of them changes it. Read as the list itself.
template <typename List>
class ListPart {
public:
    using value_type = typename List::value_type;
    using const_iterator = typename List::const_iterator;

    ListPart() = default;
    ListPart(const List& list) {
        if (!list.isEmpty()) value_ = Handle::make(list);
    }
    ListPart(List&& list) {
        if (!list.isEmpty()) value_ = Handle::make(std::move(list));
    }
    ListPart(std::initializer_list<value_type> items) : ListPart(List(items)) {}

    const List& get() const { return value_ ? *value_.get() : none(); }
    operator const List&() const { return get(); }

    bool isEmpty() const { return !value_; }
    qsizetype size() const { return get().size(); }
    const value_type& operator[](qsizetype index) const { return get()[index]; }
    const value_type& first() const { return get().first(); }
    const value_type& last() const { return get().last(); }
    template <typename Value>
    bool contains(const Value& value) const {
        return get().contains(value);
    }
    const_iterator begin() const { return get().cbegin(); }
    const_iterator end() const { return get().cend(); }

    void append(const value_type& value) { edit().append(value); }
    void clear() { value_.reset(); }

    bool operator==(const ListPart& other) const { return value_ == other.value_ || get() == other.get(); }
    bool operator==(const List& other) const { return get() == other; }

private:
    using Handle = parts::Handle<List>;
    static const List& none() {
        static const List value{};
        return value;
    }
    List& edit() {
        if (!value_) {
            value_ = Handle::make();
        } else if (value_.shared()) {
            value_ = Handle::make(*value_.get());
        }
        return *value_.get();
    }

    Handle value_;
};

}  // namespace velto
