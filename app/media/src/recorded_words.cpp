/*
 * Keeps a list of weak buffer references with their pending words, and both attach and of purge
 * dead entries before they search it. Attaching to the same buffer again replaces its pending
 * result.
 */
#include "media/src/recorded_words.h"

#include <algorithm>

namespace velto {

RecordedWords& RecordedWords::instance() {
    static RecordedWords recordedWords;
    return recordedWords;
}

void RecordedWords::attach(const std::shared_ptr<const QByteArray>& bytes, Pending pending) {
    dropExpired();
    for (auto& entry : entries_) {
        if (entry.bytes.lock() == bytes) {
            entry.pending = std::move(pending);
            return;
        }
    }
    entries_.push_back({bytes, std::move(pending)});
}

std::optional<RecordedWords::Pending> RecordedWords::of(const std::shared_ptr<const QByteArray>& bytes) {
    // Purging first matters for a null argument: an expired reference locks to null and would
    // otherwise match it.
    dropExpired();
    for (const auto& entry : entries_)
        if (entry.bytes.lock() == bytes) return entry.pending;
    return std::nullopt;
}

void RecordedWords::dropExpired() {
    std::erase_if(entries_, [](const Entry& entry) { return entry.bytes.expired(); });
}

}  // namespace velto
