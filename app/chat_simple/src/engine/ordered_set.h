/*
 * Pairs a hash container with a vector: the hash answers lookups, the vector holds the order in
 * which entries were first added. Every change goes to both halves, since a value in only one of
 * them would make lookups and stored order disagree. Reading out hands over the vector itself by
 * reference, so a later change to the container can invalidate iterators into it.
 */
#pragma once
// Sets and maps of the chat engine's stored fields that keep the order entries came in, so the
// chat store writes them as they were added.
#include <QHash>
#include <QSet>
#include <optional>
#include <utility>
#include <vector>

namespace velto {

template <typename T>
class OrderedSet {
public:
    bool contains(const T& value) const { return members_.contains(value); }
    // False when it was there already.
    bool insert(const T& value) {
        if (members_.contains(value)) return false;
        members_.insert(value);
        order_.push_back(value);
        return true;
    }
    bool remove(const T& value) {
        if (!members_.remove(value)) return false;
        // Searches the whole vector, so removal costs time in proportion to the size, unlike the
        // hashed lookup.
        std::erase(order_, value);
        return true;
    }
    void clear() {
        members_.clear();
        order_.clear();
    }
    const std::vector<T>& values() const { return order_; }
    bool empty() const { return order_.empty(); }
    size_t size() const { return order_.size(); }

private:
    QSet<T> members_;
    std::vector<T> order_;
};

template <typename K, typename V>
class OrderedMap {
public:
    std::optional<V> value(const K& key) const {
        const auto it = index_.constFind(key);
        if (it == index_.cend()) return std::nullopt;
        return entries_[size_t(*it)].second;
    }
    void set(const K& key, V value) {
        const auto it = index_.constFind(key);
        if (it != index_.cend()) {
            // A known key keeps its place: setting a=1, b=2, then a=3 gives (a,3), (b,2).
            entries_[size_t(*it)].second = std::move(value);
            return;
        }
        index_.insert(key, qsizetype(entries_.size()));
        entries_.emplace_back(key, std::move(value));
    }
    void remove(const K& key) {
        if (!index_.remove(key)) return;
        std::erase_if(entries_, [&](const auto& entry) { return entry.first == key; });
        // Entries behind the removed one moved down, so their positions are written again:
        // removing a from a, b, c turns b from 1 to 0 and c from 2 to 1.
        for (size_t i = 0; i < entries_.size(); ++i) index_.insert(entries_[i].first, qsizetype(i));
    }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    const std::vector<std::pair<K, V>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    QHash<K, qsizetype> index_;
    std::vector<std::pair<K, V>> entries_;
};

}  // namespace velto
