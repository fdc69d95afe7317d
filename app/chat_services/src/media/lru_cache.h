#pragma once
// A small in-memory cache, least recently used first, bounded by a count of entries, a total
// weight, or both. A single entry stays even when it alone is over the weight limit.
#include <QString>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace velto {

template <typename Value>
class LruCache {
public:
    struct Limits {
        std::optional<qint64> maxCount{};
        std::optional<qint64> maxWeight{};
        std::function<qint64(const Value&)> weigh{};  // none: every entry weighs 0
    };

    explicit LruCache(Limits limits) : limits_(std::move(limits)) {}

    // The value, now the newest entry.
    std::optional<Value> get(const QString& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return std::nullopt;
        entries_.splice(entries_.end(), entries_, found->second);
        return found->second->second;
    }

    void put(const QString& key, Value value) {
        remove(key);
        weight_ += weightOf(value);
        entries_.emplace_back(key, std::move(value));
        index_[key] = std::prev(entries_.end());
        while (entries_.size() > 1 && overLimit()) remove(entries_.front().first);
    }

    void remove(const QString& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return;
        weight_ -= weightOf(found->second->second);
        entries_.erase(found->second);
        index_.erase(found);
    }

    void clear() {
        entries_.clear();
        index_.clear();
        weight_ = 0;
    }

    qint64 count() const { return qint64(entries_.size()); }
    qint64 weight() const { return weight_; }

private:
    struct KeyHash {
        size_t operator()(const QString& key) const { return qHash(key); }
    };
    using Entries = std::list<std::pair<QString, Value>>;

    qint64 weightOf(const Value& value) const { return limits_.weigh ? limits_.weigh(value) : 0; }
    bool overLimit() const {
        return (limits_.maxCount && count() > *limits_.maxCount) || (limits_.maxWeight && weight_ > *limits_.maxWeight);
    }

    Limits limits_;
    Entries entries_;
    std::unordered_map<QString, typename Entries::iterator, KeyHash> index_;
    qint64 weight_ = 0;
};

}  // namespace velto
